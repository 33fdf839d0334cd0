#include "tools/devserver/LumoDevStoreDesk.h"

#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevCondition.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/devserver/LumoDevPassword.h"
#include "tools/devserver/LumoDevProductMoves.h"
#include "tools/devserver/LumoDevRecords.h"
#include "tools/devserver/LumoDevReply.h"
#include "tools/loopback/TransportText.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cstdio>

namespace {

using json = nlohmann::ordered_json;
using LumoDevCondition::TSelect;

using namespace LumoDevFields;

// The older API's error objects travel as transport text whatever the verb; the client raises the
// message, which its application-wide handler shows the user.
TScriptedReply OlderError(const QString& AMessage) {
    return LumoDevReply::Error(LumoDevReply::TApi::Older, QByteArrayLiteral("POST"), QStringLiteral("1100"), AMessage);
}

// One page of rows under the request's conditions, as the table text AKey with its total. The rows
// go as JSON text straight from the statement into the reply's text, never held as a tree. The
// reply counts what it holds against AReplies until it is sent; one that does not fit is
// answered 503 at once, so that slow readers of long replies hold a bounded number of bytes.
TScriptedReply Table(TLumoDevStore& AStore, TByteBudget& AReplies, TSelect ASelect, const char* AKey) {
    try {
        TLumoDevTableReply reply(AKey, &AReplies);
        ASelect.Table = &reply;
        const LumoDevCondition::TResult result = LumoDevCondition::Select(AStore, ASelect);
        if (!result.Ok)
            return OlderError(result.Error);
        return reply.Reply(result.Count);
    } catch (const TLumoDevTableReply::TOverBudget&) {
        return TScriptedReply::Raw(503);
    }
}

const char* const kCardColumns =
    "id, card_id, card_devicenum, card_type, card_use, card_state_id, card_statuses, country_id, country_name, "
    "user_id, user_name, department, product_count, init_time, complete_time, sell_date, estimate_return_time, "
    "apply_submit_time, apply_remark, return_card_flag, recover_data";

// The counter of a typed device number: its digits ("HX105001" and "105001" both give 105001).
long long Counter(const QString& AText) {
    QString digits;
    for (QChar c : AText)
        if (c.isDigit())
            digits += c;
    return digits.left(12).toLongLong();
}

} // namespace

TLumoDevStoreDesk::TLumoDevStoreDesk(TLumoDevStore& AStore, TByteBudget& AReplies, std::function<void()> AUsersChanged)
    : FStore(AStore), FReplies(AReplies), FUsersChanged(std::move(AUsersChanged)) {}

bool TLumoDevStoreDesk::PasswordMatches(int AUserId, const QString& APassword) {
    QString kept;
    {
        QMutexLocker lock(&FStore.Lock());
        TLumoDevStore::TStatement row(FStore, QStringLiteral("SELECT password FROM t_user_password WHERE user_id = ?"),
                                      json::array({AUserId}));
        if (!row.Next())
            return false;
        kept = row.Text(0);
    }
    // The digest takes a while by design: other requests need not wait for it.
    return LumoDevPassword::Matches(kept, APassword);
}

std::optional<TScriptedReply> TLumoDevStoreDesk::OlderApi(const QByteArray& APath, const json& ABody,
                                                          const json* AUser) {
    // The queries read on connections of their own, so they wait neither for each other nor for
    // a change.
    if (APath.endsWith("/data/owner/card"))
        return OwnerCards(ABody);
    if (APath.endsWith("/data/card"))
        return StockCards(ABody);
    if (APath.endsWith("/data/product"))
        return Products(ABody);
    if (APath.endsWith("/user/dataset"))
        return UsersByRole(ABody);
    if (APath.endsWith("/data/getuserCountryDataSet"))
        return UserCountries(ABody);
    // The users are told of a change of roles once the store is free again: the chains' desk
    // reads the store under its own lock.
    std::optional<TScriptedReply> reply;
    bool rolesChanged = false;
    {
        QMutexLocker lock(&FStore.Lock());
        FRolesChanged = false;
        reply = Answer(APath, ABody, AUser);
        rolesChanged = FRolesChanged;
    }
    if (rolesChanged && FUsersChanged)
        FUsersChanged();
    return reply;
}

