#include "modules/admin/LumoDepartmentPickFram.h"
#include "modules/admin/UserCountrySelectFram.h"
#include "modules/admin/UserRightsManagerFram.h"
#include "modules/admin/UserRoleManagerFram.h"
#include "modules/admin/UserRoleSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tests/modules/admin/AdminServer.h"
#include "tests/modules/apply/LineGridInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#include <functional>

using json = nlohmann::ordered_json;

namespace {

using TOpenPicker = std::function<std::unique_ptr<TLumoDepartmentPickFrame>(const TAdminFixture&)>;

// A paged list with a tick-all box in its grid's title, on its page 1 of 45 rows.
struct TTickedList {
    std::unique_ptr<QWidget> Frame;
    TLumoDBGrid* Grid = nullptr;
    platform::TMemTableEh* Rows = nullptr;
    TPageControlFrame* Pager = nullptr;
    const char* Path = nullptr; // what the server is asked for a page
};
using TOpenTicked = std::function<TTickedList(TAdminFixture&)>;

QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& text) {
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text)
            return node->child(i);
    return nullptr;
}

// The button at the right end of a buttoned edit, as the user sees it.
QToolButton* RightButtonOf(TLumoButtonedEdit* AEdit) {
    for (QToolButton* button : AEdit->findChildren<QToolButton*>())
        if (button->defaultAction() == AEdit->RightButton() && button->isVisible())
            return button;
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(TOpenPicker)
Q_DECLARE_METATYPE(TOpenTicked)

// The left half of the role-member and the region-grant pickers, used by mouse and keyboard: a
// search typed into its box, departments opened by a double-click or a key; and the tick-all box
// of the paged administration lists, the pickers' and the managers'.
class TestLumoDepartmentPickFram : public QObject {
    Q_OBJECT
    TAdminFixture FFixture;

    std::unique_ptr<TLumoDepartmentPickFrame> Shown(const TOpenPicker& AOpen) {
        return Shown<TLumoDepartmentPickFrame>(AOpen(FFixture));
    }
    // The frame shown in a window of its own; null when the window does not show.
    template <class TFrame> std::unique_ptr<TFrame> Shown(std::unique_ptr<TFrame> AFrame) {
        AFrame->resize(900, 600);
        AFrame->show();
        AFrame->window()->show();
        if (!QTest::qWaitForWindowExposed(AFrame->window()))
            return nullptr;
        return AFrame;
    }

    static void AddPickerColumn() {
        QTest::addColumn<TOpenPicker>("open");
        QTest::newRow("role members") << TOpenPicker([](const TAdminFixture& fixture) {
            return std::unique_ptr<TLumoDepartmentPickFrame>(fixture.Open<TUserRoleSelectFrame>());
        });
        QTest::newRow("region grants") << TOpenPicker([](const TAdminFixture& fixture) {
            return std::unique_ptr<TLumoDepartmentPickFrame>(fixture.Open<TUserCountrySelectFram>());
        });
    }

private slots:
    void initTestCase() {
        FFixture.Start();
        FFixture.Server->SetUsers(AdminUserRows({11, 12}), 2);
        FFixture.Server->SetCountries(
            json::array({{{"CountryID", 1}, {"CountryName", "北京"}, {"CountryCode", "BJ"}}}));
        FFixture.Server->SetSons(
            1, json::array({{{"Name", "研发部"}, {"Id", 20}}, {{"Name", "张三,zhangsan"}, {"Id", 11}}}));
        FFixture.Server->SetSons(20,
                                 json::array({{{"Name", "测试组"}, {"Id", 30}}, {{"Name", "李四,lisi"}, {"Id", 12}}}));
    }
    void cleanupTestCase() { FFixture.Stop(); }
    void init() { FFixture.Server->ClearRequests(); }

    // Text typed into the search box shows there, and its button lists the matches.
    void searchTakesTypedText_data() { AddPickerColumn(); }
    void searchTakesTypedText() {
        QFETCH(TOpenPicker, open);
        auto picker = Shown(open);
        QVERIFY(picker);
        TLumoButtonedEdit* search = picker->btndtSearch();
        QTest::mouseClick(search, Qt::LeftButton, {}, QPoint(10, search->height() / 2));
        QTest::keyClicks(search, QStringLiteral("user'1"));
        QCOMPARE(search->text(), QStringLiteral("user'1"));
        QToolButton* button = RightButtonOf(search);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(picker->SearchMode());
        QVERIFY(picker->dgLeft()->isVisible());
        QCOMPARE(picker->mtLeft()->RecordCount(), 2);
        QCOMPARE(picker->mtLeft()->AsString(1, QStringLiteral("user_name")), QStringLiteral("用户12"));
        QVERIFY(FFixture.Server->LastBody("user/dataset")["Condition"].get<std::string>().find("user''1") !=
                std::string::npos);
    }

    // A double-click opens a department, with its members, and leaves it open.
    void departmentOpensByDoubleClick_data() { AddPickerColumn(); }
    void departmentOpensByDoubleClick() {
        QFETCH(TOpenPicker, open);
        auto picker = Shown(open);
        QVERIFY(picker);
        QTreeWidget* tree = picker->tvDepartment();
        QTreeWidgetItem* department = Child(tree->topLevelItem(0), QStringLiteral("研发部"));
        QVERIFY(department);
        // Through the window, as the system delivers a double-click: press, release, press (a
        // double-click), release.
        QWindow* window = tree->window()->windowHandle();
        QTest::mouseDClick(window, Qt::LeftButton, {},
                           tree->viewport()->mapTo(tree->window(), tree->visualItemRect(department).center()));
        QCOMPARE(department->childCount(), 2);
        QVERIFY(department->isExpanded());
        QCOMPARE(FFixture.Server->LastBody("data/department")["DepartID"].get<int>(), 20);
    }

    // The keyboard reaches a department with the arrow keys and opens it with Right or Enter.
    void departmentOpensByKeyboard_data() {
        QTest::addColumn<TOpenPicker>("open");
        QTest::addColumn<int>("key");
        const QList<std::pair<const char*, int>> keys{{"Right", Qt::Key_Right}, {"Enter", Qt::Key_Return}};
        for (const auto& [name, key] : keys) {
            QTest::addRow("role members, %s", name) << TOpenPicker([](const TAdminFixture& fixture) {
                return std::unique_ptr<TLumoDepartmentPickFrame>(fixture.Open<TUserRoleSelectFrame>());
            }) << key;
            QTest::addRow("region grants, %s", name) << TOpenPicker([](const TAdminFixture& fixture) {
                return std::unique_ptr<TLumoDepartmentPickFrame>(fixture.Open<TUserCountrySelectFram>());
            }) << key;
        }
    }
    void departmentOpensByKeyboard() {
        QFETCH(TOpenPicker, open);
        QFETCH(int, key);
        auto picker = Shown(open);
        QVERIFY(picker);
        QTreeWidget* tree = picker->tvDepartment();
        QTreeWidgetItem* root = tree->topLevelItem(0);
        tree->setFocus();
        tree->setCurrentItem(root);
        QTest::keyClick(tree, Qt::Key_Down);
        QTreeWidgetItem* department = Child(root, QStringLiteral("研发部"));
        QCOMPARE(tree->currentItem(), department);
        QTest::keyClick(tree, Qt::Key(key));
        QCOMPARE(department->childCount(), 2);
        QVERIFY(department->isExpanded());
        // Down then reaches its first member, a department of its own, which opens as well.
        QTest::keyClick(tree, Qt::Key_Down);
        QTreeWidgetItem* group = Child(department, QStringLiteral("测试组"));
        QCOMPARE(tree->currentItem(), group);
        QTest::keyClick(tree, Qt::Key(key));
        QCOMPARE(FFixture.Server->LastBody("data/department")["DepartID"].get<int>(), 30);
        // An empty department shows that it holds nobody: no arrow left to open it by.
        QCOMPARE(group->childCount(), 0);
        QCOMPARE(group->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }

    // A list's tick-all box ticks the page it stands over; on the next page, whose rows come
    // unticked, it shows them unticked too.
    void tickAllBoxShowsTheShownPage_data() {
        QTest::addColumn<TOpenTicked>("open");
        QTest::newRow("role-member picker") << TOpenTicked([this](TAdminFixture& fixture) {
            TTickedList list;
            auto picker = Shown<TLumoDepartmentPickFrame>(fixture.Open<TUserRoleSelectFrame>());
            if (!picker)
                return list;
            TLumoButtonedEdit* search = picker->btndtSearch();
            QTest::mouseClick(search, Qt::LeftButton, {}, QPoint(10, search->height() / 2));
            QTest::keyClicks(search, QStringLiteral("user"));
            if (QToolButton* find = RightButtonOf(search))
                QTest::mouseClick(find, Qt::LeftButton);
            list = {nullptr, picker->dgLeft(), picker->mtLeft(), picker->PageFrame(), "user/dataset"};
            list.Frame = std::move(picker);
            return list;
        });
        QTest::newRow("role manager") << TOpenTicked([this](TAdminFixture& fixture) {
            fixture.Server->SetRoles(json::array({{{"Name", "部门经理"}, {"Id", 3}}}));
            auto frame = Shown(fixture.Open<TUserRoleManagerFrame>());
            TTickedList list;
            if (frame)
                list = {nullptr, frame->dgUserRole(), frame->mtUserRole(), frame->PageFrame(), "user/dataset"};
            list.Frame = std::move(frame);
            return list;
        });
        QTest::newRow("region-grant manager") << TOpenTicked([this](TAdminFixture& fixture) {
            json grants = json::array();
            for (int id : {11, 12, 13})
                grants.push_back({{"user_id", id},
                                  {"country_id", 1},
                                  {"user_name", "用户" + std::to_string(id)},
                                  {"country_name", "北京"},
                                  {"country_code", "BJ"},
                                  {"department", "研发部"}});
            fixture.Server->SetGrants(grants, 45);
            auto frame = Shown(fixture.Open<TUserRightsManagerFrame>());
            TTickedList list;
            if (frame)
                list = {nullptr, frame->dgUserRights(), frame->mtUserRights(), frame->PageFrame(),
                        "data/getuserCountryDataSet"};
            list.Frame = std::move(frame);
            return list;
        });
    }
    void tickAllBoxShowsTheShownPage() {
        QFETCH(TOpenTicked, open);
        FFixture.Server->SetUsers(AdminUserRows({11, 12, 13}), 45);
        auto restore = qScopeGuard([this] { FFixture.Server->SetUsers(AdminUserRows({11, 12}), 2); });
        TTickedList list = open(FFixture);
        QVERIFY(list.Frame);
        platform::TMemTableEh* rows = list.Rows;
        QCOMPARE(rows->RecordCount(), 3);
        const int selected = rows->FieldByName(QStringLiteral("selected"));
        auto ticked = [rows, selected] {
            int n = 0;
            for (int row = 0; row < rows->RecordCount(); ++row)
                n += rows->AsBoolean(row, selected);
            return n;
        };

        QVERIFY(LineGridInput::ClickTitle(list.Grid, selected));
        QCOMPARE(ticked(), 3);
        QVERIFY(list.Grid->Checked());

        auto* next = list.Pager->findChild<QAbstractButton*>(QStringLiteral("btnNextPage"));
        QVERIFY(next);
        QTRY_VERIFY(next->isVisible()); // the pager of the first query shows once its layout takes it in
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(FFixture.Server->LastBody(list.Path)["PageIndex"].get<int>(), 2);
        QCOMPARE(rows->RecordCount(), 3);
        QCOMPARE(ticked(), 0);
        QVERIFY(!list.Grid->Checked());

        // Ticked again, the page's rows and the box agree once more.
        QVERIFY(LineGridInput::ClickTitle(list.Grid, selected));
        QCOMPARE(ticked(), 3);
        QVERIFY(list.Grid->Checked());
    }
};

QTEST_MAIN(TestLumoDepartmentPickFram)
#include "tst_LumoDepartmentPickFram.moc"
