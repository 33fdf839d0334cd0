/*
 * Drives the application form query frame against a local server: the filter it sends, the
 * receiver and date pickers, paging, export and the opening of a form. A search goes to
 * SearchPath, while an export first searches for all forms and then asks DetailsPath for their
 * contents by id. The answers are set once in initTestCase() and, unlike the frame and the
 * recorded requests, are not renewed before a test, so a test that changes one also changes it for
 * those that run after it.
 */
#include "modules/query/ApplyFormQueryFram.h"
#include "tests/support/BoundaryCapture.h"
#include "tests/support/PageQueryFailure.h"

#include "QueryFrameServer.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/query/LumoQueryFrameUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/DateTimeSelectFram.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

// A stand-in for the application frames, so that opening a form creates nothing that calls out.
class TStubApplyFrame : public TBaseFrame {
    Q_OBJECT
protected:
    using TBaseFrame::TBaseFrame;
};

// The remainders keep the columns within small ranges. With the three rows used here they have no
// effect: row i has kind i, child kind i, state i and the id "id" plus i, which the display,
// export and open tests rely on.
json Forms(int count) {
    json rows = json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"Code", "F" + std::to_string(i)},
                        {"Topic", "主题"},
                        {"AppliorName", "张三"},
                        {"ApplyStateId", i % 6},
                        {"Department", "研发部"},
                        {"Id", "id" + std::to_string(i)},
                        {"ApplyChildType", i % 3},
                        {"ApplyType", i % 9},
                        {"ApplyFormSubmitTime", "2026-12-01 10:00:00"}});
    return rows;
}

const QByteArray SearchPath = TQueryFrameServer::ApiPath("searchapplydata");
const QByteArray DetailsPath = TQueryFrameServer::ApiPath("getapplyformdetails");

} // namespace

class TestApplyFormQueryFram : public QObject {
    Q_OBJECT
    std::unique_ptr<TQueryFrameServer> FServer;
    TApplyFormQueryFrame* FFrame = nullptr;

    json LastSearch() const { return FServer->LastBody(SearchPath); }

private slots:
    void initTestCase() {
        FServer = std::make_unique<TQueryFrameServer>();
        // Three rows with a total of 45, so that the pager has further pages to go to. The details
        // answer has only two rows, which lets the export test tell which of the answers was
        // counted.
        FServer->AnswerTransport(SearchPath, {{"dataList", Forms(3)}, {"RecordAmount", 45}});
        FServer->AnswerTransport(DetailsPath, {{"dataList", json::array({{{"Code", "F0"}}, {{"Code", "F1"}}})}});
        // Registers the stub for the whole range of kinds, so a form of any kind in the rows can
        // be opened without its real frame.
        for (int kind = atCardApply; kind <= atActivityApply; ++kind)
            RegisterApplyFrame<TStubApplyFrame>(TLumoApplyType(kind));
    }
    // The requests are cleared before the frame opens, because opening sends the first search and
    // firstPageWithoutFilter() expects to count exactly that one.
    void init() {
        FServer->ClearRequests();
        FFrame = CreateFrame<TApplyFormQueryFrame>(FServer->Host());
        FFrame->UpdateUI();
    }
    void cleanup() { delete FFrame; }
    void cleanupTestCase() { FServer.reset(); }

    void firstPageWithoutFilter() {
        QCOMPARE(FServer->Count(SearchPath), 1);
        const json body = LastSearch();
        QCOMPARE(body["ApplyType"].get<int>(), -1);
        QCOMPARE(body["ApplyChildType"].get<int>(), 0);
        QCOMPARE(body["ApplyState"].get<int>(), -1);
        QCOMPARE(body["CurrentPage"].get<int>(), 1);
        QCOMPARE(JsonValueText(body["ApplySubmitBeginTime"]), QString());
        // Export is off until a kind is chosen. The export tests therefore set cbApplyType first,
        // as triggering a disabled action does nothing.
        QVERIFY(!FFrame->acExport()->isEnabled());
        QCOMPARE(FFrame->mtApplyData()->RecordCount(), 3);
        QCOMPARE(FFrame->PageFrame()->RecordCount(), 45);
        // States and kinds show their names.
        const QAbstractItemModel* view = FFrame->dgApplyData()->model();
        QCOMPARE(view->index(0, 5).data().toString(), QString()); // 0 is not one of the states
        QCOMPARE(view->index(1, 5).data().toString(), QStringLiteral("审批中"));
        QCOMPARE(view->index(0, 3).data().toString(), QStringLiteral("分支加密锁申请"));
        QCOMPARE(view->index(1, 3).data().toString(), QStringLiteral("增删产品申请"));
    }

