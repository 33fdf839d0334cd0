#include "tools/devserver/LumoDevStoreSeed.h"

#include "core/vocabulary/LumoTypes.h"
#include "platform/rtl/Exception.h"
#include "tools/devserver/LumoDevCustomerStore.h"
#include "tools/devserver/LumoDevPassword.h"
#include "tools/devserver/LumoDevProductMoves.h"

#include <QString>

#include <iterator>
#include <string>

namespace LumoDevStoreSeed {

namespace {

const char* const kSchema = R"(
CREATE TABLE t_country (country_id INTEGER PRIMARY KEY, country_name TEXT NOT NULL, country_code TEXT NOT NULL);
CREATE TABLE t_user (
  user_id INTEGER PRIMARY KEY, user_name TEXT NOT NULL, domain_name TEXT NOT NULL, department TEXT,
  department_id INTEGER, phone_num TEXT, email TEXT, role_types INTEGER NOT NULL DEFAULT 0, profile TEXT NOT NULL);
CREATE TABLE t_user_password (user_id INTEGER PRIMARY KEY REFERENCES t_user(user_id), password TEXT NOT NULL);
CREATE TABLE t_user_country (user_id INTEGER NOT NULL REFERENCES t_user(user_id),
  country_id INTEGER NOT NULL REFERENCES t_country(country_id), PRIMARY KEY (user_id, country_id));
CREATE TABLE t_card (
  id INTEGER PRIMARY KEY, card_id INTEGER NOT NULL, card_devicenum TEXT NOT NULL UNIQUE, card_type INTEGER NOT NULL,
  card_use INTEGER NOT NULL, card_state_id INTEGER NOT NULL, card_statuses INTEGER, country_id INTEGER,
  country_name TEXT, user_id INTEGER, user_name TEXT, department TEXT, product_count INTEGER NOT NULL DEFAULT 0,
  init_time TEXT, complete_time TEXT, sell_date TEXT, estimate_return_time TEXT, apply_submit_time TEXT,
  apply_remark TEXT, return_card_flag INTEGER, recover_data INTEGER NOT NULL DEFAULT 0, reserved_by TEXT);
CREATE INDEX t_card_user ON t_card(user_id);
CREATE TABLE t_product (
  id INTEGER PRIMARY KEY, product_id INTEGER NOT NULL, lumo_pid INTEGER NOT NULL, product_type INTEGER NOT NULL,
  product_name TEXT NOT NULL, product_code TEXT NOT NULL, product_package_type INTEGER NOT NULL);
CREATE TABLE t_card_region_move (
  card_id INTEGER NOT NULL, from_country_id INTEGER, to_country_id INTEGER NOT NULL, moved_at TEXT NOT NULL);
CREATE INDEX t_card_region_move_at ON t_card_region_move(moved_at);
CREATE TABLE t_card_deleted (
  guid TEXT PRIMARY KEY, card_id INTEGER NOT NULL, card_type INTEGER NOT NULL, card_use INTEGER NOT NULL,
  card_state INTEGER NOT NULL, country_name TEXT NOT NULL, init_time TEXT NOT NULL, sell_time TEXT NOT NULL,
  card_status INTEGER NOT NULL, delete_operation_time TEXT NOT NULL);
CREATE INDEX t_card_deleted_card ON t_card_deleted(card_id);
CREATE TABLE t_card_deleted_product (
  guid TEXT NOT NULL REFERENCES t_card_deleted(guid), seq INTEGER NOT NULL, id INTEGER NOT NULL,
  product_id INTEGER NOT NULL, product_type INTEGER NOT NULL, product_name TEXT NOT NULL, user_count INTEGER NOT NULL,
  trial_start_date TEXT, trial_end_date TEXT, parent_code TEXT NOT NULL, product_code TEXT NOT NULL,
  PRIMARY KEY (guid, seq));
CREATE TABLE t_user_assist (
  id INTEGER PRIMARY KEY AUTOINCREMENT, function_type INTEGER, user_id INTEGER NOT NULL, assist_user_id INTEGER,
  assist_user_name TEXT, department TEXT, trial_start_date, trial_end_date);
)";

// Every change of a card's region or state, kept by the engine whichever operation makes it, with
// the value before and after: the statistics count a card by where it was and what state it had
// at a month's end. IF NOT EXISTS: an upgrade may find a part of it there already.
const char* const kCardHistory = R"(
CREATE TABLE IF NOT EXISTS t_card_state_move (
  card_id INTEGER NOT NULL, from_state INTEGER NOT NULL, to_state INTEGER NOT NULL, changed_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS t_card_state_move_card ON t_card_state_move(card_id, changed_at);
CREATE INDEX IF NOT EXISTS t_card_region_move_card ON t_card_region_move(card_id, moved_at);
CREATE TRIGGER IF NOT EXISTS t_card_region_moved AFTER UPDATE OF country_id ON t_card
  WHEN OLD.country_id IS NOT NEW.country_id
  BEGIN INSERT INTO t_card_region_move VALUES (NEW.id, OLD.country_id, NEW.country_id, datetime('now', 'localtime'));
  END;
CREATE TRIGGER IF NOT EXISTS t_card_state_changed AFTER UPDATE OF card_state_id ON t_card
  WHEN OLD.card_state_id IS NOT NEW.card_state_id
  BEGIN INSERT INTO t_card_state_move VALUES (NEW.id, OLD.card_state_id, NEW.card_state_id,
    datetime('now', 'localtime'));
  END;
)";

void Users(TLumoDevStore& AStore, const json& AUsers) {
    for (const json& user : AUsers) {
        json profile = user;
        profile.erase("PassWord");
        profile.erase("PassWordHash");
        const int id = user.value("UserId", 0);
        AStore.Run(
            QStringLiteral("INSERT INTO t_user VALUES (?,?,?,?,?,?,?,?,?)"),
            json::array({id, user.value("UserName", ""), user.value("DomainName", ""), user.value("Department", ""),
                         user.value("UserDepartmentId", 0), user.value("PhoneNum", "13800000000"),
                         user.value("Email", ""), user.value("UserRoleTypes", 0), profile.dump()}));
        // The sample file carries digests; a plain "PassWord" (a hand-made data file) is hashed here.
        const QString kept = user.contains("PassWordHash")
                                 ? QString::fromStdString(user.value("PassWordHash", ""))
                                 : LumoDevPassword::Hash(QString::fromStdString(user.value("PassWord", "")));
        AStore.Run(QStringLiteral("INSERT INTO t_user_password VALUES (?,?)"), json::array({id, kept.toStdString()}));
    }
    // The region rights of the administration sample: zhangsan in 华东, lisi in 华南, demo (the
    // statistics' sample user) in both, qianyi in 华东 (the one to be granted 华南).
    AStore.Run(QStringLiteral("INSERT OR IGNORE INTO t_user_country SELECT user_id, 1 FROM t_user WHERE domain_name = "
                              "'zhangsan' UNION SELECT user_id, 2 FROM t_user WHERE domain_name = 'lisi'"));
    AStore.Run(QStringLiteral("INSERT OR IGNORE INTO t_user_country SELECT u.user_id, c.country_id FROM t_user u, "
                              "t_country c WHERE u.domain_name = 'demo' OR (u.domain_name = 'qianyi' AND "
                              "c.country_id = 1)"));
}

// Three cards for every user, numbered from 105001 in the data file's user order; the third is an
// experience card (外部体验锁) set aside, the kind whose products a product form changes.
void HolderCards(TLumoDevStore& AStore, const json& AUsers) {
    TLumoDevStore::TStatement insert(
        AStore, QStringLiteral("INSERT INTO t_card (id, card_id, card_devicenum, card_type, card_use, card_state_id, "
                               "card_statuses, country_id, country_name, user_id, user_name, department, "
                               "product_count, init_time, complete_time, sell_date, estimate_return_time, "
                               "apply_submit_time, apply_remark, return_card_flag) "
                               "VALUES (?,?,?,?,?,?,?,1,'华东',?,?,?,?,?,?,?,?,?,?,?)"));
    int id = 105001;
    for (const json& user : AUsers)
        for (int i = 0; i < 3; ++i, ++id)
            insert.Again(
                json::array({id, id, "HX" + std::to_string(id), i % 2, i == 2 ? 2 : 1, i == 2 ? 10 : 3,
                             i == 0   ? json(1)
                             : i == 1 ? json(nullptr)
                                      : json(0),
                             user.value("UserId", 0), user.value("UserName", ""), user.value("Department", ""), i + 1,
                             "2025-12-0" + std::to_string(1 + i) + " 09:00:00", "2026-01-08 15:00:00",
                             i == 2 ? json("2026-01-10 10:00:00") : json(nullptr),
                             i == 1 ? json(nullptr) : json("2027-06-30 00:00:00"), "2026-01-05 10:00:00",
                             "样例：" + user.value("UserName", std::string()) + "的第" + std::to_string(i + 1) + "把锁",
                             json(nullptr)}));
}

// zhangsan's stopped card (停用) HX106001: the card a big-customer return takes.
void StoppedCard(TLumoDevStore& AStore) {
    AStore.Run(
        QStringLiteral(
            "INSERT INTO t_card (id, card_id, card_devicenum, card_type, card_use, card_state_id, card_statuses, "
            "country_id, country_name, user_id, user_name, department, product_count, init_time, "
            "complete_time, sell_date, estimate_return_time, apply_submit_time, apply_remark) "
            "SELECT 106001, 106001, 'HX106001', 0, 1, ?, 1, 1, '华东', user_id, user_name, department, 1, "
            "'2025-10-01 09:00:00', '2025-10-08 15:00:00', '2025-10-10 10:00:00', '2026-06-30 00:00:00', "
            "'2025-10-05 10:00:00', '样例：客户停用的锁，大客户退锁用' FROM t_user WHERE domain_name = 'zhangsan'"),
        json::array({int(dstStopUse)}));
}

// zhangsan's internal trial card (内部试用锁, 领用) HX107001 with two products: the card the product
// form offers under its first use.
void TrialCard(TLumoDevStore& AStore) {
    AStore.Run(
        QStringLiteral(
            "INSERT INTO t_card (id, card_id, card_devicenum, card_type, card_use, card_state_id, card_statuses, "
            "country_id, country_name, user_id, user_name, department, product_count, init_time, "
            "complete_time, estimate_return_time, apply_submit_time, apply_remark) "
            "SELECT 107001, 107001, 'HX107001', 0, ?, ?, 1, 1, '华东', user_id, user_name, department, 2, "
            "'2025-12-04 09:00:00', '2026-01-08 15:00:00', '2027-06-30 00:00:00', '2026-01-05 10:00:00', "
            "'样例：内部试用的锁，增删产品用' FROM t_user WHERE domain_name = 'zhangsan'"),
        json::array({int(gduInsideAuthorized), int(dstUse)}));
}

// zhangsan's card found faulty (问题锁) HX107002: the card his sample return's draft names.
void ProblemCard(TLumoDevStore& AStore) {
    AStore.Run(
        QStringLiteral(
            "INSERT INTO t_card (id, card_id, card_devicenum, card_type, card_use, card_state_id, card_statuses, "
            "country_id, country_name, user_id, user_name, department, product_count, init_time, "
            "complete_time, estimate_return_time, apply_submit_time, apply_remark) "
            "SELECT 107002, 107002, 'HX107002', 0, ?, ?, 1, 1, '华东', user_id, user_name, department, 1, "
            "'2025-12-04 09:00:00', '2026-01-08 15:00:00', '2027-06-30 00:00:00', '2026-01-05 10:00:00', "
            "'样例：有问题的锁，退锁用' FROM t_user WHERE domain_name = 'zhangsan'"),
        json::array({int(gduTrial), int(dstProblemDevice)}));
}

// The deleted records the server keeps: HX100201 deleted twice (one product, then two), HX100305
// once without products.
void DeletedCards(TLumoDevStore& AStore) {
    AStore.Exec(R"(
INSERT INTO t_card_deleted VALUES
  ('{DEL-100201-0}', 100201, 0, 7, 12, '华东', '2024-03-01 10:00:00', '', 1, '2025-06-15 16:20:00'),
  ('{DEL-100201-1}', 100201, 1, 7, 12, '华东', '2025-07-01 10:00:00', '2025-07-20 10:00:00', 0, '2025-11-15 16:20:00'),
  ('{DEL-100305-0}', 100305, 0, 0, 11, '华南', '2024-05-01 10:00:00', '', 0, '2025-09-01 09:00:00');
INSERT INTO t_card_deleted_product VALUES
  ('{DEL-100201-0}', 1, 1, 3001, 1, '计价软件', 1, '2025-01-01 00:00:00', '2025-12-31 00:00:00', '', 'P3001'),
  ('{DEL-100201-1}', 1, 1, 3001, 1, '计价软件', 1, '2025-07-01 00:00:00', '2026-06-30 00:00:00', '', 'P3001'),
  ('{DEL-100201-1}', 2, 2, 3002, 1, '算量软件', 2, '2025-07-01 00:00:00', '2026-06-30 00:00:00', '', 'P3002');
)");
}

// Twelve stock cards of each use (0..10) and type, numbered from 300001, every third in 华南.
void StockCards(TLumoDevStore& AStore) {
    TLumoDevStore::TStatement insert(
        AStore, QStringLiteral("INSERT INTO t_card (id, card_id, card_devicenum, card_type, card_use, card_state_id, "
                               "country_id, country_name, product_count, init_time) VALUES (?,?,?,?,?,0,?,?,0,?)"));
    int id = 300000;
    for (int u = 0; u <= 10; ++u)
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < 12; ++i) {
                ++id;
                const bool south = i % 3 == 2;
                insert.Again(json::array({id, id, "SK" + std::to_string(id), t, u, south ? 2 : 1,
                                          south ? "华南" : "华东", "2025-11-" + std::to_string(10 + i) + " 08:00:00"}));
            }
}

