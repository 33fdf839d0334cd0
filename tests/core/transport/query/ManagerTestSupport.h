#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/session/LumoSessionManager.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QString>
#include <QtTest>

#include <nlohmann/json.hpp>

// Shared by the manager tests: a loopback server that answers every path with an empty
// transport object unless a test scripts otherwise, and body comparisons that ignore key order.

inline constexpr const char* kOlderBase = "/Server/LumoWebServer.dll/";

// The request body decoded from transport text, keys sorted, without the token the older
// transport copies in (tests check that once on its own).
inline QString BodyText(const TRecordedRequest& ARequest) {
    nlohmann::json body = nlohmann::json::parse(ARequest.Json().dump(), nullptr, false);
    if (body.is_object())
        body.erase("Token");
    return QString::fromStdString(body.dump());
}

// A JSON text in the same sorted form.
inline QString JsonText(const char* AJson) { return QString::fromStdString(nlohmann::json::parse(AJson).dump()); }

// A customer record whose every field the customer operations send has a value of its own.
inline TLumoCustomerInfo SampleCustomer() {
    TLumoCustomerInfo c;
    c.CustomerName = "N";
    c.AccountName = "A";
    c.CustomerType = "T";
    c.ChannelCode = "cc";
    c.ChannelCustomerID = "ccid";
    c.CustomerID = "cid";
    c.BranchName = "bn";
    c.EnterpriseInfo.EnterpriseSecretPhoneNum = "139";
    return c;
}

class TManagerTestServer : public TLoopbackHttpServer {
public:
    TManagerTestServer() {
        SetDefaultReply(TScriptedReply::Transport(nlohmann::ordered_json::object()));
        TLumoSessionManager::Instance()->SetAccessToken(QStringLiteral("tok-7"));
    }
    // The current API's host setting for this server (scheme and host; the port goes apart).
    QString CurrentHost() const { return QStringLiteral("http://") + Host(); }
    // The older API's address of this server.
    QString OlderAddress() const { return Url(QString::fromLatin1(kOlderBase)); }
    QByteArray OlderPath(const char* APath) const { return QByteArray(kOlderBase) + APath; }
};
