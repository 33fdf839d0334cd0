#include "tests/support/forms/ApplyFormServer.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "tools/loopback/TransportText.h"

#include <QMutexLocker>

namespace {

using json = nlohmann::ordered_json;

QString Text(const json& value) { return JsonValueText(value); }

// Filing path, loading path, the loading request's id key and the filing reply's id key (none:
// the reply carries the result only).
struct TKindPaths {
    const char* File;
    const char* Load;
    const char* LoadIdKey;
    const char* FileIdKey;
};

const TKindPaths Kinds[] = {{"handcard", "gethandcard", "ApplyID", nullptr},
                            {"account", "getaccount", "AccountApplyID", "AccountApplyId"},
                            {"customerasset", "getcustomerasset", "CustomerAssetApplyID", "CustomerAssetApplyId"},
                            {"activity", "getactivity", "ActivityApplyID", "ActivityApplyId"},
                            {"accounthandover", "getaccounthandover", "AccountHandOverID", "AccountHandOverId"},
                            {"product", "getproduct", "ApplyID", nullptr},
                            {"lostcard", "getlostcard", "ApplyID", nullptr},
                            {"returncard", "getreturncard", "ApplyID", nullptr}};

} // namespace

void SignInFormUser(int AUserId, TLumoUserRoleTypeSet ARoles, const QString& AToken, const QString& AEmail) {
    TLumoSessionManager* session = TLumoSessionManager::Instance();
    session->SetUserId(AUserId);
    session->SetUserName(QStringLiteral("会话用户"));
    session->SetDomainName(QStringLiteral("zhangsan"));
    session->SetUserAllDepartmentName(QStringLiteral("总部/研发中心"));
    session->SetUserDepartmentNames(QStringLiteral("研发部"));
    if (!AEmail.isEmpty())
        session->SetEmail(AEmail);
    session->SetUserRoleTypes(ARoles);
    session->SetAccessToken(AToken);
}

TApplyFormServer::TApplyFormServer() {
    SetHandler([this](const TRecordedRequest& request) { return Handle(request); });
}

void TApplyFormServer::Connect() {
    TLumoSessionManager::Instance()->SetLastServer(OlderAddress());
    LumoUserManager::TLumoUserManager::ReleaseInstance();
    LumoServerEndpoints::SetTestPorts(Port(), 0);
}

void TApplyFormServer::Disconnect() {
    LumoServerEndpoints::SetTestPorts(0, 0);
    LumoUserManager::TLumoUserManager::ReleaseInstance();
}

QString TApplyFormServer::OlderAddress() const { return Url(QString::fromLatin1(OlderBase)); }
QByteArray TApplyFormServer::OlderPath(const char* APath) { return QByteArray(OlderBase) + APath; }
QByteArray TApplyFormServer::ApiPath(const char* APath) { return QByteArray("/api/v1/apply/") + APath; }