    // One kind index stands for a pair of kind and child kind: index 6 is sent as 2 and 1, index 2
    // as 0 and 2. The state combo has an order of its own, with indexes 0, 1, 2 and 3 sent as 3,
    // 2, 4 and 5. The receiver goes out for the two hand-over kinds, 3 and 6, and stays empty in
    // the other rows although the button shows a name.
    void filterSent_data() {
        QTest::addColumn<int>("kindIndex");
        QTest::addColumn<int>("stateIndex");
        QTest::addColumn<int>("applyType");
        QTest::addColumn<int>("childType");
        QTest::addColumn<int>("applyState");
        QTest::addColumn<QString>("receiver");
        QTest::newRow("big-customer return, refused") << 6 << 2 << 2 << 1 << 4 << QString();
        QTest::newRow("card hand-over keeps its receiver") << 4 << 0 << 3 << 0 << 3 << QStringLiteral("李四");
        QTest::newRow("account hand-over keeps its receiver") << 9 << 3 << 6 << 0 << 5 << QStringLiteral("李四");
        QTest::newRow("personal non-sales card, in approval") << 2 << 1 << 0 << 2 << 2 << QString();
    }
    void filterSent() {
        QFETCH(int, kindIndex);
        QFETCH(int, stateIndex);
        FFrame->cbApplyType()->setCurrentIndex(kindIndex);
        FFrame->cbApplyState()->setCurrentIndex(stateIndex);
        // Set after the kind, since changing to a kind without a receiver resets the button text.
        FFrame->btnReceiver()->setText(QStringLiteral("李四")); // as the user picker leaves it
        FFrame->edtSearch()->setText(QStringLiteral("O'Brien"));
        FFrame->acSearch()->trigger();
        const json body = LastSearch();
        QTEST(body["ApplyType"].get<int>(), "applyType");
        QTEST(body["ApplyChildType"].get<int>(), "childType");
        QTEST(body["ApplyState"].get<int>(), "applyState");
        QTEST(JsonValueText(body["Receiver"]), "receiver");
        QCOMPARE(JsonValueText(body["SearchContent"]), QStringLiteral("O'Brien"));
        QVERIFY(FFrame->acExport()->isEnabled());
    }

    void receiverChosenWithTheUserPicker() {
        FServer->AnswerTransport(
            TQueryFrameServer::OlderPath("user/dataset"),
            {{"UserDataSet", TableText(json::array({{{"user_id", 41}, {"user_name", "王五"}}}))}, {"RecordCount", 1}});
        FFrame->cbApplyType()->setCurrentIndex(9); // 交接客户账号
        // The hook runs when the picker is shown and accepts it at once, taking the only user the
        // server offers. It has to be set before the action is triggered. The previous hook is put
        // back right afterwards, so that overlays of later tests are not treated as user pickers.
        auto previous = TModalFrame::SetShownHook([](TModalFrame* overlay) {
            auto* picker = qobject_cast<TUserSelectFrame*>(overlay->Frame());
            QVERIFY(picker);
            picker->acOk()->trigger();
        });
        FFrame->acSelectReceiver()->trigger();
        TModalFrame::SetShownHook(previous);
        QCOMPARE(JsonValueText(FServer->LastBody(TQueryFrameServer::OlderPath("user/dataset"))["RoleTypes"]),
                 QStringLiteral("0"));
        QCOMPARE(FFrame->btnReceiver()->text(), QStringLiteral("王五"));
        // The button keeps both parts of the choice, the name as its text and the user id 41 as
        // its tag. The search sends the name.
        QCOMPARE(LumoModuleWidgets::Tag(FFrame->btnReceiver()), 41);
        FFrame->acSearch()->trigger();
        QCOMPARE(JsonValueText(LastSearch()["Receiver"]), QStringLiteral("王五"));
    }