// Thirty single products and four packages; package k holds the singles k*3+1 .. k*3+4.
void Products(TLumoDevStore& AStore) {
    static const char* const kinds[] = {"计价", "算量", "钢筋", "安装", "云计价"};
    for (int i = 1; i <= 30; ++i)
        AStore.Run(
            QStringLiteral("INSERT INTO t_product VALUES (?,?,?,?,?,?,1)"),
            json::array({i, 100 + i, 100 + i, 1 + (i - 1) % 4,
                         std::string(kinds[(i - 1) % 5]) + "软件" + std::to_string(i), "P" + std::to_string(100 + i)}));
    for (int k = 0; k < 4; ++k)
        AStore.Run(QStringLiteral("INSERT INTO t_product VALUES (?,?,?,5,?,?,2)"),
                   json::array({kFirstPackageId + k, 900 + k, 900 + k, "组合套餐" + std::to_string(k + 1),
                                "G" + std::to_string(900 + k)}));
}

// What the filings, decisions and queries look rows up by, beside the keys: made on every start,
// so a file kept by an earlier start gets them too.
const char* const kIndexes = R"(
CREATE INDEX IF NOT EXISTS t_card_reserved ON t_card(reserved_by) WHERE reserved_by IS NOT NULL;
CREATE INDEX IF NOT EXISTS t_auth_account_reserved ON t_auth_account(reserved_by) WHERE reserved_by IS NOT NULL;
CREATE INDEX IF NOT EXISTS t_user_country_country ON t_user_country(country_id);
)";

