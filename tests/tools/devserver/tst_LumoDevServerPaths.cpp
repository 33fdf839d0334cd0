// Every operation the client's managers can send reaches the development server and gets an
// answer other than "not found". The list is read from the managers' sources, so a path added to
// a manager fails here until the development server answers it.
#include "core/office/LumoExcelImport.h"
#include "platform/http/HttpClient.h"
#include "tools/devserver/LumoDevServer.h"
#include "tools/devserver/LumoDevTemplates.h"
#include "tools/loopback/TransportText.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

struct TClientPath {
    QByteArray Method; // POST or GET
    QString Path;      // as the manager writes it, "data/%1" with its argument
    QString Source;
};

QList<TClientPath> ManagerPaths() {
    QList<TClientPath> paths;
    const QString root = qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/core/transport");
    static const QRegularExpression call(
        QStringLiteral("\\b(Post|Get|GetRaw)\\(\\s*QStringLiteral\\(\"(/?(?:api/v1/|data/|user/)[^\"]*)\"\\)"));
    QDirIterator files(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = call.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            const QByteArray method = found.captured(1) == QLatin1String("Post") ? "POST" : "GET";
            paths.append({method, found.captured(2), file.fileName().mid(root.size() + 1)});
        }
    }
    return paths;
}

platform::THttpResponse Send(const QByteArray& AMethod, const QString& AUrl, const nlohmann::ordered_json& ABody,
                             const QByteArray& AToken) {
    platform::THttpRequest request;
    request.Method = AMethod;
    request.Url = AUrl;
    // The token as both base clients send it: the current API's header, the older API's header
    // and its body key.
    request.Headers = {
        {"Content-Type", "text/html;charset=utf-8"}, {"Authorization-basic", AToken}, {"Access-Token", AToken}};
    nlohmann::ordered_json body = ABody;
    body["Token"] = AToken.toStdString();
    if (AMethod == "POST")
        request.Body = EncodeTransportText(body);
    return platform::THttpClient::Send(request);
}

} // namespace

class TestLumoDevServerPaths : public QObject {
    Q_OBJECT
    std::unique_ptr<TLumoDevServer> FServer;
    QByteArray FToken;

    QByteArray Login(const char* AUser) const {
        const platform::THttpResponse login =
            Send("POST", QStringLiteral("http://127.0.0.1:%1/api/v1/user/login").arg(FServer->CurrentApiPort()),
                 {{"UserName", AUser}, {"PassWord", "demo123"}}, {});
        return login.Status == 200
                   ? QByteArray::fromStdString(DecodeTransportText(login.Body).value("AccessToken", std::string()))
                   : QByteArray();
    }

private slots:
    void initTestCase() {
        FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
        FToken = Login("admin");
        QVERIFY(!FToken.isEmpty());
    }
    void cleanupTestCase() { FServer.reset(); }

