/*
 * Drives the analytics client against a loopback HTTP server and checks the form-encoded hits it
 * queues and posts. Each test gets a fresh server whose address is written to the settings, where
 * a new client finds its endpoint. Tests of the traffic mostly use the short send interval and
 * read the server's records once the client is destroyed. Tests of the queue use an interval of an
 * hour, so that hits stay put and can be read from the client itself. Destroying a client delivers
 * what still waits, within a limit that the queue tests set to 0.
 */
#include "core/analytics/GoogleAnalytics.h"
#include "core/analytics/LumoModuleInfo.h"
#include "platform/settings/Config.h"
#include "tests/core/util/thread/EventLogCapture.h"
#include "tests/support/RefusingPort.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <mutex>

namespace {

constexpr const char* kPropertyId = "UA-1234-5";
constexpr quint32 kFast = 20;           // ms between sends
constexpr quint32 kNever = 3600 * 1000; // the timer stays out of the way
// A bound on a queue's drain far above any machine's need (about a second for the largest queue
// here), yet well inside the suite's time limit.
constexpr int kDrainMs = 60000;

using TClientSetup = std::function<void(TGoogleAnalytics&)>;

// The application parameters every hit starts with, for this test program.
QString AppParams(const QString& propertyId = QLatin1String(kPropertyId)) {
    // Whole bodies are compared, so the parameters must stand in exactly the order the client
    // writes them. An empty property id leaves tid out altogether instead of giving it an empty
    // value.
    QString text = QStringLiteral("&v=1");
    if (!propertyId.isEmpty())
        text += "&tid=" + propertyId;
    // A client that was given no client id sends this braced id; %7B and %7D are its escaped
    // braces. The program name and the language are escaped as well, while the version text goes
    // in as it is.
    return text + "&cid=%7B00000000-0000-0000-0000-000000000000%7D&an=" +
           TGoogleAnalytics::Escape(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) +
           "&av=" + LumoModuleVersionText() + "&ul=" + TGoogleAnalytics::Escape(LumoSystemLanguageName());
}

} // namespace

// Makes the callable known to Qt's meta-type system, which carries the columns of a data table.
// The macro has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(TClientSetup)

class TestGoogleAnalytics : public QObject {
    Q_OBJECT

private slots:
    void init();
    void escape_data();
    void escape();
    void endpointComesFromSettings();
    void hitBody_data();
    void hitBody();
    void headers();
    void sessionStartOnFirstHitAndAfterStopSession();
    void customParametersGoWithOneHitOnly();
    void paramsReplaceInPlaceAndEmptyRemoves();
    void queueHoldsAtMostTenThousand();
    void emptyPropertyIdSendsNothing();
    void queuedHitsDeliveredAtShutdown();
    void shutdownWaitIsBounded();
    void sendFailuresAreLoggedAndDropped();
    void valuesAreCutToTheProtocolLimits_data();
    void valuesAreCutToTheProtocolLimits();
    void cuttingKeepsWholeCharacters();
    void hugeMessagesHoldLittleMemory();
    void queueIsBoundedByBytes();

private:
    // Belongs to the fixture and not to a test, so it outlives the clients made in the test
    // functions and still answers what they send while being destroyed.
    std::unique_ptr<TLoopbackHttpServer> FServer;
};

// QtTest calls this before each test function and each data row, so request counts start at zero
// every time. The new server is built before the assignment destroys the previous one.
void TestGoogleAnalytics::init() {
    FServer = std::make_unique<TLoopbackHttpServer>();
    FServer->Answer("/collect", 200);
    // No test may reach the public collection endpoint.
    platform::config::SetValue(QLatin1String(platform::config::kAnalyticsEndpoint), FServer->Url("/collect"));
}