// The layout of the tables this server makes and reads. A kept file of one of the layouts before
// it that kUpgrades reach is brought to this one in place (Upgrade); one of another layout (an
// earlier server's) is refused as a whole rather than read in part.
constexpr int kLayout = 5;

// Each step brings a file of one layout to the next, the oldest first: layout 4 keeps each
// customer member's kind, layout 5 each card's state changes beside its region moves (the moves
// kept before stand; the states a card had before the upgrade are taken to be the one it holds).
void ToLayout4(TLumoDevStore& AStore) { LumoDevCustomerStore::AddMemberTypes(AStore); }
void ToLayout5(TLumoDevStore& AStore) { AStore.Exec(kCardHistory); }
constexpr void (*kUpgrades[])(TLumoDevStore&) = {ToLayout4, ToLayout5};
constexpr int kOldestUpgraded = kLayout - int(std::size(kUpgrades));

// Brings a file of layout ALayout to kLayout, inside the caller's transaction.
void Upgrade(TLumoDevStore& AStore, long long ALayout) {
    for (long long layout = ALayout; layout < kLayout; ++layout)
        kUpgrades[layout - kOldestUpgraded](AStore);
    AStore.Exec(("PRAGMA user_version = " + std::to_string(kLayout)).c_str());
}

// A kept file: brought to kLayout when it is of a layout before, and given the indexes, which
// need the tables as kLayout has them. Both are one transaction, so a file that fails either is
// left as it was, with the layout it had.
void Open(TLumoDevStore& AStore) {
    const long long layout = AStore.Scalar(QStringLiteral("PRAGMA user_version"));
    if (layout < kOldestUpgraded || layout > kLayout)
        throw platform::Exception(
            QStringLiteral("the store file was kept by another version of the server (its tables are of layout %1, "
                           "this server reads layout %2): start with another --db file, or delete this one to "
                           "begin again with the sample data")
                .arg(layout)
                .arg(kLayout));
    try {
        TLumoDevStore::TTransaction transaction(AStore);
        if (layout < kLayout)
            Upgrade(AStore, layout);
        AStore.Exec(kIndexes);
        transaction.Commit();
    } catch (const TLumoDevStore::TUnwritable&) {
        throw;
    } catch (const platform::Exception& e) {
        throw platform::Exception(QStringLiteral("the store file %1 does not hold the tables of layout %2 that it is "
                                                 "marked with (%3): start with another --db file, or delete this one "
                                                 "to begin again with the sample data")
                                      .arg(AStore.File())
                                      .arg(layout)
                                      .arg(e.Message()));
    }
}

} // namespace

