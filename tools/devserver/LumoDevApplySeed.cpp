// The sample forms of the application road and what the mails and the form query see of them.
#include "tools/devserver/LumoDevApplyDesk.h"

#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevCardMoves.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/loopback/TransportText.h"

#include <QMutexLocker>

#include <cstdio>

namespace {

using json = nlohmann::ordered_json;

using namespace LumoDevFields;

// Stock cards for every line of a card form, as the manufacturing step hands them out.
json SampleDistribution(const json& ABody) {
    static int next = 209001; // a card's id is its device counter
    json lines = json::array();
    for (const json& line : ABody.value("CardList", json::array())) {
        json cards = json::array();
        for (int i = 0; i < Int(line, "CardCount"); ++i, ++next)
            cards.push_back({{"CardID", next},
                             {"DeviceNum", "HX" + std::to_string(next)},
                             {"DeviceType", Int(line, "CardType")},
                             {"DeviceUse", Int(line, "CardUse")},
                             {"ReturnTime", line.value("ReturnTime", json(nullptr))},
                             {"CountryName", "华东"},
                             {"CardState", 0}});
        lines.push_back(
            {{"CardApplyCardDetailId", line.value("CardApplyCardDetailId", json(""))}, {"distributedCardList", cards}});
    }
    return lines;
}

} // namespace

void TLumoDevApplyDesk::Seed(const json& AData) {
    // Hand-card forms filed as they are, so that a session link can open one at its first step.
    // Each is the one form about its cards, so it holds them as a form filed by hand does, and its
    // 领用 moves them to the receiver. The sample forms below name the same cards many times over
    // (one form per step): they hold none.
    for (const json& body : AData.value("handCardForms", json::array()))
        if (const json* applicant = User(Int(body, "ApplicantId"))) {
            File(atHandleApply, body, *applicant);
            QMutexLocker store(&FStore.Lock());
            const QString refused = LumoDevCardMoves::Hold(FStore, FOrder.last(), LumoDevCardMoves::CardsOf(body),
                                                           LumoDevChain::Owner(body));
            if (!refused.isEmpty())
                std::fprintf(stderr, "LumoDevServer: sample hand-over %s holds no cards: %s\n",
                             qPrintable(FOrder.last()), qPrintable(refused));
        }
    // Each sample form once per step it can wait at, and once completed, rejected, withdrawn and
    // temp-stored: its number gets "-<step>", "-A", "-R", "-W" or "-D". Two more wait at the first
    // approver's step to be rejected ("-J") and withdrawn ("-C") by hand.
    for (const json& sample : AData.value("sampleForms", json::array())) {
        const int applyType = sample.value("ApplyType", 0);
        const json& base = sample["Body"];
        const json* owner = User(LumoDevChain::Owner(base));
        if (!owner)
            continue;
        const int pending = int(LumoDevChain::NewChain(applyType, base, *owner, FUsers).size()) - 2;
        auto file = [&](const QString& ATag, int AFormAction) {
            json body = base;
            body["FormNumber"] = (Str(base, "FormNumber") + QLatin1Char('-') + ATag).toStdString();
            body["FormActionType"] = AFormAction;
            File(applyType, body, *owner);
            return QStringLiteral("HC-") + Str(body, "FormNumber");
        };
        for (int step = 2; step <= pending + 1; ++step) {
            const QString id = file(QString::number(step), fatSubmit);
            for (int taken = 2; taken < step; ++taken)
                Advance(id, atAgree);
        }
        file(QStringLiteral("J"), fatSubmit);
        file(QStringLiteral("C"), fatSubmit);
        const QString done = file(QStringLiteral("A"), fatSubmit);
        for (int taken = 0; taken < pending; ++taken)
            Advance(done, atAgree);
        Advance(file(QStringLiteral("R"), fatSubmit), atReject);
        Revoke({{"ApplyId", file(QStringLiteral("W"), fatSubmit).toStdString()}}, *owner);
        file(QStringLiteral("D"), fatTempStore);
    }
}

bool TLumoDevApplyDesk::Advance(const QString& AApplyId, int AAction) {
    const auto found = FForms.find(AApplyId);
    if (found == FForms.end())
        return false;
    for (const TLumoDevStep& step : found->second.Steps) {
        if (step.Num != found->second.ApproverNum || step.UserIds.isEmpty())
            continue;
        const json* user = User(step.UserIds.first());
        if (!user)
            return false;
        // The applicant's and the receiver's own steps take the cards or accounts into use.
        const int action = AAction == atAgree && (step.RoleType == urApplior || step.RoleType == urHander) ? atUse
                                                                                                           : AAction;
        if (found->second.ApplyType == atCardApply && step.RoleType == urManufacturingManager && action == atAgree)
            FDistributed[AApplyId] = SampleDistribution(found->second.Body);
        const json body = {{"ApplyId", AApplyId.toStdString()},
                           {"ApproverNum", step.Num},
                           {"Action", action},
                           {"Remark", action == atReject ? "样例：驳回" : "样例：同意"}};
        Act(body, *user);
        return true;
    }
    return false;
}

int TLumoDevApplyDesk::Unapproved(int AUserId) {
    QMutexLocker lock(&FLock);
    return UnapprovedLocked(AUserId);
}
