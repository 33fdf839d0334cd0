#pragma once

#include "tests/support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <map>

#include <nlohmann/json.hpp>

// A loopback server that plays both APIs for the application frames: form numbers, cards of a
// holder, users by role, and the hand-card forms it stores and hands back with an approval state
// the test sets. Every request is recorded by the underlying server.
class TApplyFormServer : public TLoopbackHttpServer {
public:
    using json = nlohmann::ordered_json;
    static constexpr const char* OlderBase = "/Server/LumoWebServer.dll/";

    struct TFormState {
        int ApplyState = 0;
        QString NextApproverIds;
        int NextApproverRoleType = 0;
        int ApproverNum = 0;
    };

    TApplyFormServer();

    // Points the session's older API and the application frames' managers at this server.
    void Connect();
    void Disconnect();

    QString OlderAddress() const;
    static QByteArray OlderPath(const char* APath);
    static QByteArray ApiPath(const char* APath);

    // What the server answers, set by the test before the call.
    void SetFileResult(bool AResult);            // "Result" of the filing call
    void SetFileError(const QString& AMessage);  // non-empty: the filing call answers 299
    void SetState(const QString& AFormNumber, const TFormState& AState);
    void SetWorkFlowReply(bool AResult, const QString& AErrorMessage = {});
    void SetRevokeReply(bool AResult, const QString& AErrorMessage = {});
    void SetRevokeLimit(int ALimit);
    void SetCards(const json& ARows);      // rows of "data/owner/card"
    void SetUsers(const json& ARows);      // rows of "user/dataset"
    void SetWorkFlowRows(const json& ARows, int ANextApprovalNum, const QString& ANextApprovalNames);
    // Stores a form as if it had been filed (the hand-card request body).
    void StoreForm(const json& ABody);

    static QString ApplyIdOf(const QString& AFormNumber) { return QStringLiteral("HC-") + AFormNumber; }
    // Decoded bodies of the requests to one path, oldest first.
    QList<json> Bodies(const QByteArray& APath) const;
    json LastBody(const QByteArray& APath) const;
    int Count(const QByteArray& APath) const { return int(Bodies(APath).size()); }

private:
    TScriptedReply Handle(const TRecordedRequest& ARequest);

    mutable QMutex FLock;
    int FSequence = 0;
    bool FFileResult = true;
    QString FFileError;
    bool FWorkFlowResult = true;
    QString FWorkFlowError;
    bool FRevokeResult = true;
    QString FRevokeError;
    int FRevokeLimit = 2;
    json FCards = json::array();
    json FUsers = json::array();
    json FWorkFlowRows = json::array();
    int FNextApprovalNum = -1;
    QString FNextApprovalNames;
    std::map<QString, json> FForms; // by apply id
    std::map<QString, TFormState> FStates; // by form number
};
