/*
 * Answers the HTTP requests of the product, lost-card and return-card forms in a test, from
 * settings the test can change at run time. The constructor fills the settings and installs
 * Handle; Connect then points the session and the endpoints at this server's port. Handle walks a
 * chain of path checks in which the first match wins and an unknown path gets 404. Accepted
 * filings are kept under the id made from their form number, and the loading paths give them back
 * with the approval state laid over them. One mutex guards the settings, the sequence and the
 * stored forms.
 */
#include "ProductApplyServer.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "tools/loopback/TransportText.h"

#include <QMutexLocker>

TProductApplyServer::TProductApplyServer() {
    // Handle reads these keys without a presence check, and templateStatus and fileResult are
    // converted at once, so a default must exist for each. Untouched, the server accepts filings
    // and offers no cards, users or products.
    FSettings = {{"fileResult", true}, {"lostSubmitted", false}, {"cards", json::array()}, {"users", json::array()},
                 {"products", json::array()}, {"checkCards", json::array()}, {"refusals", json::array()},
                 {"workflowResult", true}, {"workflowMessage", "审批成功"}, {"templateStatus", 200},
                 {"state", {{"ApplyState", 1}, {"NextApproverIds", ""}, {"NextApproverRoleType", 0}, {"ApproverNum", 1}}}};
    SetHandler([this](const TRecordedRequest& request) { return Handle(request); });
}

void TProductApplyServer::Connect() {
    TLumoSessionManager::Instance()->SetLastServer(Url(QString::fromLatin1(OlderBase)));
    LumoServerEndpoints::SetTestPorts(Port(), 0);
}

void TProductApplyServer::Disconnect() { LumoServerEndpoints::SetTestPorts(0, 0); }

void TProductApplyServer::Set(const char* AKey, const json& AValue) {
    // Handle holds the same lock while it builds a reply, so a setting cannot change halfway
    // through one.
    QMutexLocker lock(&FLock);
    FSettings[AKey] = AValue;
}

TProductApplyServer::json TProductApplyServer::LastBody(const QByteArray& APath) const {
    json last;
    // The log is walked to its end and the last match stays, so a store followed by a submit on
    // the same path yields the submit. A path never requested yields a null value.
    for (const TRecordedRequest& request : Requests())
        if (request.Path == APath)
            last = request.Json();
    return last;
}

int TProductApplyServer::Count(const QByteArray& APath) const {
    int count = 0;
    for (const TRecordedRequest& request : Requests())
        count += request.Path == APath ? 1 : 0;
    return count;
}

TScriptedReply TProductApplyServer::Handle(const TRecordedRequest& ARequest) {
    QMutexLocker lock(&FLock);
    const QByteArray& path = ARequest.Path;
    const json body = ARequest.Json();
    // Row sets travel as one encoded text, with the number of rows sent beside it as RecordCount.
    auto dataSet = [](const json& rows) { return EncodeTransportText(rows).toStdString(); };
    // The counter rises before use, so the first form number is ZP-1. The server time is fixed,
    // which keeps checks that depend on the apply day repeatable.
    if (path == OlderPath("data/sequence"))
        return TScriptedReply::Transport({{"SequenceNum", "ZP-" + std::to_string(++FSequence)},
                                          {"ServerTime", "2026-12-16 09:30:00"}});
    if (path == OlderPath("data/owner/card"))
        return TScriptedReply::Transport(
            {{"DataSetStream", dataSet(FSettings["cards"])}, {"RecordCount", FSettings["cards"].size()}});
    if (path == OlderPath("data/countyinfo"))
        return TScriptedReply::Transport({{"CountryList", json::array()}});
    if (path == OlderPath("user/dataset"))
        return TScriptedReply::Transport(
            {{"UserDataSet", dataSet(FSettings["users"])}, {"RecordCount", FSettings["users"].size()}});
    // The 5 is the length of "data/". A path ending in data/42 leaves "42" and is answered here;
    // data/products leaves a word that converts to 0 and falls through to its own check below.
    if (path.startsWith(OlderPath("data/")) && QByteArray(path.mid(qstrlen(OlderBase) + 5)).toInt() > 0)
        return TScriptedReply::Transport({{"Products", FSettings["products"]}});
    if (path == OlderPath("data/product")) // the product picker's list: nothing to offer
        return TScriptedReply::Transport({{"RecordCount", 0}});
    if (path == OlderPath("data/products"))
        return TScriptedReply::Transport({{"Result", true}, {"Products", FSettings["products"]}});
    if (path == OlderPath("data/devicecheck"))
        return TScriptedReply::Transport(
            {{"Result", true}, {"CardList", FSettings["checkCards"]}, {"DataCheckResults", FSettings["refusals"]}});
    if (path == OlderPath("data/download/returnCard")) {
        const int status = FSettings["templateStatus"].get<int>();
        return TScriptedReply::Raw(status, QByteArrayLiteral("PK-template"));
    }
    for (const char* filing : {"product", "lostcard", "returncard"})
        if (path == ApiPath(filing)) {
            // A refused filing is not stored, so a later load or id query for that form number
            // answers false. An accepted one replaces the earlier body under the same id.
            const bool result = FSettings["fileResult"].get<bool>();
            if (result)
                FForms[ApplyIdOf(JsonValueText(body.value("FormNumber", json())))] = body;
            json reply = {{"Result", result}};
            if (path == ApiPath("lostcard"))
                reply["LostCardApplySubmitted"] = FSettings["lostSubmitted"];
            return TScriptedReply::Transport(reply);
        }
    for (const char* loading : {"getproduct", "getlostcard", "getreturncard"})
        if (path == ApiPath(loading)) {
            auto form = FForms.find(JsonValueText(body.value("ApplyID", json())));
            if (form == FForms.end())
                return TScriptedReply::Transport({{"Result", false}});
            json reply = form->second;
            reply["Result"] = true;
            // The state is written last, over the copy of the stored body, so it wins over fields
            // of the same name that the form filed.
            for (const auto& [key, value] : FSettings["state"].items())
                reply[key] = value;
            return TScriptedReply::Transport(reply);
        }
    if (path == ApiPath("getapplyidbyformnumber")) {
        const QString id = ApplyIdOf(JsonValueText(body.value("FormNumber", json())));
        const bool known = FForms.count(id) != 0;
        return TScriptedReply::Transport({{"Result", known}, {"ApplyId", known ? id.toStdString() : ""}});
    }
    if (path == ApiPath("workflow"))
        return TScriptedReply::Transport(
            {{"Result", FSettings["workflowResult"]}, {"ErrorMessage", FSettings["workflowMessage"]}});
    if (path == ApiPath("getrevokeroleapprovalnum"))
        return TScriptedReply::Transport({{"Result", true}, {"CanRevokeRoleApproverNum", 2}});
    return TScriptedReply::Raw(404);
}
