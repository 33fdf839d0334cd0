/*
 * Drives the assistants frame against TAdminServer through its actions and mouse clicks, then
 * checks the recorded requests, the prompts and the rows in its table. Before each test, init
 * stores two assistants and empties the request log; opening the frame then sends one read, which
 * the request counts include. RunAdd plays the whole add dialog, user picker included, so a test
 * states only its input. The change answer is not reset by init, so a test that alters it puts it
 * back.
 */
#include "core/session/LumoSessionManager.h"
#include "modules/admin/AddUserAssistsFram.h"
#include "modules/admin/UserAssistsManagerFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoFormService.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tests/modules/admin/AdminServer.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QToolButton>
#include <QtTest>

using json = nlohmann::ordered_json;
using platform::TDateTime;

namespace {

// An assistant as the server stores it. UserId is 42, the id given to the session in initTestCase,
// and the dates run from the first second of December to its last.
json Assist(int id, int function, int assistId, const char* name) {
    return {{"Id", id},
            {"FunctionType", function},
            {"UserId", 42},
            {"AssistUserId", assistId},
            {"AssistUserName", name},
            {"Department", "研发部"},
            {"TrialStartDate", "2026-12-01 00:00:00"},
            {"TrialEndDate", "2026-12-31 23:59:59"}};
}

// Filled by position, as in {true, 1, day, day}, so the order of the fields matters to the
// callers.
struct TDialogInput {
    bool chooseUser = true;
    // The index in cbFunction, which is also the FunctionType expected in the insert.
    int function = 0;
    QDate start;
    QDate end;
    bool staysOpen = false; // a refused confirmation leaves the dialog open
};

} // namespace

class TestUserAssistsManagerFram : public QObject {
    Q_OBJECT
    TAdminFixture FFixture;
    // Borrowed from FFixture, valid from initTestCase until Stop in cleanupTestCase.
    TAdminServer* FServer = nullptr;

    std::unique_ptr<TUserAssistsManagerFrame> Open() const { return FFixture.Open<TUserAssistsManagerFrame>(); }

    // Fills the dialog (the colleague through the user picker: user 12) and confirms.
    void RunAdd(TUserAssistsManagerFrame* frame, const TDialogInput& input) {
        // Called twice when a colleague is chosen: first for the dialog, then for the picker that
        // ChooseUser opens from inside that first call.
        AnswerModal(
            [&](TBaseFrame* modal) {
                if (auto* users = qobject_cast<TUserSelectFrame*>(modal)) {
                    // Row 1 is the second of the users 11 and 12 stored by init.
                    users->dgUser()->setCurrentIndex(users->dgUser()->model()->index(1, 2));
                    users->acOk()->trigger();
                    return;
                }
                auto* dialog = qobject_cast<TAddUserAssistsFrame*>(modal);
                QVERIFY(dialog);
                // The defaults are checked before anything is changed: the first function, and
                // today as the start.
                QCOMPARE(dialog->cbFunction()->currentIndex(), 0);
                QCOMPARE(dialog->edtStartTime()->date(), QDate::currentDate());
                dialog->cbFunction()->setCurrentIndex(input.function);
                if (input.chooseUser)
                    dialog->ChooseUser();
                dialog->edtStartTime()->setDate(input.start);
                dialog->edtEndTime()->setDate(input.end);
                dialog->acConfirm()->trigger();
                // A refused confirmation keeps the dialog up, so it has to be cancelled for the
                // add to come to an end.
                if (input.staysOpen)
                    dialog->acCancel()->trigger();
            },
            [&] { frame->acAdd()->trigger(); });
    }

private slots:
    void initTestCase() {
        FFixture.Start();
        FServer = FFixture.Server.get();
        TLumoSessionManager::Instance()->SetUserId(42);
    }
    void cleanupTestCase() { FFixture.Stop(); }
    void init() {
        // User 12 holds function 1 only, so adding that user with 1 is a repeat and with 0 is new.
        // Stored afresh because inserts and deletes change the server's list.
        FServer->SetAssists(json::array({Assist(1, 0, 11, "用户11"), Assist(2, 1, 12, "用户12")}));
        FServer->SetUsers(AdminUserRows({11, 12}), 2);
        FServer->ClearRequests();
    }

    void loadsTheUsersAssistants() {
        auto frame = Open();
        const json body = FServer->LastBody("data/userassists");
        QCOMPARE(body["ActionType"].get<int>(), int(astGet));
        // The read names its user through a single entry in the list.
        QCOMPARE(int(body["UserAssists"].size()), 1);
        QCOMPARE(body["UserAssists"][0]["UserId"].get<int>(), 42);
        platform::TMemTableEh* rows = frame->mtUserAssists();
        QCOMPARE(rows->RecordCount(), 2);
        QCOMPARE(rows->AsInteger(1, QStringLiteral("assist_id")), 12);
        const int function = rows->FieldByName(QStringLiteral("function_type"));
        QCOMPARE(frame->dgUserAssists()->model()->index(1, function).data().toString(),
                 QStringLiteral("表单审批代理人"));
        QVERIFY(frame->btnDelete()->isEnabled());
    }

