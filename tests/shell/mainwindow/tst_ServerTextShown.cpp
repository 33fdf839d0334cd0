/*
 * Feeds very long texts through the real sign-in and checks both ends: what the user is shown and
 * what the event log receives. Each row starts its own loopback server and form, scripts the login
 * answer, triggers the sign-in and waits for a prompt or the main frame. The shown text is then
 * compared with the full text by one shared check, while a log capture looks for the whole. The
 * last test calls the shortening function directly with small texts whose cuts can be counted by
 * hand.
 */
#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "platform/eventlog/EventLog.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/LumoShownText.h"
#include "shell/mainwindow/LoginFram.h"
#include "shell/mainwindow/MainFrm.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QtTest>

#include <memory>

// A server's text, however long, reaches the user as a bounded part in the box or label that shows
// it (cut on a character, with "…"), and whole in the event log.
namespace {
using json = nlohmann::ordered_json;

// The event-log lines written while it lives.
class TLogCapture {
public:
    // The sink is shared by the whole process, so the previous one is kept for the destructor.
    // Lines caught here are not passed on to it. The lock allows a line to arrive from another
    // thread while the test searches.
    TLogCapture() {
        FPrevious = platform::eventlog::SetSink([this](const QString& line) {
            QMutexLocker lock(&FLock);
            FLines << line;
        });
    }
    // The sink's lambda holds this object's address, so it must be replaced before the members go
    // away.
    ~TLogCapture() { platform::eventlog::SetSink(FPrevious); }
    // The text has to stand within one logged line; a message split over two lines would not be
    // found.
    bool HasLineWith(const QString& text) {
        QMutexLocker lock(&FLock);
        for (const QString& line : FLines)
            if (line.contains(text))
                return true;
        return false;
    }

private:
    QMutex FLock;
    QStringList FLines;
    platform::eventlog::Sink FPrevious;
};

// Adds whole pieces until the size is reached, so the result can run over: a piece of 3 and a size
// of 10 give 12. Sizes count UTF-16 units, in which an emoji takes two. The piece must not be
// empty, or the loop would not end.
QString Repeated(const QString& piece, qsizetype size) {
    QString text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

// The part shown is the whole text's beginning, within the bound, ends in "…" and never
// splits a surrogate pair.
void VerifyShownPart(const QString& shown, const QString& whole, qsizetype bound) {
    QVERIFY2(shown.size() <= bound, qPrintable(QString::number(shown.size())));
    // Guards against cutting far too much. A text with line breaks may be shorter than half the
    // bound, because the line limit can end it first.
    QVERIFY(shown.size() > bound / 2 || shown.count(QLatin1Char('\n')) > 0);
    QVERIFY(shown.endsWith(QChar(0x2026)));
    const QString kept = shown.chopped(1);
    QVERIFY(whole.startsWith(kept));
    // A high surrogate in last place would mean that its second half was cut off.
    QVERIFY(!kept.back().isHighSurrogate());
}
} // namespace

class TestServerTextShown : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TLoopbackHttpServer> FApi;
    QPointer<TMainForm> FForm;

    // Returns as soon as the login is triggered, before a reply has come. Callers have to wait for
    // the outcome themselves.
    void ShowFormAndSignIn() {
        FForm = new TMainForm();
        FForm->resize(1000, 700);
        FForm->show();
        TLoginFrame* login = FForm->LoginFrame();
        QVERIFY(login);
        login->edtUserName()->setText(QStringLiteral("zhangsan"));
        login->edtPassWord()->setText(QStringLiteral("secret"));
        login->acOk()->trigger();
    }

private slots:
    // Runs before each data row. The session is a shared instance, so it is released here to keep
    // one row's sign-in out of the next, and a retry delay unit of 1 ms keeps repeated attempts
    // short.
    void init() {
        TLumoSessionManager::ReleaseInstance();
        TLoginFrame::SetRetryDelayUnitMs(1);
        FApi = std::make_unique<TLoopbackHttpServer>();
        LumoServerEndpoints::SetTestPorts(FApi->Port(), 0);
        FApi->AnswerTransport("/api/v1/apply/loadunapproval", {{"NotApprovalCount", 0}});
    }
    // Runs after each row, even a failed one. The form goes before the server it talks to, and
    // deleting a null pointer is harmless when the row never made a form.
    void cleanup() {
        delete FForm.data();
        LumoServerEndpoints::SetTestPorts(0, 0);
        FApi.reset();
    }

