/*
 * Serves scripted replies to the account forms' requests and remembers what was filed, so that a
 * test can open a form again. The Kinds table drives filing and loading through one loop in
 * Handle, and the remaining paths have branches of their own. Filed bodies go into FForms by apply
 * id, and the state given to SetState is merged in when a form is loaded. The setters and Handle
 * take FLock; Connect comes before the first request of a test and Disconnect after the last.
 */
#include "AccountFormServer.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "tests/support/TransportText.h"

#include <QMutexLocker>

namespace {

using json = nlohmann::ordered_json;

QString Text(const json& value) { return JsonValueText(value); }

// Filing path, loading path, the loading request's id key and the filing reply's id key.
struct TKindPaths {
    const char* File;
    const char* Load;
    // The request and the reply spell the id key differently, ID against Id. JSON keys are
    // case-sensitive, so the two need separate fields.
    const char* LoadIdKey;
    const char* FileIdKey;
};

// A further kind that files and loads in the same way needs a row here and no new branch in
// Handle. The handover's id keys lack the word Apply, so the keys cannot be built from one
// pattern.
const TKindPaths Kinds[] = {{"account", "getaccount", "AccountApplyID", "AccountApplyId"},
                            {"customerasset", "getcustomerasset", "CustomerAssetApplyID", "CustomerAssetApplyId"},
                            {"activity", "getactivity", "ActivityApplyID", "ActivityApplyId"},
                            {"accounthandover", "getaccounthandover", "AccountHandOverID", "AccountHandOverId"}};

} // namespace

TAccountFormServer::TAccountFormServer() {
    SetHandler([this](const TRecordedRequest& request) { return Handle(request); });
}

void TAccountFormServer::Connect() {
    // The address is set before the user manager is released, so that a manager made afterwards
    // starts with this server.
    TLumoSessionManager::Instance()->SetLastServer(Url(QString::fromLatin1(OlderBase)));
    LumoUserManager::TLumoUserManager::ReleaseInstance();
    // The product pickers too ask the current API for their lists as they open.
    LumoServerEndpoints::SetTestPorts(Port(), 0);
}

void TAccountFormServer::Disconnect() {
    LumoServerEndpoints::SetTestPorts(0, 0);
    // Released here too, so that a manager that worked with this server does not last into later
    // tests.
    LumoUserManager::TLumoUserManager::ReleaseInstance();
}

QByteArray TAccountFormServer::OlderPath(const char* APath) { return QByteArray(OlderBase) + APath; }
QByteArray TAccountFormServer::ApiPath(const char* APath) { return QByteArray("/api/v1/apply/") + APath; }

void TAccountFormServer::SetFileResult(bool AResult) {
    QMutexLocker lock(&FLock);
    FFileResult = AResult;
}
void TAccountFormServer::SetFileError(const QString& AMessage) {
    QMutexLocker lock(&FLock);
    FFileError = AMessage;
}
void TAccountFormServer::SetState(const QString& AFormNumber, const TFormState& AState) {
    QMutexLocker lock(&FLock);
    FStates[AFormNumber] = AState;
}
void TAccountFormServer::SetWorkFlowReply(bool AResult) {
    QMutexLocker lock(&FLock);
    FWorkFlowResult = AResult;
}
void TAccountFormServer::SetUser(const json& AUser) {
    QMutexLocker lock(&FLock);
    FUser = AUser;
}
void TAccountFormServer::SetAssetNumbers(const QString& ALines) {
    QMutexLocker lock(&FLock);
    FAssetNumbers = ALines;
}
void TAccountFormServer::SetAccountProducts(const json& AProducts) {
    QMutexLocker lock(&FLock);
    FAccountProducts = AProducts;
}

QList<TAccountFormServer::json> TAccountFormServer::Bodies(const QByteArray& APath) const {
    QList<json> bodies;
    for (const TRecordedRequest& request : Requests())
        if (request.Path == APath)
            bodies << request.Json();
    return bodies;
}

TAccountFormServer::json TAccountFormServer::LastBody(const QByteArray& APath) const {
    const QList<json> bodies = Bodies(APath);
    // A null json stands for "no such request"; Count tells the same as a number.
    return bodies.isEmpty() ? json() : bodies.last();
}

