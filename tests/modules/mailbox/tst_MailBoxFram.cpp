/*
 * Runs the four mailbox frames against a loopback HTTP server and checks both the requests they
 * send and what they show. TMailServer answers from scripted data and keeps the requests,
 * TLumoLocalFormService records notifications, opened forms and progress, and TLumoPromptScript
 * answers the prompts. Before each test the replies and the request log are reset, but the records
 * of the form service go on growing, so tests compare them with a count taken earlier. The server
 * address is static state of TMailBoxFrame and has to be set before a frame is opened.
 */
#include "core/session/LumoSessionManager.h"
#include "modules/mailbox/LumoMailBoxFilter.h"
#include "modules/mailbox/LumoMailDisplayModel.h"
#include "modules/mailbox/MailBoxFram.h"
#include "modules/mailbox/MailBoxFramesRegistration.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/DateTimeSelectFram.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoFrameRegisterCenter.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tests/modules/apply/LineGridInput.h"
#include "tests/support/BoundaryCapture.h"
#include "tests/support/GridTexts.h"
#include "tests/support/PageQueryFailure.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using nlohmann::ordered_json;
using namespace LumoMailBoxFilter;

// What a mail opens in these tests: any frame stands for the form's own.
class TProbeApplyFrame : public TBaseFrame {
    Q_OBJECT
protected:
    using TBaseFrame::TBaseFrame;
};

namespace {

// Code and ApplyId are built from the id ("1" gives "C-1" and "A-1"), so a value in a request or a
// form can be traced to its mail. The fixed values are expected further down: WorkFlowNum 7 as the
// approval number of the opened form, ApplyState 2 and UserProcessState 3 as grid texts.
ordered_json Mail(const std::string& id, int applyType, int childType, bool readed, int applyState = 2) {
    return {{"Id", id},
            {"Topic", "topic " + id},
            {"Code", "C-" + id},
            {"Readed", readed},
            {"ApplyType", applyType},
            {"ApplyId", "A-" + id},
            {"WorkFlowNum", 7},
            {"WorkFlowType", 1},
            {"ApplyState", applyState},
            {"UserProcessState", 3},
            {"NextApprovalNames", "甲;乙;丙"},
            {"CreateTime", "2026-12-01 10:00:00"},
            {"AppliorName", "张三"},
            {"ApplyChildType", childType}};
}

// Plays "api/v1/mail/*" and the form details of the export.
class TMailServer : public TLoopbackHttpServer {
public:
    TMailServer() {
        SetHandler([this](const TRecordedRequest& request) { return Handle(request); });
    }
    // Takes effect with the next search request. A frame that has loaded its page keeps the old
    // rows until it queries again.
    void SetMails(const ordered_json& mails) {
        QMutexLocker lock(&FLock);
        FMails = mails;
    }
    void SetReadResult(bool value) {
        QMutexLocker lock(&FLock);
        FReadResult = value;
    }
    // A value other than 200 makes the form details fail with that bare status, while the mail
    // paths go on answering.
    void SetDetailsStatus(int value) {
        QMutexLocker lock(&FLock);
        FDetailsStatus = value;
    }
    // Takes the path without its "/api/v1/" and matches it whole. The list keeps the order of
    // Requests() and is empty when nothing was sent, so first() and last() need a request to be
    // there.
    QList<TRecordedRequest> To(const char* path) const {
        QList<TRecordedRequest> found;
        for (const TRecordedRequest& request : Requests())
            if (request.Path == QByteArray("/api/v1/") + path)
                found << request;
        return found;
    }

private:
    TScriptedReply Handle(const TRecordedRequest& request) {
        // Held for the whole reply. The setters take the same lock and QMutex is not recursive, so
        // calling one of them from here would block for good.
        QMutexLocker lock(&FLock);
        // The same mails come back for every page and filter. The total of 95 is independent of
        // how many are listed and gives the pager further pages to go to; 4 is the number the
        // inbox badge must report.
        if (request.Path == "/api/v1/mail/search")
            return TScriptedReply::Transport({{"dataList", FMails}, {"RecordCount", 95}, {"NotApprovalCount", 4}});
        if (request.Path == "/api/v1/mail/readed")
            return TScriptedReply::Transport({{"Result", FReadResult}});
        if (request.Path == "/api/v1/mail/delete")
            return TScriptedReply::Transport({{"Result", true}});
        // Two forms whatever ids were asked for, the second without a CardDeviceNum. The export's
        // count of 2 comes from here, not from the number of mails.
        if (request.Path == "/api/v1/apply/getapplyformdetails") {
            if (FDetailsStatus != 200)
                return TScriptedReply::Raw(FDetailsStatus);
            return TScriptedReply::Transport(
                {{"dataList", ordered_json::array({{{"Code", "C-1"}, {"UserName", "张三"}, {"CardDeviceNum", "LK1"}},
                                                   {{"Code", "C-2"}, {"UserName", "李四"}}})}});
        }
        // A path not played above fails instead of passing for an empty result.
        return TScriptedReply::Raw(404);
    }

