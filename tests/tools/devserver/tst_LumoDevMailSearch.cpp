// The development server's mailbox and form query against its sample data, asked exactly as the
// mailbox frames and the form query ask: every box holds the signed-in user's own mails of the
// forms the server holds, in the forms' states, and every condition the client sends narrows them.
#include "core/transport/mailbox/LumoMailBoxManagerNew.h"
#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "modules/mailbox/LumoMailBoxFilter.h"
#include "platform/memtable/MemTableEh.h"
#include "tests/support/DevServerSession.h"

#include <QtTest>

#include <memory>

namespace {

using LumoMailBoxFilter::TMailFilterInput;

// "code:process state:form state" of every row, sorted.
QStringList Rows(const platform::TMemTableEh& AMails) {
    // Sorting drops the server's row order, so a result can be compared with a list written in any
    // order. Duplicates stay, which the notification box relies on: two mails about form -A give
    // "GW-20260106-A:4:3" twice.
    QStringList rows;
    for (int row = 0; row < AMails.RecordCount(); ++row)
        rows << QStringLiteral("%1:%2:%3")
                    .arg(AMails.AsString(row, QStringLiteral("code")))
                    .arg(AMails.AsInteger(row, QStringLiteral("process_state")))
                    .arg(AMails.AsInteger(row, QStringLiteral("apply_state_id")));
    rows.sort();
    return rows;
}

// Search adds these columns before it requests the page, and the tests read them back by name:
// Rows takes code, process_state and apply_state_id, the per-row checks take apply_id and
// next_approval_names, and the read-mark test takes readed and id.
void AddMailColumns(platform::TMemTableEh& ATable) {
    // id is declared as text: the deletion passes it on as a string, while the read-mark test
    // reads the same column as an integer.
    for (const char* text : {"topic", "code", "create_time", "apply_id", "id", "next_approval_names", "applior_name"})
        ATable.AddField(QLatin1String(text), platform::ftString);
    for (const char* number : {"readed", "apply_type_id", "workflow_num", "apply_state_id", "process_state",
                               "workflow_type", "apply_child_type"})
        ATable.AddField(QLatin1String(number), platform::ftInteger);
}

// The form query's rows have their own columns: the kind stands in apply_type here, not in
// apply_type_id as in a mail, and formQueryFollowsTheForms reads it by that name.
void AddFormColumns(platform::TMemTableEh& ATable) {
    for (const char* text : {"code", "topic", "applior_name", "department", "id"})
        ATable.AddField(QLatin1String(text), platform::ftString);
    for (const char* number : {"apply_state_id", "apply_child_type", "apply_type"})
        ATable.AddField(QLatin1String(number), platform::ftInteger);
    ATable.AddField(QStringLiteral("apply_submit_time"), platform::ftDateTime);
}

// Takes its own copy, so the fetched list stays as the data row wrote it. Expected rows need this
// because Rows returns its strings sorted.
QStringList Sorted(QStringList AList) {
    AList.sort();
    return AList;
}

} // namespace

// One session serves the whole run, so what a test changes stays changed for the tests after it.
// Qt Test runs the slots in the order they are declared, and that order matters:
// readMarksAndDeletion deletes zhangsan's GW-20260106-D, which a draft box row of
// boxesFollowTheForms still expects to find. A test that changes sample data belongs after those
// that count it.
class TestLumoDevMailSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerSession> FSession;

    // The manager is given an address and a port but no user. A request made through it directly
    // therefore goes out under the sign-in of the Search call before it, so keep the two together.
    std::unique_ptr<TLumoMailBoxManagerNew> Manager() const {
        return std::make_unique<TLumoMailBoxManagerNew>(QStringLiteral("http://127.0.0.1"),
                                                        FSession->Server().CurrentApiPort());
    }
    // Total and Unapproved start at -1, a value no data row expects, so a count that was not
    // filled in cannot pass for the 0 of an empty box.
    struct TPage {
        QStringList Rows;
        int Total = -1;
        int Unapproved = -1;
        platform::TMemTableEh Table;
    };
    // One page of AUser's box under the filter the frame builds from AInput.
    std::unique_ptr<TPage> Search(const QString& AUser, TLumoMailType ABox, const TMailFilterInput& AInput,
                                  int APage = 1, int APerPage = 100) const {
        // The sign-in comes first because the user is not part of the request built below; it
        // decides whose box is read.
        FSession->SignIn(AUser);
        auto page = std::make_unique<TPage>();
        AddMailColumns(page->Table);
        // Total counts the matches of the filter, not the rows of the page: with three mails a
        // page, lisi's seven overseas account mails give three rows and a total of 7.
        Manager()->GetMailInformation(0, ABox, APage, APerPage, LumoMailBoxFilter::SearchConditionInfo(ABox, AInput),
                                      page->Table, page->Total, page->Unapproved);
        page->Rows = Rows(page->Table);
        return page;
    }
    // AKind is an index into ApplyTypeItems, not an apply type; -1 leaves the input's own
    // defaults. An index past the end of the list is not caught here.
    static TMailFilterInput Filter(const QString& ACode, int AKind = -1) {
        TMailFilterInput input;
        input.Code = ACode;
        if (AKind >= 0) {
            // Type and child type are set together, since the type alone does not tell kinds
            // apart: personal sales cards (index 1) and personal non-sales cards (index 2) are
            // both card applications and differ in the child type.
            input.ApplyType = LumoMailBoxFilter::ApplyTypeItems().at(AKind).ApplyType;
            input.ApplyChildType = LumoMailBoxFilter::ApplyTypeItems().at(AKind).ApplyChildType;
        }
        return input;
    }