void Fill(TLumoDevStore& AStore, const json& AData) {
    if (AStore.HasTable("t_card")) {
        Open(AStore);
        return;
    }
    TLumoDevStore::TTransaction transaction(AStore);
    AStore.Exec(kSchema);
    AStore.Exec(kCardHistory);
    AStore.Exec("INSERT INTO t_country VALUES (1, '华东', 'HD'), (2, '华南', 'HN')");
    const json users = AData.value("users", json::array());
    Users(AStore, users);
    HolderCards(AStore, users);
    StoppedCard(AStore);
    TrialCard(AStore);
    ProblemCard(AStore);
    StockCards(AStore);
    DeletedCards(AStore);
    Products(AStore);
    LumoDevProductMoves::Seed(AStore);
    LumoDevCustomerStore::Seed(AStore);
    AStore.Exec(kIndexes);
    AStore.Exec(("PRAGMA user_version = " + std::to_string(kLayout)).c_str());
    transaction.Commit();
}

json Users(TLumoDevStore& AStore) {
    json users = json::array();
    // The region rights as the store holds them now: the region ids, ascending, joined by commas.
    TLumoDevStore::TStatement rows(
        AStore, QStringLiteral("SELECT profile, role_types, (SELECT coalesce(group_concat(country_id, ','), '') FROM "
                               "(SELECT country_id FROM t_user_country c WHERE c.user_id = t_user.user_id ORDER BY "
                               "country_id)) FROM t_user ORDER BY rowid"));
    while (rows.Next()) {
        json user = json::parse(rows.Text(0).toStdString(), nullptr, false);
        if (!user.is_object())
            continue;
        user["UserRoleTypes"] = rows.Integer(1);
        user["UserRegionRights"] = rows.Text(2).toStdString();
        users.push_back(user);
    }
    return users;
}

} // namespace LumoDevStoreSeed
