/*
 * Keeps customers, their administrator members, enterprises, asset numbers and licence accounts in
 * SQLite tables, and turns the rows into the JSON records that replies carry. Seed creates the
 * tables and fills in the samples; the public functions then read and write them. Customer replies
 * are cut from one joined row: CustomerRow or Find selects it, and Customer, Member and Enterprise
 * pick their parts. New ids and asset numbers come from counting rows, so the count and the insert
 * share a transaction and rows must not be deleted. Nothing here takes the store's lock; the
 * caller has to hold it.
 */
#include "tools/devserver/LumoDevCustomerStore.h"

#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/devserver/LumoDevRecords.h"
#include "tools/loopback/TransportText.h"

#include <string>

namespace LumoDevCustomerStore {

namespace {

// A customer has at most one administrator member and one enterprise; a member keeps its
// TLumoMemberType, which the client never sends, so a member made here is a cloud-account
// administrator (mtAccountAdmin, 7) until the store says otherwise. An account is one
// administrator's licence of one type for one customer; a pending hand-over holds it
// (reserved_by) until the form ends. update_time is the time its holder last changed, which the
// account query's receive-time condition reads.
const char* const kSchema = R"(
CREATE TABLE t_customer (
  customer_id TEXT PRIMARY KEY, customer_name TEXT NOT NULL, channel_customer_id TEXT, customer_type TEXT,
  channel_code TEXT, branch_name TEXT, customer_region_id INTEGER, creator_id INTEGER);
CREATE TABLE t_customer_member (
  customer_id TEXT PRIMARY KEY REFERENCES t_customer(customer_id), member_id TEXT NOT NULL UNIQUE,
  member_name TEXT, member_email TEXT, member_phone_no TEXT, license_type INTEGER,
  is_cloud_account INTEGER NOT NULL DEFAULT 0, cloud_account_global_id TEXT, member_type INTEGER NOT NULL DEFAULT 7);
CREATE TABLE t_customer_enterprise (
  customer_id TEXT PRIMARY KEY REFERENCES t_customer(customer_id), enterprise_global_id TEXT NOT NULL UNIQUE,
  enterprise_name TEXT, enterprise_secret_phone_num TEXT, enterprise_email TEXT, enterprise_phone_no TEXT);
CREATE TABLE t_customer_asset (asset_number TEXT PRIMARY KEY, enterprise_global_id TEXT, remark TEXT);
CREATE INDEX t_customer_asset_enterprise ON t_customer_asset(enterprise_global_id);
CREATE TABLE t_auth_account (
  id INTEGER PRIMARY KEY AUTOINCREMENT, channel_customer_id TEXT NOT NULL, customer_id TEXT, customer_name TEXT,
  admin_name TEXT, admin_global_id TEXT NOT NULL, auth_type INTEGER NOT NULL, product_count INTEGER NOT NULL DEFAULT 0,
  user_id INTEGER, user_name TEXT, department TEXT, receive_time TEXT, update_time TEXT, state_id INTEGER,
  reserved_by TEXT, UNIQUE (channel_customer_id, admin_global_id, auth_type));
CREATE INDEX t_auth_account_user ON t_auth_account(user_id);
CREATE TABLE t_auth_account_product (
  account_id INTEGER NOT NULL REFERENCES t_auth_account(id), product TEXT NOT NULL);
CREATE INDEX t_auth_account_product_account ON t_auth_account_product(account_id);
)";

using namespace LumoDevFields;

// The samples cover the optional parts: CU-001 has a member but no enterprise, CU-003 an
// enterprise but no member, CU-005 neither. The INSERT names no columns, so its values follow the
// column order of kSchema, with creator_id left NULL; a new column in t_customer needs a change
// here and in CreateCustomer.
void Customers(TLumoDevStore& AStore) {
    TLumoDevStore::TStatement customer(AStore, QStringLiteral("INSERT INTO t_customer VALUES (?,?,?,?,?,?,?,NULL)"));
    customer.Again(json::array({"CU-001", "星河科技", "CH-001", "company", "HD01", "华东分公司", 1001}));
    customer.Again(json::array({"CU-003", "远山建筑", "CH-003", "company", "HN01", "华南分公司", 1}));
    customer.Again(json::array({"CU-005", "蓝海软件", "CH-005", "personal", nullptr, nullptr, 2001}));
    AStore.Run(QStringLiteral("INSERT INTO t_customer_member (customer_id, member_id, member_name, member_email, "
                              "member_phone_no) VALUES (?,?,?,?,?)"),
               json::array({"CU-001", "MB-001", "星河管理员", "admin@xinghe.example.com", "13900000001"}));
    AStore.Run(QStringLiteral("INSERT INTO t_customer_enterprise VALUES (?,?,?,NULL,?,?)"),
               json::array({"CU-003", "EG-003", "远山建筑集团", "it@yuanshan.example.com", "02000000003"}));
    AStore.Run(
        QStringLiteral("INSERT INTO t_customer_asset VALUES ('EG-003-A1','EG-003',''), ('EG-003-A2','EG-003','')"));
}

// Each insert takes its holder from t_user, so that table must be filled first: when no user has
// the domain name, the SELECT gives no row and the account is silently left out. The accounts name
// customers up to CU-007 although only three have rows in t_customer; customer_id carries no
// reference here.
void Accounts(TLumoDevStore& AStore) {
    static const char* const names[] = {"星河科技", "星河设计院", "远山建筑", "远山咨询", "蓝海软件", "蓝海教育"};
    // The seven plain parameters are numbered 1 to 7, and ?8 is used twice so that one value fills
    // both receive_time and update_time.
    TLumoDevStore::TStatement insert(
        AStore, QStringLiteral("INSERT INTO t_auth_account (channel_customer_id, customer_id, customer_name, "
                               "admin_name, admin_global_id, auth_type, product_count, user_id, user_name, "
                               "department, receive_time, update_time, state_id) "
                               "SELECT ?,?,?,?,?,?,?,user_id,user_name,department,?8,?8,1 "
                               "FROM t_user WHERE domain_name = 'demo'"));
    // Licence types run from 2 to 6 and then start again, and the product count grows by one: i =
    // 0 gives CH-001 with type 2 and one product, i = 5 gives CH-006 with type 2 and six products.
    // The ids and dates have room for one digit only, so the loop can't go past nine accounts as
    // written.
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        insert.Again(json::array({"CH-00" + n, "CU-00" + n, names[i], "admin" + n + "@example.com", "AG-00" + n,
                                  2 + i % 5, 1 + i, "2026-01-0" + n + " 09:00:00"}));
    }
    // zhangsan's account, which his sample hand-overs name.
    AStore.Run(
        QStringLiteral("INSERT INTO t_auth_account (channel_customer_id, customer_id, customer_name, admin_name, "
                       "admin_global_id, auth_type, product_count, user_id, user_name, department, "
                       "receive_time, update_time, state_id) SELECT 'CH-007', 'CU-007', '远山物业', "
                       "'admin7@example.com', 'AG-007', 3, 1, user_id, user_name, department, "
                       "'2026-01-07 09:00:00', '2026-01-07 09:00:00', 1 FROM t_user WHERE domain_name = 'zhangsan'"));
}

