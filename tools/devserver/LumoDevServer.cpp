/*
 * Runs three loopback HTTP listeners, for the current API, the sign-on check and the older API,
 * over one data file and one store. A sign-in opens a session and answers its token; later
 * requests are matched to a user by that token and offered to one desk after another until one
 * replies, with 404 at the end. The user list is a copy of the store's, guarded by FLock and
 * replaced when the store desk reports a change. A domain sign-in works only after the sign-on
 * listener has vouched for the name, which ties two of the listeners together.
 */
#include "tools/devserver/LumoDevServer.h"

#include "platform/rtl/Exception.h"
#include "tools/devserver/LumoDevCustomerDesk.h"
#include "tools/devserver/LumoDevOlderDesk.h"
#include "tools/devserver/LumoDevProductDesk.h"
#include "tools/devserver/LumoDevQueryDesk.h"
#include "tools/devserver/LumoDevRecords.h"
#include "tools/devserver/LumoDevReply.h"
#include "tools/devserver/LumoDevRights.h"
#include "tools/devserver/LumoDevStatisticsDesk.h"
#include "tools/devserver/LumoDevStoreSeed.h"
#include "tools/devserver/LumoDevTemplates.h"
#include "tools/loopback/TransportText.h"

#include <QFile>

#include <cstdio>

namespace {
using json = nlohmann::ordered_json;

// A missing key and a value that is not a string both give an empty text, so hand-edited data does
// not make the look-ups throw.
QString StringField(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}
} // namespace

QString TLumoDevServer::DefaultDataFile() { return QStringLiteral(LUMO_DEVSERVER_SOURCE_DIR "/devserver-data.json"); }

// The order of construction matters: data, store, users, listeners, desks and then handlers, each
// step using what the ones before it made. An unreadable or malformed data file ends it with an
// exception before any listener exists.
TLumoDevServer::TLumoDevServer(const QString& dataFile, TPorts ports, const QString& AStoreFile) {
    QFile file(dataFile);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Exception(QStringLiteral("cannot read %1").arg(dataFile));
    // Exceptions are off for the parse, so a syntax error gives a discarded value, which fails the
    // object check below just as a top-level array does.
    FData = json::parse(file.readAll().toStdString(), nullptr, false);
    if (!FData.is_object())
        throw platform::Exception(QStringLiteral("%1 is not a JSON object").arg(dataFile));
    FStore = std::make_unique<TLumoDevStore>(AStoreFile);
    LumoDevStoreSeed::Fill(*FStore, FData);
    // The store's lock is not taken here because no listener exists yet to use the store at the
    // same time; the refresh callback below does take it.
    FUsers = LumoDevStoreSeed::Users(*FStore);
    // The listeners answer 404 until their handlers are set below.
    auto listen = [](quint16 port) {
        TLoopbackHttpServer::TOptions options;
        options.Port = port;
        return std::make_unique<TLoopbackHttpServer>(options);
    };
    FCurrentApi = listen(ports.CurrentApi);
    FSignOn = listen(ports.SignOn);
    // The older API's listener must exist before the store desk, which is handed its reply budget.
    FOlderApi = listen(ports.OlderApi);
    // The older API's queries count their long replies against its bound of answers being sent.
    FStoreDesk = std::make_unique<TLumoDevStoreDesk>(*FStore, FOlderApi->ReplyBudget(), [this] {
        // The store's lock is released before FLock is taken, and both before the apply desk is
        // told, so this callback never holds the two together and cannot deadlock over their
        // order. It uses FApplyDesk, which is created just after it, so it must not run before
        // then.
        json users;
        {
            QMutexLocker store(&FStore->Lock());
            users = LumoDevStoreSeed::Users(*FStore);
        }
        {
            QMutexLocker guard(&FLock);
            FUsers = users;
        }
        FApplyDesk->SetUsers(users);
    });
    // The handlers are set only once both desks exist, since a request may come in as soon as its
    // handler is there.
    FApplyDesk = std::make_unique<TLumoDevApplyDesk>(FData, FUsers, *FStore);
    FCurrentApi->SetHandler(
        [this](const TRecordedRequest& request) { return Guarded(request, &TLumoDevServer::CurrentApi); });
    // The sign-on handler goes without Guarded because it uses the data file and the vouches, not
    // the store.
    FSignOn->SetHandler([this](const TRecordedRequest& request) { return SignOn(request); });
    FOlderApi->SetHandler(
        [this](const TRecordedRequest& request) { return Guarded(request, &TLumoDevServer::OlderApi); });
}

