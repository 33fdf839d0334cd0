// The development server's store file (--db FILE) against the ways a run can end or fail: the
// program killed at random moments while forms are filed and decided leaves every form's state,
// steps and cards agreeing; a second server on the same file is refused; a store that cannot be
// written refuses each change with its error reply and one line on stderr while reads go on; a
// file that cannot be made is named with the reason; a damaged file or one that is no store is
// refused at start as damaged, not as unwritable.
#include "core/vocabulary/LumoTypes.h"
#include "tests/support/DevServerSession.h"
#include "tests/tools/devserver/DevServerProcess.h"
#include "tools/devserver/LumoDevServer.h"

#include <QMutexLocker>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

using json = nlohmann::ordered_json;

const QList<int> kCards = {105001, 105002};

QString UserName(int AUserId) {
    return AUserId == SampleUser::Demo ? QStringLiteral("demo") : QStringLiteral("zhangsan");
}
QString Number(int AIndex) { return QStringLiteral("JJ-KILL-%1").arg(AIndex, 4, 10, QLatin1Char('0')); }

// A hand-over of the two cards from AFrom to ATo, filed for submission; the receiver's step
// follows the applicant's at once.
json HandOver(int AIndex, int AFrom, int ATo) {
    json cards = json::array();
    for (int id : kCards)
        cards.push_back({{"CardID", id}, {"DeviceNum", "HX" + std::to_string(id)}, {"CardState", 3}});
    return {{"FormActionType", fatSubmit},
            {"WorkFlowType", wfHandCard3Apply},
            {"FormNumber", Number(AIndex).toStdString()},
            {"ApplicantId", AFrom},
            {"ApplicantName", UserName(AFrom).toStdString()},
            {"HandlerId", ATo},
            {"HandlerName", UserName(ATo).toStdString()},
            {"Reason", "kill test"},
            {"CardList", cards}};
}

// demo and zhangsan are made branch card managers, whose hand-overs (the workflow type above) go
// from the applicant straight to the receiver.
void MakeBranchCardManagers(const TDevServerProcess& AServer) {
    const QByteArray admin = AServer.SignIn(QStringLiteral("admin"));
    json roles = json::array();
    for (const int user : {SampleUser::Demo, SampleUser::ZhangSan})
        roles.push_back({{"UserId", user}, {"RoleId", int(urBranchCardManager)}});
    QCOMPARE(AServer
                 .Post(QStringLiteral("data/operateuserRole"),
                       {{"OperationType", operationAdd}, {"UserRoleList", roles}}, admin)
                 .Body.value("Result", false),
             true);
}

// The receiver takes the cards into use (领用) at the form's second step.
json TakeIntoUse(int AIndex) {
    return {{"ApplyId", ("HC-" + Number(AIndex)).toStdString()}, {"ApproverNum", 2}, {"Action", atUse}, {"Remark", ""}};
}

// What the store file holds of the test's hand-overs, checked to agree; the checks fail the test
// where they do not.
struct TKept {
    int Holder = SampleUser::Demo; // of both cards
    int Forms = 0;                 // hand-overs kept
    int Completed = 0;
    QString Pending; // the one waiting for its receiver, if any
    int PendingTo = 0;
};

