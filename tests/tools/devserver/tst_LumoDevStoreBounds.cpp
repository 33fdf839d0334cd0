// The development server program on a store of a million cards holds up against a condition
// text made to exhaust it: each request answers within seconds, with the error reply or whole,
// the next sign-in is answered at once, and the server's memory stays bounded.
#include "tests/support/DevServerHttp.h"
#include "tests/tools/devserver/DevServerProcess.h"
#include "tools/devserver/LumoDevServer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

// A text of 10^APower copies of "a", made by nested replaces.
QString Tenfold(int APower, const QString& AStart = QStringLiteral("'a'")) {
    return QStringLiteral("replace(").repeated(APower) + AStart +
           QStringLiteral(", 'a', 'aaaaaaaaaa')").repeated(APower);
}

// The rows of a table reply, read piece by piece: the reply of a million cards is not decoded
// whole. Rows: the objects of the rows' array; RecordCount: the count the reply gives.
struct TCounted {
    long long Rows = -1;
    long long RecordCount = -1;
};

TCounted CountRows(const QByteArray& ABody) {
    constexpr qsizetype kPiece = 4 * 1024 * 1024; // a multiple of 4: each piece decodes alone
    TCounted counted;
    QByteArray head;  // the reply's text before the rows' Base64
    QByteArray inner; // the rows' Base64 not decoded yet
    QByteArray tail;  // the reply's text after it
    int part = 0;     // 0 head, 1 inner, 2 tail
    long long separators = 0;
    QByteArray last; // the last bytes of the rows' text decoded so far
    bool empty = true;
    const auto decodeInner = [&](bool AAll) {
        const qsizetype whole = AAll ? inner.size() : inner.size() / 4 * 4;
        const QByteArray rows = QByteArray::fromBase64(inner.left(whole));
        inner.remove(0, whole);
        const QByteArray joined = last + rows;
        separators += joined.count("},{") - last.count("},{");
        empty = empty && !rows.contains('{');
        last = joined.right(2);
    };
    for (qsizetype at = 0; at < ABody.size(); at += kPiece) {
        QByteArray plain = QByteArray::fromBase64(ABody.mid(at, kPiece));
        if (part == 0) {
            head += plain;
            const qsizetype start = head.indexOf("\":\"");
            if (start < 0)
                continue;
            plain = head.mid(start + 3);
            part = 1;
        }
        if (part == 1) {
            const qsizetype end = plain.indexOf('"');
            inner += end < 0 ? plain : plain.left(end);
            decodeInner(end >= 0);
            if (end < 0)
                continue;
            plain = plain.mid(end);
            part = 2;
        }
        tail += plain;
    }
    const auto match = QRegularExpression(QStringLiteral("\"RecordCount\":(\\d+)")).match(QString::fromLatin1(tail));
    if (match.hasMatch())
        counted.RecordCount = match.captured(1).toLongLong();
    if (part == 2)
        counted.Rows = empty ? 0 : separators + 1;
    return counted;
}

// gcc names an AddressSanitizer build by __SANITIZE_ADDRESS__, clang only by __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMO_STORE_BOUNDS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(LUMO_STORE_BOUNDS_ASAN)
#define LUMO_STORE_BOUNDS_ASAN 1
#endif
// A million cards; a tenth of them under the sanitizers, whose checks make the server's own row
// building many times slower (the bounds are the same whatever the count).
#ifdef LUMO_STORE_BOUNDS_ASAN
constexpr int kCards = 100000;
constexpr bool kSanitized = true;
#else
constexpr int kCards = 1000000;
constexpr bool kSanitized = false;
#endif
constexpr qint64 kAnswerMs = 30000; // a few seconds, whatever was asked, on a busy machine too
constexpr qint64 kCutOffMs = 15000; // a match cut off by the statement clock (5 s), likewise
// The next sign-in: a plain one answers in milliseconds (a second on a machine busy with the
// whole suite), a server still held by the statement before it only after the statement clock
// (5 s).
constexpr qint64 kSignInMs = 2500;
constexpr qint64 kIdleKiB = 600 * 1024;  // what the server keeps once it has answered
constexpr qint64 kPeakKiB = 2048 * 1024; // what it takes at most, the million cards' reply included

} // namespace

class TestLumoDevStoreBounds : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    std::unique_ptr<TDevServerProcess> FServer;
    QByteArray FToken; // demo's, whose cards the store holds