TLumoDevServer::~TLumoDevServer() = default;

// Calls the given handler and turns a failed store write into an error reply in the body form of
// the request's API and verb. Other exceptions pass through.
TScriptedReply TLumoDevServer::Guarded(const TRecordedRequest& request,
                                       TScriptedReply (TLumoDevServer::*answer)(const TRecordedRequest&)) {
    try {
        return (this->*answer)(request);
    } catch (const TLumoDevStore::TUnwritable& e) {
        // The change was rolled back; whoever runs the server learns why, the client that the
        // server could not keep it.
        std::fprintf(stderr, "LumoDevServer: %s\n", e.what());
        std::fflush(stderr);
        return LumoDevReply::Error(request, QStringLiteral("1500"), QStringLiteral("服务器无法保存数据"));
    }
}

quint16 TLumoDevServer::CurrentApiPort() const { return FCurrentApi->Port(); }

quint16 TLumoDevServer::SignOnPort() const { return FSignOn->Port(); }

quint16 TLumoDevServer::OlderApiPort() const { return FOlderApi->Port(); }

QList<TRecordedRequest> TLumoDevServer::CurrentApiRequests() const { return FCurrentApi->Requests(); }

QList<TRecordedRequest> TLumoDevServer::OlderApiRequests() const { return FOlderApi->Requests(); }

qint64 TLumoDevServer::OlderApiReplyBytes() const { return FOlderApi->ReplyBudget().Held(); }

// Returns a copy, so the caller can go on using the user after the lock is released and FUsers has
// been replaced. Case is ignored, and the first match wins.
std::optional<json> TLumoDevServer::FindUser(const char* key, const QString& value) const {
    QMutexLocker guard(&FLock);
    for (const json& user : FUsers)
        if (StringField(user, key).compare(value, Qt::CaseInsensitive) == 0)
            return user;
    return std::nullopt;
}

// A session holds just the user's name, and the record is looked up anew for each request, so
// changed roles or rights count from the next request on without a new sign-in.
std::optional<json> TLumoDevServer::UserOfToken(const QByteArray& token) const {
    const std::optional<QString> name = FSessions.User(token);
    return name ? FindUser("UserName", *name) : std::nullopt;
}

// An unknown name and a wrong password get the same refusal, so the reply does not tell which
// names exist. The password is checked by the store desk under the user's id. The result always
// holds a reply, which is why CurrentApi may dereference it unchecked.
std::optional<TScriptedReply> TLumoDevServer::PasswordSignIn(const TRecordedRequest& request) {
    const std::optional<json> user = FindUser("UserName", request.Field("UserName"));
    if (!user || !FStoreDesk->PasswordMatches(user->value("UserId", 0), request.Field("PassWord")))
        return LumoDevReply::Error(request, QStringLiteral("1001"), QStringLiteral("用户名或密码错误"));
    return SignedIn(*user);
}

// Each call opens a session, also when a signed-in client only asks to verify its token. Both
// password fields are removed before the record leaves the server. The extra fields are written
// last, so they replace fields of the same name.
TScriptedReply TLumoDevServer::SignedIn(const json& user, const json& extra) {
    const QByteArray token = FSessions.Open(StringField(user, "UserName"));
    json reply = LumoDevRecords::SignedIn(user);
    reply.erase("PassWord");
    reply.erase("PassWordHash");
    reply["AccessToken"] = token.toStdString();
    for (const auto& [key, value] : extra.items())
        reply[key] = value;
    return TScriptedReply::Transport(reply);
}

