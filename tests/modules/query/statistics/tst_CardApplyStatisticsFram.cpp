#include "modules/query/statistics/CardApplyStatisticsFram.h"
#include "tests/support/BoundaryCapture.h"
#include "tests/support/PageQueryFailure.h"

#include "core/transport/client/LumoServerEndpoints.h"
#include "platform/memtable/MemTableEh.h"
#include "platform/xlsx/XlsxReader.h"
#include "shell/controls/DateTimeSelectFram.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using nlohmann::ordered_json;
using platform::TDateTime;

namespace {

const QByteArray kPath = "/api/v1/apply/cardapplystatistics";

ordered_json Rows(int count) {
    ordered_json rows = ordered_json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"ApplyCode", "KA" + std::to_string(i)},
                        {"ApplySubmitTime", "2026-03-01 10:00:00"},
                        {"ApplicantName", "张三"},
                        {"ApplicantDomainName", "zhangsan"},
                        {"ApplicantDepartment", "研发部"},
                        {"ProducerApprovalTime", "2026-03-02 09:00:00"},
                        {"CardApplyType", i % 3},
                        {"CardUse", 0},
                        {"CardType", 1},
                        {"CardCount", i + 1}});
    return rows;
}

} // namespace

class TestCardApplyStatisticsFram : public QObject {
    Q_OBJECT
    std::unique_ptr<TLoopbackHttpServer> FServer;
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;
    QTemporaryDir FDir;