    void aLongServerMessageShowsABoundedPart_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("a million Latin letters") << Repeated(QStringLiteral("abcdefghij"), 1'000'000);
        QTest::newRow("a million Chinese characters") << Repeated(QStringLiteral("密码错误，请重试"), 1'000'000);
        // The single x moves every pair to an odd offset, so a cut after an even number of units
        // lands in the middle of a pair.
        QTest::newRow("pairs across the cut") << QStringLiteral("x") + Repeated(QStringLiteral("😀"), 100'000);
        // Each line is four units with its break, so 40,000 units make 10,000 lines.
        QTest::newRow("ten thousand short lines") << Repeated(QStringLiteral("第一行\n"), 40'000);
    }
    // The sign-in fails with the server's message: the warning box the user sees holds a bounded
    // part of it, the event log the whole.
    void aLongServerMessageShowsABoundedPart() {
        QFETCH(QString, message);
        const QByteArray body =
            QByteArray::fromStdString(json{{"code", "1001"}, {"message", message.toStdString()}}.dump());
        // The body goes out as plain JSON under status 299, not in the encoded form that
        // AnswerTransport is used for.
        FApi->Answer("/api/v1/user/login", TScriptedReply::Raw(299, body));
        TLogCapture log;
        QStringList shown;
        QStringList titles;
        // The handler answers the prompt at once, so no box waits for a click. It reads the text
        // from the message box itself where there is one, since that is what the user would see,
        // and falls back on the prompt's own message.
        const TLumoPromptHandler previous = SetPromptHandler([&](TLumoPrompt& prompt) {
            auto* box = qobject_cast<QMessageBox*>(prompt.Dialog);
            shown << (box ? box->text() : prompt.Message);
            titles << (box ? box->windowTitle() : prompt.Caption);
            return IDOK;
        });
        // Restores the handler on an early return from a failed check too. The handler refers to
        // the local lists, so it must be gone before they are.
        auto restore = qScopeGuard([&] { SetPromptHandler(previous); });
        ShowFormAndSignIn();
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 30000);
        VerifyShownPart(shown.first(), message, kLumoShownMessageChars);
        // Text of n lines has n - 1 breaks, hence strictly fewer breaks than the line limit.
        QVERIFY(shown.first().count(QLatin1Char('\n')) < kLumoShownMessageLines);
        QCOMPARE(titles.first(), QStringLiteral("警告"));
        QVERIFY(log.HasLineWith(message));
    }

    void aLongUserNameShowsABoundedGreeting_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a million Latin letters") << Repeated(QStringLiteral("zhangsan"), 1'000'000);
        QTest::newRow("Chinese") << Repeated(QStringLiteral("张三"), 300'000);
        // The greeting puts three units, 您好 and a comma, before the name, so here too the pairs
        // begin at an odd offset.
        QTest::newRow("pairs across the cut") << Repeated(QStringLiteral("𠀀"), 10'000);
    }
    // The sign-in reply's user name goes into the greeting: the label shows its beginning.
    void aLongUserNameShowsABoundedGreeting() {
        QFETCH(QString, name);
        FApi->AnswerTransport("/api/v1/user/login", {{"AccessToken", "token-1"},
                                                     {"UserId", 1001},
                                                     {"UserName", name.toStdString()},
                                                     {"DomainName", "zhangsan"},
                                                     {"UserRights", 7},
                                                     {"UserType", 1}});
        TLogCapture log;
        TLumoPromptScript prompts;
        ShowFormAndSignIn();
        QTRY_VERIFY_WITH_TIMEOUT(FForm->MainFrame(), 30000);
        const QString greeting = FForm->lblUserInfo()->text();
        // The comparison text is the full greeting around the full name, so the bound covers the
        // words before the name as well.
        VerifyShownPart(greeting, QStringLiteral("您好，%1，欢迎使用").arg(name), kLumoShownLabelChars);
        QVERIFY(log.HasLineWith(name));
        // A long name is no error: the sign-in must go through without a prompt.
        QCOMPARE(prompts.Count(), 0);
    }

    // The bound counts UTF-16 units and includes the "…" itself. The rows with -1 set no limit on
    // lines.
    void theCutFallsOnACharacter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("bound");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("shown");
        QTest::newRow("within the bound") << QStringLiteral("abcd") << qsizetype(4) << -1 << QStringLiteral("abcd");
        QTest::newRow("one over") << QStringLiteral("abcde") << qsizetype(4) << -1 << QStringLiteral("abc…");
        // Three units remain beside the "…", but the third would be the first half of the emoji,
        // so only "ab" is kept and the result is one unit under the bound.
        QTest::newRow("a pair at the cut") << QStringLiteral("ab😀cd") << qsizetype(4) << -1 << QStringLiteral("ab…");
        // Here "a" and the whole pair fill exactly the three units left beside the "…".
        QTest::newRow("a pair before the cut")
            << QStringLiteral("a😀bcd") << qsizetype(4) << -1 << QStringLiteral("a😀…");
        QTest::newRow("a pair at the end") << QStringLiteral("a😀") << qsizetype(3) << -1 << QStringLiteral("a😀");
        // The cut falls before the second break, so the "…" follows the last line kept instead of
        // standing on a line of its own.
        QTest::newRow("too many lines") << QStringLiteral("a\nb\nc") << qsizetype(100) << 2 << QStringLiteral("a\nb…");
        QTest::newRow("lines within the bound")
            << QStringLiteral("a\nb") << qsizetype(100) << 2 << QStringLiteral("a\nb");
        QTest::newRow("empty") << QString() << qsizetype(1) << 1 << QString();
    }
    void theCutFallsOnACharacter() {
        QFETCH(QString, text);
        QFETCH(qsizetype, bound);
        QFETCH(int, lines);
        QFETCH(QString, shown);
        QCOMPARE(LumoBoundedText(text, bound, lines), shown);
    }
};

QTEST_MAIN(TestServerTextShown)
#include "tst_ServerTextShown.moc"