std::optional<TScriptedReply> TLumoDevStoreDesk::Answer(const QByteArray& APath, const json& ABody, const json* AUser) {
    if (APath.endsWith("/data/products"))
        return CardProducts(ABody);
    static const QRegularExpression cardById(QStringLiteral("/data/(\\d+)$"));
    if (const auto match = cardById.match(QString::fromLatin1(APath)); match.hasMatch()) // the older look-up by id
        return TScriptedReply::Transport(
            {{"Products", LumoDevProductMoves::CardProducts(FStore, match.captured(1).toLongLong())}});
    if (APath.endsWith("/data/authaccount"))
        return Accounts(ABody);
    if (APath.endsWith("/data/devicecheck"))
        return CheckDevices(ABody);
    if (APath.endsWith("/data/countyinfo")) {
        json regions = json::array();
        for (const json& row : FStore.Rows(QStringLiteral(
                 "SELECT country_id AS CountryID, country_name AS CountryName, country_code AS CountryCode "
                 "FROM t_country ORDER BY country_id")))
            regions.push_back(row);
        return TScriptedReply::Transport({{"CountryList", regions}});
    }
    if (APath.endsWith("/data/role")) {
        // The ids are the role types the administration frame asks the users of.
        json roles = json::array();
        for (int role : {int(urDepartmentManager), int(urBranchCardManager), int(urSalesServiceManager), int(urCEO),
                         int(urManufacturingManager), int(urProductManager), int(urCRMOperater), int(urAdmin),
                         int(urBranchCashier), int(urBranchFinance)})
            roles.push_back({{"Name", UserRoleTypeNames()[role].toStdString()}, {"Id", role}});
        return TScriptedReply::Transport({{"RoleInfomation", roles}});
    }
    if (APath.endsWith("/data/operateuserRole"))
        return ChangeRoles(ABody);
    if (APath.endsWith("/data/operateusercountry"))
        return ChangeCountries(ABody);
    if (APath.endsWith("/data/department"))
        return Departments(ABody);
    if (APath.endsWith("/user/changeuserpassword"))
        return ChangePassword(ABody, AUser);
    if (APath.endsWith("/data/userassists"))
        return Assists(ABody);
    if (APath.endsWith("/data/changecardstate") || APath.endsWith("/data/changecardcountry"))
        return ChangeCard(APath, ABody);
    if (APath.endsWith("/data/batchchangecardinfo"))
        return BatchChangeCards(ABody);
    return std::nullopt;
}

TScriptedReply TLumoDevStoreDesk::OwnerCards(const json& ABody) {
    TSelect select;
    select.Columns = QString::fromLatin1(kCardColumns);
    select.From = QStringLiteral("t_card");
    select.Readable = {QStringLiteral("t_card")};
    select.Conditions = {Str(ABody, "CardCondition"), Str(ABody, "CountryCondition"), Str(ABody, "UserCondition"),
                         Str(ABody, "CardRangeCondition")};
    // The card query lists every card the user holds (the only cards its texts see); the pickers
    // (ListAll false) only those no pending form holds.
    select.ScopeTable = QStringLiteral("t_card");
    select.ScopeRows = QStringLiteral("user_id = %1").arg(Int(ABody, "UserId"));
    if (!ABody.value("ListAll", false))
        select.Fixed = QStringLiteral("reserved_by IS NULL");
    select.Order = QStringLiteral("id");
    select.Page = Int(ABody, "CurrentPage", 1);
    select.PerPage = Int(ABody, "RecordCountPerPage", 0);
    return Table(FStore, FReplies, select, "DataSetStream");
}

TScriptedReply TLumoDevStoreDesk::StockCards(const json& ABody) {
    // Stock cards: no holder, and not handed to another form's line.
    TSelect select;
    select.Columns = QStringLiteral("card_id, id, card_devicenum, card_type, card_use, card_state_id, country_name");
    select.From = QStringLiteral("t_card");
    select.Readable = {QStringLiteral("t_card")};
    select.Conditions = {Str(ABody, "CardCondition"), Str(ABody, "CountryCondition"), Str(ABody, "CardRangeCondition")};
    select.ScopeTable = QStringLiteral("t_card");
    select.ScopeRows = QStringLiteral("user_id IS NULL AND reserved_by IS NULL");
    select.Order = QStringLiteral("id");
    select.Page = Int(ABody, "PageIndex", 1);
    select.PerPage = Int(ABody, "RecordCountPerPage", 20);
    return Table(FStore, FReplies, select, "CardsDataSet");
}