// The next id of a kind: the prefix and a running number after the sample rows' (CU-101, …).
std::string NextId(TLumoDevStore& AStore, const char* ATable, const char* APrefix) {
    // The table name becomes part of the SQL text, so it must be a fixed name from this code and
    // never a request's value. With the three sample customers the next id is CU-104. The number
    // stays unique only while no row is removed, and the caller's transaction must cover both this
    // count and the insert.
    const long long count = AStore.Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(ATable)));
    return APrefix + std::to_string(101 + count);
}

// These names are the keys that Member, Enterprise and Customer look up in a row. They index a
// const json, where a missing key is undefined behaviour, so a column they read must not be
// dropped from this list. customer_id is in all three joined tables and needs its prefix.
const char* const kCustomerColumns =
    "c.customer_id, customer_name, c.channel_customer_id, customer_type, channel_code, branch_name, "
    "customer_region_id, member_id, member_name, member_email, member_phone_no, is_cloud_account, "
    "cloud_account_global_id, member_type, enterprise_global_id, enterprise_name, enterprise_secret_phone_num, enterprise_email, "
    "enterprise_phone_no";
// The left joins keep a customer that has no member or enterprise, with nulls in those columns.
// customer_id is the primary key of both joined tables, so a customer never appears twice.
const char* const kCustomerJoins = "t_customer c LEFT JOIN t_customer_member m ON m.customer_id = c.customer_id "
                                   "LEFT JOIN t_customer_enterprise e ON e.customer_id = c.customer_id";