    // Guards the three fields below, which the tests set and the handler reads.
    QMutex FLock;
    ordered_json FMails = ordered_json::array();
    bool FReadResult = true;
    int FDetailsStatus = 200;
};

} // namespace

class TestMailBoxFram : public QObject {
    Q_OBJECT
    std::unique_ptr<TMailServer> FServer;
    // Frames are created on this widget but owned by the pointer Open returns. They live within
    // one test, the host until cleanupTestCase, so a frame is gone before its host.
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;

    // T has to derive from TMailBoxFrame; the base pointer gives every test the same accessors.
    // UpdateUI makes the frame query its first page, which is why tests can read rows straight
    // after Open and why that search counts in the request log.
    template <class T> std::unique_ptr<TMailBoxFrame> Open() {
        std::unique_ptr<TMailBoxFrame> frame(CreateFrame<T>(FHost.get()));
        frame->UpdateUI();
        return frame;
    }
    // The frame of a box kind (mtDraftBox ...); any other kind opens the notification box.
    std::unique_ptr<TMailBoxFrame> OpenBox(int ABox) {
        switch (ABox) {
        case mtDraftBox:
            return Open<TMailDraftBoxFrame>();
        case mtInBox:
            return Open<TMailInBoxFrame>();
        case mtOriginalBox:
            return Open<TMailOriginalBoxFrame>();
        default:
            return Open<TMailNotificationBoxFrame>();
        }
    }
    // Returns a copy, which a later search does not change. At least one search must have been
    // sent since init() emptied the log.
    TRecordedRequest LastSearch() const { return FServer->To("mail/search").last(); }

private slots:
    // The server comes first because the frames need its port, and the host before the form
    // service that is built on it. User 42 is the id the search requests are expected to carry.
    void initTestCase() {
        FServer = std::make_unique<TMailServer>();
        TMailBoxFrame::SetServer(QStringLiteral("http://127.0.0.1"), FServer->Port());
        TLumoSessionManager::Instance()->SetUserId(42);
        // The one kind with a form in these tests. Mails of another kind can be marked read but
        // open nothing.
        RegisterApplyFrame<TProbeApplyFrame>(atHandleApply);
        FHost = std::make_unique<QWidget>();
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
    }
    // Runs backwards through the setup: the service goes before the host it was given, and the
    // static address is cleared before the server behind it disappears.
    void cleanupTestCase() {
        FService.reset();
        FHost.reset();
        TMailBoxFrame::SetServer({}, 0);
        FServer.reset();
    }
    // Runs before every data row too. The three mails land in rows 0 to 2: unread of the
    // registered kind 3, already read of kind 0 with child type 2, and unread of the unknown kind
    // 11. The log is emptied last, so a test counts its own requests from zero.
    void init() {
        FServer->SetMails(
            ordered_json::array({Mail("1", 3, 0, false), Mail("2", 0, 2, true), Mail("3", 11, 0, false)}));
        FServer->SetReadResult(true);
        FServer->SetDetailsStatus(200);
        FServer->ClearRequests();
    }

    void registration() {
        RegisterMailBoxFrames();
        const TLumoFrameClassGroup* group = TLumoFrameClassManager::Instance()->FindGroup(QStringLiteral("稿件箱"));
        QVERIFY(group);
        const QStringList names = {QStringLiteral("收件箱"), QStringLiteral("通知箱"), QStringLiteral("原稿箱"),
                                   QStringLiteral("草稿箱")};
        // Paired with the names by position: as the order rises from 0 to 3, the right bit falls
        // from 25 to 22.
        const int bits[] = {25, 24, 23, 22};
        for (int i = 0; i < names.size(); ++i) {
            const TLumoFrameClassItem* item = group->FindItem(names.at(i));
            // QVERIFY leaves the test on failure, so a missing item is reported before it is
            // dereferenced below.
            QVERIFY(item);
            QCOMPARE(item->FrameClassInfo().Order, i);
            QCOMPARE(item->FrameClassInfo().RightBit, bits[i]);
            QCOMPARE(item->ImageIndex(), i);
        }
    }

