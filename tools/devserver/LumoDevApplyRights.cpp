// What a signed-in user may do on the application road of the development server: each request
// is asked here before it touches a form, a card or a mail, so a refusal changes nothing.
#include "tools/devserver/LumoDevApplyDesk.h"

#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/devserver/LumoDevReply.h"
#include "tools/devserver/LumoDevRights.h"
#include "tools/loopback/TransportText.h"

#include <QMutexLocker>

namespace {

using json = nlohmann::ordered_json;

using namespace LumoDevFields;

// A refusal of an operation whose reply carries no message: the error object.
TScriptedReply Refused(const QString& AWhy) {
    return LumoDevReply::Error(LumoDevReply::TApi::Current, "POST", QStringLiteral("403"), AWhy);
}

// A refusal of a decision or withdrawal, whose reply says why.
TScriptedReply NotDone(const QString& AWhy) {
    return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", AWhy.toStdString()}});
}

// The applicant's 领用 and a receiver's acceptance are the steps of the users they name; every
// other step is an approval.
bool NamedUsersStep(const TLumoDevStep& AStep) { return AStep.RoleType == urApplior || AStep.RoleType == urHander; }

bool Pending(const TLumoDevForm& AForm) { return AForm.State == asSubmit || AForm.State == asInApproval; }

const TLumoDevStep* Current(const TLumoDevForm& AForm) {
    for (const TLumoDevStep& step : AForm.Steps)
        if (Pending(AForm) && step.Num == AForm.ApproverNum)
            return &step;
    return nullptr;
}

} // namespace

QList<int> TLumoDevApplyDesk::Proxied(int AUserId) const {
    QMutexLocker store(&FStore.Lock());
    return LumoDevRights::AssistedUsers(FStore, AUserId, LumoDevRights::kProxyFunction);
}

bool TLumoDevApplyDesk::OwnsForm(const TForm& AForm, int AUserId) {
    return LumoDevChain::Owner(AForm.Body) == AUserId || Int(AForm.Body, "ApplicantId") == AUserId;
}

bool TLumoDevApplyDesk::MayDecide(const TForm& AForm, const TLumoDevStep& AStep, int AUserId) const {
    // An approval step is never decided by the form's owner, nor by a proxy in his stead.
    auto decides = [&](int AUser) {
        return AStep.UserIds.contains(AUser) && (NamedUsersStep(AStep) || !OwnsForm(AForm, AUser));
    };
    if (OwnsForm(AForm, AUserId))
        return decides(AUserId);
    if (decides(AUserId))
        return true;
    for (int user : Proxied(AUserId))
        if (decides(user))
            return true;
    return false;
}

QString TLumoDevApplyDesk::NotTheApprover(const TForm& AForm, const TLumoDevStep& AStep, int AUserId) const {
    if (MayDecide(AForm, AStep, AUserId))
        return {};
    return OwnsForm(AForm, AUserId) && !NamedUsersStep(AStep) ? QStringLiteral("不能审批自己的申请")
                                                              : QStringLiteral("您不是当前步骤的审批人");
}

QString TLumoDevApplyDesk::Undecidable(const json& ABody, const json& AUser) const {
    const auto found = FForms.find(Str(ABody, "ApplyId"));
    if (found == FForms.end())
        return QStringLiteral("表单不存在");
    const TForm& form = found->second;
    if (form.State == asRevoke)
        return QStringLiteral("申请人已撤回该申请");
    const TLumoDevStep* step = Current(form);
    if (!step || Int(ABody, "ApproverNum") != form.ApproverNum)
        return QStringLiteral("该步骤已处理");
    return NotTheApprover(form, *step, LumoDevRights::Id(AUser));
}

bool TLumoDevApplyDesk::MaySee(const TForm& AForm, const json& AUser) const {
    const int self = LumoDevRights::Id(AUser);
    const bool own = LumoDevChain::Owner(AForm.Body) == self || Int(AForm.Body, "ApplicantId") == self ||
                     Int(AForm.Body, "CreatorId") == self;
    if (AForm.State == aptTempStore)
        return own;
    if (own || LumoDevRights::MayAdminister(AUser, LumoDevRights::kFormQueryRight))
        return true;
    const QList<int> proxied = Proxied(self);
    for (const TLumoDevStep& step : AForm.Steps) {
        const bool reached = !step.ActionName.isEmpty() || (Pending(AForm) && step.Num == AForm.ApproverNum) ||
                             (AForm.State == asRevoke && step.Num == AForm.RevokedAt);
        if (!reached)
            continue;
        if (step.UserIds.contains(self) || step.ActingUserId == self)
            return true;
        for (int user : proxied)
            if (step.UserIds.contains(user))
                return true;
    }
    return Notified(AForm, self);
}

bool TLumoDevApplyDesk::Notified(const TForm& AForm, int AUserId) const {
    if (Pending(AForm) || AForm.State == aptTempStore)
        return false;
    QMutexLocker store(&FStore.Lock());
    return LumoDevRights::AssistantsOf(FStore, LumoDevChain::Owner(AForm.Body), LumoDevRights::kInformFunction)
        .contains(AUserId);
}

