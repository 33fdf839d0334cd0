/*
 * Answers the requests of a test with scripted replies and keeps the forms that were filed, so
 * that a later request can load them again. A test connects first, sets the replies, drives the
 * frames and then reads the posted bodies back through Bodies or LastBody. Handle picks the reply
 * by exact path, the older API's paths under OlderBase and the current ones under /api/v1/apply/.
 * The setters and Handle share their fields under FLock, while the posted bodies come from the
 * base class's own record.
 */
#include "ApplyFormServer.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "tests/support/TransportText.h"

#include <QMutexLocker>

namespace {
QString Text(const nlohmann::ordered_json& value) { return JsonValueText(value); }
} // namespace

TApplyFormServer::TApplyFormServer() {
    SetHandler([this](const TRecordedRequest& request) { return Handle(request); });
}

void TApplyFormServer::Connect() {
    // Two targets have to be switched, the session's older base address and the port of the
    // current API. Setting one alone would leave the other API's calls going elsewhere.
    TLumoSessionManager::Instance()->SetLastServer(OlderAddress());
    LumoServerEndpoints::SetTestPorts(Port(), 0);
}

void TApplyFormServer::Disconnect() { LumoServerEndpoints::SetTestPorts(0, 0); }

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
void TApplyFormServer::SetWorkFlowRows(const json& ARows, int ANextApprovalNum, const QString& ANextApprovalNames) {
    QMutexLocker lock(&FLock);
    FWorkFlowRows = ARows;
    FNextApprovalNum = ANextApprovalNum;
    FNextApprovalNames = ANextApprovalNames;
}
void TApplyFormServer::StoreForm(const json& ABody) {
    QMutexLocker lock(&FLock);
    // The form is kept under its apply id, not its form number: JJ-0001 becomes HC-JJ-0001, the
    // key that gethandcard looks up. A second form with the same number replaces the first.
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
    // Without a request to the path the answer is a null json, which has no keys to read.
    return bodies.isEmpty() ? json() : bodies.last();
}

TScriptedReply TApplyFormServer::Handle(const TRecordedRequest& ARequest) {
    // The lock is held for the whole reply, and a QMutex is not recursive by default. A branch
    // must therefore write the fields directly, as filing does with FForms; calling a setter or
    // StoreForm from here would wait for itself.
    QMutexLocker lock(&FLock);
    const QByteArray& path = ARequest.Path;
    const json body = ARequest.Json();
    if (path == OlderPath("data/sequence")) {
        // Counting up before formatting makes the first number JJ-0001. The width of 4 is a
        // minimum, so 10000 would give JJ-10000.
        ++FSequence;
        return TScriptedReply::Transport(
            {{"SequenceNum", QStringLiteral("JJ-%1").arg(FSequence, 4, 10, QLatin1Char('0')).toStdString()},
             {"ServerTime", "2026-12-16 09:30:00"}});
    }
    if (path == OlderPath("data/countyinfo"))
        return TScriptedReply::Transport({{"CountryList", json::array({{{"CountryID", 1}, {"CountryName", "华东"},
                                                                       {"CountryCode", "HD"}}})}});
    if (path == OlderPath("data/owner/card"))
        return TScriptedReply::Transport(
            {{"DataSetStream", EncodeTransportText(FCards).toStdString()}, {"RecordCount", FCards.size()}});
    if (path == OlderPath("user/dataset"))
        return TScriptedReply::Transport(
            {{"UserDataSet", EncodeTransportText(FUsers).toStdString()}, {"RecordCount", FUsers.size()}});
    if (path == ApiPath("handcard")) {
        // The error is tested before FFileResult, so a set message wins even when the result is
        // true, and nothing is stored.
        if (!FFileError.isEmpty())
            return TScriptedReply::Raw(
                299, QByteArray::fromStdString(json({{"code", "1001"}, {"message", FFileError.toStdString()}}).dump()));
        // A refused filing leaves an earlier form of the same number as it was.
        if (FFileResult)
            FForms[ApplyIdOf(Text(body.value("FormNumber", json())))] = body;
        return TScriptedReply::Transport({{"Result", FFileResult}});
    }
    if (path == ApiPath("getapplyidbyformnumber")) {
        const QString id = ApplyIdOf(Text(body.value("FormNumber", json())));
        const bool known = FForms.count(id) != 0;
        return TScriptedReply::Transport({{"Result", known}, {"ApplyId", known ? id.toStdString() : ""}});
    }
    if (path == ApiPath("gethandcard")) {
        auto form = FForms.find(Text(body.value("ApplyID", json())));
        if (form == FForms.end())
            return TScriptedReply::Transport({{"Result", false}});
        // The approval fields go into a copy, so the stored form stays as filed and a later
        // SetState shows at the next load.
        json reply = form->second;
        // For a number without a set state, operator[] adds a default one: ApplyState 0, no
        // approvers, ApproverNum 0.
        const TFormState state = FStates[Text(reply.value("FormNumber", json()))];
        reply["Result"] = true;
        reply["ApplyState"] = state.ApplyState;
        reply["NextApproverIds"] = state.NextApproverIds.toStdString();
        reply["NextApproverRoleType"] = state.NextApproverRoleType;
        reply["ApproverNum"] = state.ApproverNum;
        return TScriptedReply::Transport(reply);
    }
    // The step changes no approval state. A test that wants the form to move on calls SetState
    // itself.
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
    return TScriptedReply::Raw(404);
}