void TestGoogleAnalytics::escape_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("kept") << "AZaz09-_.!~*'()$,"
                          << "AZaz09-_.!~*'()$,";
    QTest::newRow("blank") << "a b"
                           << "a%20b";
    QTest::newRow("ampersand") << "A&B"
                               << "A%26B";
    QTest::newRow("reserved") << "\"%<>[\\]^`{|};/?:@=&#+"
                              << "%22%25%3C%3E%5B%5C%5D%5E%60%7B%7C%7D%3B%2F%3F%3A%40%3D%26%23%2B";
    QTest::newRow("controls") << QString::fromLatin1("\x01\t\n\r\x1f", 5) << "%01%09%0A%0D%1F";
    // A string made from one null character has length 1, so it must give %00 and is not the same
    // case as the empty row.
    QTest::newRow("nul") << QString(QChar(0)) << "%00";
    QTest::newRow("DEL") << QString(QChar(0x7F)) << "%7F";
    // Escaping works on UTF-8 bytes and not on characters: é is two bytes and gives two groups,
    // while each Chinese character below gives three.
    QTest::newRow("Latin-1 as UTF-8") << QString::fromUtf8("é") << "%C3%A9";
    QTest::newRow("Chinese as UTF-8") << QString::fromUtf8("审批") << "%E5%AE%A1%E6%89%B9";
    QTest::newRow("empty") << ""
                           << "";
}

void TestGoogleAnalytics::escape() {
    QFETCH(QString, value);
    QFETCH(QString, escaped);
    QCOMPARE(TGoogleAnalytics::Escape(value), escaped);
}

void TestGoogleAnalytics::endpointComesFromSettings() {
    // With the long interval and nothing logged, this client only shows what its constructor took
    // over and sends no hit.
    TGoogleAnalytics client(kPropertyId, kNever);
    QCOMPARE(client.Endpoint(), FServer->Url("/collect"));
    QCOMPARE(client.PropertyId(), QString::fromLatin1(kPropertyId));
}

void TestGoogleAnalytics::hitBody_data() {
    QTest::addColumn<TClientSetup>("call");
    // Holds only the part a call adds. The application parameters before it and the session start
    // after it are put on by the test function.
    QTest::addColumn<QString>("params");
    QTest::newRow("screen") << TClientSetup([](TGoogleAnalytics& c) { c.LogScreen("TMainForm"); })
                            << "&t=screenview&cd=TMainForm";
    QTest::newRow("view") << TClientSetup([](TGoogleAnalytics& c) { c.LogView(QString::fromUtf8("稿件 箱")); })
                          << "&t=appview&cd=%E7%A8%BF%E4%BB%B6%20%E7%AE%B1";
    // Brackets and slashes in the category are escaped, so the path of a control stays one value;
    // a negative event value is passed on with its sign.
    QTest::newRow("event") << TClientSetup([](TGoogleAnalytics& c) {
        c.LogEvent("TMainForm[MainForm]/TButton[btnOk]", "Click", "OK & go", -3);
    }) << "&t=event&ec=TMainForm%5BMainForm%5D%2FTButton%5BbtnOk%5D&ea=Click&el=OK%20%26%20go&ev=-3";
    QTest::newRow("exception fatal") << TClientSetup([](TGoogleAnalytics& c) { c.LogException("1015: no", true); })
                                     << "&t=exception&exd=1015%3A%20no&exf=1";
    QTest::newRow("exception") << TClientSetup([](TGoogleAnalytics& c) { c.LogException("x", false); })
                               << "&t=exception&exd=x&exf=0";
    // The hit does not follow the argument order: the time is the second argument but is written
    // as utt after the name in utv.
    QTest::newRow("timing") << TClientSetup([](TGoogleAnalytics& c) { c.LogTiming("Load", 250, "Query", "cards"); })
                            << "&t=timing&utc=Load&utv=Query&utt=250&utl=cards";
    QTest::newRow("social") << TClientSetup([](TGoogleAnalytics& c) { c.LogSocial("net", "like", "/page"); })
                            << "&t=social&sn=net&sa=like&st=%2Fpage";
    // The fourth argument goes to tt and the fifth to ts, and ts is written first, so 1.25 and 3
    // change places in the text. Amounts are written with two decimals.
    QTest::newRow("transaction") << TClientSetup([](TGoogleAnalytics& c) {
        c.LogTransaction("T1", "shop", 12.5, 1.25, 3, "CNY");
    }) << "&t=transaction&ti=T1&ta=shop&tr=12.50&ts=3.00&tt=1.25&cu=CNY";
    // The price is rounded to two decimals, so 99.999 becomes 100.00. The code and the category
    // are given before the price but written after the quantity.
    QTest::newRow("item") << TClientSetup([](TGoogleAnalytics& c) {
        c.LogItem("T1", "lock", "SKU-9", "cards", 99.999, 2, "CNY");
    }) << "&t=item&ti=T1&in=lock&ip=100.00&iq=2&ic=SKU-9&iv=cards&cu=CNY";
}