// A customer's member with the kind the store keeps for it.
json Member(const json& ARow) {
    // Needs a row that really has a member: value() falls back to 0 only when the key is absent,
    // and a null from the left join would throw on its way to an integer. Customer tests member_id
    // first, and CreateMember calls this after its insert.
    return LumoDevRecords::Member({{"MemberID", ARow["member_id"]},
                                   {"MemberName", ARow["member_name"]},
                                   {"MemberEmail", ARow["member_email"]},
                                   {"MemberPhoneNo", ARow["member_phone_no"]},
                                   {"MemberType", ARow.value("member_type", 0)},
                                   {"IsCloudAccount", ARow.value("is_cloud_account", 0) != 0},
                                   {"CloudAccountGlobalID", ARow["cloud_account_global_id"]}});
}

// Expects a row whose enterprise_global_id is set: Customer checks this first, and BindEnterprise
// adds the enterprise before it calls.
json Enterprise(const json& ARow) {
    return LumoDevRecords::Enterprise({{"EnterpriseGlobalId", ARow["enterprise_global_id"]},
                                       {"EnterpriseName", ARow["enterprise_name"]},
                                       {"EnterpriseSecretPhoneNum", ARow["enterprise_secret_phone_num"]},
                                       {"EnterpriseEmail", ARow["enterprise_email"]},
                                       {"EnterprisePhoneNo", ARow["enterprise_phone_no"]}});
}

// A customer row with its member and enterprise as a TLumoCustomer object (empty ones where it
// has none); nulls travel as "".
json Customer(const json& ARow) {
    json customer = {{"CustomerID", ARow["customer_id"]},
                     {"CustomerName", ARow["customer_name"]},
                     {"ChannelCustomerID", ARow["channel_customer_id"]},
                     {"CustomerType", ARow["customer_type"]},
                     {"ChannelCode", ARow["channel_code"]},
                     {"BranchName", ARow["branch_name"]},
                     {"CustomerRegionId", ARow["customer_region_id"]}};
    // Both ids are NOT NULL in their own tables, so a null here can only come from the left join
    // and means that the customer has no such row.
    if (!ARow["member_id"].is_null())
        customer["Member"] = Member(ARow);
    if (!ARow["enterprise_global_id"].is_null())
        customer["Enterprise"] = Enterprise(ARow);
    return LumoDevRecords::Customer(customer);
}

// Gives a null json when the id is unknown. CreateMember and BindEnterprise rely on this to answer
// null before they write anything.
json CustomerRow(TLumoDevStore& AStore, const QString& ACustomerId) {
    const json rows = AStore.Rows(QStringLiteral("SELECT %1 FROM %2 WHERE c.customer_id = ?")
                                      .arg(QLatin1String(kCustomerColumns), QLatin1String(kCustomerJoins)),
                                  json::array({Std(ACustomerId)}));
    return rows.empty() ? json() : rows[0];
}