    // Moving from a hand-over kind to index 3 puts the caption back and disables the button.
    // Returning to index 4 does not bring the old name back, and the caption itself must not be
    // sent as a receiver, hence the empty text at the end.
    void receiverDroppedWithAnotherKind() {
        FFrame->cbApplyType()->setCurrentIndex(4);
        QVERIFY(FFrame->btnReceiver()->isEnabled());
        FFrame->btnReceiver()->setText(QStringLiteral("李四"));
        FFrame->cbApplyType()->setCurrentIndex(3);
        QCOMPARE(FFrame->btnReceiver()->text(), QStringLiteral("接收人"));
        QVERIFY(!FFrame->btnReceiver()->isEnabled());
        FFrame->cbApplyType()->setCurrentIndex(4);
        FFrame->acSearch()->trigger();
        QCOMPARE(JsonValueText(LastSearch()["Receiver"]), QString());
    }

    void submitRangeStaysUntilClear() {
        FFrame->edtApplySubmitTime()->SetRange(platform::TDateTime::FromDate(2026, 11, 1),
                                               platform::TDateTime::FromDate(2026, 11, 30));
        QCOMPARE(FFrame->edtApplySubmitTime()->text(), QStringLiteral("[2026-11-01]~[2026-11-30]"));
        FFrame->acSearch()->trigger();
        QCOMPARE(JsonValueText(LastSearch()["ApplySubmitBeginTime"]), QStringLiteral("2026-11-01 00:00:00"));
        // The end day counts whole.
        QCOMPARE(JsonValueText(LastSearch()["ApplySubmitEndTime"]), QStringLiteral("2026-11-30 23:59:59"));
        // Paging builds its request from the range still in the field, so the next page has the
        // same bounds as the search.
        FFrame->PageFrame()->acNextPage()->trigger();
        QCOMPARE(JsonValueText(LastSearch()["ApplySubmitEndTime"]), QStringLiteral("2026-11-30 23:59:59"));

        const int before = FServer->Count(SearchPath);
        FFrame->acClear()->trigger();
        QCOMPARE(FServer->Count(SearchPath), before); // Clear alone does not query
        QCOMPARE(FFrame->edtApplySubmitTime()->text(), QStringLiteral("申请时间"));
        // Clear resets the tag along with the caption. The search after it sends an empty begin
        // time, so the caption is not taken for a date.
        QCOMPARE(LumoModuleWidgets::Tag(FFrame->edtApplySubmitTime()), 0);
        FFrame->acSearch()->trigger();
        QCOMPARE(JsonValueText(LastSearch()["ApplySubmitBeginTime"]), QString());
    }

    // Takes the way through the calendar popup instead of SetRange(). The popup has to know which
    // field it serves, and clicking the button with tag 1 writes the range into that field. The
    // search then sends the same form of bounds as in submitRangeStaysUntilClear().
    void rangeChosenInThePopup() {
        FFrame->actedtApplySubmitTime()->trigger();
        TDateRangeFrame* popup = DateRangeFrame();
        QCOMPARE(popup->CurrentControl(), static_cast<QWidget*>(FFrame->edtApplySubmitTime()));
        popup->MonthCalendarBegin()->setSelectedDate(QDate(2026, 10, 3));
        popup->MonthCalendarEnd()->setSelectedDate(QDate(2026, 10, 9));
        popup->ButtonByTag(1)->click();
        QCOMPARE(FFrame->edtApplySubmitTime()->text(), QStringLiteral("[2026-10-03]~[2026-10-09]"));
        QCOMPARE(FFrame->edtApplySubmitTime()->toolTip(), QStringLiteral("[2026-10-03]~[2026-10-09]"));
        FFrame->acSearch()->trigger();
        QCOMPARE(JsonValueText(LastSearch()["ApplySubmitBeginTime"]), QStringLiteral("2026-10-03 00:00:00"));
        QCOMPARE(JsonValueText(LastSearch()["ApplySubmitEndTime"]), QStringLiteral("2026-10-09 23:59:59"));
    }