void TApplyFormServer::SetFileResult(bool AResult) {
    QMutexLocker lock(&FLock);
    FFileResult = AResult;
}
void TApplyFormServer::SetFileError(const QString& AMessage) {
    QMutexLocker lock(&FLock);
    FFileError = AMessage;
}
void TApplyFormServer::SetState(const QString& AFormNumber, const TFormState& AState) {
    QMutexLocker lock(&FLock);
    FStates[AFormNumber] = AState;
}
void TApplyFormServer::SetDefaultState(const TFormState& AState) {
    QMutexLocker lock(&FLock);
    FDefaultState = AState;
}
void TApplyFormServer::SetWorkFlowReply(bool AResult, const QString& AErrorMessage) {
    QMutexLocker lock(&FLock);
    FWorkFlowResult = AResult;
    FWorkFlowError = AErrorMessage;
}
void TApplyFormServer::SetRevokeReply(bool AResult, const QString& AErrorMessage) {
    QMutexLocker lock(&FLock);
    FRevokeResult = AResult;
    FRevokeError = AErrorMessage;
}
void TApplyFormServer::SetRevokeLimit(int ALimit) {
    QMutexLocker lock(&FLock);
    FRevokeLimit = ALimit;
}
void TApplyFormServer::SetCards(const json& ARows) {
    QMutexLocker lock(&FLock);
    FCards = ARows;
}
void TApplyFormServer::SetUsers(const json& ARows) {
    QMutexLocker lock(&FLock);
    FUsers = ARows;
}
void TApplyFormServer::SetUser(const json& AUser) {
    QMutexLocker lock(&FLock);
    FUser = AUser;
}
void TApplyFormServer::SetAssetNumbers(const QString& ALines) {
    QMutexLocker lock(&FLock);
    FAssetNumbers = ALines;
}
void TApplyFormServer::SetAccountProducts(const json& AProducts) {
    QMutexLocker lock(&FLock);
    FAccountProducts = AProducts;
}
void TApplyFormServer::SetProducts(const json& AProducts) {
    QMutexLocker lock(&FLock);
    FProducts = AProducts;
}
void TApplyFormServer::SetDeviceCheck(const json& ACards, const json& ARefusals) {
    QMutexLocker lock(&FLock);
    FCheckCards = ACards;
    FRefusals = ARefusals;
}
void TApplyFormServer::SetTemplateStatus(int AStatus) {
    QMutexLocker lock(&FLock);
    FTemplateStatus = AStatus;
}
void TApplyFormServer::SetLostCardSubmitted(bool ASubmitted) {
    QMutexLocker lock(&FLock);
    FLostCardSubmitted = ASubmitted;
}
void TApplyFormServer::SetWorkFlowRows(const json& ARows, int ANextApprovalNum, const QString& ANextApprovalNames) {
    QMutexLocker lock(&FLock);
    FWorkFlowRows = ARows;
    FNextApprovalNum = ANextApprovalNum;
    FNextApprovalNames = ANextApprovalNames;
}
void TApplyFormServer::StoreForm(const json& ABody) {
    QMutexLocker lock(&FLock);
    FForms[ApplyIdOf(Text(ABody.value("FormNumber", json())))] = ABody;
}

QList<TApplyFormServer::json> TApplyFormServer::Bodies(const QByteArray& APath) const {
    QList<json> bodies;
    for (const TRecordedRequest& request : Requests())
        if (request.Path == APath)
            bodies << request.Json();
    return bodies;
}

TApplyFormServer::json TApplyFormServer::LastBody(const QByteArray& APath) const {
    const QList<json> bodies = Bodies(APath);
    return bodies.isEmpty() ? json() : bodies.last();
}

TScriptedReply TApplyFormServer::Handle(const TRecordedRequest& ARequest) {
    QMutexLocker lock(&FLock);
    const QByteArray& path = ARequest.Path;
    const json body = ARequest.Json();
    if (path == OlderPath("data/sequence")) {
        ++FSequence;
        return TScriptedReply::Transport(
            {{"SequenceNum", QStringLiteral("JJ-%1").arg(FSequence, 4, 10, QLatin1Char('0')).toStdString()},
             {"ServerTime", "2026-12-16 09:30:00"}});
    }
    if (path == OlderPath("data/countyinfo"))
        return TScriptedReply::Transport(
            {{"CountryList", json::array({{{"CountryID", 1}, {"CountryName", "华东"}, {"CountryCode", "HD"}}})}});
    if (path == OlderPath("data/owner/card"))
        return TScriptedReply::Transport(
            {{"DataSetStream", EncodeTransportText(FCards).toStdString()}, {"RecordCount", FCards.size()}});
    if (path == OlderPath("user/dataset"))
        return TScriptedReply::Transport(
            {{"UserDataSet", EncodeTransportText(FUsers).toStdString()}, {"RecordCount", FUsers.size()}});
    if (path == OlderPath("user/userinfo"))
        return TScriptedReply::Transport({{"Result", !FUser.empty()}, {"UserInformationList", json::array({FUser})}});
    if (path == OlderPath("data/queryassetnumber"))
        return TScriptedReply::Transport({{"Result", true}, {"AssetNums", FAssetNumbers.toStdString()}});
    if (path == OlderPath("data/createassetnumber"))
        return TScriptedReply::Transport(
            {{"Result", true}, {"AssetNums", QStringLiteral("NEW-%1").arg(++FCreated).toStdString()}});
    if (path == OlderPath("data/getaccountproducts"))
        return TScriptedReply::Transport({{"Result", true}, {"AccountProductList", FAccountProducts}});
    if (path == ApiPath("getapplyidbyformnumber")) {
        const QString id = ApplyIdOf(Text(body.value("FormNumber", json())));
        const bool known = FForms.count(id) != 0;
        return TScriptedReply::Transport({{"Result", known}, {"ApplyId", known ? id.toStdString() : ""}});
    }
    if (path == ApiPath("workflow"))
        return TScriptedReply::Transport({{"Result", FWorkFlowResult}, {"ErrorMessage", FWorkFlowError.toStdString()}});
    if (path == ApiPath("revokeapplyform"))
        return TScriptedReply::Transport({{"Result", FRevokeResult}, {"ErrorMessage", FRevokeError.toStdString()}});
    if (path == ApiPath("getrevokeroleapprovalnum"))
        return TScriptedReply::Transport({{"Result", true}, {"CanRevokeRoleApproverNum", FRevokeLimit}});
    if (path == ApiPath("getworkflow"))
        return TScriptedReply::Transport({{"NextApprovalNames", FNextApprovalNames.toStdString()},
                                          {"NextApprovalNum", FNextApprovalNum},
                                          {"workFlowDataList", FWorkFlowRows}});
    return path.startsWith(OlderBase) ? HandleProducts(path) : HandleForm(path, body);
}