// As many products on each sample account as it counts.
void AccountProducts(TLumoDevStore& AStore) {
    // The open cursor reads t_auth_account while the inserts go to another table, so they don't
    // disturb it. An account that counts 3 gets the samples 0, 1 and 2, with the IDs 101 to 103.
    TLumoDevStore::TStatement ids(AStore, QStringLiteral("SELECT id, product_count FROM t_auth_account ORDER BY id"));
    TLumoDevStore::TStatement insert(AStore, QStringLiteral("INSERT INTO t_auth_account_product VALUES (?,?)"));
    while (ids.Next())
        for (int i = 0; i < ids.Integer(1); ++i)
            insert.Again(json::array({ids.Integer(0), SampleProduct(i).dump()}));
}

// The products a statement's first column holds as JSON texts, in its order; a text that is no
// object is no product.
json ParsedProducts(TLumoDevStore::TStatement& ARows) {
    json products = json::array();
    // Parsing with exceptions turned off gives a discarded value for broken text, which is no
    // object either, so one bad row is skipped and the rest are still read.
    while (ARows.Next())
        if (json product = json::parse(ARows.Text(0).toStdString(), nullptr, false); product.is_object())
            products.push_back(std::move(product));
    return products;
}

} // namespace

// The ids follow the index and the four names repeat: index 5 gives ID 106, ProductId 3006,
// ProductCode "P3006" and the second name. The index must not be negative, since the remainder
// would then point before the array.
json SampleProduct(int AIndex) {
    static const char* const names[] = {"计价软件", "算量软件", "钢筋软件", "安装软件"};
    return LumoDevRecords::Product({{"ID", 101 + AIndex},
                                    {"ProductId", 3001 + AIndex},
                                    {"ProductType", 1},
                                    {"ProductName", names[AIndex % 4]},
                                    {"UserCount", 1},
                                    {"TrialStartDate", "2026-01-01 00:00:00"},
                                    {"TrialEndDate", "2027-06-30 00:00:00"},
                                    {"ParentCode", ""},
                                    {"ProductCode", "P" + std::to_string(3001 + AIndex)},
                                    {"IsGroup", false},
                                    {"FloatCount", 0},
                                    {"TrialType", 1},
                                    {"TrialDay", 0}});
}

// Runs once on a store without these tables, as the schema has no IF NOT EXISTS, and after t_user
// is filled, since Accounts reads it. The order matters: AccountProducts goes through the accounts
// just added. The one-argument calls pick the local seeding functions, not the public ones of the
// same name.
void Seed(TLumoDevStore& AStore) {
    AStore.Exec(kSchema);
    Customers(AStore);
    Accounts(AStore);
    AccountProducts(AStore);
}

// The 7 is written out in the SQL of kSchema and AddMemberTypes, where the compiler can't compare
// it with the enum; this stops the build if the enum's value moves.
static_assert(mtAccountAdmin == 7, "the member_type column's default is mtAccountAdmin");

// Only for a store whose member table lacks the column: one made by Seed has it already, and
// SQLite refuses to add a column twice. SQLite also needs the non-null default to add a NOT NULL
// column.
void AddMemberTypes(TLumoDevStore& AStore) {
    // Every member kept before had no kind of its own and was answered as a cloud-account
    // administrator: the default keeps that answer.
    AStore.Exec("ALTER TABLE t_customer_member ADD COLUMN member_type INTEGER NOT NULL DEFAULT 7");
}

// A customer may hold several accounts of one type under different administrators; their products
// are joined into one list, by account and then in the order they were stored, with repeats kept.
// For CU-002 and type 3 the samples give the products 3001 and 3002. No match gives an empty
// array.
json AccountProducts(TLumoDevStore& AStore, const QString& ACustomerId, int ALicenseType) {
    json products = json::array();
    TLumoDevStore::TStatement rows(AStore,
                                   QStringLiteral("SELECT product FROM t_auth_account_product p JOIN t_auth_account a "
                                                  "ON a.id = p.account_id WHERE a.customer_id = ? AND a.auth_type = ? "
                                                  "ORDER BY a.id, p.rowid"),
                                   json::array({Std(ACustomerId), ALicenseType}));
    for (const json& product : ParsedProducts(rows))
        products.push_back(LumoDevRecords::Product(product));
    return products;
}

