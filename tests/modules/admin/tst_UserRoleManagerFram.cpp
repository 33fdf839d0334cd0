/*
 * Drives the user role list and its user picker against a test server, and checks the posted
 * changes, the queries and the messages. Opening the list loads the roles, selects the first and
 * queries its members, so a test that needs other roles or users sets them before Open(). Adding
 * runs a modal picker, posts what was picked and queries page 1 again; deleting works on the
 * ticked rows after a confirmation. One test checks how the admin frames are registered. The
 * server is shared, and the last test destroys it, so the order of the tests matters.
 */
#include "modules/admin/AdminFramesRegistration.h"
#include "modules/admin/LumoAdminUtils.h"
#include "modules/admin/UserRoleManagerFram.h"
#include "modules/admin/UserRoleSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoFormService.h"
#include "shell/frames/LumoFrameRegisterCenter.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tests/modules/admin/AdminServer.h"
#include "tests/support/BoundaryCapture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

// Looks at direct children only and compares the whole text of column 0. Finding nodes by text
// keeps the tests independent of the order of siblings. The result is null when nothing matches,
// and the tests pass it on unchecked, so the text must be exactly what init has set up.
QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& text) {
    for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text)
            return node->child(i);
    return nullptr;
}

} // namespace

// New tests belong before searchWithTheServerStoppedKeepsThePager: after it FServer is null, and
// init would dereference it.
class TestUserRoleManagerFram : public QObject {
    Q_OBJECT
    TAdminFixture FFixture;
    // Borrowed from FFixture, which owns the server. Set in initTestCase and null again once the
    // last test has destroyed the server.
    TAdminServer* FServer = nullptr;

    std::unique_ptr<TUserRoleManagerFrame> Open() const { return FFixture.Open<TUserRoleManagerFrame>(); }

private slots:
    void initTestCase() {
        FFixture.Start();
        FServer = FFixture.Server.get();
    }
    void cleanupTestCase() { FFixture.Stop(); }
    void init() {
        // The Id of a role becomes a bit position in queries (3 gives 8, 5 gives 32) but is sent
        // unchanged when members are added or deleted.
        FServer->SetRoles(json::array({{{"Name", "部门经理"}, {"Id", 3}}, {{"Name", "管理员"}, {"Id", 5}}}));
        FServer->SetUsers(AdminUserRows({11, 12}), 2);
        // Department 21 gets no sons here, so it stays without children in the tree.
        FServer->SetSons(1, json::array({{{"Name", "研发部"}, {"Id", 20}}, {{"Name", "空部门"}, {"Id", 21}}}));
        // Both entries are leaves, but only 张三,zhangsan is accepted as a user; 李四, without the
        // part after the comma, is not.
        FServer->SetSons(20, json::array({{{"Name", "张三,zhangsan"}, {"Id", 11}}, {{"Name", "李四"}, {"Id", 13}}}));
        // Keeps requests of earlier tests out of the counts below.
        FServer->ClearRequests();
    }

    void registration() {
        // Fills the process-wide frame manager, so the registrations outlive this test.
        RegisterAdminFrames();
        const TLumoFrameClassGroup* group = TLumoFrameClassManager::Instance()->FindGroup(QStringLiteral("管理"));
        QVERIFY(group);
        struct {
            const char* name;
            // Two entries share the order 20, so the order alone does not identify a frame; the
            // lookup below goes by name.
            int order, bit, image;
        } expected[] = {{"设置人员角色", 19, 11, 19}, {"选择加密锁权限", 20, 10, 20}, {"设置辅助功能", 20, 0, 17}};
        for (const auto& e : expected) {
            const TLumoFrameClassItem* item = group->FindItem(QString::fromUtf8(e.name));
            // The message names the entry that is absent, which a plain QVERIFY inside the loop
            // would not show.
            QVERIFY2(item, e.name);
            QCOMPARE(item->FrameClassInfo().Order, e.order);
            QCOMPARE(item->FrameClassInfo().RightBit, e.bit);
            QCOMPARE(item->ImageIndex(), e.image);
        }
    }