// Each row is the first hit of a new client, so it starts the session.
void TestGoogleAnalytics::hitBody() {
    QFETCH(TClientSetup, call);
    QFETCH(QString, params);
    {
        TGoogleAnalytics client(kPropertyId, kFast);
        call(client);
        // The wait happens while the client is alive. The block's end then destroys it, so the
        // count below would also show a second hit sent on the way out.
        QVERIFY(FServer->WaitForRequests(1));
    }
    QCOMPARE(FServer->RequestCount(), 1);
    const TRecordedRequest request = FServer->LastRequest();
    QCOMPARE(request.Method, QByteArray("POST"));
    QCOMPARE(request.Path, QByteArray("/collect"));
    QCOMPARE(QString::fromLatin1(request.Body), AppParams() + params + "&sc=start");
}

void TestGoogleAnalytics::headers() {
    {
        TGoogleAnalytics client(kPropertyId, kFast);
        QVERIFY(client.UserAgent().startsWith("Mozilla/5.0 (compatible; "));
        QVERIFY(client.UserAgent().endsWith("; Vesk " + LumoModuleVersionText() + ")"));
        QVERIFY(!LumoModuleVersionText().isEmpty());
        // The agent is replaced before the hit is logged, because the header of that very request
        // is checked below.
        client.SetUserAgent("LumoTest/1.0");
        client.LogEvent("a", "b", "c", 0);
        QVERIFY(FServer->WaitForRequests(1));
    }
    const TRecordedRequest request = FServer->LastRequest();
    QCOMPARE(request.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.Header("User-Agent"), QByteArray("LumoTest/1.0"));
    // No other header: besides these two only what HTTP itself needs to carry the body.
    QStringList names;
    for (const auto& header : request.Headers)
        names << QString::fromLatin1(header.first).toLower();
    // Names are put in lower case and sorted, so neither the spelling nor the order of the headers
    // matters, only which ones are there.
    names.sort();
    QCOMPARE(names, QStringList({"content-length", "content-type", "host", "user-agent"}));
}

void TestGoogleAnalytics::sessionStartOnFirstHitAndAfterStopSession() {
    {
        TGoogleAnalytics client(kPropertyId, kFast);
        client.LogScreen("one");
        client.LogScreen("two");
        // Stopping the session sends no hit of its own: four screens give four requests. It only
        // makes the next hit, "three", carry the session start again.
        client.StopSession();
        client.LogScreen("three");
        client.LogScreen("four");
        QVERIFY(FServer->WaitForRequests(4));
    }
    const auto requests = FServer->Requests();
    QCOMPARE(requests.size(), 4);
    const QString prefix = AppParams() + "&t=screenview&cd=";
    QCOMPARE(QString::fromLatin1(requests[0].Body), prefix + "one&sc=start");
    QCOMPARE(QString::fromLatin1(requests[1].Body), prefix + "two");
    QCOMPARE(QString::fromLatin1(requests[2].Body), prefix + "three&sc=start");
    QCOMPARE(QString::fromLatin1(requests[3].Body), prefix + "four");
}

void TestGoogleAnalytics::customParametersGoWithOneHitOnly() {
    {
        TGoogleAnalytics client(kPropertyId, kFast);
        // The index becomes part of the parameter name, so dimension 1 is cd1 and metric 2 is cm2.
        // Both are used up by the next hit, where they stand after its own parameters and before
        // the session start.
        client.SetCustomDimension(1, "96");
        client.SetCustomMetric(2, "5");
        client.LogEvent("Application", "Start", "", 0);
        client.LogEvent("Application", "Next", "", 0);
        QVERIFY(FServer->WaitForRequests(2));
    }
    const auto requests = FServer->Requests();
    // The empty label is still written, as el with nothing after the equals sign.
    QCOMPARE(QString::fromLatin1(requests[0].Body),
             AppParams() + "&t=event&ec=Application&ea=Start&el=&ev=0&cd1=96&cm2=5&sc=start");
    QCOMPARE(QString::fromLatin1(requests[1].Body), AppParams() + "&t=event&ec=Application&ea=Next&el=&ev=0");
}