json Accounts(TLumoDevStore& AStore, int AUserId) {
    json accounts = json::array();
    // Prepared once and run again for each account with its id. ProductCount below comes from the
    // account's own column and not from the length of this list, so whoever changes the products
    // has to keep the two in step.
    TLumoDevStore::TStatement product(
        AStore, QStringLiteral("SELECT product FROM t_auth_account_product WHERE account_id = ? ORDER BY rowid"));
    for (const json& row : AStore.Rows(
             QStringLiteral("SELECT id, channel_customer_id, customer_name, admin_name, admin_global_id, auth_type, "
                            "product_count FROM t_auth_account WHERE user_id = ? ORDER BY id"),
             json::array({AUserId}))) {
        product.Reset(json::array({row["id"]}));
        const json products = ParsedProducts(product);
        accounts.push_back(LumoDevRecords::Account({{"AccountId", row["channel_customer_id"]},
                                                    {"AccountName", row["customer_name"]},
                                                    {"AdminAccount", row["admin_name"]},
                                                    {"AdminAccountId", row["admin_global_id"]},
                                                    {"AdminType", row["auth_type"]},
                                                    {"ProductCount", row["product_count"]},
                                                    {"ProductList", products}}));
    }
    return accounts;
}

// The field is one of two fixed expressions and may enter the SQL text, while the search text is
// bound. instr takes % and _ as plain characters, unlike LIKE, and finds an empty text at position
// 1, so an empty search lists every customer. SQLite's lower folds ASCII letters only, unless it
// is extended.
json Find(TLumoDevStore& AStore, const QString& AText, bool AByAdmin) {
    // Joining with a null gives null, hence the coalesce: a customer with only one of the two
    // addresses is still found. The space keeps a text from matching across the end of one address
    // and the start of the other.
    const QString field = AByAdmin
                              ? QStringLiteral("coalesce(member_email, '') || ' ' || coalesce(enterprise_email, '')")
                              : QStringLiteral("customer_name");
    json found = json::array();
    for (const json& row : AStore.Rows(QStringLiteral("SELECT %1 FROM %2 WHERE instr(lower(%3), lower(?)) > 0 "
                                                      "ORDER BY c.rowid")
                                           .arg(QLatin1String(kCustomerColumns), QLatin1String(kCustomerJoins), field),
                                       json::array({Std(AText)})))
        found.push_back(Customer(row));
    return found;
}

// Both ids are taken before the insert and so share a number: the first new customer after the
// samples is CU-104 with CH-104. The reply is built from the row read back, so it shows what the
// table holds. The caller checks that the name is not blank.
json CreateCustomer(TLumoDevStore& AStore, const json& ABody) {
    TLumoDevStore::TTransaction transaction(AStore);
    const std::string id = NextId(AStore, "t_customer", "CU-");
    const std::string channel = NextId(AStore, "t_customer", "CH-");
    // A foreign customer (region attribute 1) belongs to the overseas region, any other at home.
    const int region = Str(ABody, "RegionAttr").toInt() == 1 ? 2001 : 1001;
    AStore.Run(QStringLiteral("INSERT INTO t_customer VALUES (?,?,?,?,NULL,NULL,?,?)"),
               json::array({id, Std(Str(ABody, "CustomerName").trimmed()), channel, Std(Str(ABody, "CustomerType")),
                            region, Str(ABody, "CreatorID").toInt()}));
    transaction.Commit();
    return Customer(CustomerRow(AStore, QString::fromStdString(id)));
}

