#pragma once

#include "tests/support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

// The application road of the development server: form numbers, cards of a holder, users by
// role, and hand-card forms that are stored, submitted and moved along a chain (department
// manager, then the receiver's own step; a branch card manager's forms skip the manager), can be
// rejected and withdrawn, and report their workflow rows. Users come from the data file; cards
// from its "cards" list, or three sample cards per user when it has none. The product, lost-card
// and return-card forms go the same road, ending at the product manager ("productManagerId" of the
// data file, else its last user); imported device numbers are checked against the holder's cards.
// The account kinds go the same road too; the enterprise customers' asset numbers and account
// products are samples. The data file's "handCardForms" are filed at start-up by their applicants.
class TLumoDevApplyDesk {
public:
    using json = nlohmann::ordered_json;

    explicit TLumoDevApplyDesk(const json& AData);

    // A reply for an application path of the current API (signed-in user AUser); none for others.
    std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const json& ABody, const json& AUser);
    // A reply for the older API's paths the application frames use; none for others.
    std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const json& ABody);

private:
    struct TStep {
        int Num = 0;
        int NodeFlag = 0;
        QString RoleName;
        int RoleType = 0;
        int UserId = 0;        // the expected or acting user
        QString UserName;
        QString ActionName;    // empty until acted on
        int ActionResult = 0;
        QString Remark;
        QString ProcessTime;
    };
    struct TForm {
        json Body;
        int State = 0; // TLumoApplyState
        int ApproverNum = 0;
        QList<TStep> Steps;
    };

    TScriptedReply File(const json& ABody, const json& AUser);
    TScriptedReply Load(const QString& AApplyId);
    TScriptedReply Act(const json& ABody, const json& AUser);
    TScriptedReply Revoke(const json& ABody, const json& AUser);
    TScriptedReply WorkFlow(const QString& AApplyId);
    QList<TStep> NewChain(const json& ABody, const json& AUser) const;
    QString UserName(int AUserId) const;
    TScriptedReply CheckDevices(const json& ABody) const;
    // Card applications: filed with their id in the reply, lines numbered "D1", "D2", ...; the
    // chain runs through the department manager (when named), the manufacturing step (the product
    // manager of the data file) that distributes stock cards, and the creator's own Use step.
    TScriptedReply FileCard(const json& ABody, const json& AUser);
    TScriptedReply DistributedCards(const QString& AApplyId) const;
    // The account kinds (overseas and domestic accounts, hand-over, activity): filed with their id
    // in the reply under AIdKey; the hand-over's chain ends at the receiver's Use step.
    TScriptedReply FileAccount(const json& ABody, const json& AUser, const char* AIdKey);

    json FUsers;
    json FCards;
    QMutex FLock;
    int FSequence = 0;
    int FAssetSequence = 0;
    int FProductManagerId = 0;
    std::map<QString, TForm> FForms; // by apply id
    std::map<QString, json> FDistributed; // card forms: the distribution sent with the consent
};