TScriptedReply TLumoDevStoreDesk::Products(const json& ABody) {
    TSelect select;
    select.Columns = QStringLiteral("id, product_id, product_type, product_name, product_code, product_package_type");
    select.From = QStringLiteral("t_product");
    select.Readable = {QStringLiteral("t_product")};
    select.Conditions = {Str(ABody, "Condition")};
    const int package = Int(ABody, "PackageType");
    if (package == 1 || package == 2) {
        select.Fixed = QStringLiteral("product_package_type = ?");
        select.Params = json::array({package});
    }
    select.Order = QStringLiteral("id");
    select.Page = Int(ABody, "CurrentPage", 1);
    select.PerPage = std::max(1, Int(ABody, "RecordCountPerPage", 20));
    return Table(FStore, FReplies, select, "ProductDataSet");
}

TScriptedReply TLumoDevStoreDesk::CardProducts(const json& ABody) {
    // By card id, or by device number ("Method" pmDeviceNum); "Result" says whether the card is known.
    const QString match = Str(ABody, "Match").trimmed();
    const long long id = Int(ABody, "Method") == pmDeviceNum
                             ? FStore.Scalar(QStringLiteral("SELECT id FROM t_card WHERE card_devicenum = ?"),
                                             json::array({match.toStdString()}))
                             : match.toLongLong();
    const bool known = FStore.Scalar(QStringLiteral("SELECT count(*) FROM t_card WHERE id = ?"), json::array({id})) > 0;
    return TScriptedReply::Transport({{"Result", known}, {"Products", LumoDevProductMoves::CardProducts(FStore, id)}});
}

TScriptedReply TLumoDevStoreDesk::UsersByRole(const json& ABody) {
    TSelect select;
    select.Columns = QStringLiteral("user_id, domain_name, user_name, department, department_id, phone_num");
    select.From = QStringLiteral("t_user");
    select.Readable = {QStringLiteral("t_user")};
    select.Conditions = {Str(ABody, "Condition")};
    if (const long long roles = Str(ABody, "RoleTypes").toLongLong(); roles != 0) {
        select.Fixed = QStringLiteral("(role_types & ?) != 0");
        select.Params = json::array({roles});
    }
    select.Order = QStringLiteral("user_id");
    select.Page = Int(ABody, "PageIndex", 1);
    select.PerPage = Int(ABody, "RecordCountPerPage", 0);
    return Table(FStore, FReplies, select, "UserDataSet");
}

TScriptedReply TLumoDevStoreDesk::UserCountries(const json& ABody) {
    TSelect select;
    select.Page = Int(ABody, "PageIndex", 1);
    select.PerPage = Int(ABody, "RecordCountPerPage", 0);
    if (ABody.value("IsCountry", false)) {
        // The regions a right can be granted for: the whole list, whatever the page fields say (the
        // grant picker asks one record of page 1 and ticks from what it gets).
        select.Page = 0;
        select.Columns = QStringLiteral("country_id, country_name, country_code");
        select.From = QStringLiteral("t_country");
        select.Readable = {QStringLiteral("t_country")};
        select.Conditions = {Str(ABody, "CountryCondition")};
        select.Order = QStringLiteral("country_id");
        return Table(FStore, FReplies, select, "UserSearchDataSet");
    }
    select.Columns = QStringLiteral("t_user.user_id AS user_id, user_name, domain_name, department, department_id, "
                                    "t_country.country_id AS country_id, country_name, country_code");
    select.From = QStringLiteral("t_user_country JOIN t_user ON t_user.user_id = t_user_country.user_id "
                                 "JOIN t_country ON t_country.country_id = t_user_country.country_id");
    select.Readable = {QStringLiteral("t_user_country"), QStringLiteral("t_user"), QStringLiteral("t_country")};
    select.Conditions = {Str(ABody, "UserCondition"), Str(ABody, "CountryCondition")};
    select.Order = QStringLiteral("t_user.user_id, t_country.country_id");
    return Table(FStore, FReplies, select, "UserSearchDataSet");
}