void Check(const QString& AFile, TKept& AKept) {
    TLumoDevStore store(AFile);
    const json forms = store.Rows(QStringLiteral("SELECT apply_id, state, approver_num, steps, body FROM t_form "
                                                 "WHERE apply_id LIKE 'HC-JJ-KILL-%' ORDER BY serial"));
    const json cards = store.Rows(QStringLiteral("SELECT id, user_id, reserved_by FROM t_card WHERE id IN (?, ?) "
                                                 "ORDER BY id"),
                                  json::array({kCards[0], kCards[1]}));
    QCOMPARE(int(cards.size()), 2);
    AKept = {};
    int holder = SampleUser::Demo;
    for (const json& form : forms) {
        const std::string id = form["apply_id"];
        const json steps = json::parse(form["steps"].get<std::string>());
        const json body = json::parse(form["body"].get<std::string>());
        QCOMPARE(body.value("ApplicantId", 0), holder);
        QVERIFY2(steps.size() == 3, id.c_str());
        const int state = form["state"];
        ++AKept.Forms;
        if (state == asApprovalCompleted) {
            QVERIFY2(AKept.Pending.isEmpty(), "a form was completed after one still pending");
            QCOMPARE(form["approver_num"].get<int>(), 0);
            QCOMPARE(QString::fromStdString(steps[1].value("ActionName", "")), QStringLiteral("领用"));
            QCOMPARE(steps[1].value("ActingUserId", 0), body.value("HandlerId", 0));
            ++AKept.Completed;
            holder = body.value("HandlerId", 0);
        } else {
            QVERIFY2(state == asSubmit, id.c_str());
            QVERIFY2(AKept.Pending.isEmpty(), "two forms hold the cards");
            QCOMPARE(form["approver_num"].get<int>(), 2);
            QCOMPARE(QString::fromStdString(steps[1].value("ActionName", "")), QString());
            AKept.Pending = QString::fromStdString(id);
            AKept.PendingTo = body.value("HandlerId", 0);
        }
    }
    for (const json& card : cards) {
        QCOMPARE(card.value("user_id", 0), holder);
        const QString reservedBy = card["reserved_by"].is_string() ? QString::fromStdString(card["reserved_by"]) : "";
        QCOMPARE(reservedBy, AKept.Pending);
    }
    AKept.Holder = holder;
}

} // namespace

