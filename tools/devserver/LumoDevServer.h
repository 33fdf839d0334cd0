#pragma once

#include "tools/devserver/LumoDevApplyDesk.h"
#include "tools/devserver/LumoDevSession.h"
#include "tools/devserver/LumoDevSignOnVouch.h"
#include "tools/devserver/LumoDevStore.h"
#include "tools/devserver/LumoDevStoreDesk.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

// A development server on the loopback address that answers every operation of both server APIs
// the client's managers send, with users, roles, rights, session links, sign-on tokens and sample
// forms from a data file (devserver-data.json); the mailboxes and their counts are views of the
// forms. Everything the server holds (users, passwords as digests, roles, rights, cards and their
// products, customers, accounts, forms with their steps, mail marks and numbers) lives in an
// embedded database (LumoDevStore), made from the data file at start or kept in a file. Three listeners: the current API (port 8082), the single sign-on
// server (7781) and the older API (8080; the client reaches it through the "Server" setting).
class TLumoDevServer {
public:
    struct TPorts {
        quint16 CurrentApi = 8082;
        quint16 SignOn = 7781;
        quint16 OlderApi = 8080;
    };

    // Raises platform::Exception when the data file cannot be read, the store cannot be opened or
    // a port cannot be bound. AStoreFile empty: the store is a private temporary file, removed
    // when the server closes, so every start brings the sample data back; otherwise it is kept in
    // that file (made from the sample data the first time).
    TLumoDevServer(const QString& dataFile, TPorts ports, const QString& AStoreFile = {});
    ~TLumoDevServer();

    quint16 CurrentApiPort() const;
    quint16 SignOnPort() const;
    quint16 OlderApiPort() const;
    // The store, for tests and benchmarks that look at or fill the data directly (under its lock).
    TLumoDevStore& Store() const { return *FStore; }
    // Requests served, for tests.
    QList<TRecordedRequest> CurrentApiRequests() const;
    QList<TRecordedRequest> OlderApiRequests() const;
    // The bytes the older API's answers being made and sent hold now, for tests (at most
    // TLoopbackLimits::MaxReplyBytes of the limits the server was made under).
    qint64 OlderApiReplyBytes() const;

    // How long a token may lie unused before its user has to sign in again (a working day unless
    // set).
    void SetIdleBound(std::chrono::milliseconds ABound) { FSessions.SetIdleBound(ABound); }
    // The sessions held, for tests: the idle ones are forgotten as sign-ins and requests come.
    std::size_t SessionCount() const { return FSessions.Count(); }
    // Whether a domain account name signs its user in ("api/v1/user/loginex" and the older
    // "user/loginbyuserdomain"): off unless the server is started with --trust-domain-sign-in, and
    // then only for a user code the sign-on server's check has just answered, once.
    void SetDomainSignIn(bool ATrusted) { FDomainSignIn = ATrusted; }
    // How long a sign-on check's answer holds for the domain sign-in (a minute unless set).
    void SetSignOnBound(std::chrono::milliseconds ABound) { FVouches.SetBound(ABound); }

    // The sample data file beside the sources.
    static QString DefaultDataFile();

private:
    // The answer of `answer`, or the error reply of a change the store could not write.
    TScriptedReply Guarded(const TRecordedRequest& request,
                           TScriptedReply (TLumoDevServer::*answer)(const TRecordedRequest&));
    TScriptedReply CurrentApi(const TRecordedRequest& request);
    TScriptedReply SignOn(const TRecordedRequest& request);
    TScriptedReply OlderApi(const TRecordedRequest& request);
    // The older API's sign-in paths; none for others.
    std::optional<TScriptedReply> OlderSignIn(const TRecordedRequest& request);
    // The older API's user settings paths of the signed-in AUser; none for others.
    std::optional<TScriptedReply> OlderUser(const TRecordedRequest& request, const nlohmann::ordered_json& ABody,
                                            const nlohmann::ordered_json& AUser);
    TScriptedReply SessionSignIn(const TRecordedRequest& request);
    // The sign-in by the domain account ADomainName that the sign-on server vouched for.
    TScriptedReply DomainSignIn(const TRecordedRequest& request, const QString& ADomainName);
    TScriptedReply SignedIn(const nlohmann::ordered_json& user, const nlohmann::ordered_json& extra = {});
    std::optional<nlohmann::ordered_json> FindUser(const char* key, const QString& value) const;
    std::optional<nlohmann::ordered_json> UserOfToken(const QByteArray& token) const;
    // The user's password check against the store.
    std::optional<TScriptedReply> PasswordSignIn(const TRecordedRequest& request);

    nlohmann::ordered_json FData;
    nlohmann::ordered_json FUsers; // as the store holds them, without passwords
    mutable QMutex FLock;
    std::unique_ptr<TLumoDevStore> FStore;
    std::unique_ptr<TLumoDevStoreDesk> FStoreDesk;
    mutable TLumoDevSessions FSessions; // access token -> user name
    std::atomic_bool FDomainSignIn = false;
    TLumoDevSignOnVouches FVouches;                // the user codes the sign-on check answered
    std::unique_ptr<TLumoDevApplyDesk> FApplyDesk; // the application road
    std::unique_ptr<TLoopbackHttpServer> FCurrentApi;
    std::unique_ptr<TLoopbackHttpServer> FSignOn;
    std::unique_ptr<TLoopbackHttpServer> FOlderApi;
};