TScriptedReply TLumoDevStoreDesk::Accounts(const json& ABody) {
    // A user sees the accounts registered to him, an administrator every account; a hand-over
    // (DetectOwner) is offered only the user's own accounts that no pending hand-over holds. The
    // receive-time condition is a condition text; the other filter fields are plain values, each
    // one given narrowing the rows to those holding it, without regard to the case of its letters
    // (as LIKE compares) and with "%" and "_" standing for themselves.
    TSelect select;
    select.Columns = QStringLiteral("channel_customer_id, customer_id, customer_name, admin_name, admin_global_id, "
                                    "auth_type, product_count, user_name, department, receive_time, state_id");
    select.From = QStringLiteral("t_auth_account");
    select.Readable = {QStringLiteral("t_auth_account")};
    select.Conditions = {Str(ABody, "ReceiveTime")};
    QStringList fixed;
    json params = json::array();
    const int userId = Int(ABody, "UserId");
    const bool owner = ABody.value("DetectOwner", false);
    const long long roles =
        FStore.Scalar(QStringLiteral("SELECT role_types FROM t_user WHERE user_id = ?"), json::array({userId}));
    if (const bool seesAll = !owner && ((roles >> urAdmin) & 1) != 0; !seesAll) {
        if (owner)
            fixed << QStringLiteral("reserved_by IS NULL");
        // The user's own accounts, the only ones its texts see.
        select.ScopeTable = QStringLiteral("t_auth_account");
        select.ScopeRows = QStringLiteral("user_id = %1").arg(userId);
    }
    for (const auto& [key, column] : {std::pair{"CustomerName", "customer_name"}, std::pair{"AdminName", "admin_name"},
                                      std::pair{"UserName", "user_name"}, std::pair{"Department", "department"}})
        if (const QString text = Str(ABody, key).trimmed(); !text.isEmpty()) {
            fixed << QStringLiteral("instr(lower(%1), lower(?)) > 0").arg(QLatin1String(column));
            params.push_back(text.toStdString());
        }
    // -1: any licence type or state; a state not given counts as 0 ("锁定").
    if (const int type = Int(ABody, "LicenseType", -1); type >= 0) {
        fixed << QStringLiteral("auth_type = ?");
        params.push_back(type);
    }
    if (const int state = Int(ABody, "StateType", -1); state >= 0) {
        fixed << QStringLiteral("coalesce(state_id, 0) = ?");
        params.push_back(state);
    }
    select.Fixed = fixed.join(QStringLiteral(" AND "));
    select.Params = params;
    select.Order = QStringLiteral("id");
    select.Page = Int(ABody, "CurrentPageIndex", 1);
    select.PerPage = Int(ABody, "AccountCount", 20);
    const LumoDevCondition::TResult result = LumoDevCondition::Select(FStore, select);
    if (!result.Ok)
        return OlderError(result.Error);
    return TScriptedReply::Transport(
        {{"AuthAccounts", EncodeTransportText(result.Rows).toStdString()}, {"RecordCount", result.Count}});
}