// The sign-in paths come before the token check, as their callers have no token yet; everything
// below it needs a known user.
TScriptedReply TLumoDevServer::CurrentApi(const TRecordedRequest& request) {
    const QByteArray path = request.Path;
    const json body = request.Json();
    if (path == "/api/v1/user/login")
        return *PasswordSignIn(request);
    if (path == "/api/v1/user/loginex")
        return DomainSignIn(request, request.Field("DomainName"));
    if (path == "/api/v1/user/loginbysession")
        return SessionSignIn(request);
    const std::optional<json> user = UserOfToken(request.Header("Authorization-basic"));
    if (!user)
        return LumoDevReply::Error(request, QStringLiteral("401"), QStringLiteral("请重新登录"));
    if (path == "/api/v1/user/verify")
        return SignedIn(*user);
    // A desk answers nothing for a path it does not serve, and the request then goes to the next.
    // The first reply ends the search, so the order decides if two desks know the same path.
    if (auto reply = FApplyDesk->CurrentApi(path, body, *user))
        return *reply;
    if (auto reply = LumoDevStatisticsDesk::CurrentApi(*FStore, path, body))
        return *reply;
    if (auto reply = LumoDevCustomerDesk::CurrentApi(*FStore, request.Method, path, body))
        return *reply;
    if (auto reply = LumoDevQueryDesk::CurrentApi(*FStore, path, body))
        return *reply;
    if (auto reply = LumoDevProductDesk::CurrentApi(path, body))
        return *reply;
    return TScriptedReply::Raw(404);
}

// Looks the session up in the data file's "sessions" list. A session whose user no longer exists
// is refused in the same way as an unknown one.
TScriptedReply TLumoDevServer::SessionSignIn(const TRecordedRequest& request) {
    const QString sessionId = request.Field("SessionId");
    for (const json& link : FData.value("sessions", json::array())) {
        if (StringField(link, "SessionId") != sessionId)
            continue;
        const std::optional<json> user = FindUser("UserName", StringField(link, "UserName"));
        if (!user)
            break;
        // What is left of the entry without these two keys is added to the reply, so a session in
        // the data file can carry fields of its own to the client.
        json extra = link;
        extra.erase("SessionId");
        extra.erase("UserName");
        return SignedIn(*user, extra);
    }
    return LumoDevReply::Error(request, QStringLiteral("1003"), QStringLiteral("会话已失效"));
}

// The checks run from the general to the particular: domain sign-in switched on, name vouched for,
// user known. A name without a vouch therefore gets 1005 whether or not such a user exists.
TScriptedReply TLumoDevServer::DomainSignIn(const TRecordedRequest& request, const QString& ADomainName) {
    if (!FDomainSignIn)
        return LumoDevReply::Error(request, QStringLiteral("1004"), QStringLiteral("本服务器未启用域账号登录"));
    // A name alone proves nothing: only the one the sign-on check has just answered signs in.
    if (!FVouches.Take(ADomainName))
        return LumoDevReply::Error(request, QStringLiteral("1005"), QStringLiteral("域账号未经单点登录确认"));
    const std::optional<json> user = FindUser("DomainName", ADomainName);
    return user ? SignedIn(*user)
                : LumoDevReply::Error(request, QStringLiteral("1002"), QStringLiteral("域账号不存在"));
}

// Paths are matched by their ending, so a prefix before them does not matter. No value means the
// request is not a sign-in and still needs its token checked.
std::optional<TScriptedReply> TLumoDevServer::OlderSignIn(const TRecordedRequest& request) {
    const QByteArray& path = request.Path;
    if (path.endsWith("/user/login"))
        return PasswordSignIn(request);
    if (path.endsWith("/user/loginbyuserdomain"))
        return DomainSignIn(request, request.Field("UserDomainName"));
    if (path.endsWith("/user/loginbysession"))
        return SessionSignIn(request);
    if (path.endsWith("/user/loginbyusertoken")) {
        // An entry with the right token but no matching user does not end the loop; a later entry
        // with the same token may still sign in.
        for (const json& entry : FData.value("signOnTokens", json::array()))
            if (StringField(entry, "token") == request.Field("UserToken"))
                if (const std::optional<json> user = FindUser("DomainName", StringField(entry, "usercode")))
                    return SignedIn(*user, {{"LoginResult", true}, {"UserDomainName", entry.value("usercode", "")}});
        // This refusal is not an error reply but a sign-in record made from an empty user, so the
        // client finds the usual fields and reads the outcome from "LoginResult".
        json refused = LumoDevRecords::SignedIn(json::object());
        refused["LoginResult"] = false;
        refused["UserDomainName"] = "";
        return TScriptedReply::Transport(refused);
    }
    return std::nullopt;
}