    void emptyRoleListQueriesNothing() {
        // Must come before Open(), which loads the roles.
        FServer->SetRoles(json::array());
        auto frame = Open();
        QCOMPARE(frame->cbbRole()->count(), 0);
        // Opening without a role is silent: no query and no prompt script needed yet. Only the
        // explicit search below tells the user to choose a role.
        QVERIFY(FServer->To("user/dataset").isEmpty());
        TLumoPromptScript prompts;
        frame->acSearch()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("请先选中角色")});
        QVERIFY(FServer->To("user/dataset").isEmpty());
    }

    void membersOfTheChosenRole() {
        auto frame = Open();
        QCOMPARE(frame->cbbRole()->currentText(), QStringLiteral("部门经理"));
        QCOMPARE(FServer->To("user/dataset").size(), 1);
        const TRecordedRequest first = FServer->To("user/dataset").first();
        // RoleTypes is a bit mask, not an id: role 3 is sent as 1 << 3 = 8.
        QCOMPARE(first.Field("RoleTypes"), QString::number(1 << 3));
        QCOMPARE(first.Field("Condition"), LumoAdminUtils::MemberCondition(QString()));
        QCOMPARE(frame->mtUserRole()->RecordCount(), 2);
        QVERIFY(frame->btnDel()->isEnabled());
        QVERIFY(!frame->dgUserRole()->ReadOnly()); // the check boxes are offered
        // Ticking is possible, yet no cell opens a text editor.
        QCOMPARE(frame->dgUserRole()->editTriggers(), QAbstractItemView::NoEditTriggers);

        frame->cbbRole()->setCurrentIndex(1);
        // Surrounding blanks, a quote and a trailing backslash in one text. The blanks are
        // trimmed, the other two have to be escaped for the SQL literal.
        frame->edtSearch()->setText(QStringLiteral(" O'Brien\\ "));
        frame->acSearch()->trigger();
        const TRecordedRequest second = FServer->To("user/dataset").last();
        QCOMPARE(second.Field("RoleTypes"), QString::number(1 << 5));
        QCOMPARE(second.Field("PageIndex"), QStringLiteral("1"));
        // The quote is doubled and the backslash is doubled; the four backslashes here are two in
        // the string itself. An unescaped backslash at the end could swallow what follows it in a
        // MySQL pattern. The text is compared exactly, including its double spaces.
        QCOMPARE(second.Field("Condition"),
                 QStringLiteral("(domain_name like '%O''Brien\\\\%'  or UPPER(department) LIKE BINARY "
                                "CONCAT('%',UPPER('O''Brien\\\\'),'%') or user_name like  '%O''Brien\\\\%')"));
    }

    // A role id the client cannot express as a role would become "every user"; it lists nobody.
    void unknownRoleIdListsNobody() {
        // Bit 40 does not fit into a 32-bit mask. A RoleTypes of 0 is what the picker's search
        // sends when it looks for users regardless of role.
        FServer->SetRoles(json::array({{{"Name", "新角色"}, {"Id", 40}}}));
        auto frame = Open();
        QVERIFY(FServer->To("user/dataset").isEmpty());
        QCOMPARE(frame->mtUserRole()->RecordCount(), 0);
        // With no rows there is nothing to delete, so the button is off, unlike in
        // membersOfTheChosenRole.
        QVERIFY(!frame->btnDel()->isEnabled());
    }

    // The add goes to the server also after the picker was cancelled; whatever the server
    // answers, nothing is reported and page 1 is queried again, so the list shows what the role
    // holds.
    void addIsSentAndTheListQueriedAgain_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("agreed");
        QTest::newRow("cancelled, agreed") << true << true;
        QTest::newRow("cancelled, refused") << true << false;
        QTest::newRow("picked, agreed") << false << true;
        QTest::newRow("picked, refused") << false << false;
    }
    void addIsSentAndTheListQueriedAgain() {
        QFETCH(bool, cancelled);
        QFETCH(bool, agreed);
        auto frame = Open();
        // Selects role 5 without searching. This sends no query by itself, as the count of two
        // further down shows, but the add and the reload both use the new role.
        frame->cbbRole()->setCurrentIndex(1);
        // A refusal arrives with status 200 and a negative answer. A failing status takes another
        // path, see failedAddReachesTheHandler.
        FServer->SetChangeAnswer(200, agreed);
        // Three users in place of two, so the record count shows that the list was really loaded
        // again.
        FServer->SetUsers(AdminUserRows({11, 12, 14}), 3);
        // Both recorders must be alive while the picker runs: one collects prompts, the other what
        // reaches the application-wide handler.
        TLumoPromptScript prompts;
        TBoundaryCapture boundary;
        AnswerModal(
            [cancelled](TBaseFrame* modal) {
                auto* picker = qobject_cast<TUserRoleSelectFrame*>(modal);
                QVERIFY(picker);
                if (!cancelled) {
                    // ClickNode loads the sons of the department, so the person can only be looked
                    // up after it.
                    QTreeWidgetItem* dept = Child(picker->tvDepartment()->topLevelItem(0), QStringLiteral("研发部"));
                    picker->ClickNode(dept);
                    picker->tvDepartment()->setCurrentItem(Child(dept, QStringLiteral("张三,zhangsan")));
                    picker->acAdd()->trigger();
                }
                (cancelled ? picker->acCancel() : picker->acConfim())->trigger();
            },
            [&] { QTest::mouseClick(frame->findChild<QToolButton*>(QStringLiteral("btnAdd")), Qt::LeftButton); });
        // init does not reset this answer, so it is put back here, ahead of the checks, because a
        // failed check would leave the function early.
        FServer->SetChangeAnswer(200);
        QCOMPARE(FServer->To("data/operateuserRole").size(), 1);
        const json body = FServer->LastBody("data/operateuserRole");
        QCOMPARE(body["OperationType"].get<int>(), int(operationAdd));
        // A cancelled picker still posts, but with an empty list.
        QCOMPARE(int(body["UserRoleList"].size()), cancelled ? 0 : 1);
        if (!cancelled) {
            QCOMPARE(body["UserRoleList"][0]["UserId"].get<int>(), 11);
            // The plain role id 5 is posted, while the query below carries the mask 1 << 5.
            QCOMPARE(body["UserRoleList"][0]["RoleId"].get<int>(), 5);
        }
        QCOMPARE(prompts.Messages(), QStringList());
        QCOMPARE(TBoundaryCapture::Messages(), QStringList());
        QCOMPARE(FServer->To("user/dataset").size(), 2); // at set-up and after the add
        QCOMPARE(FServer->To("user/dataset").last().Field("PageIndex"), QStringLiteral("1"));
        QCOMPARE(FServer->To("user/dataset").last().Field("RoleTypes"), QString::number(1 << 5));
        QCOMPARE(frame->mtUserRole()->RecordCount(), 3);
    }

    // An add the server fails is no refusal: its failure reaches the application-wide handler
    // and the list stays as it was.
    void failedAddReachesTheHandler() {
        auto frame = Open();
        // A server error in place of the refusal tested above.
        FServer->SetChangeAnswer(500);
        TLumoPromptScript prompts;
        TBoundaryCapture boundary;
        AnswerModal(
            [](TBaseFrame* modal) { qobject_cast<TUserRoleSelectFrame*>(modal)->acCancel()->trigger(); },
            [&] { QTest::mouseClick(frame->findChild<QToolButton*>(QStringLiteral("btnAdd")), Qt::LeftButton); });
        FServer->SetChangeAnswer(200);
        QCOMPARE(FServer->To("data/operateuserRole").size(), 1);
        QCOMPARE(prompts.Messages(), QStringList());
        // QCOMPARE wants the same type on both sides, hence the cast to what size() returns.
        QCOMPARE(TBoundaryCapture::Messages().size(), qsizetype(1));
        QVERIFY(!TBoundaryCapture::Messages().first().isEmpty());
        // Only the query from opening: the failure ends the add before the list is queried again.
        QCOMPARE(FServer->To("user/dataset").size(), 1);
        QCOMPARE(frame->mtUserRole()->RecordCount(), 2);
    }

    // Users come from the tree and the search, each once, and reach the role.
    void pickFromTreeAndSearch() {
        auto frame = Open();
        AnswerModal(
            [this](TBaseFrame* modal) {
                auto* picker = qobject_cast<TUserRoleSelectFrame*>(modal);
                QVERIFY(picker);
                QTreeWidgetItem* root = picker->tvDepartment()->topLevelItem(0);
                QCOMPARE(root->childCount(), 2);
                // Opening the picker has already asked for the sons of department 1, which fill
                // the root.
                QCOMPARE(FServer->To("data/department").first().Json()["DepartID"].get<int>(), 1);
                QTreeWidgetItem* dept = Child(root, QStringLiteral("研发部"));
                picker->ClickNode(dept);
                QCOMPARE(FServer->LastBody("data/department")["DepartID"].get<int>(), 20);
                // The request names the parent as well, here the root with Id 1.
                QCOMPARE(FServer->LastBody("data/department")["PDepartID"].get<int>(), 1);
                QCOMPARE(dept->childCount(), 2);
                picker->ClickNode(dept); // asked again, but the children stay as they are
                QCOMPARE(dept->childCount(), 2);

                // An empty department and a leaf that is no user are not picked.
                picker->tvDepartment()->setCurrentItem(Child(root, QStringLiteral("空部门")));
                // Neither of these two adds may put a row into mtRight, the table of picked users.
                picker->acAdd()->trigger();
                picker->tvDepartment()->setCurrentItem(Child(dept, QStringLiteral("李四")));
                picker->acAdd()->trigger();
                QCOMPARE(picker->mtRight()->RecordCount(), 0);

                picker->tvDepartment()->setCurrentItem(Child(dept, QStringLiteral("张三,zhangsan")));
                picker->acAdd()->trigger();
                QCOMPARE(picker->mtRight()->RecordCount(), 1);
                // The server's reply for a tree entry has only a name and an Id; the department
                // recorded equals the text of the parent node.
                QCOMPARE(picker->mtRight()->AsString(0, QStringLiteral("department")), QStringLiteral("研发部"));

                picker->btndtSearch()->setText(QStringLiteral("用户"));
                picker->EnterSearch();
                QVERIFY(picker->SearchMode());
                // 0 means no role filter, so the search is not limited to the members of the
                // chosen role.
                QCOMPARE(FServer->LastBody("user/dataset")["RoleTypes"].get<int>(), 0);
                QCOMPARE(picker->mtLeft()->RecordCount(), 2);
                const int selected = picker->mtLeft()->FieldByName(QStringLiteral("selected"));
                picker->mtLeft()->SetBoolean(0, selected, true); // user 11, already picked from the tree
                picker->mtLeft()->SetBoolean(1, selected, true);
                picker->acAdd()->trigger();
                // One user from the tree plus two ticked ones makes two, not three, because user
                // 11 is recognised by id and not added again.
                QCOMPARE(picker->mtRight()->RecordCount(), 2);
                QCOMPARE(picker->mtRight()->AsInteger(1, QStringLiteral("user_id")), 12);

                // The field index was looked up in mtLeft and is used for mtRight as well, which
                // relies on both tables having "selected" at the same position.
                picker->mtRight()->SetBoolean(0, selected, true);
                // Takes out user 11, so the confirm below can send only user 12.
                picker->acRemove()->trigger();
                QCOMPARE(picker->mtRight()->RecordCount(), 1);
                picker->LeaveSearch();
                QVERIFY(!picker->SearchMode());
                QVERIFY(picker->btndtSearch()->text().isEmpty());
                picker->acConfim()->trigger();
            },
            [&] { frame->acAdd()->trigger(); });
        const json body = FServer->LastBody("data/operateuserRole");
        QCOMPARE(int(body["UserRoleList"].size()), 1);
        QCOMPARE(body["UserRoleList"][0]["UserId"].get<int>(), 12);
        // The role combo was not touched, so the first role, 3, receives the user.
        QCOMPARE(body["UserRoleList"][0]["RoleId"].get<int>(), 3);
    }

    // A refused or failed delete shows its message and leaves the list as it was.
    void refusedOrFailedDeletesLeaveTheList_data() { AddRefusalRows(false); }
    void refusedOrFailedDeletesLeaveTheList() {
        auto frame = Open();
        // The last argument is the add step, left empty because only deletes are tested here.
        RunRefusedChange(*FServer, "data/operateuserRole", frame->mtUserRole(), frame->btnDel(), [] {});
        QCOMPARE(FServer->To("user/dataset").size(), 1); // no reload after a change that did not happen
    }

    void deleteTickedMembers() {
        auto frame = Open();
        platform::TMemTableEh* members = frame->mtUserRole();
        const int selected = members->FieldByName(QStringLiteral("selected"));
        {
            // Each prompt script lives in its own block, so it is gone before the next one is set
            // up.
            TLumoPromptScript prompts({IDNO});
            members->SetBoolean(1, selected, true);
            frame->acDelete()->trigger();
            QCOMPARE(members->RecordCount(), 2);
        }
        // Nothing ticked: nothing sent.
        members->SetBoolean(1, selected, false);
        {
            TLumoPromptScript prompts({IDYES});
            frame->acDelete()->trigger();
            // The log reaches back to init, so this also proves that the answer IDNO above sent
            // nothing.
            QVERIFY(FServer->To("data/operateuserRole").isEmpty());
        }
        // The header's check state is set first and its click signal sent afterwards, which ticks
        // both rows as a user would through the column title.
        frame->dgUserRole()->SetChecked(true);
        emit frame->dgUserRole()->TitleBtnClick(selected);
        // Both members are deleted but the server then reports one. A count of 1 at the end can
        // therefore only come from the reload, not from removing rows locally.
        FServer->SetUsers(AdminUserRows({11}), 1);
        TLumoPromptScript prompts({IDYES});
        frame->acDelete()->trigger();
        const json body = FServer->LastBody("data/operateuserRole");
        QCOMPARE(body["OperationType"].get<int>(), int(operationDelete));
        QCOMPARE(int(body["UserRoleList"].size()), 2);
        QCOMPARE(body["UserRoleList"][1]["UserId"].get<int>(), 12);
        // The deletion names the role that was queried, not only the users.
        QCOMPARE(body["UserRoleList"][1]["RoleId"].get<int>(), 3);
        QCOMPARE(members->RecordCount(), 1); // page 1 again
    }

    // Last: the server goes. A search then empties the list; the pager, which only a server's
    // answer changes, still shows the last answer.
    void searchWithTheServerStoppedKeepsThePager() {
        json rows = json::array();
        // AdminUserRows returns an array, of which the single row is taken to build one list of
        // twelve.
        for (int id = 101; id <= 112; ++id)
            rows.push_back(AdminUserRows({id})[0]);
        FServer->SetUsers(rows, 12);
        auto frame = Open();
        QCOMPARE(frame->PageFrame()->lbPage2()->text(), QStringLiteral("页，共 1 页 12 条"));
        QCOMPARE(frame->dgUserRole()->model()->rowCount(), 12);
        // Destroys the server while the frame is still open. The borrowed pointer would dangle, so
        // it is cleared as well.
        FFixture.Server.reset();
        FServer = nullptr;
        TLumoPromptScript prompts;
        frame->acSearch()->trigger();
        // The rows go although no answer arrived, so members from an earlier query are not
        // mistaken for the result of this one.
        QCOMPARE(frame->dgUserRole()->model()->rowCount(), 0);
        QCOMPARE(frame->PageFrame()->lbPage2()->text(), QStringLiteral("页，共 1 页 12 条"));
        QCOMPARE(frame->PageFrame()->edtPageIndex()->text(), QStringLiteral("1"));
        // One page of twelve rows was the last answer, so there is still no next page.
        QVERIFY(!frame->PageFrame()->acNextPage()->isEnabled());
    }
};

// Qt Test runs the slots in the order of their declaration, which is what keeps the test that
// destroys the server last.
QTEST_MAIN(TestUserRoleManagerFram)
#include "tst_UserRoleManagerFram.moc"