TScriptedReply TLumoDevStoreDesk::CheckDevices(const json& ABody) {
    // Device numbers one a line, each matched by its counter against the holder's cards. A refusal
    // is one of the client's three categories: a number no card has (锁号问题, the number as
    // typed), a card of another holder (无权限问题) and a card in a state the request does not
    // allow or held by a pending form (锁状态问题), these two with the card's id, which the batch
    // change reads back as a number. Which form holds a card goes to the log only.
    QList<int> allowed;
    for (const QString& line :
         Str(ABody, "LimitStateSet").split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts))
        allowed << line.trimmed().toInt();
    json found = json::array();
    json refusals = json::array();
    const int userId = Int(ABody, "UserId");
    enum { kNumber = 1, kState = 2, kRights = 3 };
    static const char* const categories[] = {"", "锁号问题", "锁状态问题", "无权限问题"};
    auto refuse = [&](int ACategory, const QString& ATag) {
        refusals.push_back(
            {{"ErrorMessage", categories[ACategory]}, {"ErrorCode", ACategory}, {"Tag", ATag.toStdString()}});
    };
    for (const QString& typed :
         Str(ABody, "DeviceNums").split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts)) {
        const QString number = typed.trimmed();
        const json rows = FStore.Rows(
            QStringLiteral("SELECT %1, reserved_by FROM t_card WHERE id = ?").arg(QLatin1String(kCardColumns)),
            json::array({Counter(number)}));
        if (rows.empty()) {
            refuse(kNumber, number);
            continue;
        }
        const json& card = rows[0];
        const QString id = Str(card, "id");
        const int state = Int(card, "card_state_id");
        if (card.value("user_id", json()) != json(userId))
            refuse(kRights, id);
        else if (!Str(card, "reserved_by").isEmpty()) {
            refuse(kState, id);
            std::fprintf(stderr, "LumoDevServer: device check: card %s is held by form %s\n",
                         qPrintable(Str(card, "card_devicenum")), qPrintable(Str(card, "reserved_by").mid(3)));
        } else if (!allowed.isEmpty() && !allowed.contains(state))
            refuse(kState, id);
        else
            found.push_back(LumoDevRecords::Card({{"CardID", card["id"]},
                                                  {"DeviceNum", card["card_devicenum"]},
                                                  {"DeviceType", card["card_type"]},
                                                  {"DeviceUse", card["card_use"]},
                                                  {"ReturnTime", card["estimate_return_time"]},
                                                  {"CountryName", card["country_name"]},
                                                  {"CardState", state},
                                                  {"ProductCount", card["product_count"]},
                                                  {"Remark", card["apply_remark"]},
                                                  {"UserId", card["user_id"]},
                                                  {"UserName", card["user_name"]}}));
    }
    return TScriptedReply::Transport({{"Result", true}, {"CardList", found}, {"DataCheckResults", refusals}});
}

TScriptedReply TLumoDevStoreDesk::ChangeRoles(const json& ABody) {
    const bool add = Int(ABody, "OperationType") == operationAdd;
    TLumoDevStore::TTransaction transaction(FStore);
    for (const json& item : ABody.value("UserRoleList", json::array())) {
        const int role = Int(item, "RoleId", -1);
        if (role < 0 || role >= 31)
            return TScriptedReply::Transport({{"Result", false}});
        FStore.Run(add ? QStringLiteral("UPDATE t_user SET role_types = role_types | ? WHERE user_id = ?")
                       : QStringLiteral("UPDATE t_user SET role_types = role_types & ~? WHERE user_id = ?"),
                   json::array({1LL << role, Int(item, "UserId")}));
    }
    transaction.Commit();
    FRolesChanged = true;
    return TScriptedReply::Transport({{"Result", true}});
}

TScriptedReply TLumoDevStoreDesk::ChangeCountries(const json& ABody) {
    const bool add = Int(ABody, "OperationType") == operationAdd;
    TLumoDevStore::TTransaction transaction(FStore);
    for (const json& item : ABody.value("userCountryList", json::array()))
        FStore.Run(add ? QStringLiteral("INSERT OR IGNORE INTO t_user_country SELECT u.user_id, c.country_id FROM "
                                        "t_user u, t_country c WHERE u.user_id = ? AND c.country_id = ?")
                       : QStringLiteral("DELETE FROM t_user_country WHERE user_id = ? AND country_id = ?"),
                   json::array({Int(item, "UserId"), Int(item, "CountryId")}));
    transaction.Commit();
    FRolesChanged = true; // the users' region rights, as the next sign-in hands them out
    return TScriptedReply::Transport({{"Result", true}});
}