TScriptedReply TAccountFormServer::Handle(const TRecordedRequest& ARequest) {
    // Held until the reply is built. The setters take the same non-recursive lock, so the branches
    // below must not call them.
    QMutexLocker lock(&FLock);
    const QByteArray& path = ARequest.Path;
    const json body = ARequest.Json();
    if (path == OlderPath("data/sequence")) {
        ++FSequence;
        return TScriptedReply::Transport(
            {{"SequenceNum", QStringLiteral("ZH-%1").arg(FSequence, 4, 10, QLatin1Char('0')).toStdString()},
             {"ServerTime", "2026-12-16 09:30:00"}});
    }
    // An empty FUser means that the user is not found: Result is false, although the list still
    // holds one empty object.
    if (path == OlderPath("user/userinfo"))
        return TScriptedReply::Transport({{"Result", !FUser.empty()}, {"UserInformationList", json::array({FUser})}});
    if (path == OlderPath("data/queryassetnumber"))
        return TScriptedReply::Transport({{"Result", true}, {"AssetNums", FAssetNumbers.toStdString()}});
    // This counter is separate from FSequence and is not padded. It goes up before it is
    // formatted, so the calls give NEW-1, NEW-2 and so on.
    if (path == OlderPath("data/createassetnumber"))
        return TScriptedReply::Transport(
            {{"Result", true}, {"AssetNums", QStringLiteral("NEW-%1").arg(++FCreated).toStdString()}});
    if (path == OlderPath("data/getaccountproducts"))
        return TScriptedReply::Transport({{"Result", true}, {"AccountProductList", FAccountProducts}});
    // The kinds share FForms, so an id depends on the form number alone and not on the kind it was
    // filed as.
    for (const TKindPaths& kind : Kinds) {
        if (path == ApiPath(kind.File)) {
            // One message serves all four kinds. It is checked before the body is stored, so a
            // failed call leaves FForms unchanged.
            if (!FFileError.isEmpty())
                return TScriptedReply::Raw(299, QByteArray::fromStdString(
                                                    json({{"code", "1001"}, {"message", FFileError.toStdString()}}).dump()));
            // For example, ZH-0001 posted to "account" is stored as AC-ZH-0001 and answered under
            // AccountApplyId; "getaccount" then expects that id under AccountApplyID.
            const QString id = ApplyIdOf(Text(body.value("FormNumber", json())));
            if (FFileResult)
                FForms[id] = body;
            // When the filing is refused the id key is still there, with an empty text.
            return TScriptedReply::Transport({{"Result", FFileResult}, {kind.FileIdKey, FFileResult ? id.toStdString() : ""}});
        }
        if (path == ApiPath(kind.Load)) {
            auto form = FForms.find(Text(body.value(kind.LoadIdKey, json())));
            if (form == FForms.end())
                return TScriptedReply::Transport({{"Result", false}});
            // Changing a copy keeps the state out of the stored body, so SetState can be called
            // again between two loads.
            json reply = form->second;
            // A number without a set state gets a default entry here, with zeros and no approvers.
            const TFormState state = FStates[Text(reply.value("FormNumber", json()))];
            reply["Result"] = true;
            reply["ApplyState"] = state.ApplyState;
            reply["NextApproverIds"] = state.NextApproverIds.toStdString();
            reply["NextApproverRoleType"] = state.NextApproverRoleType;
            reply["ApproverNum"] = state.ApproverNum;
            return TScriptedReply::Transport(reply);
        }
    }
    if (path == ApiPath("getapplyidbyformnumber")) {
        const QString id = ApplyIdOf(Text(body.value("FormNumber", json())));
        const bool known = FForms.count(id) != 0;
        return TScriptedReply::Transport({{"Result", known}, {"ApplyId", known ? id.toStdString() : ""}});
    }
    if (path == ApiPath("workflow"))
        return TScriptedReply::Transport({{"Result", FWorkFlowResult}, {"ErrorMessage", ""}});
    if (path == ApiPath("revokeapplyform"))
        return TScriptedReply::Transport({{"Result", true}});
    if (path == ApiPath("getrevokeroleapprovalnum"))
        return TScriptedReply::Transport({{"Result", true}, {"CanRevokeRoleApproverNum", 2}});
    // A path without a branch still gets a well-formed reply and not an HTTP error.
    return TScriptedReply::Transport(json::object());
}
