/*
 * Turns a customer request's path and body into a reply built from the store. Both entry points
 * first reduce the path to a TOperation; one that matches goes, with the store's lock held, to
 * Customers, which calls LumoDevCustomerStore and shapes the answer for the asking API. OlderApi
 * then tries the paths that it alone knows and answers them itself. A path that matches nothing
 * gives nullopt, with no lock taken and no data read.
 */
#include "tools/devserver/LumoDevCustomerDesk.h"

#include "tools/devserver/LumoDevCustomerStore.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/devserver/LumoDevReply.h"
#include "tools/loopback/TransportText.h"

#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace LumoDevCustomerDesk {

namespace {
using json = nlohmann::ordered_json;

using namespace LumoDevFields;

// Every refusal made here carries the same code, so only the message tells one cause from another.
TScriptedReply Refused(LumoDevReply::TApi AApi, const QByteArray& AMethod, const QString& AMessage) {
    return LumoDevReply::Error(AApi, AMethod, QStringLiteral("1100"), AMessage);
}

// All numbers travel in one string, parted by CR LF with none after the last: EG-003's two sample
// numbers give "EG-003-A1\r\nEG-003-A2", and an empty list gives an empty string.
TScriptedReply Lines(const QStringList& ANumbers) {
    return TScriptedReply::Transport(
        {{"Result", true}, {"AssetNums", ANumbers.join(QStringLiteral("\r\n")).toStdString()}});
}

enum TOperation { opNone, opFind, opCreate, opMember, opBind };

// The whole path must be equal, leading slashes included; a prefix or a query string would make it
// opNone.
TOperation CurrentOperation(const QByteArray& APath) {
    if (APath == "//api/v1/data/customer/customerinfo")
        return opFind;
    if (APath == "/api/v1/data/customer/create")
        return opCreate;
    if (APath == "/api/v1/data/customer/member/create")
        return opMember;
    if (APath == "/api/v1/data/customer/enterprise/bind")
        return opBind;
    return opNone;
}

// Only the end of the path is compared, so the older API may sit under any base.
TOperation OlderOperation(const QByteArray& APath) {
    // The older query manager looks customers up on the current API's path, under its own base.
    if (APath.endsWith("/api/v1/data/customer/customerinfo"))
        return opFind;
    if (APath.endsWith("/data/createcustomer"))
        return opCreate;
    if (APath.endsWith("/data/createmember"))
        return opMember;
    if (APath.endsWith("/data/bindcustomerenterprise"))
        return opBind;
    return opNone;
}

// The customer operations both APIs answer from the store alike: the older API's replies of the
// new customer, member and enterprise say "Result" as well, and its refusals travel as transport
// text. The caller holds the store's lock.
TScriptedReply Customers(TLumoDevStore& AStore, LumoDevReply::TApi AApi, const QByteArray& AMethod,
                         TOperation AOperation, const json& ABody) {
    json reply;
    switch (AOperation) {
    case opFind:
        // The search returns at once because its reply says "Result" for both APIs; an empty
        // CustomerList is still a success. SearchAdmin counts as false when absent, but must be a
        // JSON boolean when present.
        return TScriptedReply::Transport(
            {{"Result", true},
             {"CustomerList",
              LumoDevCustomerStore::Find(AStore, Str(ABody, "CustomerName"), ABody.value("SearchAdmin", false))}});
    case opCreate:
        if (Str(ABody, "CustomerName").trimmed().isEmpty())
            return Refused(AApi, AMethod, QStringLiteral("客户名称不能为空"));
        reply = {{"Customer", LumoDevCustomerStore::CreateCustomer(AStore, ABody)}};
        break;
    case opMember: {
        if (Str(ABody, "MemberEmail").trimmed().isEmpty())
            return Refused(AApi, AMethod, QStringLiteral("管理员账号不能为空"));
        const json member = LumoDevCustomerStore::CreateMember(AStore, ABody);
        // A null member means that the store knows no such customer and has written nothing.
        if (member.is_null())
            return Refused(AApi, AMethod, QStringLiteral("客户 %1 不存在").arg(Str(ABody, "CustomerID")));
        reply = {{"Member", member}};
        break;
    }
    // Both entry points leave before this call on opNone, so this case only completes the switch.
    case opNone:
        return TScriptedReply::Raw(404);
    case opBind: {
        const json enterprise = LumoDevCustomerStore::BindEnterprise(AStore, ABody);
        if (enterprise.is_null())
            return Refused(AApi, AMethod, QStringLiteral("客户 %1 不存在").arg(Str(ABody, "CustomerId")));
        reply = {{"Enterprise", enterprise}};
        break;
    }
    }
    // Only the operations that fill reply by break get here: the new customer, member and
    // enterprise.
    if (AApi == LumoDevReply::TApi::Older)
        reply["Result"] = true;
    return TScriptedReply::Transport(reply);
}

} // namespace

// The lock is taken once the path is known to match and is held until the reply is built, so no
// other holder can change the rows between a write and its reading back.
std::optional<TScriptedReply> CurrentApi(TLumoDevStore& AStore, const QByteArray& AMethod, const QByteArray& APath,
                                         const json& ABody) {
    const TOperation operation = CurrentOperation(APath);
    if (operation == opNone)
        return std::nullopt;
    QMutexLocker lock(&AStore.Lock());
    return Customers(AStore, LumoDevReply::TApi::Current, AMethod, operation, ABody);
}

std::optional<TScriptedReply> OlderApi(TLumoDevStore& AStore, const QByteArray& APath, const json& ABody) {
    if (const TOperation operation = OlderOperation(APath); operation != opNone) {
        QMutexLocker lock(&AStore.Lock());
        return Customers(AStore, LumoDevReply::TApi::Older, "POST", operation, ABody);
    }
    if (APath.endsWith("/data/account")) { // the signed-in user's licence accounts
        QMutexLocker lock(&AStore.Lock());
        return TScriptedReply::Transport(
            {{"Result", true}, {"AccountList", LumoDevCustomerStore::Accounts(AStore, Str(ABody, "UserId").toInt())}});
    }
    if (APath.endsWith("/data/queryassetnumber")) {
        QMutexLocker lock(&AStore.Lock());
        return Lines(LumoDevCustomerStore::AssetNumbers(AStore, Str(ABody, "EnterpriseGlobalId")));
    }
    // Count arrives as text: "250" is cut to 100, while "abc" or a negative number becomes 0 and
    // yields an empty list.
    if (APath.endsWith("/data/createassetnumber")) {
        // A bounded count: the form asks for one number at a time.
        const int count = std::clamp(Str(ABody, "Count").toInt(), 0, 100);
        QMutexLocker lock(&AStore.Lock());
        return Lines(LumoDevCustomerStore::NewAssetNumbers(AStore, count));
    }
    if (APath.endsWith("/data/getaccountproducts")) {
        QMutexLocker lock(&AStore.Lock());
        return TScriptedReply::Transport(
            {{"Result", true},
             {"AccountProductList", LumoDevCustomerStore::AccountProducts(AStore, Str(ABody, "CustomerId"),
                                                                          Str(ABody, "LicesenseType").toInt())}});
    }
    return std::nullopt;
}

} // namespace LumoDevCustomerDesk