TScriptedReply TLumoDevStoreDesk::Departments(const json& ABody) {
    // The tree: 总部 (1) holds the users' departments (ids from 100 in name order), each
    // department its users, whose nodes carry their user ids.
    const int parent = Int(ABody, "DepartID");
    json sons = json::array();
    const json departments = FStore.Rows(
        QStringLiteral("SELECT DISTINCT department FROM t_user WHERE department <> '' ORDER BY department"));
    if (parent == 1 || parent == 0) {
        for (std::size_t i = 0; i < departments.size(); ++i)
            sons.push_back({{"Name", departments[i]["department"]}, {"Id", int(100 + i)}});
    } else if (parent >= 100 && parent < 100 + int(departments.size())) {
        for (const json& user :
             FStore.Rows(QStringLiteral("SELECT user_name || ',' || domain_name AS Name, user_id AS Id FROM t_user "
                                        "WHERE department = ? ORDER BY user_id"),
                         json::array({departments[std::size_t(parent - 100)]["department"]})))
            sons.push_back(user);
    }
    return TScriptedReply::Transport({{"SonInfomation", sons}});
}

TScriptedReply TLumoDevStoreDesk::Assists(const json& ABody) {
    // Added (1) or deleted (2) assistants, then the owner's list as it stands.
    const int action = Int(ABody, "ActionType");
    const json given = ABody.value("UserAssists", json::array());
    const int owner = given.empty() ? 0 : Int(given[0], "UserId");
    TLumoDevStore::TTransaction transaction(FStore);
    for (const json& item : given) {
        if (action == 1)
            FStore.Run(
                QStringLiteral("INSERT INTO t_user_assist (function_type, user_id, assist_user_id, "
                               "assist_user_name, department, trial_start_date, trial_end_date) "
                               "VALUES (?,?,?,?,?,?,?)"),
                json::array({Int(item, "FunctionType"), Int(item, "UserId"), Int(item, "AssistUserId"),
                             item.value("AssistUserName", json("")), item.value("Department", json("")),
                             item.value("TrialStartDate", json(nullptr)), item.value("TrialEndDate", json(nullptr))}));
        else if (action == 2)
            FStore.Run(QStringLiteral("DELETE FROM t_user_assist WHERE id = ? AND user_id = ?"),
                       json::array({Int(item, "Id", -1), Int(item, "UserId")}));
    }
    transaction.Commit();
    const json mine = FStore.Rows(
        QStringLiteral("SELECT id AS Id, function_type AS FunctionType, user_id AS UserId, assist_user_id AS "
                       "AssistUserId, assist_user_name AS AssistUserName, department AS Department, "
                       "trial_start_date AS TrialStartDate, trial_end_date AS TrialEndDate FROM t_user_assist "
                       "WHERE user_id = ? ORDER BY id"),
        json::array({owner}));
    return TScriptedReply::Transport({{"UserAssists", mine}});
}

TScriptedReply TLumoDevStoreDesk::ChangePassword(const json& ABody, const json* AUser) {
    // Users change their own password; an administrator anyone's.
    const int userId = Int(ABody, "UserId");
    const bool admin = AUser && (AUser->value("UserRoleTypes", 0LL) & (1LL << urAdmin)) != 0;
    const QString password = Str(ABody, "UserPassword");
    if (!AUser || (AUser->value("UserId", 0) != userId && !admin) || password.isEmpty())
        return TScriptedReply::Transport({{"Result", false}});
    const int changed = FStore.Run(QStringLiteral("UPDATE t_user_password SET password = ? WHERE user_id = ?"),
                                   json::array({LumoDevPassword::Hash(password).toStdString(), userId}));
    return TScriptedReply::Transport({{"Result", changed == 1}});
}

TScriptedReply TLumoDevStoreDesk::ChangeCard(const QByteArray& APath, const json& ABody) {
    // A card a pending form holds waits for that form's decision: its state and region are the
    // form's to change, and the user reads which form holds it, as a filing of it is refused.
    TLumoDevStore::TTransaction transaction(FStore);
    if (const QString held = HeldCards(json::array({Int(ABody, "CardId")})); !held.isEmpty())
        return OlderError(held);
    const int changed = APath.endsWith("/data/changecardstate")
                            ? FStore.Run(QStringLiteral("UPDATE t_card SET card_state_id = ? WHERE id = ?"),
                                         json::array({Int(ABody, "CardState"), Int(ABody, "CardId")}))
                            : MoveCards(json::array({Int(ABody, "CardId")}), Int(ABody, "CountryId"));
    transaction.Commit();
    return TScriptedReply::Transport({{"Result", changed == 1}});
}