void TestGoogleAnalytics::paramsReplaceInPlaceAndEmptyRemoves() {
    TGoogleParams params;
    params.SetValue("a", "1");
    params.SetValue("b", "x y");
    params.SetValue("c", "3");
    QCOMPARE(params.GetFormatData(), QStringLiteral("&a=1&b=x%20y&c=3"));
    // A known name keeps its place and only its value changes, so a stays in front of c. Setting b
    // to an empty text removes the entry, and reading it afterwards gives an empty string.
    params.SetValue("a", "9");
    params.SetValue("b", "");
    QCOMPARE(params.GetFormatData(), QStringLiteral("&a=9&c=3"));
    QCOMPARE(params.Value("b"), QString());

    TGoogleAnalytics client(kPropertyId, kNever);
    // The id must be set before the screen is logged, since the queued text already contains it in
    // escaped form.
    client.SetClientId("{0A1B2C3D-0000-4000-8000-00000000ABCD}");
    QCOMPARE(client.ClientId(), QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}"));
    client.LogScreen("s");
    QVERIFY(client.QueuedHits().value(0).startsWith(
        "&v=1&tid=UA-1234-5&cid=%7B0A1B2C3D-0000-4000-8000-00000000ABCD%7D&an="));
    // One hit is still queued here, and the client's destruction should not spend time on
    // delivering it.
    client.SetShutdownWait(0);
}

void TestGoogleAnalytics::queueHoldsAtMostTenThousand() {
    TGoogleAnalytics client(kPropertyId, kNever);
    client.SetShutdownWait(0);
    // Fills the queue to one below the limit, so that the next two calls test both sides of it:
    // one is taken, the other is refused.
    for (int i = 0; i < 9999; ++i)
        client.LogEvent("c", "a", QString::number(i), 0);
    QCOMPARE(client.QueueCount(), 9999);
    client.LogEvent("c", "a", "hit 10000", 0);
    QCOMPARE(client.QueueCount(), 10000);
    client.LogEvent("c", "a", "hit 10001", 0);
    QCOMPARE(client.QueueCount(), 10000);
    // A full queue drops the newcomer and not the oldest hit: the first entry is still number 0
    // and the last is the ten-thousandth.
    const QStringList hits = client.QueuedHits();
    QVERIFY(hits.first().contains("&el=0&"));
    QVERIFY(hits.last().contains("&el=hit%2010000&"));
}

void TestGoogleAnalytics::emptyPropertyIdSendsNothing() {
    {
        // Starts with the long interval so that the queued text can be read, then switches to the
        // short one to let the hit leave the queue.
        TGoogleAnalytics client(QString(), kNever);
        client.LogScreen("s");
        const QString hit = client.QueuedHits().value(0);
        QCOMPARE(hit, AppParams(QString()) + "&t=screenview&cd=s&sc=start");
        QVERIFY(!hit.contains("tid="));
        client.SetSendInterval(kFast);
        QTRY_COMPARE_WITH_TIMEOUT(client.QueueCount(), 0, kDrainMs);
    }
    // The client is gone, so a send it made is over and the server has recorded it.
    QCOMPARE(FServer->RequestCount(), 0);
}

// Hits still waiting when the client goes away (the application's stop) are sent first.
void TestGoogleAnalytics::queuedHitsDeliveredAtShutdown() {
    {
        // The send timer does not come round during the test, so both requests must come from the
        // client's destruction.
        TGoogleAnalytics client(kPropertyId, kNever);
        client.LogEvent("Application", "Start", "", 0);
        client.LogEvent("Application", "Stop", "", 0);
    }
    const auto requests = FServer->Requests();
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests[1].Body.endsWith("&t=event&ec=Application&ea=Stop&el=&ev=0"));
}

void TestGoogleAnalytics::shutdownWaitIsBounded() {
    TScriptedReply slow;
    slow.DelayMs = 120000; // the server's own end cuts it short
    FServer->Answer("/collect", slow);
    QElapsedTimer clock;
    {
        TGoogleAnalytics client(kPropertyId, kNever);
        client.SetShutdownWait(300);
        for (int i = 0; i < 5; ++i)
            client.LogEvent("c", "a", QString::number(i), 0);
        // The clock starts as the last step of the block, so it measures little more than the
        // client's destruction.
        clock.start();
    }
    // The transport checks its read time-out about once a second; a client that waited for
    // its replies would stay two minutes a hit.
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    // The five hits need not all go out: once the wait is used up, at most two of them may have
    // reached the server.
    QVERIFY(FServer->RequestCount() <= 2);
}