    void everyManagerPathIsAnswered_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        const QList<TClientPath> paths = ManagerPaths();
        QVERIFY2(paths.size() > 80, qPrintable(QString::number(paths.size())));
        QSet<QString> seen;
        for (const TClientPath& path : paths)
            if (!seen.contains(path.Method + path.Path)) {
                seen.insert(path.Method + path.Path);
                QTest::newRow(qPrintable(path.Method + ' ' + path.Path + QStringLiteral(" (") + path.Source + ')'))
                    << path.Method << path.Path;
            }
    }
    void everyManagerPathIsAnswered() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // The older API lives under the "Server" setting's address; the current one at its root (a
        // path written with a leading "/" reaches it with two).
        const bool current = path.startsWith(QLatin1String("api/v1/")) || path.startsWith(QLatin1String("/api/v1/"));
        const QString url = current ? QStringLiteral("http://127.0.0.1:%1/%2").arg(FServer->CurrentApiPort()).arg(path)
                                    : QStringLiteral("http://127.0.0.1:%1/Server/LumoWebServer.dll/%2")
                                          .arg(FServer->OlderApiPort())
                                          .arg(path.arg(105001));
        // Signing out ends the token it is sent with: not the one the other rows share.
        const QByteArray token = path.endsWith(QLatin1String("logout")) ? Login("admin") : FToken;
        const platform::THttpResponse reply = Send(method, url, nlohmann::ordered_json::object(), token);
        QVERIFY2(reply.Status != 404, qPrintable(url));
        QVERIFY2(reply.Status == 200 || reply.Status == 299, qPrintable(QString::number(reply.Status)));
        if (path.startsWith(QLatin1String("data/download/")))
            return; // a workbook (templatesAreWorkbooks)
        // The body form the client reads: transport text, but an error object after a current-API
        // POST, which travels as plain JSON.
        const bool plain = reply.Status == 299 && current && method == "POST";
        const nlohmann::ordered_json read = plain ? ParseJson(reply.Body) : DecodeTransportText(reply.Body);
        QVERIFY2(read.is_object(), reply.Body.left(200).constData());
        if (reply.Status == 299)
            QVERIFY2(read.value("code", nlohmann::ordered_json()).is_string() &&
                         read.value("message", nlohmann::ordered_json()).is_string(),
                     read.dump().c_str());
        // Reached: a signed-in user's request is never asked to sign in again.
        QVERIFY2(reply.Status != 299 || read.value("code", std::string()) != "401", reply.Body.constData());
    }

    // Each mail of every box, each row of the form query and each mail link names a form the
    // server loads, in the state the mail or row gives it.
    void mailsRowsAndLinksNameHeldForms() {
        static const char* const loads[][2] = {{"getcard", "CardApplyID"},
                                               {"getproduct", "ApplyID"},
                                               {"getreturncard", "ApplyID"},
                                               {"gethandcard", "ApplyID"},
                                               {"getlostcard", "ApplyID"},
                                               {"getaccount", "AccountApplyID"},
                                               {"getaccounthandover", "AccountHandOverID"},
                                               {"getcustomerasset", "CustomerAssetApplyID"},
                                               {"getactivity", "ActivityApplyID"}};
        QByteArray token = FToken;
        const auto post = [&](const char* APath, const nlohmann::ordered_json& ABody) {
            const platform::THttpResponse reply = Send("POST",
                                                       QStringLiteral("http://127.0.0.1:%1/api/v1/%2")
                                                           .arg(FServer->CurrentApiPort())
                                                           .arg(QLatin1String(APath)),
                                                       ABody, token);
            return reply.Status == 200 ? DecodeTransportText(reply.Body) : nlohmann::ordered_json();
        };
        const auto load = [&](int AType, const std::string& AId) -> nlohmann::ordered_json {
            if (AType < 0 || AType >= 9)
                return {};
            return post((QByteArrayLiteral("apply/") + loads[AType][0]).constData(), {{loads[AType][1], AId}});
        };
        int checked = 0;
        // The owner of the sample forms and their first approver have mails in every box.
        for (const char* user : {"zhangsan", "lisi"}) {
            token = Login(user);
            for (int box = 0; box < 4; ++box) {
                const nlohmann::ordered_json mails =
                    post("mail/search",
                         {{"MailType", box}, {"ApplyType", -1}, {"CurrentPage", 1}, {"RecordCountPerPage", 500}});
                for (const auto& mail : mails.value("dataList", nlohmann::ordered_json::array())) {
                    const auto form = load(mail.value("ApplyType", -1), mail.value("ApplyId", std::string()));
                    QVERIFY2(form.value("Result", false), mail.dump().c_str());
                    QCOMPARE(form.value("ApplyState", -1), mail.value("ApplyState", -2));
                    ++checked;
                }
            }
        }
        token = FToken;
        const nlohmann::ordered_json rows =
            post("apply/searchapplydata",
                 {{"ApplyType", -1}, {"ApplyState", -1}, {"CurrentPage", 1}, {"RecordCountPerPage", 500}});
        for (const auto& row : rows.value("dataList", nlohmann::ordered_json::array())) {
            const auto form = load(row.value("ApplyType", -1), row.value("Id", std::string()));
            QVERIFY2(form.value("Result", false), row.dump().c_str());
            QCOMPARE(form.value("ApplyState", -1), row.value("ApplyStateId", -2));
            ++checked;
        }
        QFile data(TLumoDevServer::DefaultDataFile());
        QVERIFY(data.open(QIODevice::ReadOnly));
        const nlohmann::ordered_json sample = nlohmann::ordered_json::parse(data.readAll().toStdString());
        for (const auto& link : sample["sessions"]) {
            const auto form = load(link.value("ApplyType", -1), link.value("ApplyId", std::string()));
            QVERIFY2(form.value("Result", false), link.dump().c_str());
            QCOMPARE(form.value("ApproverNum", -1), link.value("ApprovalNum", -2));
            ++checked;
        }
        QVERIFY2(checked >= 300, qPrintable(QString::number(checked)));
    }

    // The downloads are real workbooks that the client's import reads back.
    void templatesAreWorkbooks() {
        QTemporaryDir dir;
        const QString product = dir.filePath(QStringLiteral("product.xlsx"));
        const QString cards = dir.filePath(QStringLiteral("cards.xlsx"));
        for (const auto& [name, bytes] : {std::pair{product, LumoDevTemplates::ProductTemplate()},
                                          std::pair{cards, LumoDevTemplates::ReturnCardTemplate()}}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QVERIFY(TLumoExcelImport::HasProductTemplateHeadings(platform::XlsxReader::ReadFirstSheet(product)));
        QCOMPARE(TLumoExcelImport::ReadDeviceNumTexts(cards), QStringList());
    }
};

QTEST_MAIN(TestLumoDevServerPaths)
#include "tst_LumoDevServerPaths.moc"