    std::unique_ptr<TCardApplyStatisticsFrame> NewFrame() {
        std::unique_ptr<TCardApplyStatisticsFrame> frame(CreateFrame<TCardApplyStatisticsFrame>(FHost.get()));
        frame->UpdateUI();
        return frame;
    }
    ordered_json LastJson() const { return FServer->LastRequest().Json(); }

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        FServer = std::make_unique<TLoopbackHttpServer>();
        // A page of three rows for any page; page -1 answers up to a page size of the condition's
        // rows: 45 without a range, 60 with one.
        FServer->SetHandler([](const TRecordedRequest& request) {
            const ordered_json body = request.Json();
            const int total = JsonValueText(body["ProducerApprovalBeginTime"]).isEmpty() ? 45 : 60;
            const bool all = body.value("PageIndex", 0) == -1;
            const int rows = all ? std::min(total, body.value("RecordCountPerPage", 0)) : 3;
            return TScriptedReply::Transport({{"dataList", Rows(rows)}, {"RecordAmount", total}});
        });
        LumoServerEndpoints::SetTestPorts(FServer->Port(), 0);
        FHost = std::make_unique<QWidget>();
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
    }
    void cleanupTestCase() {
        LumoServerEndpoints::SetTestPorts(0, 0);
        FService.reset();
        FHost.reset();
        FServer.reset();
    }

    // The first page comes at set-up without dates; the page and its size reach the server.
    void firstPageWithoutRange() {
        FServer->ClearRequests();
        auto frame = NewFrame();
        QCOMPARE(FServer->RequestCount(), 1);
        const ordered_json body = LastJson();
        QCOMPARE(FServer->LastRequest().Path, kPath);
        QCOMPARE(JsonValueText(body["ProducerApprovalBeginTime"]), QString());
        QCOMPARE(JsonValueText(body["ProducerApprovalEndTime"]), QString());
        QCOMPARE(body.value("PageIndex", 0), 1);
        QCOMPARE(body.value("RecordCountPerPage", 0), frame->PageFrame()->RecordCountPerPage());
        QCOMPARE(frame->mtApplyData()->RecordCount(), 3);
        QCOMPARE(frame->PageFrame()->RecordCount(), 45);
        QCOMPARE(frame->dbgrdhApplyData()->currentIndex().row(), 0);
    }

    void displayNames_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("branch application") << "card_apply_type" << 0 << "分支加密锁申请";
        QTest::newRow("personal non-sales") << "card_apply_type" << 2 << "个人非销售类加密锁申请";
        QTest::newRow("card type") << "card_type" << 0 << "网络锁";
        QTest::newRow("count as it came") << "card_count" << 1 << "2";
    }
    void displayNames() {
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, text);
        auto frame = NewFrame();
        const QAbstractItemModel* view = frame->dbgrdhApplyData()->model();
        const int col = frame->mtApplyData()->FieldByName(field);
        QCOMPARE(view->data(view->index(row, col)).toString(), text);
    }

    // A chosen range goes as two bare dates; paging keeps it and sends the page asked for.
    void rangeAndPaging() {
        auto frame = NewFrame();
        frame->SetProducerApprovalRange(TDateTime::FromDate(2026, 1, 5), TDateTime::FromDate(2026, 2, 28));
        QCOMPARE(frame->edtProducerApprovalTime()->text(), QStringLiteral("[2026-01-05]~[2026-02-28]"));
        QCOMPARE(frame->edtProducerApprovalTime()->toolTip(), frame->edtProducerApprovalTime()->text());
        QCOMPARE(LumoModuleWidgets::Tag(frame->edtProducerApprovalTime()), 1);
        frame->PageFrame()->acNextPage()->trigger();
        ordered_json body = LastJson();
        QCOMPARE(JsonValueText(body["ProducerApprovalBeginTime"]), QStringLiteral("2026-01-05"));
        QCOMPARE(JsonValueText(body["ProducerApprovalEndTime"]), QStringLiteral("2026-02-28"));
        QCOMPARE(body.value("PageIndex", 0), 2);
        QCOMPARE(frame->PageFrame()->CurrentPage(), 2);
        frame->acSearch()->trigger();
        QCOMPARE(LastJson().value("PageIndex", 0), 1);
    }

    // The edit's button pops the shared range popup; its confirmation stores the range.
    void rangeFromPopup() {
        auto frame = NewFrame();
        frame->actedtProducerApprovalTime()->trigger();
        TDateRangeFrame* popup = DateRangeFrame();
        QCOMPARE(popup->CurrentControl(), frame->edtProducerApprovalTime());
        popup->MonthCalendarBegin()->setSelectedDate(QDate(2025, 11, 3));
        popup->MonthCalendarEnd()->setSelectedDate(QDate(2025, 12, 1));
        popup->ButtonByTag(1)->click();
        QCOMPARE(frame->edtProducerApprovalTime()->text(), QStringLiteral("[2025-11-03]~[2025-12-01]"));
        frame->acSearch()->trigger();
        QCOMPARE(JsonValueText(LastJson()["ProducerApprovalEndTime"]), QStringLiteral("2025-12-01"));
    }

    void exportDeclined_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("prompts");
        QTest::newRow("no") << QList<int>{IDNO} << 1;
        QTest::newRow("no file") << QList<int>{IDYES, IDCANCEL} << 2;
    }
    void exportDeclined() {
        QFETCH(QList<int>, answers);
        QFETCH(int, prompts);
        auto frame = NewFrame();
        FServer->ClearRequests();
        TLumoPromptScript script(answers);
        frame->acExport()->trigger();
        QCOMPARE(script.Count(), prompts);
        QCOMPARE(script.Messages().first(), QStringLiteral("表单涉及的信息过多，处理速度可能较慢，是否继续？"));
        QCOMPARE(FServer->RequestCount(), 0);
        QCOMPARE(FService->ProgressCalls() > 0 && FService->ProgressDepth() != 0, false);
    }

    // The export asks for every row of the condition now in the edit, page -1, and writes them
    // all, however many the last search counted.
    void exportWritesAllRows_data() {
        QTest::addColumn<bool>("rangeChosen");
        QTest::addColumn<int>("rows");
        QTest::newRow("as searched") << false << 45;
        QTest::newRow("range chosen after the search") << true << 60;
    }
    void exportWritesAllRows() {
        QFETCH(bool, rangeChosen);
        QFETCH(int, rows);
        auto frame = NewFrame();
        QCOMPARE(frame->PageFrame()->RecordCount(), 45);
        if (rangeChosen)
            frame->SetProducerApprovalRange(TDateTime::FromDate(2026, 1, 5), TDateTime::FromDate(2026, 2, 28));
        const QString fileName = FDir.filePath(QStringLiteral("apply%1.xlsx").arg(rows));
        TLumoPromptScript script({IDYES});
        script.AddFileName(fileName);
        QTest::mouseClick(frame->findChild<QAbstractButton*>(QStringLiteral("btnExport")), Qt::LeftButton);
        const ordered_json body = LastJson();
        QCOMPARE(body.value("PageIndex", 0), -1);
        QCOMPARE(JsonValueText(body["ProducerApprovalBeginTime"]),
                 rangeChosen ? QStringLiteral("2026-01-05") : QString());
        QCOMPARE(frame->mtExportCard()->RecordCount(), rows);
        QCOMPARE(frame->mtApplyData()->RecordCount(), 3);
        QCOMPARE(script.Messages().last(), QStringLiteral("导出完成，共 %1 条记录！").arg(rows));
        QCOMPARE(FService->ProgressDepth(), 0);
        const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(fileName);
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("表单编号"));
        QCOMPARE(sheet.Text(rows, 0), QStringLiteral("KA%1").arg(rows - 1));
        QCOMPARE(sheet.Text(1, 1), QStringLiteral("分支加密锁申请"));
        QCOMPARE(sheet.LastRow(), rows);
    }

    // A page the server fails reaches the handler once and leaves the page table empty; the pager
    // shows the page and total it showed before.
    void failedPageKeepsThePager_data() { TPageQueryFailureServer::AddRows(); }
    void failedPageKeepsThePager() {
        QFETCH(int, failure);
        TPageQueryFailureServer local;
        local.Server().AnswerTransport(kPath, {{"dataList", Rows(3)}, {"RecordAmount", 45}});
        LumoServerEndpoints::SetTestPorts(local.Server().Port(), 0);
        const auto back = qScopeGuard([this] { LumoServerEndpoints::SetTestPorts(FServer->Port(), 0); });
        auto frame = NewFrame();
        CheckFailedPageKeepsThePager(
            frame.get(), frame->PageFrame(), [&] { return frame->mtApplyData()->RecordCount(); }, local, failure,
            kPath);
        QCOMPARE(FService->ProgressDepth(), 0);
        FHost->hide();
    }

    // A failed export ends the busy indicator and raises; it reports no completion.
    void failedExportReportsOnlyTheError() {
        auto frame = NewFrame();
        FServer->Answer(kPath, 500);
        TLumoPromptScript script({IDYES});
        script.AddFileName(FDir.filePath(QStringLiteral("never.xlsx")));
        QVERIFY_RAISED_AT_BOUNDARY(frame->acExport()->trigger());
        QCOMPARE(FService->ProgressDepth(), 0);
        for (const QString& message : script.Messages())
            QVERIFY2(!message.startsWith(QStringLiteral("导出完成")), qPrintable(message));
        QVERIFY(!QFile::exists(FDir.filePath(QStringLiteral("never.xlsx"))));
    }
};

QTEST_MAIN(TestCardApplyStatisticsFram)
#include "tst_CardApplyStatisticsFram.moc"