// Returns null for an unknown customer. The e-mail serves as the member's name too. A fresh id is
// worked out even when the customer has a member already, but the update leaves member_id out: for
// CU-001 the count offers MB-102, and the member stays MB-001.
json CreateMember(TLumoDevStore& AStore, const json& ABody) {
    const QString customer = Str(ABody, "CustomerID");
    if (CustomerRow(AStore, customer).is_null())
        return nullptr;
    TLumoDevStore::TTransaction transaction(AStore);
    const std::string email = Std(Str(ABody, "MemberEmail").trimmed());
    // A customer's new administrator takes the place of the earlier one under the same member id,
    // so no member row is ever removed and the running ids stay unique.
    // The request carries no member type: the new member takes the column's default.
    AStore.Run(QStringLiteral("INSERT INTO t_customer_member (customer_id, member_id, member_name, member_email, "
                              "license_type) VALUES (?,?,?,?,?) ON CONFLICT (customer_id) "
                              "DO UPDATE SET member_name = excluded.member_name, member_email = excluded.member_email, "
                              "license_type = excluded.license_type, is_cloud_account = 0, "
                              "member_type = excluded.member_type"),
               json::array({Std(customer), NextId(AStore, "t_customer_member", "MB-"), email, email,
                            Str(ABody, "LicenseType").toInt()}));
    transaction.Commit();
    return Member(CustomerRow(AStore, customer));
}

// Binding happens once: a customer that already has an enterprise gets that one back unchanged,
// and the phone number in the request is not stored. A new enterprise takes the customer's name.
// Null means that the customer is unknown.
json BindEnterprise(TLumoDevStore& AStore, const json& ABody) {
    const QString customer = Str(ABody, "CustomerId");
    json row = CustomerRow(AStore, customer);
    if (row.is_null())
        return nullptr;
    if (row["enterprise_global_id"].is_null()) {
        TLumoDevStore::TTransaction transaction(AStore);
        AStore.Run(QStringLiteral("INSERT INTO t_customer_enterprise VALUES (?,?,?,?,NULL,NULL)"),
                   json::array({Std(customer), NextId(AStore, "t_customer_enterprise", "EG-"), row["customer_name"],
                                Std(Str(ABody, "EnterpriseSecretPhoneNum"))}));
        transaction.Commit();
        // The row read earlier still has nulls in its enterprise columns, so it is read again
        // before Enterprise uses it.
        row = CustomerRow(AStore, customer);
    }
    return Enterprise(row);
}

// Numbers come in the order they were added, and an unknown enterprise gives an empty list. Those
// made by NewAssetNumbers have a NULL enterprise, which equals no bound value, so they don't show
// up here.
QStringList AssetNumbers(TLumoDevStore& AStore, const QString& AEnterpriseGlobalId) {
    QStringList numbers;
    TLumoDevStore::TStatement rows(
        AStore,
        QStringLiteral("SELECT asset_number FROM t_customer_asset WHERE enterprise_global_id = ? ORDER BY rowid"),
        json::array({Std(AEnterpriseGlobalId)}));
    while (rows.Next())
        numbers << rows.Text(0);
    return numbers;
}

// Counts the ZC numbers once and goes on from there, so the sample numbers, which start with EG,
// don't shift the sequence: the first call for two gives ZC000001 and ZC000002. Deleting a ZC row
// would make a later number collide with the primary key. A count of zero or less adds nothing.
QStringList NewAssetNumbers(TLumoDevStore& AStore, int ACount) {
    TLumoDevStore::TTransaction transaction(AStore);
    long long next =
        AStore.Scalar(QStringLiteral("SELECT count(*) FROM t_customer_asset WHERE asset_number LIKE 'ZC%'"));
    QStringList numbers;
    for (int i = 0; i < ACount; ++i) {
        // Six is the least width, padded with zeros; a number above 999999 simply gets longer and
        // is not cut.
        const QString number = QStringLiteral("ZC%1").arg(++next, 6, 10, QLatin1Char('0'));
        AStore.Run(QStringLiteral("INSERT INTO t_customer_asset VALUES (?, NULL, '')"), json::array({Std(number)}));
        numbers << number;
    }
    transaction.Commit();
    return numbers;
}

} // namespace LumoDevCustomerStore
