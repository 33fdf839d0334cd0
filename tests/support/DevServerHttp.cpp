/*
 * Talks to the development server directly over HTTP, without the application's own session code,
 * and gives tests ways to prepare and compare its stored data. Current and Older shape a request
 * for their interface and pass it to one shared sender, which encodes the body and decodes the
 * reply. SignIn supplies the token that the later calls take. AddDemoCards and Dump skip HTTP and
 * work on the server's store, holding its lock while they do.
 */
#include "tests/support/DevServerHttp.h"

#include "core/vocabulary/LumoTypes.h"
#include "platform/http/HttpClient.h"
#include "tools/loopback/TransportText.h"

#include <QMutexLocker>
#include <QUrl>

namespace DevServerHttp {

namespace {

using json = nlohmann::ordered_json;

TReply Send(const QByteArray& AMethod, const QString& AUrl, const QByteArray& AHeader, const QByteArray& AToken,
            const json& ABody, bool APlainError) {
    platform::THttpRequest request;
    request.Method = AMethod;
    request.Url = AUrl;
    request.Headers = {{"Content-Type", "text/html;charset=utf-8"}};
    // An empty token sends no header at all, which is how the sign-in, having no token yet, goes
    // out.
    if (!AToken.isEmpty())
        request.Headers.append({AHeader, AToken});
    // The body is sent for POST only; with another method ABody has no effect.
    if (AMethod == "POST")
        request.Body = EncodeTransportText(ABody);
    const platform::THttpResponse response = platform::THttpClient::Send(request);
    TReply reply{response.Status, response.Body, {}};
    // With APlainError set, a 299 reply is read as plain JSON. Any other reply is taken to be in
    // the encoded transport form.
    reply.Body = response.Status == 299 && APlainError ? ParseJson(response.Body) : DecodeTransportText(response.Body);
    return reply;
}

} // namespace

// Gives an empty token both when the sign-in is refused and when the reply holds none.
QByteArray SignIn(const TLumoDevServer& AServer, const char* AUser, const char* APassword) {
    const TReply reply = Current(AServer, {}, "api/v1/user/login", {{"UserName", AUser}, {"PassWord", APassword}});
    return reply.Status == 200 ? QByteArray::fromStdString(reply.Body.value("AccessToken", std::string()))
                               : QByteArray();
}

QString SignOnCheck(const TLumoDevServer& AServer, const QString& AToken) {
    platform::THttpRequest request;
    request.Method = "GET";
    // The token is percent-encoded so that characters such as & or + cannot change the query. It
    // is filled in last, because a sequence like %41 in it would otherwise be taken for a
    // placeholder by a later arg.
    request.Url = QStringLiteral("http://127.0.0.1:%1/qoz/tarvex/server/logincheck?token=%2")
                      .arg(AServer.SignOnPort())
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(AToken)));
    const platform::THttpResponse response = platform::THttpClient::Send(request);
    const json answer = ParseJson(response.Body);
    // The object check comes before value, which throws on other kinds of JSON. Any failure gives
    // an empty user code.
    return response.Status == 200 && answer.is_object() && answer.value("status", std::string()) == "success"
               ? QString::fromStdString(answer.value("usercode", std::string()))
               : QString();
}

TReply Current(const TLumoDevServer& AServer, const QByteArray& AToken, const char* APath, const json& ABody,
               const QByteArray& AMethod) {
    // Plain error bodies are expected for POST only.
    return Send(AMethod,
                QStringLiteral("http://127.0.0.1:%1/%2").arg(AServer.CurrentApiPort()).arg(QLatin1String(APath)),
                "Authorization-basic", AToken, ABody, AMethod == "POST");
}

TReply Older(const TLumoDevServer& AServer, const QByteArray& AToken, const char* APath, const json& ABody,
             const QByteArray& AMethod) {
    json body = ABody;
    // This interface gets the token in the body as well as in the header. A Token already in ABody
    // is kept, so a test can send one that differs from the header's.
    if (!body.contains("Token"))
        body["Token"] = AToken.toStdString();
    return Send(AMethod,
                QStringLiteral("http://127.0.0.1:%1/Server/LumoWebServer.dll/%2")
                    .arg(AServer.OlderApiPort())
                    .arg(QLatin1String(APath)),
                "Access-Token", AToken, body, false);
}

QString FileReturn(const TLumoDevServer& AServer, const QByteArray& AToken, const QString& ANumber, int AApplicantId,
                   const QList<int>& ACardIds) {
    json cards = json::array();
    // The device number is built as AddDemoCards stores it: card 5001 becomes HX5001.
    for (int id : ACardIds)
        cards.push_back({{"CardID", id}, {"DeviceNum", "HX" + std::to_string(id)}});
    const json body = {{"FormActionType", int(fatSubmit)},
                       {"WorkFlowType", int(wfReturnCardApply)},
                       {"FormNumber", ANumber.toStdString()},
                       {"Topic", "退锁申请"},
                       {"ApplicantId", AApplicantId},
                       {"Reason", "项目结束退锁"},
                       {"ReturnCardType", int(NomarlReturnCard)},
                       {"CardList", cards}};
    if (Current(AServer, AToken, "api/v1/apply/returncard", body).Status != 200)
        return {};
    // The submit's reply is checked for its status only, so a second request looks the apply id up
    // by the form number, which should therefore belong to this form alone.
    const TReply found =
        Current(AServer, AToken, "api/v1/apply/getapplyidbyformnumber", {{"FormNumber", ANumber.toStdString()}});
    return QString::fromStdString(found.Body.value("ApplyId", std::string()));
}

void AddDemoCards(TLumoDevServer& AServer, long long AFirst, int ACount) {
    TLumoDevStore& store = AServer.Store();
    // Locked before the transaction starts. Locals are destroyed in reverse order, so the
    // transaction ends before the lock is released.
    QMutexLocker lock(&store.Lock());
    TLumoDevStore::TTransaction transaction(store);
    // The recursive query counts up from AFirst: 5000 with a count of 3 gives 5000, 5001 and 5002.
    // Type, use and status are remainders of the id, so a longer run covers types 0 to 1, uses 0
    // to 10 and statuses 0 to 3.
    store.Run(QStringLiteral("INSERT INTO t_card (id, card_id, card_devicenum, card_type, card_use, card_state_id, "
                             "card_statuses, country_id, country_name, user_id, user_name, department, product_count, "
                             "init_time) SELECT value, value, 'HX' || value, value % 2, value % 11, 3, value % 4, 1, "
                             "'华东', 1001, 'demo', '渠道管理部', 1, '2025-12-01 09:00:00' FROM (WITH RECURSIVE "
                             "n(value) AS (SELECT ? UNION ALL SELECT value + 1 FROM n WHERE value < ? + ? - 1) "
                             "SELECT value FROM n)"),
              json::array({AFirst, AFirst, ACount}));
    transaction.Commit();
}

// Writes two lines for each table, its name and its rows as JSON, so a test can compare the stored
// data before and after an action.
QByteArray Dump(TLumoDevServer& AServer) {
    TLumoDevStore& store = AServer.Store();
    // Held over all tables, so the dump shows one state and not a mix of two.
    QMutexLocker lock(&store.Lock());
    QByteArray dump;
    // Sorted by name, so the order of the tables does not depend on when they were created.
    for (const json& table :
         store.Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        const QString name = QString::fromStdString(table.value("name", std::string()));
        dump += name.toUtf8() + '\n';
        dump += QByteArray::fromStdString(store.Rows(QStringLiteral("SELECT * FROM \"%1\"").arg(name)).dump()) + '\n';
    }
    return dump;
}

} // namespace DevServerHttp
