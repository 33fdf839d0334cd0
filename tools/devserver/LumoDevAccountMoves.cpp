/*
 * Moves licence accounts between users as forms are submitted and ended, with reserved_by as the
 * link between a form and its rows. Hold writes the form's id there, and HandOver or Release later
 * finds the rows by that id alone, without the form's body. Grant needs no hold: it first turns
 * the form's JSON into TAccount values and then inserts them or merges them into rows with the
 * same key. Hold and Grant commit as their last step, so leaving early keeps the rows as they
 * were.
 */
#include "tools/devserver/LumoDevAccountMoves.h"

#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/devserver/LumoDevForms.h"
#include "tools/loopback/TransportText.h"

#include <QDateTime>
#include <QList>

namespace LumoDevAccountMoves {

namespace {

constexpr int kInUse = 1; // the account state "在用"; 0 is "锁定", 2 "禁用"

using namespace LumoDevFields;
std::string Now() { return Std(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); }
// Text of blanks counts as empty and the result is trimmed, so {"", "  ", " a "} gives "a". The
// order of the arguments is the order of preference.
QString FirstOf(std::initializer_list<QString> ATexts) {
    for (const QString& text : ATexts)
        if (!text.trimmed().isEmpty())
            return text.trimmed();
    return {};
}

// The products and groups of a list without the members of a group, as an account counts them.
int TopLevel(const json& AProducts) {
    // Members name their group in ParentCode and are skipped. A group G, its members A and B, and
    // a single product C count as 2. Anything but an array counts as 0.
    int count = 0;
    for (const json& product : AProducts.is_array() ? AProducts : json::array())
        if (Str(product, "ParentCode").isEmpty())
            ++count;
    return count;
}

// Channel, AdminGlobalId and AuthType together are the key of the account's row. ProductCount
// leaves out the members of groups while Products includes them, so the list can be longer than
// the count says.
struct TAccount {
    QString Channel;
    QString CustomerId;
    QString CustomerName;
    QString AdminName;
    QString AdminGlobalId;
    int AuthType = 0;
    int ProductCount = 0;
    json Products = json::array(); // as the form carried them
};

// The customer's account a cloud account form grants: its enterprise for an enterprise licence,
// its administrator member for the others; none without one.
QList<TAccount> CustomerAccount(const json& ABody) {
    const json customer = ABody.value("Customer", json::object());
    TAccount account;
    account.Channel = FirstOf({Str(customer, "ChannelCustomerID"), Str(customer, "CustomerID")});
    account.CustomerId = Str(customer, "CustomerID");
    account.CustomerName = Str(customer, "CustomerName");
    account.AuthType = Str(ABody, "LicenseType").toInt();
    // An enterprise licence carries its products under the assets, so the counts are added up and
    // the lists joined: assets with 2 and 3 top-level products make an account with 5.
    if (account.AuthType == ltLocalCustomer) {
        const json enterprise = customer.value("Enterprise", json::object());
        account.AdminName = Str(enterprise, "EnterpriseName");
        account.AdminGlobalId = Str(enterprise, "EnterpriseGlobalId");
        for (const json& asset : ABody.value("AssetList", json::array())) {
            account.ProductCount += TopLevel(asset.value("Products", json::array()));
            for (const json& product : asset.value("Products", json::array()))
                account.Products.push_back(product);
        }
    } else {
        const json member = customer.value("Member", json::object());
        account.AdminName =
            FirstOf({Str(member, "MemberEmail"), Str(member, "MemberName"), Str(member, "MemberPhoneNo")});
        // The id is part of the row's key, unlike the name above, so the choice between these two
        // decides which row a later form adds to.
        account.AdminGlobalId = FirstOf({Str(member, "CloudAccountGlobalID"), Str(member, "MemberID")});
        account.ProductCount = TopLevel(ABody.value("ProductList", json::array()));
        account.Products = ABody.value("ProductList", json::array());
    }
    // Without a channel or an administrator id there is no usable key, so the list stays empty and
    // Grant writes no account.
    if (account.Channel.isEmpty() || account.AdminGlobalId.isEmpty())
        return {};
    return {account};
}

// The test accounts of an activity, each an account of the activity (by its code, else by the
// form's number) with the activity's products.
QList<TAccount> ActivityAccounts(const json& ABody) {
    const json activity = ABody.value("Activity", json::object());
    QList<TAccount> accounts;
    for (const QString& part : Str(activity, "TestAccount").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        TAccount account;
        // The accounts of one activity share this channel and differ in the administrator id,
        // which is the name from the list.
        account.Channel = FirstOf({Str(activity, "ApplyCode"), Str(ABody, "FormNumber")});
        account.CustomerName = Str(activity, "Name");
        account.AdminName = part.trimmed();
        account.AdminGlobalId = account.AdminName;
        account.AuthType = Str(ABody, "LicenseType").toInt();
        account.ProductCount = TopLevel(ABody.value("ProductList", json::array()));
        account.Products = ABody.value("ProductList", json::array());
        // The split drops empty parts but not blank ones: "t1, t2, " leaves a third part " ",
        // which is empty once trimmed and is dropped here.
        if (!account.AdminName.isEmpty() && !account.Channel.isEmpty())
            accounts << account;
    }
    return accounts;
}

} // namespace

QString Hold(TLumoDevStore& AStore, const QString& AFormId, const json& ABody) {
    TLumoDevStore::TTransaction transaction(AStore);
    const std::string form = Std(AFormId);
    // Letting go first frees accounts that a new filing of the form no longer names. It also keeps
    // the check of reserved_by below from refusing the form because of its own earlier hold.
    AStore.Run(QStringLiteral("UPDATE t_auth_account SET reserved_by = NULL WHERE reserved_by = ?"),
               json::array({form}));
    const int owner = LumoDevChain::Owner(ABody);
    // A refusal inside the loop returns before Commit, which undoes the holds set for earlier
    // lines and the letting go above as well.
    for (const json& line : ABody.value("AccountList", json::array())) {
        const QString name = FirstOf({Str(line, "AdminAccount"), Str(line, "AccountName"), Str(line, "AccountId")});
        TLumoDevStore::TStatement account(
            AStore,
            QStringLiteral("SELECT id, user_id, state_id, reserved_by FROM t_auth_account "
                           "WHERE channel_customer_id = ? AND admin_global_id = ? AND auth_type = ?"),
            json::array(
                {Std(Str(line, "AccountId")), Std(Str(line, "AdminAccountId")), Str(line, "AdminType").toInt()}));
        if (!account.Next())
            return QStringLiteral("账号 %1 不存在").arg(name);
        const long long id = account.Integer(0);
        const QString holdingForm = account.Text(3);
        // Ownership is checked before the hold, so the message that names another form is given
        // only for an account of the applicant.
        if (account.Integer(1) != owner)
            return QStringLiteral("账号 %1 不是申请人的账号").arg(name);
        // Form ids are "HC-" and the form's number; mid(3) cuts the prefix, so "HC-ZH-7" is shown
        // as "ZH-7".
        if (!holdingForm.isEmpty())
            return QStringLiteral("账号 %1 已在申请单 %2 中").arg(name, holdingForm.mid(3));
        if (account.Integer(2) != kInUse)
            return QStringLiteral("账号 %1 不是“在用”状态，不能交接").arg(name);
        AStore.Run(QStringLiteral("UPDATE t_auth_account SET reserved_by = ? WHERE id = ?"), json::array({form, id}));
    }
    transaction.Commit();
    return {};
}

// Matches by the form's id, so for a form that holds nothing it changes no row, and it can be
// called without asking what kind of form ended.
void Release(TLumoDevStore& AStore, const QString& AFormId) {
    AStore.Run(QStringLiteral("UPDATE t_auth_account SET reserved_by = NULL WHERE reserved_by = ?"),
               json::array({Std(AFormId)}));
}

// The new holder is set and the hold cleared in one statement, so no account is left between the
// two. Rows the form did not hold are not touched, which makes an earlier Hold a precondition.
void HandOver(TLumoDevStore& AStore, const QString& AFormId, const json& AReceiver) {
    const std::string now = Now();
    AStore.Run(QStringLiteral("UPDATE t_auth_account SET user_id = ?, user_name = ?, department = ?, "
                              "receive_time = ?, update_time = ?, reserved_by = NULL WHERE reserved_by = ?"),
               json::array({AReceiver.value("UserId", 0), AReceiver.value("UserName", ""),
                            AReceiver.value("Department", ""), now, now, Std(AFormId)}));
}

void Grant(TLumoDevStore& AStore, int AApplyType, const json& ABody, const json& AHolder) {
    const QList<TAccount> accounts = AApplyType == atActivityApply ? ActivityAccounts(ABody) : CustomerAccount(ABody);
    TLumoDevStore::TTransaction transaction(AStore);
    const std::string now = Now();
    for (const TAccount& account : accounts) {
        // On a conflict just the product count changes: a row with 3 products that is granted 2
        // more shows 5, and keeps its holder, state and times.
        AStore.Run(QStringLiteral("INSERT INTO t_auth_account (channel_customer_id, customer_id, customer_name, "
                                  "admin_name, admin_global_id, auth_type, product_count, user_id, user_name, "
                                  "department, receive_time, update_time, state_id) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?) "
                                  "ON CONFLICT (channel_customer_id, admin_global_id, auth_type) "
                                  "DO UPDATE SET product_count = product_count + excluded.product_count"),
                   json::array({Std(account.Channel), Std(account.CustomerId), Std(account.CustomerName),
                                Std(account.AdminName), Std(account.AdminGlobalId), account.AuthType,
                                account.ProductCount, AHolder.value("UserId", 0), AHolder.value("UserName", ""),
                                AHolder.value("Department", ""), now, now, kInUse}));
        // The id is read back by the key because the statement above may have updated an old row
        // instead of inserting one.
        const long long id =
            AStore.Scalar(QStringLiteral("SELECT id FROM t_auth_account WHERE channel_customer_id = ? "
                                         "AND admin_global_id = ? AND auth_type = ?"),
                          json::array({Std(account.Channel), Std(account.AdminGlobalId), account.AuthType}));
        // Members of groups are stored here too, so an account can have more product rows than its
        // product_count.
        for (const json& product : account.Products)
            AStore.Run(QStringLiteral("INSERT INTO t_auth_account_product VALUES (?,?)"),
                       json::array({id, product.dump()}));
    }
    if (AApplyType == atCustomerAssetApply && Str(ABody, "LicenseType").toInt() == ltLocalCustomer) {
        const QString enterprise =
            Str(ABody.value("Customer", json::object()).value("Enterprise", json::object()), "EnterpriseGlobalId");
        // The asset number is the key: a number already stored moves to this enterprise and takes
        // the new remark. Assets without a number, or a form without an enterprise id, write
        // nothing.
        for (const json& asset : ABody.value("AssetList", json::array()))
            if (const QString number = Str(asset, "AssetNumber"); !number.isEmpty() && !enterprise.isEmpty())
                AStore.Run(QStringLiteral("INSERT INTO t_customer_asset VALUES (?,?,?) ON CONFLICT (asset_number) "
                                          "DO UPDATE SET enterprise_global_id = excluded.enterprise_global_id, "
                                          "remark = excluded.remark"),
                           json::array({Std(number), Std(enterprise), Std(Str(asset, "Remark"))}));
    }
    transaction.Commit();
}

} // namespace LumoDevAccountMoves