// Products of a card, the product list, the device check and the return-card template; the lock
// is held by Handle.
TScriptedReply TApplyFormServer::HandleProducts(const QByteArray& APath) {
    // "data/<card id>": the products on one card
    if (APath.startsWith(OlderPath("data/")) && APath.mid(qstrlen(OlderBase) + 5).toInt() > 0)
        return TScriptedReply::Transport({{"Products", FProducts}});
    if (APath == OlderPath("data/product")) // the product picker's list: nothing to offer
        return TScriptedReply::Transport({{"RecordCount", 0}});
    if (APath == OlderPath("data/products"))
        return TScriptedReply::Transport({{"Result", true}, {"Products", FProducts}});
    if (APath == OlderPath("data/devicecheck"))
        return TScriptedReply::Transport(
            {{"Result", true}, {"CardList", FCheckCards}, {"DataCheckResults", FRefusals}});
    if (APath == OlderPath("data/download/returnCard"))
        return TScriptedReply::Raw(FTemplateStatus, QByteArrayLiteral("PK-template"));
    return TScriptedReply::Transport(json::object());
}

// Filing and loading of the form kinds; the lock is held by Handle.
TScriptedReply TApplyFormServer::HandleForm(const QByteArray& APath, const json& ABody) {
    for (const TKindPaths& kind : Kinds) {
        if (APath == ApiPath(kind.File)) {
            if (!FFileError.isEmpty())
                return TScriptedReply::Raw(
                    299,
                    QByteArray::fromStdString(json({{"code", "1001"}, {"message", FFileError.toStdString()}}).dump()));
            const QString id = ApplyIdOf(Text(ABody.value("FormNumber", json())));
            if (FFileResult)
                FForms[id] = ABody;
            json reply = {{"Result", FFileResult}};
            if (kind.FileIdKey)
                reply[kind.FileIdKey] = FFileResult ? id.toStdString() : "";
            if (APath == ApiPath("lostcard"))
                reply["LostCardApplySubmitted"] = FLostCardSubmitted;
            return TScriptedReply::Transport(reply);
        }
        if (APath == ApiPath(kind.Load)) {
            auto form = FForms.find(Text(ABody.value(kind.LoadIdKey, json())));
            if (form == FForms.end())
                return TScriptedReply::Transport({{"Result", false}});
            json reply = form->second;
            const auto own = FStates.find(Text(reply.value("FormNumber", json())));
            const TFormState state = own != FStates.end() ? own->second : FDefaultState;
            reply["Result"] = true;
            reply["ApplyState"] = state.ApplyState;
            reply["NextApproverIds"] = state.NextApproverIds.toStdString();
            reply["NextApproverRoleType"] = state.NextApproverRoleType;
            reply["ApproverNum"] = state.ApproverNum;
            return TScriptedReply::Transport(reply);
        }
    }
    return TScriptedReply::Transport(json::object());
}
