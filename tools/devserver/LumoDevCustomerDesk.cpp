#include "tools/devserver/LumoDevCustomerDesk.h"

#include "tools/devserver/LumoDevCustomerStore.h"
#include "tools/devserver/LumoDevReply.h"
#include "tools/loopback/TransportText.h"

#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace LumoDevCustomerDesk {

namespace {
using json = nlohmann::ordered_json;

QString Str(const json& ABody, const char* AKey) { return JsonValueText(ABody.value(AKey, json())); }

TScriptedReply Refused(const QByteArray& AMethod, const QString& AMessage) {
    return LumoDevReply::Error(LumoDevReply::TApi::Current, AMethod, QStringLiteral("1100"), AMessage);
}

TScriptedReply Lines(const QStringList& ANumbers) {
    return TScriptedReply::Transport(
        {{"Result", true}, {"AssetNums", ANumbers.join(QStringLiteral("\r\n")).toStdString()}});
}
} // namespace

std::optional<TScriptedReply> CurrentApi(TLumoDevStore& AStore, const QByteArray& AMethod, const QByteArray& APath,
                                         const json& ABody) {
    if (APath != "//api/v1/data/customer/customerinfo" && APath != "/api/v1/data/customer/create" &&
        APath != "/api/v1/data/customer/member/create" && APath != "/api/v1/data/customer/enterprise/bind")
        return std::nullopt;
    QMutexLocker lock(&AStore.Lock());
    if (APath == "//api/v1/data/customer/customerinfo")
        return TScriptedReply::Transport(
            {{"Result", true},
             {"CustomerList",
              LumoDevCustomerStore::Find(AStore, Str(ABody, "CustomerName"), ABody.value("SearchAdmin", false))}});
    if (APath == "/api/v1/data/customer/create") {
        if (Str(ABody, "CustomerName").trimmed().isEmpty())
            return Refused(AMethod, QStringLiteral("客户名称不能为空"));
        return TScriptedReply::Transport({{"Customer", LumoDevCustomerStore::CreateCustomer(AStore, ABody)}});
    }
    if (APath == "/api/v1/data/customer/member/create") {
        if (Str(ABody, "MemberEmail").trimmed().isEmpty())
            return Refused(AMethod, QStringLiteral("管理员账号不能为空"));
        const json member = LumoDevCustomerStore::CreateMember(AStore, ABody);
        if (member.is_null())
            return Refused(AMethod, QStringLiteral("客户 %1 不存在").arg(Str(ABody, "CustomerID")));
        return TScriptedReply::Transport({{"Member", member}});
    }
    const json enterprise = LumoDevCustomerStore::BindEnterprise(AStore, ABody);
    if (enterprise.is_null())
        return Refused(AMethod, QStringLiteral("客户 %1 不存在").arg(Str(ABody, "CustomerId")));
    return TScriptedReply::Transport({{"Enterprise", enterprise}});
}

std::optional<TScriptedReply> OlderApi(TLumoDevStore& AStore, const QByteArray& APath, const json& ABody) {
    if (APath.endsWith("/data/queryassetnumber")) {
        QMutexLocker lock(&AStore.Lock());
        return Lines(LumoDevCustomerStore::AssetNumbers(AStore, Str(ABody, "EnterpriseGlobalId")));
    }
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