    // The buttons of the actions a box does without are hidden, not shown greyed.
    void buttonsOfHiddenActionsAreHidden_data() {
        // "shown" names the buttons that stay; those of the three checked that are not listed must
        // be hidden.
        QTest::addColumn<int>("box");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("draft box") << int(mtDraftBox) << QStringList{"btnSelectAll", "btnDelete"};
        QTest::newRow("inbox") << int(mtInBox) << QStringList{"btnExport"};
        QTest::newRow("original box") << int(mtOriginalBox) << QStringList{};
        QTest::newRow("notification box") << int(mtNotificationBox) << QStringList{};
    }
    void buttonsOfHiddenActionsAreHidden() {
        QFETCH(int, box);
        QFETCH(QStringList, shown);
        std::unique_ptr<TMailBoxFrame> frame = OpenBox(box);
        for (const QString name :
             {QStringLiteral("btnSelectAll"), QStringLiteral("btnDelete"), QStringLiteral("btnExport")}) {
            auto* button = frame->findChild<QToolButton*>(name);
            QVERIFY2(button, qPrintable(name));
            // The frame is never shown here, so isVisible() would be false for each button.
            // isVisibleTo asks whether the button would appear once the frame does.
            QVERIFY2(button->isVisibleTo(frame.get()) == shown.contains(name), qPrintable(name));
        }
        // Searching stays possible in every box. This also catches a toolbar hidden as a whole,
        // which the empty lists would let through.
        QVERIFY(frame->findChild<QToolButton*>(QStringLiteral("btnSearch"))->isVisibleTo(frame.get()));
    }

    // -1 stands for no choice in applyType and myApproval, as 0 is a real value of both. The
    // expected texts are compared character by character, including the blanks around the
    // wf_user_id conditions.
    void fingerprint_data() {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<int>("applyType");
        QTest::addColumn<int>("childType");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("myApproval");
        QTest::addColumn<bool>("range");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << "" << -1 << 0 << "" << -1 << false << "";
        QTest::newRow("topic trimmed") << " abc " << -1 << 0 << "" << -1 << false << "topic like '%abc%'";
        QTest::newRow("card kind has a child type")
            << "" << 0 << 2 << "" << -1 << false << "apply_type_id = 0 and apply_child_type = 2";
        QTest::newRow("hand-card kind has none") << "" << 3 << 0 << "" << -1 << false << "apply_type_id = 3";
        // One choice in the list covers two state ids here, whereas the closed state below maps to
        // a single one.
        QTest::newRow("in approval is two states")
            << "" << -1 << 0 << "审批中" << -1 << false << "apply_state_id in (2, 1)";
        QTest::newRow("closed state") << "" << -1 << 0 << "已结案_拒绝" << -1 << false << "apply_state_id in (4)";
        QTest::newRow("mine approved") << "" << -1 << 0 << "" << 0 << false << " wf_user_id = 42 ";
        QTest::newRow("others approved") << "" << -1 << 0 << "" << 2 << false << " wf_user_id <> 42 ";
        // Conditions are joined with " and ", and the one for choice 3 brings its own outer
        // blanks, hence the doubled blanks around it. The end day is extended to 23:59:59 so that
        // its mails fall within the range.
        QTest::newRow("range with kind")
            << "" << 1 << 0 << "" << 3 << true
            << "apply_type_id = 1 and  apply_state_id  = 5  and create_time between '2026-12-01' and "
               "'2026-12-03 23:59:59'";
    }
    void fingerprint() {
        QFETCH(QString, topic);
        QFETCH(int, applyType);
        QFETCH(int, childType);
        QFETCH(QString, state);
        QFETCH(int, myApproval);
        QFETCH(bool, range);
        QFETCH(QString, expected);
        TMailFilterInput input;
        input.Topic = topic;
        input.ApplyType = applyType;
        input.ApplyChildType = childType;
        input.ApplyStateText = state;
        input.MyApproval = myApproval;
        input.HasRange = range;
        // The dates are filled in for every row, so the rows without a range also prove that
        // HasRange, not the dates, decides about the create_time condition.
        input.BeginTime = platform::TDateTime::FromDate(2026, 12, 1);
        input.EndTime = platform::TDateTime::FromDate(2026, 12, 3);
        QCOMPARE(SearchFingerprint(input, 42), expected);
    }