    // The pager moves on from page 2 to page 3 although the search text has changed, and the new
    // text goes out with that request. Only a search returns to page 1.
    void pageChangeKeepsPageUnderNewFilter() {
        FFrame->PageFrame()->acNextPage()->trigger();
        QCOMPARE(LastSearch()["CurrentPage"].get<int>(), 2);
        FFrame->edtSearch()->setText(QStringLiteral("新"));
        FFrame->PageFrame()->acNextPage()->trigger();
        QCOMPARE(LastSearch()["CurrentPage"].get<int>(), 3);
        QCOMPARE(JsonValueText(LastSearch()["SearchContent"]), QStringLiteral("新"));
        FFrame->acSearch()->trigger();
        QCOMPARE(LastSearch()["CurrentPage"].get<int>(), 1);
    }

    void applyFormInfosPerKind() {
        platform::TMemTableEh table;
        LumoModuleWidgets::AddFields(
            table, {{QStringLiteral("id"), platform::ftString}, {QStringLiteral("apply_type"), platform::ftInteger}});
        // Kind 3 occurs twice, to check that ids are joined by commas in row order. Kind 12 lies
        // outside 0 to 8, so "e" must not appear in the result.
        const QList<QPair<QString, int>> rows = {{"a", 3}, {"b", 0}, {"c", 3}, {"d", 8}, {"e", 12}};
        for (const auto& [id, kind] : rows) {
            const int row = table.AppendRow();
            table.SetText(row, 0, id);
            table.SetInteger(row, 1, kind);
        }
        const QList<TLumoApplyFormInfo> infos = TApplyFormQueryFrame::BuildApplyFormInfos(table);
        // There is one entry per kind, placed at the index equal to the kind, and kinds without
        // forms keep an empty id list. The details request depends on this fixed shape.
        QCOMPARE(infos.size(), 9);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(int(infos[i].ApplyFormType), i);
        QCOMPARE(infos[0].ApplyFormIds, QStringLiteral("b"));
        QCOMPARE(infos[3].ApplyFormIds, QStringLiteral("a,c"));
        QCOMPARE(infos[8].ApplyFormIds, QStringLiteral("d"));
        QCOMPARE(infos[1].ApplyFormIds, QString());
    }

