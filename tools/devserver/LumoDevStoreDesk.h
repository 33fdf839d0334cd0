#pragma once

#include "tools/devserver/LumoDevStore.h"
#include "tools/loopback/ByteBudget.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

// The query and administration operations of the older API answered from the store: the holder's
// cards, the stock cards, the products, the users by role, the region rights and the accounts under
// the client's condition texts (LumoDevCondition); the device check against the cards' holders,
// states and reservations; the roles, region rights, assistants and passwords, kept in the store;
// the changes of a card's state and region, one by one or for an imported list at once.
class TLumoDevStoreDesk {
public:
    using json = nlohmann::ordered_json;

    // AUsersChanged is called after a role change, so the chains see the new holders. The query
    // replies count what they hold against AReplies until they are sent.
    TLumoDevStoreDesk(TLumoDevStore& AStore, TByteBudget& AReplies, std::function<void()> AUsersChanged);

    // A reply for an older API path (its errors read alike after every verb); none for others.
    // AUser is the signed-in user where known.
    std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const json& ABody, const json* AUser);

    // Whether APassword is AUserId's password.
    bool PasswordMatches(int AUserId, const QString& APassword);

private:
    std::optional<TScriptedReply> Answer(const QByteArray& APath, const json& ABody, const json* AUser);
    TScriptedReply OwnerCards(const json& ABody);
    TScriptedReply StockCards(const json& ABody);
    TScriptedReply Products(const json& ABody);
    TScriptedReply CardProducts(const json& ABody);
    TScriptedReply UsersByRole(const json& ABody);
    TScriptedReply UserCountries(const json& ABody);
    TScriptedReply Accounts(const json& ABody);
    TScriptedReply CheckDevices(const json& ABody);
    TScriptedReply ChangeRoles(const json& ABody);
    TScriptedReply ChangeCountries(const json& ABody);
    TScriptedReply Departments(const json& ABody);
    TScriptedReply Assists(const json& ABody);
    TScriptedReply ChangePassword(const json& ABody, const json* AUser);
    TScriptedReply ChangeCard(const QByteArray& APath, const json& ABody);
    TScriptedReply BatchChangeCards(const json& ABody);
    // Why the cards of ACardIds (a JSON array) may not be changed: each one a pending form holds,
    // with the form; empty when none is held.
    QString HeldCards(const json& ACardIds);
    // Moves the cards of ACardIds (a JSON array) to region ACountryId inside the caller's
    // transaction, noting each move; the number of cards changed.
    int MoveCards(const json& ACardIds, int ACountryId);

    TLumoDevStore& FStore;
    TByteBudget& FReplies;
    std::function<void()> FUsersChanged;
    bool FRolesChanged = false; // set by the request being answered, under the store's lock
};