void TestGoogleAnalytics::sendFailuresAreLoggedAndDropped() {
    // Declared before the client, so the capture is still in place for what the client logs up to
    // its end.
    TEventLogCapture log;
    const TRefusingPort refusing;
    QVERIFY(refusing.Held());
    const QString url = QStringLiteral("http://127.0.0.1:%1/collect").arg(refusing.Port());
    {
        TGoogleAnalytics client(kPropertyId, kFast);
        // Overrides the endpoint from the settings, and must come before the first hit so that
        // none goes to the loopback server.
        client.SetEndpoint(url);
        client.LogScreen("a");
        client.LogScreen("b");
        QTRY_COMPARE_WITH_TIMEOUT(client.QueueCount(), 0, kDrainMs);
    }
    const QStringList lines = log.Lines();
    // Two hits give exactly two log lines, so a failed hit leaves the queue without another try; a
    // retry would add lines.
    QCOMPARE(lines.size(), 2);
    for (const QString& line : lines)
        QVERIFY2(line.contains(": GA.SD, EHttpError "), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestGoogleAnalytics)
#include "tst_GoogleAnalytics.moc"

void TestGoogleAnalytics::valuesAreCutToTheProtocolLimits_data() {
    QTest::addColumn<TClientSetup>("call");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("limit");
    // Each x is one byte in UTF-8 and needs no escaping, so a limit in bytes can be compared
    // directly with a number of characters.
    const QString big(100000, QLatin1Char('x'));
    // The calls run after this function has returned, so each lambda holds its own copy of the
    // text. QString shares its data, which keeps the copies cheap.
    QTest::newRow("exception") << TClientSetup([big](TGoogleAnalytics& c) { c.LogException(big, false); }) << "exd"
                               << 150;
    QTest::newRow("screen") << TClientSetup([big](TGoogleAnalytics& c) { c.LogScreen(big); }) << "cd" << 2048;
    QTest::newRow("view") << TClientSetup([big](TGoogleAnalytics& c) { c.LogView(big); }) << "cd" << 2048;
    QTest::newRow("category") << TClientSetup([big](TGoogleAnalytics& c) { c.LogEvent(big, "a", "l", 0); }) << "ec"
                              << 150;
    QTest::newRow("action") << TClientSetup([big](TGoogleAnalytics& c) { c.LogEvent("c", big, "l", 0); }) << "ea"
                            << 500;
    QTest::newRow("label") << TClientSetup([big](TGoogleAnalytics& c) { c.LogEvent("c", "a", big, 0); }) << "el" << 500;
    QTest::newRow("timing category") << TClientSetup([big](TGoogleAnalytics& c) { c.LogTiming(big, 1, "n", "l"); })
                                     << "utc" << 150;
    QTest::newRow("timing label") << TClientSetup([big](TGoogleAnalytics& c) { c.LogTiming("c", 1, "n", big); })
                                  << "utl" << 500;
    QTest::newRow("social network") << TClientSetup([big](TGoogleAnalytics& c) { c.LogSocial(big, "a", "t"); }) << "sn"
                                    << 50;
    QTest::newRow("item name") << TClientSetup([big](TGoogleAnalytics& c) {
        c.LogItem("T", big, "s", "c", 1, 1, "CNY");
    }) << "in" << 500;
    QTest::newRow("currency") << TClientSetup([big](TGoogleAnalytics& c) { c.LogTransaction("T", "a", 1, 1, 1, big); })
                              << "cu" << 10;
    // A dimension makes no hit of its own, so a screen is logged to carry it.
    QTest::newRow("custom dimension") << TClientSetup([big](TGoogleAnalytics& c) {
        c.SetCustomDimension(3, big);
        c.LogScreen("s");
    }) << "cd3" << 150;
}

void TestGoogleAnalytics::valuesAreCutToTheProtocolLimits() {
    QFETCH(TClientSetup, call);
    QFETCH(QString, name);
    QFETCH(int, limit);
    TGoogleAnalytics client(kPropertyId, kNever);
    client.SetShutdownWait(0);
    call(client);
    const QString hit = client.QueuedHits().value(0);
    // The ampersand and the equals sign keep a search for cd from stopping at cid or cd3.
    const QString key = "&" + name + "=";
    const qsizetype at = hit.indexOf(key);
    QVERIFY2(at >= 0, qPrintable(hit.left(300)));
    const qsizetype from = at + key.size();
    const qsizetype end = hit.indexOf(QLatin1Char('&'), from);
    // Ampersands within values are escaped, so the next plain one ends the value. If there is
    // none, the length -1 takes the rest of the hit.
    const QString value = hit.mid(from, end < 0 ? -1 : end - from);
    QCOMPARE(value, QString(limit, QLatin1Char('x')));
}

void TestGoogleAnalytics::cuttingKeepsWholeCharacters() {
    // 150 bytes end in the middle of the 51st three-byte character: 50 whole ones stay.
    const QString chinese(60, QChar(0x4E2D));
    QCOMPARE(TGoogleAnalytics::CutToBytes(chinese, 150), QString(50, QChar(0x4E2D)));
    // One byte and 49 characters of three bytes make 148; a fiftieth would reach 151 and is left
    // out. The last check below shows that a negative limit means no cut.
    QCOMPARE(TGoogleAnalytics::CutToBytes("a" + chinese, 150), "a" + QString(49, QChar(0x4E2D)));
    QCOMPARE(TGoogleAnalytics::CutToBytes("short", 150), QStringLiteral("short"));
    QCOMPARE(TGoogleAnalytics::CutToBytes(chinese, -1), chinese);
}

// A server message of 3 MB logged 60 times used to stay in the queue whole, escaped three
// times over: about a gigabyte.
void TestGoogleAnalytics::hugeMessagesHoldLittleMemory() {
    TGoogleAnalytics client(kPropertyId, kNever);
    client.SetShutdownWait(0);
    const QString message(1000 * 1000, QChar(0x4E2D)); // 3 MB of UTF-8
    for (int i = 0; i < 60; ++i)
        client.LogException(message, false);
    QCOMPARE(client.QueueCount(), 60);
    qint64 held = 0;
    for (const QString& hit : client.QueuedHits())
        held += hit.size() * qint64(sizeof(QChar));
    // The client counts storage and not characters: two bytes for each UTF-16 unit of the escaped
    // text.
    QCOMPARE(client.QueueBytes(), held);
    qInfo("bytes held for 60 hits of a 3 MB message: %lld", held);
    // The text is cut to 150 bytes, or 50 characters, which escape to 450 characters and take 900
    // bytes. With the common parameters each hit must stay below about 3,333 bytes, since 60 of
    // them share the bound.
    QVERIFY2(held < 200 * 1000, qPrintable(QString::number(held)));
}

void TestGoogleAnalytics::queueIsBoundedByBytes() {
    TGoogleAnalytics client(kPropertyId, kNever);
    client.SetShutdownWait(0);
    // Screen names of 2048 bytes of Chinese, escaped: each hit holds about 12 KiB.
    const QString title(700, QChar(0x4E2D));
    for (int i = 0; i < TGoogleAnalytics::MaxQueuedHits; ++i)
        client.LogScreen(title);
    // Fewer hits than the count limit were kept, so it was the byte limit that stopped the queue.
    QVERIFY(client.QueueCount() < TGoogleAnalytics::MaxQueuedHits);
    QVERIFY(client.QueueBytes() <= TGoogleAnalytics::MaxQueuedBytes);
    const int count = client.QueueCount();
    // Room frees as hits leave: a small hit is taken again once the queue has drained.
    client.LogScreen(title);
    QCOMPARE(client.QueueCount(), count);
    client.SetSendInterval(kFast);
    QTRY_COMPARE_WITH_TIMEOUT(client.QueueCount(), 0, kDrainMs);
    // The byte count has to fall back to zero along with the hits, or the queue would go on
    // refusing hits while empty.
    QCOMPARE(client.QueueBytes(), qint64(0));
    client.LogScreen("after");
    QCOMPARE(client.QueueCount(), 1);
}