    void exportWritesDetailsOfAllForms() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("forms.xlsx"));
        FFrame->cbApplyType()->setCurrentIndex(0);
        // Cleared after the kind is chosen, so the requests read below belong to the export.
        FServer->ClearRequests();
        TLumoPromptScript prompts({IDYES});
        prompts.AddFileName(file);
        FFrame->acExport()->trigger();
        const json search = LastSearch();
        QCOMPARE(search["CurrentPage"].get<int>(), -1);
        // The largest 32-bit int as page size, together with page -1, asks for all forms at once.
        QCOMPARE(search["RecordCountPerPage"].get<int>(), 2147483647);
        const json details = FServer->LastBody(DetailsPath);
        // The three forms have kinds 0, 1 and 2, so those entries hold one id each. Entry 5 is
        // still sent, with no ids.
        QCOMPARE(int(details["FormApplyList"].size()), 9);
        QCOMPARE(JsonValueText(details["FormApplyList"][0]["ApplyFormIds"]), QStringLiteral("id0"));
        QCOMPARE(JsonValueText(details["FormApplyList"][1]["ApplyFormIds"]), QStringLiteral("id1"));
        QCOMPARE(JsonValueText(details["FormApplyList"][5]["ApplyFormIds"]), QString());
        QVERIFY(QFileInfo::exists(file));
        // Counts the detail rows written, 2, and not the three forms found by the search.
        QCOMPARE(prompts.Messages().last(), QStringLiteral("导出完成，共 2 条记录！"));
        QCOMPARE(FServer->Service()->ProgressDepth(), 0);
        QCOMPARE(FServer->Service()->ProgressMessages().last(), QStringLiteral("导出过程可能需要一些时间，请稍等..."));
    }

    // A page the server fails reaches the handler once and leaves the page table empty; the pager
    // shows the page and total it showed before.
    void failedPageKeepsThePager_data() { TPageQueryFailureServer::AddRows(); }
    // Uses a server of its own, so that the failures do not touch the answers shared by the other
    // tests. The ports are switched before the frame is created, which makes its first page come
    // from that server too. Locals are destroyed in reverse order: the frame goes first, then the
    // guard restores the ports, even after a failed check, and the local server goes last.
    void failedPageKeepsThePager() {
        QFETCH(int, failure);
        TPageQueryFailureServer local;
        local.Server().AnswerTransport(SearchPath, {{"dataList", Forms(3)}, {"RecordAmount", 45}});
        LumoServerEndpoints::SetTestPorts(local.Server().Port(), 0);
        const auto back = qScopeGuard([this] { LumoServerEndpoints::SetTestPorts(FServer->Port(), 0); });
        std::unique_ptr<TApplyFormQueryFrame> frame(CreateFrame<TApplyFormQueryFrame>(FServer->Host()));
        frame->UpdateUI();
        CheckFailedPageKeepsThePager(
            frame.get(), frame->PageFrame(), [&] { return frame->mtApplyData()->RecordCount(); }, local, failure,
            SearchPath);
        // Taken after the failed page, so the comparison below covers only what the failed search
        // does to the pager.
        const QStringList before = PagerShows(frame->PageFrame());
        // A search that fails as well leaves it there too.
        QVERIFY_RAISED_AT_BOUNDARY(frame->acSearch()->trigger());
        QCOMPARE(PagerShows(frame->PageFrame()), before);
        QCOMPARE(FServer->Service()->ProgressDepth(), 0);
    }

    // The search succeeds and the details request fails, so the export breaks off halfway with the
    // progress display already in use. The depth must be back at 0 all the same.
    void exportFailureStillEndsProgress() {
        FFrame->cbApplyType()->setCurrentIndex(0);
        FServer->Answer(DetailsPath, 500);
        TLumoPromptScript prompts({IDYES});
        prompts.AddFileName(QDir::temp().filePath(QStringLiteral("never.xlsx")));
        QVERIFY_RAISED_AT_BOUNDARY(FFrame->acExport()->trigger());
        // Replaces the failing answer before the checks, since a failed check would return and
        // leave the 500 in place. From here on DetailsPath answers with an empty list, so a test
        // that needs detail rows has to set them itself.
        FServer->AnswerTransport(DetailsPath, {{"dataList", json::array()}});
        QCOMPARE(FServer->Service()->ProgressDepth(), 0);
        // Only the error is reported: no completion for a file never written.
        for (const QString& message : prompts.Messages())
            QVERIFY2(!message.startsWith(QStringLiteral("导出完成")), qPrintable(message));
    }

    // The one question comes before any request, so declining it leaves the server untouched.
    void exportDeclinedSendsNothing() {
        FFrame->cbApplyType()->setCurrentIndex(0);
        FServer->ClearRequests();
        TLumoPromptScript prompts({IDNO});
        FFrame->acExport()->trigger();
        QCOMPARE(FServer->RequestCount(), 0);
        QCOMPARE(prompts.Count(), 1);
    }

    void doubleClickOpensFormReadOnly() {
        // The service keeps the requests of earlier tests, so the check is on the increase by one
        // and the last entry.
        const int before = int(FServer->Service()->DetailRequests().size());
        // The last of the three rows, whose id is "id2". Column 1 only makes the row current.
        FFrame->dgApplyData()->setCurrentIndex(FFrame->dgApplyData()->model()->index(2, 1)); // type 2, child 2
        FFrame->OpenCurrentRow();
        QCOMPARE(int(FServer->Service()->DetailRequests().size()), before + 1);
        const auto& request = FServer->Service()->DetailRequests().last();
        QCOMPARE(request.Title, GetApplyTypeName(atReturnApply, 2));
        auto* context = request.Frame->ContextAs<TBaseApplyFrameContext>();
        QVERIFY(context);
        QCOMPARE(context->ApplyId(), QStringLiteral("id2"));
        QCOMPARE(context->ApplyMode(), amView);
        QCOMPARE(context->ApplyEditMode(), aemRemain);
        // Kinds run from 0 to 8, so 9 is the first value past them and opens nothing.
        QVERIFY(!TApplyFormQueryFrame::OpenApplyForm(9, 0, QStringLiteral("x")));
    }
};

QTEST_MAIN(TestApplyFormQueryFram)
#include "tst_ApplyFormQueryFram.moc"