std::optional<TScriptedReply> TLumoDevApplyDesk::FilingRefusal(int AApplyType, const json& AFiled,
                                                               const json& AUser) const {
    if (FSeeding)
        return std::nullopt;
    // A draft filed again keeps its number; another user's number is not his to file under.
    const QString number = Str(AFiled, "FormNumber");
    if (const auto held = FForms.find(QStringLiteral("HC-") + FNumbers.value(number, number));
        held != FForms.end() && LumoDevChain::Owner(held->second.Body) != LumoDevRights::Id(AUser))
        return Refused(QStringLiteral("不能使用其他用户的表单号"));
    if (const QString why = LumoDevRights::FilingRefusal(AApplyType, AFiled, AUser, FUsers); !why.isEmpty())
        return Refused(why);
    // A workflow type of the filer's role (a branch card manager's hand-overs) is not another's.
    if (const int role = LumoDevChain::FilerRole(AApplyType, AFiled);
        role >= 0 && !LumoDevRights::HoldsRole(AUser, role))
        return Refused(QStringLiteral("只有%1可以提交该工作流类型的申请").arg(UserRoleTypeNames()[role]));
    // A form the kind's frame would not file: refused as the data it is, before anything is kept.
    if (const QString why = LumoDevChain::Incomplete(AApplyType, AFiled); !why.isEmpty())
        return LumoDevReply::Error(LumoDevReply::TApi::Current, "POST", QStringLiteral("1100"), why);
    return std::nullopt;
}

std::optional<TScriptedReply> TLumoDevApplyDesk::Refusal(const QByteArray& APath, const json& ABody,
                                                         const json& AUser) const {
    const int self = LumoDevRights::Id(AUser);
    const json body = ABody.is_object() ? ABody : json::object(); // a GET carries none
    auto form = [this](const QString& AApplyId) -> const TForm* {
        const auto found = FForms.find(AApplyId);
        return found == FForms.end() ? nullptr : &found->second;
    };
    // A request is the signed-in user's: one in another user's name is not.
    if (const int named = Int(body, "UserId"); named != 0 && named != self) {
        const QString why = QStringLiteral("无权查看或修改其他用户的数据");
        return APath == "/api/v1/apply/workflow" || APath == "/api/v1/apply/revokeapplyform" ? NotDone(why)
                                                                                             : Refused(why);
    }
    if (APath == "/api/v1/apply/searchapplydata" || APath == "/api/v1/apply/getapplyformdetails")
        return LumoDevRights::MayAdminister(AUser, LumoDevRights::kFormQueryRight)
                   ? std::nullopt
                   : std::optional(Refused(QStringLiteral("无权使用表单查询")));
    if (APath == "/api/v1/apply/getworkflow" || APath == "/api/v1/apply/getcardapproval") {
        const TForm* found = form(Str(body, APath.endsWith("getworkflow") ? "ApplyId" : "CardApplyId"));
        return !found || MaySee(*found, AUser) ? std::nullopt
                                               : std::optional(Refused(QStringLiteral("无权查看此表单")));
    }
    if (APath == "/api/v1/apply/workflow") {
        const QString why = Undecidable(body, AUser);
        return why.isEmpty() ? std::nullopt : std::optional(NotDone(why));
    }
    // The manufacturing step's distribution and a return's card states come from the user the
    // step waits for, on a form that waits at such a step.
    if (APath == "/api/v1/apply/cardapproveral" || APath == "/api/v1/apply/cardstate") {
        const bool distribution = APath.endsWith("cardapproveral");
        const TForm* found = form(Str(body, distribution ? "CardApplyId" : "ApplyID"));
        if (!found)
            return Refused(QStringLiteral("表单不存在"));
        if (distribution && found->ApplyType == atCardApply && !Pending(*found))
            return std::nullopt; // the desk's reply says it was withdrawn or decided, and keeps nothing
        const TLumoDevStep* step = Current(*found);
        const bool kind = distribution
                              ? found->ApplyType == atCardApply && step && step->RoleType == urManufacturingManager
                              : found->ApplyType == atReturnApply;
        if (!step || !kind)
            return Refused(distribution ? QStringLiteral("该表单当前不在制造部分配锁的步骤")
                                        : QStringLiteral("该表单当前不能设置锁状态"));
        if (const QString why = NotTheApprover(*found, *step, self); !why.isEmpty())
            return Refused(why);
        return std::nullopt;
    }
    if (APath == "/api/v1/apply/revokeapplyform") {
        const TForm* found = form(Str(body, "ApplyId"));
        if (found && LumoDevChain::Owner(found->Body) != self)
            return NotDone(QStringLiteral("只有申请人可以撤回"));
        return std::nullopt;
    }
    if (APath == "/api/v1/apply/receiveaccounthandover") {
        const TForm* found = form(Str(body, "AccountHandOverId"));
        const TLumoDevStep* step = found ? Current(*found) : nullptr;
        if (!found)
            return std::nullopt;
        const QString why = step ? NotTheApprover(*found, *step, self) : QStringLiteral("您不是当前步骤的审批人");
        return why.isEmpty() ? std::nullopt : std::optional(Refused(why));
    }
    return std::nullopt;
}
