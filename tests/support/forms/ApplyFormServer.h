#pragma once

#include "core/vocabulary/LumoTypes.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <map>

#include <nlohmann/json.hpp>

// Signs the form tests' user in without a server, as a sign-in leaves the session: AUserId of the
// sample department with ARoles and the access token AToken, and the mail address AEmail where the
// forms send it.
void SignInFormUser(int AUserId, TLumoUserRoleTypeSet ARoles, const QString& AToken, const QString& AEmail = {});

// A loopback server that plays both APIs for the application frames: form numbers, cards of a
// holder, users by role and the user look-up, asset numbers, account products, products of a card,
// the device check, the return-card template, and the hand-card, account, product, lost-card and
// return-card forms, which it stores as filed and hands back with an approval state the test
// sets. Other paths answer an empty object. Every request is recorded by the underlying server.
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

    // Points the session's older API, the user manager and the frames' managers at this server.
    void Connect();
    void Disconnect();

    QString OlderAddress() const;
    static QByteArray OlderPath(const char* APath);
    static QByteArray ApiPath(const char* APath);
    static QString ApplyIdOf(const QString& AFormNumber) { return QStringLiteral("AP-") + AFormNumber; }

    // What the server answers, set by the test before the call.
    void SetFileResult(bool AResult);           // "Result" of the filing call
    void SetFileError(const QString& AMessage); // non-empty: the filing call answers 299
    void SetState(const QString& AFormNumber, const TFormState& AState);
    void SetDefaultState(const TFormState& AState); // of the forms without a state of their own
    void SetWorkFlowReply(bool AResult, const QString& AErrorMessage = {});
    void SetRevokeReply(bool AResult, const QString& AErrorMessage = {});
    void SetRevokeLimit(int ALimit);
    void SetCards(const json& ARows);            // rows of "data/owner/card"
    void SetUsers(const json& ARows);            // rows of "user/dataset"
    void SetUser(const json& AUser);             // the user "user/userinfo" finds
    void SetAssetNumbers(const QString& ALines); // "data/queryassetnumber"
    void SetAccountProducts(const json& AProducts);
    void SetProducts(const json& AProducts);                        // products of a card and "data/products"
    void SetDeviceCheck(const json& ACards, const json& ARefusals); // "data/devicecheck"
    void SetTemplateStatus(int AStatus);                            // HTTP status of the return-card template download
    void SetLostCardSubmitted(bool ASubmitted);                     // "LostCardApplySubmitted" of the lost-card filing
    void SetWorkFlowRows(const json& ARows, int ANextApprovalNum, const QString& ANextApprovalNames);
    // Stores a form as if it had been filed (the request body).
    void StoreForm(const json& ABody);

    // Decoded bodies of the requests to one path, oldest first.
    QList<json> Bodies(const QByteArray& APath) const;
    json LastBody(const QByteArray& APath) const;
    int Count(const QByteArray& APath) const { return int(Bodies(APath).size()); }

private:
    TScriptedReply Handle(const TRecordedRequest& ARequest);
    TScriptedReply HandleProducts(const QByteArray& APath);
    TScriptedReply HandleForm(const QByteArray& APath, const json& ABody);

    mutable QMutex FLock;
    int FSequence = 0;
    int FCreated = 0;
    bool FFileResult = true;
    QString FFileError;
    bool FWorkFlowResult = true;
    QString FWorkFlowError;
    bool FRevokeResult = true;
    QString FRevokeError;
    int FRevokeLimit = 2;
    json FCards = json::array();
    json FUsers = json::array();
    json FUser = json::object();
    QString FAssetNumbers;
    json FAccountProducts = json::array();
    json FProducts = json::array();
    json FCheckCards = json::array();
    json FRefusals = json::array();
    int FTemplateStatus = 200;
    bool FLostCardSubmitted = false;
    TFormState FDefaultState;
    json FWorkFlowRows = json::array();
    int FNextApprovalNum = -1;
    QString FNextApprovalNames;
    std::map<QString, json> FForms;        // by apply id
    std::map<QString, TFormState> FStates; // by form number
};