    // The same colleague may help with both functions, but only once with each.
    void addRefusesTheSameFunctionTwice() {
        auto frame = Open();
        TLumoPromptScript prompts;
        const QDate day(2026, 12, 20);
        // User 12 already has function 1, so the frame refuses by itself, without asking the
        // server: the one request counted below is the load.
        RunAdd(frame.get(), {true, 1, day, day});
        QCOMPARE(prompts.Messages(),
                 QStringList{QStringLiteral("用户用户12的表单审批代理人辅助功能已被设置，请删除后再添加")});
        QCOMPARE(FServer->To("data/userassists").size(), 1);

        RunAdd(frame.get(), {true, 0, day, day});
        const QList<TRecordedRequest> calls = FServer->To("data/userassists");
        // Load, insert and a fresh read, whose answer holds the two stored assistants and the new
        // one.
        QCOMPARE(calls.size(), 3);
        const json insert = calls.at(1).Json();
        QCOMPARE(insert["ActionType"].get<int>(), int(astInsert));
        const json assist = insert["UserAssists"][0];
        QCOMPARE(assist["FunctionType"].get<int>(), 0);
        QCOMPARE(assist["UserId"].get<int>(), 42);
        QCOMPARE(assist["AssistUserId"].get<int>(), 12);
        QCOMPARE(assist["Department"].get<std::string>(), std::string("研发部"));
        // One day: from its start to its last second.
        QCOMPARE(assist["TrialStartDate"].get<std::string>(), std::string("2026-12-20 00:00:00"));
        QCOMPARE(assist["TrialEndDate"].get<std::string>(), std::string("2026-12-20 23:59:59"));
        QCOMPARE(calls.at(2).Json()["ActionType"].get<int>(), int(astGet));
        QCOMPARE(frame->mtUserAssists()->RecordCount(), 3);
    }

    void dialogRefusals_data() {
        QTest::addColumn<bool>("chooseUser");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("message");
        // The dates are in order here, so only the missing colleague can cause the refusal; the
        // next row has a colleague and reversed dates.
        QTest::newRow("no colleague") << false << QDate(2026, 1, 1) << QDate(2026, 1, 2)
                                      << QStringLiteral("信息不全，请检查");
        QTest::newRow("end before start") << true << QDate(2026, 1, 2) << QDate(2026, 1, 1)
                                          << QStringLiteral("开始时间必须在结束时间之前，请重新设置");
    }
    void dialogRefusals() {
        QFETCH(bool, chooseUser);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, message);
        auto frame = Open();
        TLumoPromptScript prompts;
        // Function 0 is free for user 12, which rules out the refusal for a repeated function.
        RunAdd(frame.get(), {chooseUser, 0, start, end, true});
        QCOMPARE(prompts.Messages(), QStringList{message});
        QCOMPARE(prompts.Prompts().first().Kind, pkMessageBox);
        QCOMPARE(FServer->To("data/userassists").size(), 1);
    }

    // A delete takes the ticked rows out of the list; the list is not read again.
    void deleteRemovesRowsWithoutReloading() {
        auto frame = Open();
        platform::TMemTableEh* rows = frame->mtUserAssists();
        // Ticks the first row, the assistant with Id 1.
        rows->SetBoolean(0, 0, true);
        TLumoPromptScript prompts({IDYES});
        QTest::mouseClick(frame->btnDelete(), Qt::LeftButton);
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("确认删除？")});
        const QList<TRecordedRequest> calls = FServer->To("data/userassists");
        QCOMPARE(calls.size(), 2); // the load at set-up and the delete
        const json body = calls.last().Json();
        QCOMPARE(body["ActionType"].get<int>(), int(astDelete));
        QCOMPARE(body["UserAssists"][0]["Id"].get<int>(), 1);
        QCOMPARE(body["UserAssists"][0]["UserId"].get<int>(), 42);
        QCOMPARE(rows->RecordCount(), 1);
        QCOMPARE(rows->AsInteger(0, QStringLiteral("id")), 2);

        // The remaining assistant, Id 2, is now row 0. Answered with no, the question ends the
        // delete: the row stays and the request count is still 2.
        rows->SetBoolean(0, 0, true);
        TLumoPromptScript refused({IDNO});
        QTest::mouseClick(frame->btnDelete(), Qt::LeftButton);
        QCOMPARE(rows->RecordCount(), 1);
        QCOMPARE(FServer->To("data/userassists").size(), 2);
    }

    // A failed insert or delete shows its message and leaves the list as it was.
    void failedChangesLeaveTheList_data() {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("insert") << false;
        QTest::newRow("delete") << true;
    }
    void failedChangesLeaveTheList() {
        QFETCH(bool, deleting);
        auto frame = Open();
        FServer->SetChangeAnswer(500);
        platform::TMemTableEh* rows = frame->mtUserAssists();
        TLumoPromptScript prompts({IDYES});
        if (deleting) {
            rows->SetBoolean(0, 0, true);
            QTest::mouseClick(frame->btnDelete(), Qt::LeftButton);
        } else {
            RunAdd(frame.get(), {true, 0, QDate(2026, 12, 20), QDate(2026, 12, 20)});
        }
        // Put back before the checks, because a failed check ends the test at once.
        FServer->SetChangeAnswer(200);
        // A delete shows the question and then the failure; an insert asks nothing, so its failure
        // is the only message.
        QCOMPARE(prompts.Messages().size(), deleting ? 2 : 1);
        QVERIFY(!prompts.Messages().last().isEmpty());
        QVERIFY(prompts.Messages().last() != QStringLiteral("确认删除？"));
        QCOMPARE(FServer->To("data/userassists").size(), 2); // the load and the failed change
        QCOMPARE(rows->RecordCount(), 2);
    }
};

QTEST_MAIN(TestUserAssistsManagerFram)
#include "tst_UserAssistsManagerFram.moc"