private slots:
    void initTestCase() { FSession = std::make_unique<TDevServerSession>(); }
    void cleanupTestCase() { FSession.reset(); }

    // A data row leaves a condition out with an empty text or -1. In the column mine, 1 asks for
    // 未审批, 0 for 已审批, 2 for 他人已审批 and 3 for 申请人已撤回, so 0 is a real condition and must not be used
    // for "none".
    void boxesFollowTheForms_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind"); // index in the kind list, -1 for none
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("mine");
        QTest::addColumn<QString>("applicant");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QStringList>("expected");
        // The texts are decoded as UTF-8 because topics and states are Chinese. The box travels as
        // an int to match its column type, and the test casts it back to TLumoMailType.
        const auto row = [](const char* AName, const char* AUser, int ABox, const char* ACode, int AKind,
                            const char* AState, int AMine, const char* AApplicant, const char* ATopic,
                            const QStringList& AExpected) {
            QTest::newRow(AName) << QString::fromUtf8(AUser) << ABox << QString::fromUtf8(ACode) << AKind
                                 << QString::fromUtf8(AState) << AMine << QString::fromUtf8(AApplicant)
                                 << QString::fromUtf8(ATopic) << AExpected;
        };
        // Builds an expected row in the format of Rows: gw("A", 4, 3) gives "GW-20260106-A:4:3",
        // where 4 is the state of the reader's mail and 3 that of the form.
        const auto gw = [](const char* ASuffix, int AProcess, int AState) {
            return QStringLiteral("GW-20260106-%1:%2:%3").arg(QLatin1String(ASuffix)).arg(AProcess).arg(AState);
        };
        // lisi approves step 2 of the overseas account: waiting (-2, -J, -C), agreed (-3, -A),
        // rejected (-R), withdrawn while it waited (-W); the draft -D never reaches the inbox.
        const QStringList lisiGw = {gw("2", 3, 1), gw("3", 4, 2), gw("J", 3, 1), gw("C", 3, 1),
                                    gw("A", 4, 3), gw("R", 5, 4), gw("W", 7, 5)};
        row("inbox of the first approver", "lisi", mtInBox, "GW-20260106", -1, "", -1, "", "", lisiGw);
        // This row and the next two split lisi's seven mails by her own part in them: three
        // waiting, three decided, one withdrawn.
        row("inbox, 未审批", "lisi", mtInBox, "GW-20260106", -1, "", 1, "", "",
            {gw("2", 3, 1), gw("J", 3, 1), gw("C", 3, 1)});
        // 已审批 covers both decisions: the agreed mails have process state 4, the rejected one 5.
        row("inbox, 已审批", "lisi", mtInBox, "GW-20260106", -1, "", 0, "", "",
            {gw("3", 4, 2), gw("A", 4, 3), gw("R", 5, 4)});
        row("inbox, 申请人已撤回", "lisi", mtInBox, "GW-20260106", -1, "", 3, "", "", {gw("W", 7, 5)});
        // The condition is on the form, not on lisi's mail. Form states 1 and 2 both count as 审批中,
        // so -3, which she has already agreed to, is listed next to the three that wait for her.
        row("inbox, 审批中", "lisi", mtInBox, "GW-20260106", -1, "审批中", -1, "", "",
            {gw("2", 3, 1), gw("3", 4, 2), gw("J", 3, 1), gw("C", 3, 1)});
        row("inbox, 已结案_同意", "lisi", mtInBox, "GW-20260106", -1, "已结案_同意", -1, "", "", {gw("A", 4, 3)});
        row("inbox, topic", "lisi", mtInBox, "", -1, "", 1, "", "国外云账号",
            {gw("2", 3, 1), gw("J", 3, 1), gw("C", 3, 1)});
        // The last approver sees only the forms that reached its step.
        row("inbox of the last approver", "zhengshi", mtInBox, "GW-20260106", -1, "", -1, "", "",
            {gw("3", 3, 2), gw("A", 4, 3)});
        // A step of two holders: the one who did not decide reads 他人已审批.
        row("inbox, 他人已审批", "chener", mtInBox, "TS-20260106", -1, "", 2, "", "",
            {QStringLiteral("TS-20260106-A:6:3"), QStringLiteral("TS-20260106-R:6:4")});
        row("inbox of the receiver", "qianyi", mtInBox, "", -1, "", -1, "", "",
            {QStringLiteral("JJ-20260106-3:3:2"), QStringLiteral("JJ-20260106-A:4:3"),
             QStringLiteral("ZH-20260106-3:3:2"), QStringLiteral("ZH-20260106-A:4:3")});
        // Kind and sub-kind: of all completed forms lisi approved, only the one of the kind.
        row("inbox, personal sales cards", "lisi", mtInBox, "-A", 1, "", -1, "", "",
            {QStringLiteral("GX-20260106-A:4:3")});
        // The number is matched in part: "-A" finds GF-20260106-A. This row differs from the one
        // before it in the kind index alone, so it shows that the child type narrows the list.
        row("inbox, personal non-sales cards", "lisi", mtInBox, "-A", 2, "", -1, "", "",
            {QStringLiteral("GF-20260106-A:4:3")});
        row("inbox, applicant", "zhaoliu", mtInBox, "-A", -1, "", -1, "wangwu", "",
            {QStringLiteral("FZ-20260106-A:4:3")});
        row("inbox of nobody's approver", "admin", mtInBox, "", -1, "", -1, "", "", {});
        // The applicant's own mails keep process state 1 whatever becomes of the form; the second
        // number follows the form from 1 to 5. The draft -D is missing here because it is listed
        // in the draft box.
        row("original box", "zhangsan", mtOriginalBox, "GW-20260106", -1, "", -1, "", "",
            {gw("2", 1, 1), gw("3", 1, 2), gw("J", 1, 1), gw("C", 1, 1), gw("A", 1, 3), gw("R", 1, 4), gw("W", 1, 5)});
        row("original box, 已结案_拒绝", "zhangsan", mtOriginalBox, "", -1, "已结案_拒绝", -1, "", "国外云账号",
            {gw("R", 1, 4)});
        row("original box of another owner", "wangwu", mtOriginalBox, "GW-20260106", -1, "", -1, "", "", {});
        row("draft box, kind", "zhangsan", mtDraftBox, "", 8, "", -1, "", "", {gw("D", 0, 0)});
        row("draft box of another owner", "wangwu", mtDraftBox, "", -1, "", -1, "", "",
            {QStringLiteral("FZ-20260106-D:0:0")});
        row("draft box of an approver", "lisi", mtDraftBox, "", -1, "", -1, "", "", {});
        // The owner hears of each decision: lisi's on -3, both on -A, the rejection of -R.
        row("notification box", "zhangsan", mtNotificationBox, "GW-20260106", -1, "", -1, "", "",
            {gw("3", 4, 2), gw("A", 4, 3), gw("A", 4, 3), gw("R", 5, 4)});
    }
    void boxesFollowTheForms() {
        QFETCH(QString, user);
        QFETCH(int, box);
        QFETCH(QString, code);
        QFETCH(int, kind);
        QFETCH(QString, state);
        QFETCH(int, mine);
        QFETCH(QString, applicant);
        QFETCH(QString, topic);
        QFETCH(QStringList, expected);
        TMailFilterInput input = Filter(code, kind);
        input.ApplyStateText = state;
        input.MyApproval = mine;
        input.Applicant = applicant;
        input.Topic = topic;
        const auto page = Search(user, TLumoMailType(box), input);
        QCOMPARE(page->Rows, Sorted(expected));
        // Rows and total can be equal because Search asks for up to 100 mails and no expected list
        // comes near that.
        QCOMPARE(page->Total, int(expected.size()));
        // Every mail names its form as the form itself reads: kind, number, step and next approvers.
        for (int row = 0; row < page->Table.RecordCount(); ++row) {
            QVERIFY(!page->Table.AsString(row, QStringLiteral("apply_id")).isEmpty());
            // The form's id is its number behind "HC-": the mail of GW-20260106-A must carry
            // HC-GW-20260106-A.
            QCOMPARE(page->Table.AsString(row, QStringLiteral("apply_id")),
                     QStringLiteral("HC-") + page->Table.AsString(row, QStringLiteral("code")));
            const int formState = int(page->Table.AsInteger(row, QStringLiteral("apply_state_id")));
            // Both directions are checked: a form that is submitted or in approval must name a
            // next approver, and a draft or closed form must name none.
            QCOMPARE(page->Table.AsString(row, QStringLiteral("next_approval_names")).isEmpty(),
                     formState != asSubmit && formState != asInApproval);
        }
    }

    // The badge counts the user's own mails awaiting approval, whatever the filter.
    void badgeCountsOwnWaitingMails_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("count");
        // lisi waits at step 2 of eight kinds, three forms each (-2, -J, -C).
        QTest::newRow("lisi") << QStringLiteral("lisi") << 24;
        QTest::newRow("qianyi") << QStringLiteral("qianyi") << 2;
        QTest::newRow("zhangsan takes cards into use") << QStringLiteral("zhangsan") << 2;
        QTest::newRow("demo") << QStringLiteral("demo") << 1;
        QTest::newRow("admin") << QStringLiteral("admin") << 0;
    }
    void badgeCountsOwnWaitingMails() {
        QFETCH(QString, user);
        QFETCH(int, count);
        const auto all = Search(user, mtInBox, Filter(QString()));
        QCOMPARE(all->Unapproved, count);
        // A filter that matches no mail still has to report the full count, so for lisi the page
        // is empty while the badge stays at 24.
        QCOMPARE(Search(user, mtInBox, Filter(QStringLiteral("nothing-like-this")))->Unapproved, count);
        TMailFilterInput waiting = Filter(QString());
        waiting.MyApproval = 1;
        // The same number is reached a second way: the total of the 未审批 filter has to agree with
        // the badge.
        QCOMPARE(Search(user, mtInBox, waiting)->Total, count);
    }

    // Pages count from 1. Seven matches at three a page give pages of 3, 3 and 1, so page 3 holds
    // a single mail, and that mail must not have been on page 1.
    void pagesAndRanges() {
        const auto first = Search(QStringLiteral("lisi"), mtInBox, Filter(QStringLiteral("GW-20260106")), 1, 3);
        QCOMPARE(first->Table.RecordCount(), 3);
        QCOMPARE(first->Total, 7);
        const auto last = Search(QStringLiteral("lisi"), mtInBox, Filter(QStringLiteral("GW-20260106")), 3, 3);
        QCOMPARE(last->Table.RecordCount(), 1);
        QVERIFY(!first->Rows.contains(last->Rows.first()));
        // The original box's mails arrived on the sample forms' apply day.
        TMailFilterInput day = Filter(QStringLiteral("GW-20260106"));
        day.HasRange = true;
        // Begin and end are the same date, so the range has to cover that whole day for the seven
        // mails to be found.
        day.BeginTime = platform::TDateTime::FromDate(2026, 1, 6);
        day.EndTime = platform::TDateTime::FromDate(2026, 1, 6);
        QCOMPARE(Search(QStringLiteral("zhangsan"), mtOriginalBox, day)->Total, 7);
        day.BeginTime = platform::TDateTime::FromDate(2025, 1, 1);
        day.EndTime = platform::TDateTime::FromDate(2025, 12, 31);
        QCOMPARE(Search(QStringLiteral("zhangsan"), mtOriginalBox, day)->Total, 0);
    }

    // A read mark belongs to the reader; a deleted draft leaves the store.
    void readMarksAndDeletion() {
        const TMailFilterInput ts = Filter(QStringLiteral("TS-20260106-2"));
        const auto chener = Search(QStringLiteral("chener"), mtInBox, ts);
        QCOMPARE(chener->Table.RecordCount(), 1);
        QCOMPARE(chener->Table.AsInteger(0, QStringLiteral("readed")), 0);
        // Search has just signed chener in, so the mark is set in her name. Sunqi holds the same
        // step of this form, and his mail must still read 0 afterwards.
        QVERIFY(Manager()->SetMailReadedState(int(chener->Table.AsInteger(0, QStringLiteral("id")))));
        QCOMPARE(Search(QStringLiteral("chener"), mtInBox, ts)->Table.AsInteger(0, QStringLiteral("readed")), 1);
        QCOMPARE(Search(QStringLiteral("sunqi"), mtInBox, ts)->Table.AsInteger(0, QStringLiteral("readed")), 0);

        const auto drafts = Search(QStringLiteral("zhangsan"), mtDraftBox, Filter(QString(), 8));
        QCOMPARE(drafts->Table.RecordCount(), 1);
        // Kind index 8 leaves one draft in zhangsan's box, and the count is checked before its id
        // is taken from row 0. The ten drafts found at the end show that the deletion took nothing
        // else.
        QVERIFY(Manager()->DeleteMailByIds({drafts->Table.AsString(0, QStringLiteral("id"))}, mtDraftBox));
        QCOMPARE(Search(QStringLiteral("zhangsan"), mtDraftBox, Filter(QString(), 8))->Total, 0);
        QCOMPARE(Search(QStringLiteral("zhangsan"), mtDraftBox, Filter(QString()))->Total, 10);
    }

    // The form query lists the forms held, of every kind and sub-kind, under each condition.
    void formQueryFollowsTheForms_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("child");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("count");
        QTest::newRow("personal non-sales cards") << 0 << 2 << -1 << QString() << QString() << 10;
        QTest::newRow("personal sales cards") << 0 << 1 << -1 << QString() << QString() << 8;
        QTest::newRow("completed of a kind") << 0 << 2 << 3 << QString() << QString() << 1;
        // Asking for state 2 also brings forms that are submitted but not yet decided on, which is
        // why the test checks for a state up to asInApproval instead of an equal one.
        QTest::newRow("in approval of a kind") << 5 << 0 << 2 << QString() << QString() << 4;
        QTest::newRow("big-customer return") << 2 << 1 << -1 << QString() << QString() << 6;
        QTest::newRow("receiver") << 3 << 0 << -1 << QStringLiteral("qianyi") << QString() << 7;
        QTest::newRow("another receiver") << 3 << 0 << -1 << QStringLiteral("demo") << QString() << 1;
        QTest::newRow("number") << -1 << 0 << -1 << QString() << QStringLiteral("GW-20260106-A") << 1;
        // The search text fits the drafts' numbers, such as GW-20260106-D, so a count of 0 shows
        // that drafts are kept out of the query.
        QTest::newRow("drafts are nobody's query") << -1 << 0 << -1 << QString() << QStringLiteral("-D") << 0;
    }
    void formQueryFollowsTheForms() {
        QFETCH(int, type);
        QFETCH(int, child);
        QFETCH(int, state);
        QFETCH(QString, receiver);
        QFETCH(QString, search);
        QFETCH(int, count);
        // The query is not limited to the asker's own forms: demo finds zhangsan's GW-20260106-A
        // by its number.
        FSession->SignIn(QStringLiteral("demo"));
        TLumoDataQueryManagerNew manager(QStringLiteral("http://127.0.0.1"), FSession->Server().CurrentApiPort());
        TLumoApplyFormQueryContextEx filter;
        filter.ApplyType = type;
        filter.ApplyChildType = child;
        filter.ApplyState = state;
        filter.Receiver = receiver;
        filter.SearchContent = search;
        platform::TMemTableEh rows;
        AddFormColumns(rows);
        int total = -1;
        manager.SearchApplyData(filter, 1, 100, rows, total);
        QCOMPARE(total, count);
        QCOMPARE(rows.RecordCount(), count);
        for (int row = 0; row < rows.RecordCount(); ++row) {
            // Type -1 asks for any kind, so there is no single kind or child type to hold the rows
            // against.
            if (type >= 0) {
                QCOMPARE(int(rows.AsInteger(row, QStringLiteral("apply_type"))), type);
                QCOMPARE(int(rows.AsInteger(row, QStringLiteral("apply_child_type"))), child);
            }
            if (state == asInApproval)
                QVERIFY(rows.AsInteger(row, QStringLiteral("apply_state_id")) <= asInApproval);
        }
    }
};

// The test class with its Q_OBJECT is defined in this source file, so the moc output has to be
// included here, after the class definition.
QTEST_MAIN(TestLumoDevMailSearch)
#include "tst_LumoDevMailSearch.moc"