private slots:
    void initTestCase() {
        // The store is made and filled once, then served by the program.
        const QString file = FDir.filePath(QStringLiteral("store.db"));
        {
            TLumoDevServer maker(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0}, file);
            DevServerHttp::AddDemoCards(maker, 2000000, kCards);
        }
        FServer = std::make_unique<TDevServerProcess>(file);
        QVERIFY2(FServer->Start(), FServer->Stderr().constData());
        FToken = FServer->SignIn(QStringLiteral("demo"));
        QVERIFY(!FToken.isEmpty());
    }
    void cleanupTestCase() {
        if (FServer)
            QCOMPARE(FServer->Stop(), 0);
    }

    void aConditionCannotExhaustTheServer_data() {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("status"); // 299: the error reply; 200: answered whole
        QTest::addColumn<qint64>("answerMs");
        const QString large = Tenfold(8);
        QStringList twelve;
        for (int i = 0; i < 12; ++i)
            twelve << large;
        QTest::newRow("concat of 12 x 1e8")
            << QStringLiteral("concat(%1) > ''").arg(twelve.join(u',')) << 1 << 299 << kAnswerMs;
        QStringList bounded;
        for (int i = 0; i < 12; ++i)
            bounded << Tenfold(6, QStringLiteral("'aa'"));
        QTest::newRow("concat of 12 x 2e6")
            << QStringLiteral("concat(%1) > ''").arg(bounded.join(u',')) << 1 << 299 << kAnswerMs;
        QTest::newRow("nested replace to 1e9")
            << QStringLiteral("length(%1) > 0").arg(Tenfold(9)) << 1 << 299 << kAnswerMs;
        QTest::newRow("instr of 1e7 x 1e5")
            << QStringLiteral("instr(%1, concat(%2, 'b')) = 0").arg(Tenfold(7), Tenfold(5)) << 1 << 200 << kAnswerMs;
        QTest::newRow("replace of 1e7 by 1e5")
            << QStringLiteral("length(replace(%1, concat(%2, 'b'), 'x')) > 0").arg(Tenfold(7), Tenfold(5)) << 1 << 200
            << kAnswerMs;
        QTest::newRow("trim of 1e7 by 1e7")
            << QStringLiteral("length(trim(%1, concat(replace(%1, 'a', 'b'), 'a'))) = 0").arg(Tenfold(7)) << 1 << 200
            << kAnswerMs;
        QTest::newRow("recursive CTE counting for ever")
            << QStringLiteral(
                   "(with recursive r(n) as (select 1 union all select n + 1 from r) select count(*) from r) > 0")
            << 1 << 299 << kAnswerMs;
        QTest::newRow("recursive CTE doubling a text")
            << QStringLiteral("exists (with recursive r(s) as (select 'a' union all select s || s from r) "
                              "select 1 from r where length(s) < 0)")
            << 1 << 299 << kAnswerMs;
        QTest::newRow("a long text for every card")
            << QStringLiteral("instr(concat(%1, card_devicenum), 'b') > 0").arg(Tenfold(7)) << 1 << 299 << kAnswerMs;
        // A LIKE or GLOB match over 1.6e7 characters that SQLite's own functions would run for
        // tens of seconds in one step, out of reach of the statement clock.
        const QString longText =
            QStringLiteral("concat(%1, %2)").arg(Tenfold(7), Tenfold(6, QStringLiteral("'aaaaaa'")));
        QTest::newRow("LIKE of 1.6e7 by '%a___...b'")
            << QStringLiteral("%1 LIKE '%a%2b'").arg(longText, QString(989, u'_')) << 1 << 299 << kCutOffMs;
        QTest::newRow("GLOB of 1.6e7 by '*[a][a]...b'")
            << QStringLiteral("%1 GLOB '*%2b'").arg(longText, QStringLiteral("[a]").repeated(330)) << 1 << 299
            << kCutOffMs;
        QTest::newRow("every card (page -1)") << QString() << -1 << 200 << kAnswerMs;
    }
    void aConditionCannotExhaustTheServer() {
        QFETCH(QString, condition);
        QFETCH(int, page);
        QFETCH(int, status);
        QFETCH(qint64, answerMs);
        const TDevServerProcess::TReply reply = FServer->Post(QStringLiteral("data/owner/card"),
                                                              {{"UserId", 1001},
                                                               {"ListAll", true},
                                                               {"CardCondition", condition.toStdString()},
                                                               {"CountryCondition", ""},
                                                               {"UserCondition", ""},
                                                               {"CardRangeCondition", ""},
                                                               {"CurrentPage", page},
                                                               {"RecordCountPerPage", page < 1 ? 0 : 50}},
                                                              FToken, page < 1);
        QVERIFY2(reply.Ms < answerMs, qPrintable(QString::number(reply.Ms)));
        // Under the sanitizers the server's own text functions run many times slower, so a long
        // condition that answers whole in a plain build may meet the statement's time bound
        // instead: refused, within the same bounds.
        if (kSanitized && status == 200 && page >= 1 && reply.Status == 299)
            status = 299;
        QVERIFY2(
            reply.Status == status,
            qPrintable(
                QStringLiteral("%1 %2").arg(reply.Status).arg(QString::fromStdString(reply.Body.dump()).left(300))));
        if (status == 299) {
            const QString message = QString::fromStdString(reply.Body.value("message", std::string()));
            QVERIFY2(message.startsWith(QStringLiteral("查询条件有误：")), qPrintable(message.left(200)));
            // Only the condition that was sent is named, not the empty ones beside it.
            QVERIFY2(!message.contains(QStringLiteral(" and  and")), qPrintable(message.left(200)));
        } else if (page < 1) {
            const TCounted counted = CountRows(FServer->LastBody);
            FServer->LastBody.clear();
            QVERIFY2(counted.RecordCount >= kCards, qPrintable(QString::number(counted.RecordCount)));
            QCOMPARE(counted.Rows, counted.RecordCount);
        } else {
            QVERIFY(reply.Body.value("RecordCount", -1) >= kCards);
        }
        qint64 signInMs = 0;
        QVERIFY(!FServer->SignIn(QStringLiteral("demo"), "demo123", &signInMs).isEmpty());
        QVERIFY2(signInMs < kSignInMs, qPrintable(QString::number(signInMs)));
        QVERIFY2(FServer->ResidentKiB() < kIdleKiB, qPrintable(QString::number(FServer->ResidentKiB())));
        QVERIFY2(FServer->PeakResidentKiB() < kPeakKiB, qPrintable(QString::number(FServer->PeakResidentKiB())));
    }
};

QTEST_GUILESS_MAIN(TestLumoDevStoreBounds)
#include "tst_LumoDevStoreBounds.moc"