// Runs after the token and rights checks of OlderApi, so AUser is known, and a password change for
// another user has been refused unless an administrator asks for it.
std::optional<TScriptedReply> TLumoDevServer::OlderUser(const TRecordedRequest& request, const json& ABody,
                                                        const json& AUser) {
    const QByteArray& path = request.Path;
    if (path.endsWith("/user/logout")) {
        FSessions.Close(request.Header("Access-Token"));
        return TScriptedReply::Transport(json::object());
    }
    if (path.endsWith("/user/loadconfig"))
        return TScriptedReply::Transport({{"NotApprovalCount", FApplyDesk->Unapproved(AUser.value("UserId", 0))}});
    // The settings are acknowledged with an empty object and not stored.
    if (path.endsWith("/user/saveconfig"))
        return TScriptedReply::Transport(json::object());
    if (path.endsWith("/user/changeuserpassword"))
        return FStoreDesk->OlderApi(path, ABody, &AUser);
    return std::nullopt;
}

// Answers 200 for an unknown token as well; the client tells success from failure by "status".
// Only a wrong path gives 404.
TScriptedReply TLumoDevServer::SignOn(const TRecordedRequest& request) {
    if (request.Path != "/qoz/tarvex/server/logincheck")
        return TScriptedReply::Raw(404);
    const QString token = request.QueryItem(QStringLiteral("token"));
    for (const json& entry : FData.value("signOnTokens", json::array()))
        if (StringField(entry, "token") == token) {
            // The name is vouched for before the reply goes out, so a client that signs in right
            // after reading it finds the vouch in place.
            FVouches.Vouch(StringField(entry, "usercode"));
            return TScriptedReply::Raw(
                200, QByteArray::fromStdString(
                         json{{"status", "success"}, {"usercode", entry.value("usercode", "")}}.dump()));
        }
    return TScriptedReply::Raw(200, QByteArrayLiteral(R"({"status":"failure","usercode":""})"));
}

// Goes through sign-in, token, rights and then the desks. The rights check stands before the first
// desk, so a refused request reaches no code that could change data.
TScriptedReply TLumoDevServer::OlderApi(const TRecordedRequest& request) {
    if (auto reply = OlderSignIn(request))
        return *reply;
    // The older API carries the token in "Access-Token" and, in a POST, in the body's "Token" too.
    const json sent = request.Json();
    // An empty object takes the place of any other body because the JSON library's value() throws
    // on anything but an object.
    const json body = sent.is_object() ? sent : json::object(); // a GET carries none
    const QByteArray token = request.Header("Access-Token");
    // A POST has to carry the same token twice: header "abc" with body "abd" is answered 401
    // without a session look-up. For other verbs the header alone counts.
    const bool bodyAgrees = request.Method.compare("POST", Qt::CaseInsensitive) != 0 ||
                            JsonValueText(body.value("Token", json())).toUtf8() == token;
    const std::optional<json> user = bodyAgrees ? UserOfToken(token) : std::nullopt;
    if (!user)
        return LumoDevReply::Error(request, QStringLiteral("401"), QStringLiteral("请重新登录"));
    if (const QString refused = LumoDevRights::OlderRefusal(*FStore, request.Path, body, *user); !refused.isEmpty())
        return LumoDevReply::Error(request, QStringLiteral("403"), refused);
    if (auto reply = OlderUser(request, body, *user))
        return *reply;
    // The store desk is asked before the desks that follow, so a path it answers never gets to
    // them. It also receives the user, while those after it get at most the store, path and body.
    if (auto reply = FStoreDesk->OlderApi(request.Path, body, &*user))
        return *reply;
    if (auto reply = LumoDevOlderDesk::OlderApi(request.Path, body))
        return *reply;
    if (auto reply = LumoDevTemplates::OlderApi(request.Path))
        return *reply;
    if (auto reply = LumoDevCustomerDesk::OlderApi(*FStore, request.Path, body))
        return *reply;
    if (auto reply = FApplyDesk->OlderApi(request.Path, body))
        return *reply;
    if (auto reply = LumoDevStatisticsDesk::OlderApi(*FStore, request.Path, body))
        return *reply;
    if (auto reply = LumoDevQueryDesk::OlderApi(*FStore, request.Path, body))
        return *reply;
    if (auto reply = LumoDevProductDesk::OlderApi(request.Path, body))
        return *reply;
    return TScriptedReply::Raw(404);
}