class TestLumoDevStoreCrash : public QObject {
    Q_OBJECT

private slots:
    void aKilledServerLeavesTheStoreAgreeing() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("store.db"));
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> moment(0, 150);
        constexpr int kKills = 12;
        TKept kept;
        int filed = 0;
        for (int kill = 0; kill < kKills; ++kill) {
            TDevServerProcess server(file);
            QVERIFY2(server.Start(), server.Stderr().constData());
            if (kill == 0) // kept in the file from then on
                MakeBranchCardManagers(server);
            const QByteArray demo = server.SignIn(QStringLiteral("demo"));
            const QByteArray zhangsan = server.SignIn(QStringLiteral("zhangsan"));
            QVERIFY(!demo.isEmpty() && !zhangsan.isEmpty());
            const auto token = [&](int AUser) { return AUser == SampleUser::Demo ? demo : zhangsan; };
            if (!kept.Pending.isEmpty()) { // what the kill left waiting is taken into use now
                const int index = kept.Pending.mid(QStringLiteral("HC-JJ-KILL-").size()).toInt();
                QCOMPARE(server.Post(QStringLiteral("api/v1/apply/workflow"), TakeIntoUse(index), token(kept.PendingTo))
                             .Body.value("Result", false),
                         true);
                kept.Holder = kept.PendingTo;
            }
            std::atomic<int> steps{0};
            std::thread work([&, holder = kept.Holder, next = kept.Forms + 1]() mutable {
                for (int index = next;; ++index) {
                    const int to = holder == SampleUser::Demo ? SampleUser::ZhangSan : SampleUser::Demo;
                    if (server.Post(QStringLiteral("api/v1/apply/handcard"), HandOver(index, holder, to), token(holder))
                            .Status != 200)
                        return;
                    ++steps;
                    if (server.Post(QStringLiteral("api/v1/apply/workflow"), TakeIntoUse(index), token(to)).Status !=
                        200)
                        return;
                    ++steps;
                    holder = to;
                }
            });
            QTRY_VERIFY_WITH_TIMEOUT(steps >= 1, 60000);
            // The kill lands at a random moment of the filings and decisions that follow.
            std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
            server.Kill();
            work.join();
            Check(file, kept);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(kept.Forms >= filed);
            filed = kept.Forms;
        }
        QVERIFY2(kept.Completed >= kKills / 2, qPrintable(QString::number(kept.Completed)));
        // Started once more, the server reads the forms back as they were kept.
        TDevServerProcess server(file);
        QVERIFY2(server.Start(), server.Stderr().constData());
        const QByteArray demo = server.SignIn(QStringLiteral("demo"));
        const json load = server
                              .Post(QStringLiteral("api/v1/apply/gethandcard"),
                                    {{"ApplyID", ("HC-" + Number(kept.Forms)).toStdString()}}, demo)
                              .Body;
        QCOMPARE(load.value("Result", false), true);
        QCOMPARE(load.value("ApplyState", -1), kept.Pending.isEmpty() ? int(asApprovalCompleted) : int(asSubmit));
        QCOMPARE(server.Stop(), 0);
        Check(file, kept);
    }

    // A kept file that is not a store or a damaged one: the start is refused, naming the file and
    // saying what is wrong with it (it could be written; what it holds is unusable).
    void aDamagedStoreSaysItIsDamaged_data() {
        QTest::addColumn<int>("damage"); // 0 garbage, 1 truncated, 2 a page overwritten
        QTest::newRow("a file of garbage") << 0;
        QTest::newRow("a truncated store") << 1;
        QTest::newRow("a store with a corrupted page") << 2;
    }
    void aDamagedStoreSaysItIsDamaged() {
        QFETCH(int, damage);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("store.db"));
        std::mt19937 random(7);
        const auto garbage = [&random](qsizetype ASize) {
            QByteArray bytes(ASize, '\0');
            for (char& byte : bytes)
                byte = char(random() % 255 + 1);
            return bytes;
        };
        QFile store(file);
        if (damage == 0) {
            QVERIFY(store.open(QIODevice::WriteOnly));
            store.write(garbage(64 * 1024));
            store.close();
        } else {
            { TLumoDevServer made(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0}, file); }
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            const auto scalar = [db](const char* ASql) {
                sqlite3_stmt* statement = nullptr;
                sqlite3_prepare_v2(db, ASql, -1, &statement, nullptr);
                const qint64 value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
                sqlite3_finalize(statement);
                return value;
            };
            const qint64 pageSize = scalar("PRAGMA page_size");
            const qint64 userPage = scalar("SELECT rootpage FROM sqlite_master WHERE name = 't_user'");
            sqlite3_close(db);
            QVERIFY(pageSize > 0 && userPage > 1);
            QVERIFY(store.open(QIODevice::ReadWrite));
            if (damage == 1) {
                QVERIFY(store.size() > 4 * pageSize);
                QVERIFY(store.resize(store.size() / 3));
            } else {
                QVERIFY(store.seek((userPage - 1) * pageSize));
                store.write(garbage(pageSize));
            }
            store.close();
        }
        TDevServerProcess server(file);
        QVERIFY(!server.Start());
        QCOMPARE(server.Ended(), 1);
        const QString said = QString::fromUtf8(server.Stderr());
        QVERIFY2(said.contains(file) && said.contains(QStringLiteral("is damaged or is not a store")) &&
                     !said.contains(QStringLiteral("cannot be written")),
                 qPrintable(said));
    }

    void aSecondServerOnTheFileIsRefused() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("store.db"));
        TDevServerProcess first(file);
        QVERIFY2(first.Start(), first.Stderr().constData());
        TDevServerProcess second(file);
        QVERIFY(!second.Start());
        QCOMPARE(second.Ended(), 1);
        const QString said = QString::fromUtf8(second.Stderr());
        QVERIFY2(said.contains(file) && said.contains(QStringLiteral("in use by another server")), qPrintable(said));
        QVERIFY(!first.SignIn(QStringLiteral("demo")).isEmpty());
        QCOMPARE(first.Stop(), 0);
    }

    void aStartThatCannotMakeTheFileSaysWhy() {
        QTemporaryDir dir;
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString file = dir.filePath(QStringLiteral("plain/store.db"));
        TDevServerProcess server(file);
        QVERIFY(!server.Start());
        QCOMPARE(server.Ended(), 1);
        const QString said = QString::fromUtf8(server.Stderr());
        QVERIFY2(said.contains(file) && said.contains(QStringLiteral("Not a directory")), qPrintable(said));
    }

    // The store refuses every change (as a read-only file or a full disk does): each change gets
    // the error reply in its API's form and one line on stderr naming the file and the reason,
    // nothing of it stays, and queries and sign-ins go on.
    void aStoreThatCannotBeWrittenRefusesChangesOnly() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("store.db"));
        TLumoDevServer server(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0}, file);
        TDevServerProcess client(file); // its requests only: the server runs in this process
        client.CurrentApiPort = server.CurrentApiPort();
        client.OlderApiPort = server.OlderApiPort();
        MakeBranchCardManagers(client);
        const QByteArray demo = client.SignIn(QStringLiteral("demo"));
        QVERIFY(!demo.isEmpty());
        const auto queryOnly = [&](bool AOn) {
            QMutexLocker lock(&server.Store().Lock());
            QCOMPARE(sqlite3_exec(server.Store().Handle(), AOn ? "PRAGMA query_only=1" : "PRAGMA query_only=0", nullptr,
                                  nullptr, nullptr),
                     SQLITE_OK);
        };
        queryOnly(true);
        QTemporaryFile said;
        QVERIFY(said.open());
        const int saved = ::dup(2);
        ::dup2(said.handle(), 2);
        const TDevServerProcess::TReply filing = client.Post(QStringLiteral("api/v1/apply/handcard"),
                                                             HandOver(1, SampleUser::Demo, SampleUser::ZhangSan), demo);
        const TDevServerProcess::TReply number = client.Post(QStringLiteral("data/sequence"), json::object(), demo);
        const TDevServerProcess::TReply cards =
            client.Post(QStringLiteral("data/owner/card"),
                        {{"UserId", SampleUser::Demo}, {"CurrentPage", 1}, {"RecordCountPerPage", 50}}, demo);
        const QByteArray again = client.SignIn(QStringLiteral("demo"));
        const TDevServerProcess::TReply loaded =
            client.Post(QStringLiteral("api/v1/apply/gethandcard"), {{"ApplyID", "HC-JJ-20260105-0001"}}, demo);
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        queryOnly(false);
        for (const TDevServerProcess::TReply& refused : {filing, number}) {
            QCOMPARE(refused.Status, 299);
            QCOMPARE(QString::fromStdString(refused.Body.value("message", std::string())),
                     QStringLiteral("服务器无法保存数据"));
        }
        QCOMPARE(cards.Status, 200);
        QCOMPARE(cards.Body.value("RecordCount", -1), 3);
        QVERIFY(!again.isEmpty());
        QCOMPARE(loaded.Body.value("Result", false), true);
        said.seek(0);
        const QStringList lines = QString::fromUtf8(said.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        for (const QString& line : lines)
            QVERIFY2(line.contains(file) && line.contains(QStringLiteral("cannot be written")) &&
                         line.contains(QStringLiteral("readonly")),
                     qPrintable(line));
        // Nothing of the refused filing stayed: the form is unknown and its cards are free.
        QCOMPARE(
            client
                .Post(QStringLiteral("api/v1/apply/gethandcard"), {{"ApplyID", "HC-" + Number(1).toStdString()}}, demo)
                .Body.value("Result", true),
            false);
        QCOMPARE(
            client
                .Post(
                    QStringLiteral("data/owner/card"),
                    {{"UserId", SampleUser::Demo}, {"ListAll", false}, {"CurrentPage", 1}, {"RecordCountPerPage", 50}},
                    demo)
                .Body.value("RecordCount", -1),
            3);
        // Writable again, the same filing goes through.
        QCOMPARE(client
                     .Post(QStringLiteral("api/v1/apply/handcard"), HandOver(1, SampleUser::Demo, SampleUser::ZhangSan),
                           demo)
                     .Body.value("Result", false),
                 true);
    }
};

QTEST_GUILESS_MAIN(TestLumoDevStoreCrash)
#include "tst_LumoDevStoreCrash.moc"
