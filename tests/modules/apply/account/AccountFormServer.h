#pragma once

#include "tests/support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <map>

#include <nlohmann/json.hpp>

// A loopback server that plays both APIs for the account applications: form numbers, the user
// look-up, asset numbers, account products, and the four kinds' forms, which it stores as filed
// and hands back with an approval state the test sets. Other paths answer an empty object.
class TAccountFormServer : public TLoopbackHttpServer {
public:
    using json = nlohmann::ordered_json;
    static constexpr const char* OlderBase = "/Server/LumoWebServer.dll/";

    struct TFormState {
        int ApplyState = 0;
        QString NextApproverIds;
        int NextApproverRoleType = 0;
        int ApproverNum = 0;
    };

    TAccountFormServer();

    // Points the session's older API, the user manager and the frames' managers at this server.
    void Connect();
    void Disconnect();

    static QByteArray OlderPath(const char* APath);
    static QByteArray ApiPath(const char* APath);
    static QString ApplyIdOf(const QString& AFormNumber) { return QStringLiteral("AC-") + AFormNumber; }

    void SetFileResult(bool AResult);
    void SetFileError(const QString& AMessage); // non-empty: the filing call answers 299
    void SetState(const QString& AFormNumber, const TFormState& AState);
    void SetWorkFlowReply(bool AResult);
    void SetUser(const json& AUser);            // the user "user/userinfo" finds
    void SetAssetNumbers(const QString& ALines); // "data/queryassetnumber"
    void SetAccountProducts(const json& AProducts);

    QList<json> Bodies(const QByteArray& APath) const;
    json LastBody(const QByteArray& APath) const;
    int Count(const QByteArray& APath) const { return int(Bodies(APath).size()); }

private:
    TScriptedReply Handle(const TRecordedRequest& ARequest);

    mutable QMutex FLock;
    int FSequence = 0;
    int FCreated = 0;
    bool FFileResult = true;
    QString FFileError;
    bool FWorkFlowResult = true;
    json FUser = json::object();
    QString FAssetNumbers;
    json FAccountProducts = json::array();
    std::map<QString, json> FForms;        // by apply id
    std::map<QString, TFormState> FStates; // by form number
};
