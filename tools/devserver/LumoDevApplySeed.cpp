// The sample forms of the application road and what the mails and the form query see of them.
#include "tools/devserver/LumoDevApplyDesk.h"

#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevCardMoves.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/devserver/LumoDevSampleCards.h"
#include "tools/loopback/TransportText.h"

#include <QMutexLocker>

#include <cstdio>

namespace {

using json = nlohmann::ordered_json;

using namespace LumoDevFields;

// Where a sample form lists its cards; none for a kind whose lines are not cards of the applicant.
const char* CardLines(int AApplyType) {
    switch (AApplyType) {
    case atProductApply:
    case atReturnApply:
    case atHandleApply:
        return "CardList";
    case atLostApply:
        return "LostCardApplyCardList";
    default:
        return nullptr;
    }
}

// The next free number of the block of sample cards that begins at AFirst (a thousand numbers).
int NextSampleCard(TLumoDevStore& AStore, int AFirst) {
    return int(
        AStore.Scalar(QStringLiteral("SELECT coalesce(max(id) + 1, ?1) FROM t_card WHERE id BETWEEN ?1 AND ?1 + 999"),
                      json::array({AFirst})));
}

} // namespace

TLumoDevApplyDesk::json TLumoDevApplyDesk::SampleBody(int AApplyType, const json& ABase, const QString& ATag,
                                                      const json& AOwner) {
    // The draft names the cards and accounts the data file gives (the owner's own, which no other
    // sample form names), and so do the rejected and the withdrawn form, which let them go again;
    // every pending or completed sample form holds new ones of its own like them, so that each
    // can be decided to its end. Each line shows its card as the store holds it.
    const bool own = ATag == QLatin1String("D") || ATag == QLatin1String("R") || ATag == QLatin1String("W");
    json body = ABase;
    QMutexLocker store(&FStore.Lock());
    int next = NextSampleCard(FStore, 108001); // the sample forms' cards, numbered in filing order
    if (const char* key = CardLines(AApplyType))
        for (json& line : body[key]) {
            const char* id = line.contains("CardID") ? "CardID" : "CardId";
            line = LumoDevSampleCards::CardLine(FStore, line, AApplyType);
            if (!own || Int(line, id) <= 0) {
                LumoDevSampleCards::NewCard(FStore, next, line, AApplyType, AOwner);
                line[id] = next++;
                line = LumoDevSampleCards::CardLine(FStore, line, AApplyType);
            }
        }
    if (AApplyType == atAccountHandOver && !own)
        for (json& line : body["AccountList"])
            line = LumoDevSampleCards::NewAccount(FStore, line, ATag, AOwner);
    return body;
}

TLumoDevApplyDesk::json TLumoDevApplyDesk::SampleDistribution(const json& ABody) {
    // Stock cards for every line of a card form, as the manufacturing step hands them out.
    json lines = json::array();
    QMutexLocker store(&FStore.Lock());
    int next = NextSampleCard(FStore, 209001); // a card's id is its device counter
    for (const json& line : ABody.value("CardList", json::array())) {
        json cards = json::array();
        for (int i = 0; i < Int(line, "CardCount"); ++i, ++next) {
            LumoDevSampleCards::NewStockCard(FStore, next, line);
            cards.push_back({{"CardID", next},
                             {"DeviceNum", "HX" + std::to_string(next)},
                             {"DeviceType", Int(line, "CardType")},
                             {"DeviceUse", Int(line, "CardUse")},
                             {"ReturnTime", line.value("ReturnTime", json(nullptr))},
                             {"CountryName", "华东"},
                             {"CardState", 0}});
        }
        lines.push_back(
            {{"CardApplyCardDetailId", line.value("CardApplyCardDetailId", json(""))}, {"distributedCardList", cards}});
    }
    return lines;
}

bool TLumoDevApplyDesk::SeedForm(int AApplyType, const json& ABody, const json& AOwner) {
    const QString id = QStringLiteral("HC-") + Str(ABody, "FormNumber");
    File(AApplyType, ABody, AOwner);
    const auto filed = FForms.find(id);
    if (filed != FForms.end() && (Int(ABody, "FormActionType") == fatTempStore || filed->second.State == asSubmit))
        return true;
    std::fprintf(stderr, "LumoDevServer: the sample form %s was not filed\n", qPrintable(id));
    return false;
}

void TLumoDevApplyDesk::Seed(const json& AData) {
    // Every sample form is filed as its applicant files it through the API: it holds the cards or
    // accounts it names from then on, and each decision does to them what it does to any form's.
    for (const json& body : AData.value("handCardForms", json::array()))
        if (const json* applicant = User(Int(body, "ApplicantId")))
            SeedForm(atHandleApply, body, *applicant);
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
            json body = SampleBody(applyType, base, ATag, *owner);
            body["FormNumber"] = (Str(base, "FormNumber") + QLatin1Char('-') + ATag).toStdString();
            body["FormActionType"] = AFormAction;
            SeedForm(applyType, body, *owner);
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
        if (found->second.ApplyType == atCardApply && step.RoleType == urManufacturingManager && action == atAgree) {
            FDistributed[AApplyId] = SampleDistribution(found->second.Body);
            HoldDistributed(AApplyId, FDistributed[AApplyId]);
        }
        // The completed sample returns: the cards back in stock from a big customer, the others
        // returned.
        if (found->second.ApplyType == atReturnApply && action == atAgree) {
            QList<QPair<int, int>> states;
            for (int card : LumoDevCardMoves::CardsOf(found->second.Body))
                states.append({card, found->second.ChildType == 1 ? int(dstInit) : int(dstReturnCard)});
            FReturnStates[AApplyId] = states;
        }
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
