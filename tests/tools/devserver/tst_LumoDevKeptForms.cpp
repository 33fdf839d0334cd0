// The development server kept in a file (--db FILE): what a person did before a restart is there
// after it, seen through the client's frames only: the forms with every field as filed, where
// each waits, the mails read and deleted, the cards the forms hold and the numbers handed out. A
// file that is no store of this layout, or cannot be brought to it, is refused and left as it was.
#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "modules/apply/ApplyFramesRegistration.h"
#include "modules/apply/LumoApplyFram.h"
#include "modules/apply/card/CardApplyFram.h"
#include "modules/apply/card/CardApplyFramesRegistration.h"
#include "modules/apply/product/ProductApplyFramesRegistration.h"
#include "modules/mailbox/MailBoxFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/query/ApplyFormQueryFram.h"
#include "modules/query/CardQueryFram.h"
#include "platform/http/HttpClient.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/ModalFram.h"
#include "tests/support/DevServerFiling.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/InboxRoad.h"
#include "tests/support/forms/ModalScript.h"
#include "tools/devserver/LumoDevServer.h"
#include "tools/loopback/TransportText.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <map>
#include <memory>
#include <vector>

namespace {

QStringList Refusals(const QStringList& ANumbers) { return DeviceCheckRefusals(ANumbers); }
QList<int> StockCards(int AUse, int AType) { return OfferedStockCards(AUse, AType); }

// The row of the mail about form ANumber in the box, -1 when the box lists none.
int RowOf(const TMailBoxFrame& ABox, const QString& AColumn, const QString& AValue) {
    for (int row = 0; row < ABox.mtMail()->RecordCount(); ++row)
        if (ABox.mtMail()->AsString(row, AColumn) == AValue)
            return row;
    return -1;
}

// The bytes of AFile, empty when it is not there.
QByteArray Bytes(const QString& AFile) {
    QFile file(AFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Why the server would not start on AStoreFile, empty when it started; AStarted: whether it
// started on a store holding the sample cards.
QString StartRefusal(const QString& AStoreFile, bool* AStarted = nullptr) {
    if (AStarted)
        *AStarted = false;
    try {
        TLumoDevServer server(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0}, AStoreFile);
        TLumoDevStore& store = server.Store();
        QMutexLocker lock(&store.Lock());
        if (AStarted)
            *AStarted = store.Scalar(QStringLiteral("SELECT count(*) FROM t_card WHERE id = 105001")) == 1;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

QString Shown(const TMailBoxFrame& ABox, int ARow, const char* AField) { return TInboxRoad::Shown(ABox, ARow, AField); }

void PickUserNamed(TBaseFrame* AFrame, const QString& AUserName) {
    auto* picker = qobject_cast<TUserSelectFrame*>(AFrame);
    QVERIFY(picker);
    for (int row = 0; row < picker->mtUser()->RecordCount(); ++row)
        if (picker->mtUser()->AsString(row, QStringLiteral("user_name")) == AUserName)
            picker->dgUser()->setCurrentIndex(picker->dgUser()->model()->index(row, 2));
    picker->acOk()->trigger();
}

QStringList Run(QAction* AAction, const QList<int>& AAnswers = {}) {
    TLumoPromptScript prompts(AAnswers);
    AAction->trigger();
    return prompts.Messages();
}

// What a reopened card application shows of what was filed.
QStringList ShownFields(TCardApplyFrame& AFrame) {
    QStringList shown = {AFrame.edtFormNum()->text(),
                         AFrame.cbCostAttribution()->isEnabled() ? AFrame.cbCostAttribution()->currentText()
                                                                 : AFrame.edtCostAttribution()->text(),
                         AFrame.memApplyReason()->toPlainText(), AFrame.bedtDepManager()->text(),
                         QString::number(AFrame.mtCardApply()->RecordCount())};
    for (int row = 0; row < AFrame.mtCardApply()->RecordCount(); ++row)
        for (int column = 0; column < AFrame.dgCardApply()->model()->columnCount(); ++column)
            if (!AFrame.dgCardApply()->isColumnHidden(column))
                shown << AFrame.dgCardApply()->model()->index(row, column).data().toString();
    return shown;
}

} // namespace

class TestLumoDevKeptForms : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;
    std::unique_ptr<TInboxRoad> FRoad;

    void SignIn(const QString& AUser) const { FBench->SignIn(AUser); }
    void Start(const QString& AStoreFile) {
        FBench = std::make_unique<TDevServerFrames>(QString(), AStoreFile);
        FBench->Host()->resize(1400, 900);
        FBench->Host()->show();
        TMailBoxFrame::SetServer(QStringLiteral("http://127.0.0.1"), FBench->Server().CurrentApiPort());
        FRoad = std::make_unique<TInboxRoad>(*FBench);
    }
    void Restart() {
        CloseFrames();
        FBench->Restart();
        TMailBoxFrame::SetServer(QStringLiteral("http://127.0.0.1"), FBench->Server().CurrentApiPort());
    }
    void CloseFrames() {
        for (const auto& request : FBench->Service()->DetailRequests())
            delete request.Frame.data();
        FRoad = std::make_unique<TInboxRoad>(*FBench);
    }

    template <class TBox> TMailBoxFrame* Box() { return FRoad->Box<TBox>(); }
    static void Search(TMailBoxFrame* ABox, const QString& ANumber) { TInboxRoad::Search(ABox, ANumber); }
    // AUser finds ANumber 未审批 in 收件箱, opens it and clicks AButton.
    void Decide(const QString& AUser, const QString& ANumber, const QString& AButton) {
        const QStringList messages = FRoad->Decide(AUser, ANumber, AButton);
        QVERIFY2(messages.size() == 1 && messages.first().endsWith(QStringLiteral("审批成功")),
                 qPrintable(QStringLiteral("%1 %2: %3").arg(AUser, AButton, messages.join(QLatin1Char('|')))));
    }
    // The card application AApplyId opened read-only, as 原稿箱 opens it.
    QStringList Reopened(const QString& AApplyId) {
        auto* context = new TCardApplyFrameContext(AApplyId, amView, 0, aemRemain);
        context->SetCardApplyType(catPersonCardApply);
        context->SetFreeOnRelease(true);
        return ShownFields(*FBench->Open<TCardApplyFrame>(context));
    }
    // The codes 表单查询 lists for the search text ASearch.
    QStringList Listed(const QString& ASearch) {
        auto frame = FBench->Open<TApplyFormQueryFrame>();
        QTest::keyClicks(frame->edtSearch(), ASearch);
        frame->acSearch()->trigger();
        QStringList codes;
        for (int row = 0; row < frame->mtApplyData()->RecordCount(); ++row)
            codes << frame->mtApplyData()->AsString(row, QStringLiteral("code"));
        return codes;
    }
    int ListedCount() { return FBench->Open<TApplyFormQueryFrame>()->PageFrame()->RecordCount(); }
    // demo's 加密锁查询: card id -> state.
    std::map<int, int> CardQuery() { return CardQueryStates(*FBench); }

private slots:
    void initTestCase() {
        RegisterApplyFrames();
        RegisterCardApplyFrames();
        RegisterProductApplyFrames();
    }
    void cleanup() {
        if (FBench)
            CloseFrames();
        TMailBoxFrame::SetServer(QString(), 0);
        FRoad.reset();
        FBench.reset();
    }

    void aRestartBringsTheFormsBack() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Start(dir.filePath(QStringLiteral("store.db")));
        SignIn(QStringLiteral("demo"));
        // demo files a personal card application with a reason, a cost attribution and a line of
        // two cards, and a hand-over of its cards.
        QString applyId;
        QString number;
        QString shownNumber;
        QString cost;
        int use = 0;
        int type = 0;
        {
            auto* context = new TCardApplyFrameContext();
            context->SetCardApplyType(catPersonCardApply);
            context->SetFreeOnRelease(true);
            auto frame = FBench->Open<TCardApplyFrame>(context);
            shownNumber = frame->edtFormNum()->text();
            frame->cbCostAttribution()->setCurrentIndex(2);
            cost = frame->cbCostAttribution()->currentText();
            // The reason is typed where a new form asks for it; a filed form shows it as its reason.
            frame->memApplyRemark()->setPlainText(QStringLiteral("新项目试用两把锁"));
            frame->AddLine();
            frame->dgCardApply()->model()->setData(frame->dgCardApply()->model()->index(0, 5), QStringLiteral("2"));
            TModalScript overlays({[](TBaseFrame* AFrame) { PickUserNamed(AFrame, QStringLiteral("lisi")); }});
            frame->PickDepManager();
            QCOMPARE(Run(frame->acSubmit()), QStringList{QStringLiteral("提交成功")});
            applyId = frame->ApplyId();
            use = int(frame->mtCardApply()->AsInteger(0, QStringLiteral("card_use_id")));
            type = int(frame->mtCardApply()->AsInteger(0, QStringLiteral("card_type_id")));
        }
        number = applyId.mid(3);
        QVERIFY2(number.endsWith(shownNumber), qPrintable(number));
        const QString handOver = FileHandOverToQianYi(*FBench, 3).mid(3);
        QVERIFY(!handOver.isEmpty());
        const QList<int> offered = StockCards(use, type);
        Decide(QStringLiteral("lisi"), number, QStringLiteral("同意"));
        Decide(QStringLiteral("zhaoliu"), number, QStringLiteral("同意"));
        SignIn(QStringLiteral("demo"));
        const QStringList filed = Reopened(applyId);
        QVERIFY2(filed.value(1) == cost && filed.value(2) == QStringLiteral("新项目试用两把锁"),
                 qPrintable(filed.join(QLatin1Char('|'))));
        const QList<int> left = StockCards(use, type);
        QCOMPARE(left.size(), offered.size() - 2);

        // zhangsan deletes a draft from 草稿箱 and opens a mail of 通知箱.
        SignIn(QStringLiteral("zhangsan"));
        TMailBoxFrame* drafts = Box<TMailDraftBoxFrame>();
        drafts->cbApplyType()->setCurrentIndex(2);
        QTest::mouseClick(drafts->findChild<QToolButton*>(QStringLiteral("btnSearch")), Qt::LeftButton);
        QCOMPARE(drafts->mtMail()->RecordCount(), 1);
        drafts->acSelectAll()->trigger();
        QCOMPARE(Run(drafts->acDelete(), {IDYES}),
                 (QStringList{QStringLiteral("确认删除？"), QStringLiteral("删除成功")}));
        QCOMPARE(drafts->mtMail()->RecordCount(), 0);
        TMailBoxFrame* notices = Box<TMailNotificationBoxFrame>();
        Search(notices, QString());
        QVERIFY(notices->mtMail()->RecordCount() >= 2);
        const QString opened = notices->mtMail()->AsString(0, QStringLiteral("id"));
        const QString unopened = notices->mtMail()->AsString(1, QStringLiteral("id"));
        QCOMPARE(notices->mtMail()->AsInteger(0, QStringLiteral("readed")), 0);
        FRoad->DoubleClick(notices, 0); // opening the mail marks it read, whichever frame it opens
        QCOMPARE(notices->mtMail()->AsInteger(0, QStringLiteral("readed")), 1);

        Restart();

        SignIn(QStringLiteral("zhangsan"));
        drafts = Box<TMailDraftBoxFrame>();
        drafts->cbApplyType()->setCurrentIndex(2);
        QTest::mouseClick(drafts->findChild<QToolButton*>(QStringLiteral("btnSearch")), Qt::LeftButton);
        QCOMPARE(drafts->mtMail()->RecordCount(), 0);
        notices = Box<TMailNotificationBoxFrame>();
        Search(notices, QString());
        QCOMPARE(notices->mtMail()->AsInteger(RowOf(*notices, QStringLiteral("id"), opened), QStringLiteral("readed")),
                 1);
        QCOMPARE(
            notices->mtMail()->AsInteger(RowOf(*notices, QStringLiteral("id"), unopened), QStringLiteral("readed")), 0);

        // lisi's mail of the step decided reads as decided by lisi, and as opened.
        SignIn(QStringLiteral("lisi"));
        TMailBoxFrame* inbox = Box<TMailInBoxFrame>();
        Search(inbox, number);
        QCOMPARE(inbox->mtMail()->RecordCount(), 1);
        QCOMPARE(Shown(*inbox, 0, "process_state"), QStringLiteral("已审批"));
        QCOMPARE(inbox->mtMail()->AsInteger(0, QStringLiteral("readed")), 1);

        SignIn(QStringLiteral("demo"));
        QCOMPARE(Reopened(applyId), filed);
        QCOMPARE(Listed(number), QStringList{number});
        // The cards the forms hold are still held: not offered, refused by the device check.
        QCOMPARE(StockCards(use, type), left);
        const QStringList refused = Refusals({QStringLiteral("HX105002")});
        QCOMPARE(refused, QStringList{QStringLiteral("锁状态问题：105002")});
        // A new form's number is none of the kept ones.
        {
            auto* context = new TCardApplyFrameContext();
            context->SetCardApplyType(catPersonCardApply);
            context->SetFreeOnRelease(true);
            const QString fresh = FBench->Open<TCardApplyFrame>(context)->edtFormNum()->text();
            QVERIFY(!fresh.isEmpty());
            QVERIFY2(Listed(fresh).isEmpty() && !number.endsWith(fresh) && !handOver.endsWith(fresh),
                     qPrintable(fresh));
        }
        // The next step is demo's 领用: the handed cards become demo's.
        Decide(QStringLiteral("demo"), number, QStringLiteral("领用"));
        const std::map<int, int> mine = CardQuery();
        int taken = 0;
        for (int id : offered)
            if (!left.contains(id)) {
                QVERIFY2(mine.count(id) == 1, qPrintable(QString::number(id)));
                QCOMPARE(mine.at(id), int(dstUse));
                ++taken;
            }
        QCOMPARE(taken, 2);
    }

    // Without a file every start files the sample forms; a file made by a first start holds the
    // same forms, and a restart on it files none twice.
    void aFreshStartHasTheSampleForms() {
        Start(QString());
        SignIn(QStringLiteral("demo"));
        const int sample = ListedCount();
        QCOMPARE(sample, 88);
        QCOMPARE(Listed(QStringLiteral("JJ-20260105-0001")), QStringList{QStringLiteral("JJ-20260105-0001")});
        cleanup();
        QTemporaryDir dir;
        Start(dir.filePath(QStringLiteral("store.db")));
        for (int start = 0; start < 2; ++start) {
            SignIn(QStringLiteral("demo"));
            QCOMPARE(ListedCount(), sample);
            Restart();
        }
    }

    // A file of the layout before whose cards lack a column they had then cannot be brought up to
    // date: the start is refused with what to do, and the file is left as it was, of its layout,
    // so the next start refuses it the same way.
    void aFailedUpgradeLeavesTheFileAsItWas() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("store.db"));
        {
            TLumoDevServer server(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0}, file);
            TLumoDevStore& store = server.Store();
            QMutexLocker lock(&store.Lock());
            store.Exec("DROP INDEX t_card_reserved; ALTER TABLE t_card DROP COLUMN reserved_by; "
                       "PRAGMA user_version = 4;");
        }
        const QByteArray before = Bytes(file);
        QVERIFY(!before.isEmpty());
        for (int start = 0; start < 2; ++start) {
            const QString message = StartRefusal(file);
            QVERIFY2(Bytes(file) == before, qPrintable(message));
            QVERIFY2(message.contains(file) && message.contains(QStringLiteral("layout 4")) &&
                         message.contains(QStringLiteral("--db")),
                     qPrintable(message));
        }
    }

    // Another program's SQLite file given as the store is refused with what to do and nothing is
    // written into it; an empty file or none becomes a new store with the sample data.
    void onlyAStoreOrNothingIsTakenAsTheStore_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("an empty file") << "empty";
        QTest::newRow("no file") << "none";
    }
    void onlyAStoreOrNothingIsTakenAsTheStore() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("notes.db"));
        if (kind == QLatin1String("foreign")) {
            TLumoDevStore store(file);
            store.Exec("PRAGMA journal_mode=DELETE; CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); "
                       "INSERT INTO notes VALUES (1, 'mine');");
        } else if (kind == QLatin1String("empty")) {
            QFile empty(file);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        const QByteArray before = Bytes(file);
        bool started = false;
        const QString message = StartRefusal(file, &started);
        if (kind != QLatin1String("foreign")) {
            QVERIFY2(started, qPrintable(message));
            return;
        }
        QVERIFY(!started);
        QVERIFY2(message.contains(file) && message.contains(QStringLiteral("not a store")) &&
                     message.contains(QStringLiteral("--db")),
                 qPrintable(message));
        QVERIFY(Bytes(file) == before);
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    }

    // A damaged form row in a kept file is skipped with a line on stderr; the rest comes back.
    void aDamagedFormIsSkipped_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("body cut short") << "body"
                                        << "{\"FormNumber\": \"JJ-";
        QTest::newRow("body not an object") << "body"
                                            << "[1, 2]";
        QTest::newRow("steps not a list") << "steps"
                                          << "{\"Num\": 1}";
        QTest::newRow("a step's number a text") << "steps"
                                                << "[{\"Num\": \"one\"}]";
        QTest::newRow("state unknown") << "state"
                                       << "17";
        QTest::newRow("waits at no step") << "approver_num"
                                          << "9";
    }
    void aDamagedFormIsSkipped() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QTemporaryDir dir;
        Start(dir.filePath(QStringLiteral("store.db")));
        SignIn(QStringLiteral("demo"));
        const int listed = ListedCount();
        QCOMPARE(Listed(QStringLiteral("JJ-20260105-0001")), QStringList{QStringLiteral("JJ-20260105-0001")});
        {
            TLumoDevStore& store = FBench->Server().Store();
            QMutexLocker lock(&store.Lock());
            bool whole = false;
            const int number = value.toInt(&whole);
            const auto bound = whole ? nlohmann::ordered_json(number) : nlohmann::ordered_json(value.toStdString());
            QCOMPARE(store.Run(QStringLiteral("UPDATE t_form SET %1 = ? WHERE apply_id = ?").arg(column),
                               nlohmann::ordered_json::array({bound, "HC-JJ-20260105-0001"})),
                     1);
        }
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("t_form row HC-JJ-20260105-0001 skipped")));
        Restart();
        SignIn(QStringLiteral("demo"));
        QCOMPARE(ListedCount(), listed - 1);
        QCOMPARE(Listed(QStringLiteral("JJ-20260105-0001")), QStringList());
    }

    // The program started with --db on a kept file with a damaged form says so on stderr, and
    // serves: a sign-in goes through.
    void theProgramSkipsADamagedForm() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("store.db"));
        Start(file);
        {
            TLumoDevStore& store = FBench->Server().Store();
            QMutexLocker lock(&store.Lock());
            QCOMPARE(store.Run(QStringLiteral("UPDATE t_form SET steps = 'x' WHERE apply_id = 'HC-JJ-20260105-0001'")),
                     1);
        }
        cleanup();
        QProcess server;
        server.start(QStringLiteral(LUMO_DEVSERVER_PROGRAM),
                     {QStringLiteral("--db"), file, QStringLiteral("--api-port"), QStringLiteral("0"),
                      QStringLiteral("--signon-port"), QStringLiteral("0"), QStringLiteral("--older-port"),
                      QStringLiteral("0")});
        QByteArray out;
        QByteArray err;
        const QRegularExpression listening(QStringLiteral("current API http://127.0.0.1:(\\d+)"));
        const auto listens = [&] {
            out += server.readAllStandardOutput();
            return listening.match(QString::fromUtf8(out)).hasMatch();
        };
        QTRY_VERIFY_WITH_TIMEOUT(listens(), 60000);
        const auto said = [&] {
            err += server.readAllStandardError();
            return err.contains("t_form row HC-JJ-20260105-0001 skipped");
        };
        QTRY_VERIFY2_WITH_TIMEOUT(said(), err.constData(), 60000);
        platform::THttpRequest request;
        request.Method = "POST";
        request.Url = QStringLiteral("http://127.0.0.1:%1/api/v1/user/login")
                          .arg(listening.match(QString::fromUtf8(out)).captured(1));
        request.Headers = {{"Content-Type", "text/html;charset=utf-8"}};
        request.Body = EncodeTransportText(nlohmann::ordered_json{{"UserName", "demo"}, {"PassWord", "demo123"}});
        QCOMPARE(platform::THttpClient::Send(request).Status, 200);
        server.terminate();
        QVERIFY(server.waitForFinished(60000));
        QCOMPARE(server.exitCode(), 0);
    }
};

QTEST_MAIN(TestLumoDevKeptForms)
#include "tst_LumoDevKeptForms.moc"