    // The process states each box sends, by my-approval choice (-1: none).
    void processStatesSent_data() {
        // The trailing comma is part of the text sent. Without a choice the inbox asks for states
        // 3 to 7, and a choice narrows that: 0 gives 4 and 5, 1 gives 3, 3 gives 7.
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("states");
        QTest::newRow("inbox, no choice") << int(mtInBox) << -1 << "3,4,5,6,7,";
        QTest::newRow("inbox, approved") << int(mtInBox) << 0 << "4,5,";
        QTest::newRow("inbox, not approved") << int(mtInBox) << 1 << "3,";
        QTest::newRow("inbox, revoked") << int(mtInBox) << 3 << "7,";
        QTest::newRow("original box") << int(mtOriginalBox) << -1 << "1,";
        QTest::newRow("draft box") << int(mtDraftBox) << -1 << "0,";
        QTest::newRow("notification box sends nothing") << int(mtNotificationBox) << -1 << "";
    }
    void processStatesSent() {
        QFETCH(int, box);
        QFETCH(int, choice);
        QFETCH(QString, states);
        std::unique_ptr<TMailBoxFrame> frame = OpenBox(box);
        // Open has already searched without a choice, so the search has to be triggered again
        // after setting it. An index of -1 leaves the combo box without a selection.
        frame->cbMyApproval()->setCurrentIndex(choice);
        frame->acSearch()->trigger();
        QCOMPARE(LastSearch().Field("ProcessStateList"), states);
        QCOMPARE(LastSearch().Field("MailType"), QString::number(box));
        QCOMPARE(LastSearch().Field("UserId"), QStringLiteral("42"));
        // An empty kind or state is sent as -1, not as an empty field, because 0 would name a
        // kind.
        QCOMPARE(LastSearch().Field("ApplyType"), QStringLiteral("-1"));
        QCOMPARE(LastSearch().Field("ApplyState"), QStringLiteral("-1"));
    }