QString TLumoDevStoreDesk::HeldCards(const json& ACardIds) {
    // Each held card named with its form, the first few of a long list and how many more there are.
    constexpr int kNamed = 10;
    QStringList named;
    int more = 0;
    TLumoDevStore::TStatement cards(FStore,
                                    QStringLiteral("SELECT card_devicenum, reserved_by FROM t_card WHERE id IN "
                                                   "(SELECT value FROM json_each(?)) AND reserved_by IS NOT NULL "
                                                   "ORDER BY id"),
                                    json::array({ACardIds.dump()}));
    while (cards.Next()) {
        if (named.size() < kNamed)
            named << QStringLiteral("锁 %1 已在申请单 %2 中").arg(cards.Text(0), cards.Text(1).mid(3));
        else
            ++more;
    }
    if (more > 0)
        named << QStringLiteral("另有 %1 把锁已在申请单中").arg(more);
    return named.join(QStringLiteral("；"));
}

int TLumoDevStoreDesk::MoveCards(const json& ACardIds, int ACountryId) {
    // The store keeps each move with its time (t_card_region_moved), so the statistics count the
    // cards moved into and out of a region in a month.
    const std::string ids = ACardIds.dump();
    return FStore.Run(QStringLiteral("UPDATE t_card SET country_id = c.country_id, country_name = c.country_name FROM "
                                     "t_country c WHERE c.country_id = ? AND t_card.id IN (SELECT value FROM "
                                     "json_each(?))"),
                      json::array({ACountryId, ids}));
}

TScriptedReply TLumoDevStoreDesk::BatchChangeCards(const json& ABody) {
    // The cards of an imported list, by their ids joined by commas, take the chosen state and/or
    // region in one transaction; a list naming a card the store does not hold (or a region or
    // state that does not exist) changes nothing. Nor does a list naming a card a pending form
    // holds, which waits for that form's decision: the refusal names each such card and its form,
    // so the user can take them out of the list and import it again.
    const auto flag = [&](const char* AKey) {
        const auto found = ABody.find(AKey);
        return found != ABody.end() && found->is_boolean() && found->get<bool>();
    };
    const bool region = flag("BatchChangeCountry");
    const bool state = flag("BatchChangeState");
    const json refused = {{"Result", false}, {"UpdateCardsCountrySuccess", false}, {"UpdateCardsStateSuccess", false}};
    json ids = json::array();
    QSet<long long> seen;
    for (const QString& text : Str(ABody, "CardIds").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const long long id = text.trimmed().toLongLong(&ok);
        if (!ok || id <= 0)
            return TScriptedReply::Transport(refused);
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.push_back(id);
        }
    }
    const int country = Int(ABody, "CountryId", -1);
    const int newState = Int(ABody, "CardState", -1);
    if (ids.empty() || (!region && !state) || (state && (newState < dstInit || newState > dstAuth)))
        return TScriptedReply::Transport(refused);
    // What is checked and what is changed are one transaction: nothing between them.
    TLumoDevStore::TTransaction transaction(FStore);
    const long long known =
        FStore.Scalar(QStringLiteral("SELECT count(*) FROM t_card WHERE id IN (SELECT value FROM json_each(?))"),
                      json::array({ids.dump()}));
    const bool regionKnown = !region ||
                             FStore.Scalar(QStringLiteral("SELECT count(*) FROM t_country WHERE country_id = ?"),
                                           json::array({country})) > 0;
    if (known != (long long)ids.size() || !regionKnown)
        return TScriptedReply::Transport(refused);
    if (const QString held = HeldCards(ids); !held.isEmpty())
        return OlderError(held);
    if (state)
        FStore.Run(QStringLiteral("UPDATE t_card SET card_state_id = ? WHERE id IN (SELECT value FROM json_each(?))"),
                   json::array({newState, ids.dump()}));
    if (region)
        MoveCards(ids, country);
    transaction.Commit();
    return TScriptedReply::Transport(
        {{"Result", true}, {"UpdateCardsCountrySuccess", region}, {"UpdateCardsStateSuccess", state}});
}