    void filterRecordSent() {
        auto frame = Open<TMailInBoxFrame>();
        frame->edtTopic()->setText(QStringLiteral("主题"));
        // The position in the list is not the kind: entry 6 has to arrive as apply type 2 with
        // child type 1.
        frame->cbApplyType()->setCurrentIndex(6); // "大客户退锁"
        frame->cbApplyState()->setCurrentIndex(frame->cbApplyState()->findText(QStringLiteral("已结案_撤回")));
        // The date popup is opened by a real click on the field, so the window has to be on screen
        // first.
        frame->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame->window()));
        QTest::mouseClick(frame->edtStartTime(), Qt::LeftButton);
        TDateRangeFrame* popup = DateRangeFrame();
        // The popup is reached through a global function and serves the field that opened it.
        // Checking the field first makes sure the dates below go to the right one.
        QCOMPARE(popup->CurrentControl(), static_cast<QWidget*>(frame->edtStartTime()));
        popup->MonthCalendarBegin()->setSelectedDate(QDate(2026, 1, 2));
        popup->MonthCalendarEnd()->setSelectedDate(QDate(2026, 1, 5));
        // The picked dates reach the field through this button, and the text in brackets shows
        // that they did.
        QTest::mouseClick(popup->ButtonByTag(1), Qt::LeftButton);
        QCOMPARE(frame->edtStartTime()->text(), QStringLiteral("[2026-01-02]~[2026-01-05]"));
        // Clicks the button instead of triggering the action, so the link between the two is
        // covered as well.
        QTest::mouseClick(frame->findChild<QAbstractButton*>(QStringLiteral("btnSearch")), Qt::LeftButton);
        // Kept as a copy, since the search after clearing becomes the new last one.
        const TRecordedRequest search = LastSearch();
        QCOMPARE(search.Field("MailTopic"), QStringLiteral("主题"));
        QCOMPARE(search.Field("ApplyType"), QStringLiteral("2"));
        QCOMPARE(search.Field("ApplyChildType"), QStringLiteral("1"));
        QCOMPARE(search.Field("ApplyState"), QStringLiteral("5"));
        QCOMPARE(search.Field("MailCreateBeginDate"), QStringLiteral("2026-01-02 00:00:00"));
        // The mails of the end day are found too.
        QCOMPARE(search.Field("MailCreateEndDate"), QStringLiteral("2026-01-05 23:59:59"));

        // Clearing puts the caption back into the date field and, with no kind left, disables the
        // export. The search that follows proves that the stored range and topic are gone too, not
        // just their display.
        frame->acClear()->trigger();
        QCOMPARE(frame->edtStartTime()->text(), QStringLiteral("收件时间"));
        QCOMPARE(frame->cbApplyType()->currentIndex(), -1);
        QVERIFY(!frame->acExport()->isEnabled());
        frame->acSearch()->trigger();
        QCOMPARE(LastSearch().Field("MailCreateBeginDate"), QString());
        QCOMPARE(LastSearch().Field("MailTopic"), QString());
    }

    // Every inbox page query reports the count, the one of each UI update too.
    void inboxBadgeOnEveryQuery() {
        // Taken before Open, because the query made while opening reports a count as well.
        const int before = int(FService->Notifications().size());
        auto frame = Open<TMailInBoxFrame>();
        frame->UpdateUI();
        frame->PageFrame()->acNextPage()->trigger();
        const auto& notes = FService->Notifications();
        // The request log began empty while the service log may hold notes of earlier tests, so
        // the growth of one is compared with the size of the other. Opening, the extra UpdateUI
        // and the page change make at least three.
        QCOMPARE(int(notes.size()) - before, int(FServer->To("mail/search").size()));
        QVERIFY(notes.size() - before >= 3);
        QCOMPARE(notes.last().Sender, frame.get());
        QCOMPARE(notes.last().Event, LumoEventUnApprovalCount);
        QCOMPARE(notes.last().Message, 4);

        // The draft box gets the same reply, NotApprovalCount included, but must not pass it on as
        // the inbox badge.
        const int inboxNotes = int(notes.size());
        auto draft = Open<TMailDraftBoxFrame>();
        draft->acSearch()->trigger();
        QCOMPARE(int(FService->Notifications().size()), inboxNotes);
    }

    void filterChangeThenPageChangeQueriesPage1() {
        auto frame = Open<TMailInBoxFrame>();
        frame->PageFrame()->acNextPage()->trigger();
        QCOMPARE(LastSearch().Field("CurrentPage"), QStringLiteral("2"));
        // The topic is changed without a search. The page number 2 belongs to the old filter, so
        // the next step must ask for page 1 of the new one instead of page 3, and the step after
        // that goes to 2 as usual.
        frame->edtTopic()->setText(QStringLiteral("X"));
        frame->PageFrame()->acNextPage()->trigger();
        QCOMPARE(LastSearch().Field("CurrentPage"), QStringLiteral("1"));
        QCOMPARE(frame->PageFrame()->CurrentPage(), 1);
        frame->PageFrame()->acNextPage()->trigger();
        QCOMPARE(LastSearch().Field("CurrentPage"), QStringLiteral("2"));
    }

    void deleteWithoutTicksSendsNothing() {
        auto frame = Open<TMailDraftBoxFrame>();
        TLumoPromptScript prompts({IDYES});
        frame->acDelete()->trigger();
        // The confirmation comes before the check for ticks, so both messages appear in this order
        // although there is nothing to delete.
        QCOMPARE(prompts.Messages(), (QStringList{QStringLiteral("确认删除？"), QStringLiteral("没有选中记录！")}));
        QVERIFY(FServer->To("mail/delete").isEmpty());
    }

    void deleteTickedMails() {
        auto frame = Open<TMailDraftBoxFrame>();
        platform::TMemTableEh* mails = frame->mtMail();
        const int selected = mails->FieldByName(QStringLiteral("selected"));
        // Cells can be clicked only once the grid is shown and laid out.
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        // A click in the middle of a wide check cell ticks its row, a second one unticks it.
        QVERIFY(LineGridInput::ClickCellCentre(frame->dgMail(), 0, selected));
        QVERIFY(LineGridInput::ClickCellCentre(frame->dgMail(), 1, selected));
        QVERIFY(LineGridInput::ClickCellCentre(frame->dgMail(), 2, selected));
        // The second click on row 1 unticks it. Rows 0 and 2 remain, which are mails 1 and 3,
        // hence the ids "1,3" below.
        QVERIFY(LineGridInput::ClickCellCentre(frame->dgMail(), 1, selected));
        QVERIFY(mails->AsBoolean(0, selected));
        QVERIFY(!mails->AsBoolean(1, selected));
        QVERIFY(mails->AsBoolean(2, selected));
        // Taken before both answers, so the final count of one more shows that No reloads nothing
        // and that a deletion reloads exactly once.
        const int searches = int(FServer->To("mail/search").size());
        {
            // The inner block ends this script before the one that answers Yes begins.
            TLumoPromptScript prompts({IDNO});
            frame->acDelete()->trigger();
            QVERIFY(FServer->To("mail/delete").isEmpty());
        }
        TLumoPromptScript prompts({IDYES});
        frame->acDelete()->trigger();
        QCOMPARE(FServer->To("mail/delete").size(), 1);
        QCOMPARE(FServer->To("mail/delete").first().Field("Ids"), QStringLiteral("1,3"));
        QCOMPARE(FServer->To("mail/delete").first().Field("MailType"), QString::number(mtDraftBox));
        QCOMPARE(prompts.Messages().last(), QStringLiteral("删除成功"));
        QCOMPARE(int(FServer->To("mail/search").size()), searches + 1);
        // The title box ticks every row of the page.
        QVERIFY(LineGridInput::ClickTitle(frame->dgMail(), selected));
        for (int row = 0; row < mails->RecordCount(); ++row)
            QVERIFY(mails->AsBoolean(row, selected));
    }

    // Opening marks an unread mail read, then opens the form of a known kind in the box's mode.
    void openMail_data() {
        // The row picks one of the mails from init(). readResult is the server's answer to the
        // read mark, and readedAfter the value the table must then hold.
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("readResult");
        QTest::addColumn<int>("readRequests");
        QTest::addColumn<int>("readedAfter");
        QTest::addColumn<bool>("opens");
        QTest::newRow("unread hand-card mail") << 0 << true << 1 << 1 << true;
        // The server answers false, so the mail stays unread in the table, yet the form opens all
        // the same.
        QTest::newRow("refused read mark still opens") << 0 << false << 1 << 0 << true;
        QTest::newRow("read mail is not marked again")
            << 1 << true << 0 << 1 << false; // card kind: not registered here
        QTest::newRow("unknown kind is marked and opens nothing") << 2 << true << 1 << 1 << false;
    }
    void openMail() {
        QFETCH(int, row);
        QFETCH(bool, readResult);
        QFETCH(int, readRequests);
        QFETCH(int, readedAfter);
        QFETCH(bool, opens);
        FServer->SetReadResult(readResult);
        auto frame = Open<TMailInBoxFrame>();
        // The service keeps the forms opened by earlier data rows, so only the growth counts.
        const int before = int(FService->DetailRequests().size());
        frame->OpenMail(row);
        QCOMPARE(int(FServer->To("mail/readed").size()), readRequests);
        // The mails of init() are numbered from 1 and the rows from 0, so row 2 has to send id 3.
        if (readRequests)
            QCOMPARE(FServer->To("mail/readed").first().Field("MailID"), QString::number(row + 1));
        QCOMPARE(int(frame->mtMail()->AsInteger(row, QStringLiteral("readed"))), readedAfter);
        QCOMPARE(int(FService->DetailRequests().size()) - before, opens ? 1 : 0);
        if (opens) {
            const auto& request = FService->DetailRequests().last();
            QCOMPARE(request.Title, QStringLiteral("交接锁申请"));
            // "A-1" fits every row that gets here, since only row 0 has a registered kind. The
            // approval number 7 is the WorkFlowNum of the mail, and the inbox opens the form for
            // approval.
            auto* context = request.Frame->ContextAs<TBaseApplyFrameContext>();
            QVERIFY(context);
            QCOMPARE(context->ApplyId(), QStringLiteral("A-1"));
            QCOMPARE(context->ApplyMode(), amApproval);
            QCOMPARE(context->ApprovalNum(), 7);
            QCOMPARE(context->ApplyEditMode(), aemRemain);
        }
    }

    // The same mail, number 1, is opened from two boxes: the draft box gives its form in edit mode
    // and the original box in view mode, while openMail above finds approval mode for the inbox.
    void modeByBox() {
        auto draft = Open<TMailDraftBoxFrame>();
        draft->OpenMail(0);
        QCOMPARE(FService->DetailRequests().last().Frame->ContextAs<TBaseApplyFrameContext>()->ApplyMode(), amEdit);
        auto original = Open<TMailOriginalBoxFrame>();
        original->OpenMail(0);
        QCOMPARE(FService->DetailRequests().last().Frame->ContextAs<TBaseApplyFrameContext>()->ApplyMode(), amView);
    }

    void exportJoinsFormIdsByKind() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("forms.xlsx"));
        auto frame = Open<TMailInBoxFrame>();
        QVERIFY(!frame->acExport()->isEnabled());
        // The export is enabled once a kind is chosen, even the first in the list at index 0.
        frame->cbApplyType()->setCurrentIndex(0);
        QVERIFY(frame->acExport()->isEnabled());
        // Set after the frame has loaded, so its own table still holds the three mails of init().
        // Finding A-4 in the request below proves that the export asks the server anew.
        FServer->SetMails(ordered_json::array(
            {Mail("1", 3, 0, false), Mail("2", 0, 2, true), Mail("4", 3, 0, true), Mail("3", 11, 0, false)}));
        TLumoPromptScript prompts({IDYES});
        // Answers the question for the target file, which follows the confirmation.
        prompts.AddFileName(file);
        frame->acExport()->trigger();
        const TRecordedRequest all = LastSearch();
        // Page 0 with 0 records per page marks the export's own search, in contrast to the
        // numbered pages of the pager.
        QCOMPARE(all.Field("CurrentPage"), QStringLiteral("0"));
        QCOMPARE(all.Field("RecordCountPerPage"), QStringLiteral("0"));
        const ordered_json forms = FServer->To("apply/getapplyformdetails").first().Json()["FormApplyList"];
        // The list has nine entries, with or without mails. Mails 1 and 4 share kind 3 and are
        // joined in entry 3, mail 2 of kind 0 stands in entry 0, and entry 1 stays with empty ids.
        // Mail 3 of kind 11 lies beyond the list.
        QCOMPARE(int(forms.size()), 9);
        QCOMPARE(QString::fromStdString(forms[0]["ApplyFormIds"].get<std::string>()), QStringLiteral("A-2"));
        QCOMPARE(QString::fromStdString(forms[3]["ApplyFormIds"].get<std::string>()), QStringLiteral("A-1,A-4"));
        QCOMPARE(QString::fromStdString(forms[1]["ApplyFormIds"].get<std::string>()), QString());
        // Counts the forms the server returned, not the four mails found; the closing message
        // gives the same number.
        QCOMPARE(frame->mtExportCard()->RecordCount(), 2);
        QVERIFY(QFile::exists(file));
        QCOMPARE(prompts.Messages().last(), QStringLiteral("导出完成，共 2 条记录！"));
        // Back at 0, so each progress display that was started has been ended.
        QCOMPARE(FService->ProgressDepth(), 0);
        QCOMPARE(FService->ProgressMessages().last(), QStringLiteral("导出过程可能需要一些时间，请稍等..."));
    }

    void exportFailureEndsProgressAndReports() {
        QTemporaryDir dir;
        auto frame = Open<TMailInBoxFrame>();
        // Needed to enable the export action; without a kind the failing request would never be
        // sent.
        frame->cbApplyType()->setCurrentIndex(0);
        FServer->SetDetailsStatus(500);
        TLumoPromptScript prompts({IDYES});
        prompts.AddFileName(dir.filePath(QStringLiteral("x.xlsx")));
        // The status 500 surfaces as an error raised out of the action, and the macro expects it
        // at the boundary. The progress must still be back at 0 afterwards, or the display would
        // stay up.
        QVERIFY_RAISED_AT_BOUNDARY(frame->acExport()->trigger());
        QCOMPARE(FService->ProgressDepth(), 0);
        // Only the error is reported: no completion for a file never written.
        for (const QString& message : prompts.Messages())
            QVERIFY2(!message.startsWith(QStringLiteral("导出完成")), qPrintable(message));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.xlsx"))));
    }

    void exportNeedsYesAndFile() {
        auto frame = Open<TMailInBoxFrame>();
        // With a kind chosen the action is enabled, so it is the answer No that stops the export
        // here and not a disabled button.
        frame->cbApplyType()->setCurrentIndex(0);
        TLumoPromptScript prompts({IDNO});
        frame->acExport()->trigger();
        QVERIFY(FServer->To("apply/getapplyformdetails").isEmpty());
        QCOMPARE(FService->ProgressDepth(), 0);
    }

    void nextApprovers_data() {
        QTest::addColumn<QString>("names");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("shown");
        // State 2 is still in approval and shows the names, shortened after the second. In states
        // 3 and 5 nobody is next, so the text is empty however many names the mail carries.
        QTest::newRow("two") << "甲;乙" << 2 << "甲;乙";
        QTest::newRow("three") << "甲;乙;丙" << 2 << "甲;乙等";
        QTest::newRow("closed") << "甲" << 3 << "";
        QTest::newRow("withdrawn") << "甲;乙;丙" << 5 << "";
    }
    void nextApprovers() {
        QFETCH(QString, names);
        QFETCH(int, state);
        QFETCH(QString, shown);
        QCOMPARE(TLumoMailDisplayModel::NextApproversText(names, state), shown);
    }

    // Every value of the page shows whole: the new form numbers and the times of unread mails,
    // drawn in bold, included.
    void everyValueOfThePageShowsWhole_data() {
        QTest::addColumn<int>("box");
        QTest::newRow("收件箱") << int(mtInBox);
        QTest::newRow("原稿箱") << int(mtOriginalBox);
        QTest::newRow("通知箱") << int(mtNotificationBox);
    }
    void everyValueOfThePageShowsWhole() {
        QFETCH(int, box);
        ordered_json mails = ordered_json::array();
        for (int i = 1; i <= 12; ++i) {
            // Every third mail is read: 3, 6, 9 and 12. The others, the first row among them, are
            // unread and drawn bold, which takes more width.
            ordered_json mail = Mail(std::to_string(i), 10, 0, i % 3 == 0);
            // Pads the number to four digits: 1 gives "0001" and 12 gives "0012", so all codes are
            // equally long.
            mail["Code"] = "ZH-20261217-" + std::string(i < 10 ? "000" : "00") + std::to_string(i);
            mail["Topic"] = "会话用户@总部（研发部）@账号交接申请";
            // The remainder keeps the minute at one digit after the fixed 0: mail 12 gets 10:02:00
            // and mail 10 gets 10:00:00.
            mail["CreateTime"] = "2026-12-17 10:0" + std::to_string(i % 10) + ":00";
            mails.push_back(mail);
        }
        FServer->SetMails(mails);
        auto frame = OpenBox(box);
        frame->window()->resize(1024, 700);
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        // Set again after showing, so that the widths are judged at 1024 whatever size the window
        // took on appearing.
        frame->window()->resize(1024, 700);
        QTest::mouseClick(frame->findChild<QAbstractButton*>(QStringLiteral("btnSearch")), Qt::LeftButton);
        // Waits with events running, for at most 20 seconds, until all twelve rows are in the
        // table.
        QTRY_COMPARE_WITH_TIMEOUT(frame->mtMail()->RecordCount(), 12, 20000);
        const QModelIndex firstCode =
            frame->dgMail()->model()->index(0, frame->mtMail()->FieldByName(QStringLiteral("code")));
        // Makes sure the widest case is really on screen. If the first row were not bold, the
        // check for cut cells would prove less than it should.
        QVERIFY(firstCode.data(Qt::FontRole).value<QFont>().bold());
        // The cut cells go into the failure message, one to a line.
        const QStringList cut = GridTexts::CutCells(frame->dgMail());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    void gridShowsStatesAndUnreadBold() {
        auto frame = Open<TMailInBoxFrame>();
        QAbstractItemModel* view = frame->dgMail()->model();
        platform::TMemTableEh* mails = frame->mtMail();
        const int state = mails->FieldByName(QStringLiteral("apply_state_id"));
        const int process = mails->FieldByName(QStringLiteral("process_state"));
        // The table holds the numbers 2 and 3 from Mail(), and the view has to turn them into
        // words.
        QCOMPARE(view->index(0, state).data().toString(), QStringLiteral("审批中"));
        QCOMPARE(view->index(0, process).data().toString(), QStringLiteral("未审批"));
        QVERIFY(view->index(0, 2).data(Qt::FontRole).value<QFont>().bold());
        // Row 1 is a read mail. It must supply no font at all, so the grid uses its own, instead
        // of supplying one that is not bold.
        QVERIFY(!view->index(1, 2).data(Qt::FontRole).isValid());
        // The ticks serve the deletion, which the inbox does not offer.
        QVERIFY(frame->dgMail()->isColumnHidden(mails->FieldByName(QStringLiteral("selected"))));
        // A double-click opens the mail; it never starts editing a cell.
        QCOMPARE(frame->dgMail()->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // A page the server fails reaches the handler once and leaves the page table empty; the pager
    // shows the page and total it showed before, and the badge keeps its count.
    void failedPageKeepsThePager_data() { TPageQueryFailureServer::AddRows(); }
    void failedPageKeepsThePager() {
        QFETCH(int, failure);
        const QByteArray path = "/api/v1/mail/search";
        TPageQueryFailureServer local;
        local.Server().AnswerTransport(path, {{"dataList", ordered_json::array({Mail("1", 3, 0, false)})},
                                              {"RecordCount", 45},
                                              {"NotApprovalCount", 4}});
        // The address is static, so it has to point to the local server before the frame is
        // opened.
        TMailBoxFrame::SetServer(QStringLiteral("http://127.0.0.1"), local.Server().Port());
        // Puts the shared server back even when a check leaves the test early. Declared after
        // local, the guard runs before that server is destroyed, so the address never names a
        // closed port.
        const auto back =
            qScopeGuard([this] { TMailBoxFrame::SetServer(QStringLiteral("http://127.0.0.1"), FServer->Port()); });
        auto frame = Open<TMailInBoxFrame>();
        // Taken after opening, so the badge of page 1 is already included. One more is allowed for
        // page 2, and the failed page must add none.
        const qsizetype notices = FService->Notifications().size() + 1; // the badge of page 2
        // The row count is passed as a function because the helper needs the value after the
        // failure, not the one at the time of the call.
        CheckFailedPageKeepsThePager(
            frame.get(), frame->PageFrame(), [&] { return frame->mtMail()->RecordCount(); }, local, failure, path);
        QCOMPARE(FService->Notifications().size(), notices);
        QCOMPARE(FService->ProgressDepth(), 0);
    }
};

// TProbeApplyFrame and the test class are both declared in a .cpp with Q_OBJECT, so the generated
// moc code has to be included after them.
QTEST_MAIN(TestMailBoxFram)
#include "tst_MailBoxFram.moc"
