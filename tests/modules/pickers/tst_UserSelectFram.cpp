/*
 * Tests the user picker: how its filter text becomes a query condition, how rows are paged and
 * chosen, and what remains after a failed query. The condition tests call BuildCondition directly
 * and need no frame. The others go through RunPicker, which opens the picker and lets the test act
 * on it inside the overlay's loop. A loopback server answers, by default with PagedUsers; tests
 * whose own handler captures locals put PagedUsers back before they end.
 */
#include "modules/pickers/UserSelectFram.h"

#include "core/session/LumoSessionManager.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoFormService.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"
#include "tests/support/BoundaryCapture.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <functional>

using nlohmann::ordered_json;

namespace {

const QByteArray kUserPath = "/Server/LumoWebServer.dll/user/dataset";

// Users are numbered from first, and the phone ends in the id's last digit, so user 101 gets
// 13900000001. A count of 0 gives an encoded empty array, which is the empty list case.
QByteArray UserRows(int first, int count) {
    ordered_json rows = ordered_json::array();
    for (int i = first; i < first + count; ++i)
        rows.push_back({{"user_id", i},
                        {"domain_name", "user" + std::to_string(i)},
                        {"user_name", "用户" + std::to_string(i)},
                        {"department", "研发部"},
                        {"phone_num", "1390000000" + std::to_string(i % 10)}});
    return EncodeTransportText(rows);
}

// Three users a page, 45 in all.
TScriptedReply PagedUsers(const TRecordedRequest& request) {
    // Without a PageIndex the page counts as 1. Going through dump() and toInt() relies on the
    // field being a JSON number; a quoted one would read as 0.
    const int page = QString::fromStdString(request.Json().value("PageIndex", ordered_json(1)).dump()).toInt();
    // Page 1 carries the ids 100 to 102 and page 2 the ids 200 to 202.
    return TScriptedReply::Transport({{"UserDataSet", UserRows(page * 100, 3).toStdString()}, {"RecordCount", 45}});
}

// Runs the picker; `answer` acts on the frame inside the overlay's loop (it must leave it).
bool RunPicker(TLumoUserRoleTypeSet roles, QList<TLumoUserInfo>& users,
               const std::function<void(TUserSelectFrame*)>& answer) {
    auto previous = TModalFrame::SetShownHook([&](TModalFrame* overlay) {
        auto* frame = qobject_cast<TUserSelectFrame*>(overlay->Frame());
        QVERIFY(frame);
        answer(frame);
    });
    const bool chosen = TUserSelectFrame::Execute(roles, users);
    TModalFrame::SetShownHook(previous);
    return chosen;
}

} // namespace

class TestUserSelectFram : public QObject {
    Q_OBJECT
    std::unique_ptr<TLoopbackHttpServer> FServer;
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;

    QString LastCondition() const { return FServer->LastRequest().Field("Condition"); }

private slots:
    void initTestCase() {
        FServer = std::make_unique<TLoopbackHttpServer>();
        FServer->SetHandler(PagedUsers);
        // The older API address must be in place before the user manager's first use.
        TLumoSessionManager::Instance()->SetLastServer(FServer->Url(QStringLiteral("/Server/LumoWebServer.dll/")));
        FHost = std::make_unique<QWidget>();
        FHost->resize(900, 700);
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
    }
    void cleanupTestCase() {
        FService.reset();
        FHost.reset();
        FServer.reset();
    }

    void condition_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("condition");
        // Empty fields still produce their terms, so the shape of the condition is fixed. The name
        // O'Brien\x arrives as O''Brien\\x: the quote and the backslash are both doubled. The
        // double blanks and the trailing blank are part of the compared text.
        QTest::newRow("quote and backslash in the name")
            << ""
            << ""
            << "O'Brien\\x"
            << ""
            << "domain_name like '%%' and  user_name like  '%O''Brien\\\\x%' and phone_num like '%%' and  "
               "UPPER(department) LIKE BINARY CONCAT('%',UPPER(''),'%') ";
        // Department, name and phone lose their outer blanks, but the domain is checked as typed:
        // the leading blank makes " zhang-san" fail the check, and notFound takes its place. The
        // department's quote is doubled just as a name's is.
        QTest::newRow("every field, trimmed")
            << " zhang-san"
            << " 研发'部 "
            << " 张三 "
            << " 139 "
            << "domain_name like '%notFound%' and  user_name like  '%张三%' and phone_num like '%139%' and  "
               "UPPER(department) LIKE BINARY CONCAT('%',UPPER('研发''部'),'%') ";
        // Department "[user_name]" and name "[phone_num]" must come through unchanged. Replacing
        // placeholders one after another in the growing text could put the name into the
        // department or the phone into the name.
        QTest::newRow("a placeholder typed is taken literally")
            << "Zhang-San"
            << "[user_name]"
            << "[phone_num]"
            << "1'"
            << "domain_name like '%Zhang-San%' and  user_name like  '%[phone_num]%' and phone_num like '%1''%' and  "
               "UPPER(department) LIKE BINARY CONCAT('%',UPPER('[user_name]'),'%') ";
    }
    void condition() {
        QFETCH(QString, domain);
        QFETCH(QString, department);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, condition);
        QCOMPARE(TUserSelectFrame::BuildCondition(domain, department, name, phone), condition);
    }

    void domainAccountCheck_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("kept");
        // Letters and a dash pass. A digit, dot, blank or quote turns the whole value into
        // notFound instead of being escaped or stripped.
        QTest::newRow("letters and dash") << "li-si" << true;
        QTest::newRow("digit") << "lisi2" << false;
        QTest::newRow("dot") << "li.si" << false;
        QTest::newRow("inner blank") << "li si" << false;
        QTest::newRow("outer blank") << "lisi " << false;
        QTest::newRow("quote") << "li'si" << false;
        // Full-width letters count as letters in Unicode, so a plain QChar::isLetter test would
        // let this one through.
        QTest::newRow("full-width letter") << QStringLiteral("ｌｉ") << false;
    }
    void domainAccountCheck() {
        QFETCH(QString, domain);
        QFETCH(bool, kept);
        const QString condition = TUserSelectFrame::BuildCondition(domain, {}, {}, {});
        QCOMPARE(condition.startsWith(QStringLiteral("domain_name like '%notFound%'")), !kept);
    }

    // The typed name reaches the server escaped; a changed filter goes back to page 1.
    void searchSendsEscapedConditionAndChoosesRow() {
        QList<TLumoUserInfo> users;
        const bool chosen = RunPicker({urDepartmentManager}, users, [this](TUserSelectFrame* frame) {
            QCOMPARE(FServer->LastRequest().Field("PageIndex"), QStringLiteral("1"));
            QCOMPARE(frame->mtUser()->RecordCount(), 3);
            frame->PageFrame()->acNextPage()->trigger();
            QCOMPARE(FServer->LastRequest().Field("PageIndex"), QStringLiteral("2"));
            // The text changes without a press on search, so the next-page action itself must
            // notice that the filter differs from the one page 2 belongs to.
            frame->edtUser()->setText(QStringLiteral("O'Brien\\"));
            frame->PageFrame()->acNextPage()->trigger(); // another filter: page 1 of the new result
            QCOMPARE(FServer->LastRequest().Field("PageIndex"), QStringLiteral("1"));
            QVERIFY(LastCondition().contains(QStringLiteral("user_name like  '%O''Brien\\\\%'")));
            // Roles travel as a bit mask: a set with one role becomes the bit at that role's enum
            // value, written in decimal.
            QCOMPARE(FServer->LastRequest().Field("RoleTypes"), QString::number(1u << urDepartmentManager));
            // The new filter loaded page 1 again with users 100, 101 and 102, so making row 1
            // current selects user 101.
            frame->dgUser()->setCurrentIndex(frame->dgUser()->model()->index(1, 2));
            frame->acOk()->trigger();
        });
        QVERIFY(chosen);
        QCOMPARE(users.size(), 1);
        QCOMPARE(users[0].UserId, 101);
        QCOMPARE(users[0].UserName, QStringLiteral("用户101"));
        QCOMPARE(users[0].DomainName, QStringLiteral("user101"));
        QCOMPARE(users[0].UserPhone, QStringLiteral("13900000001"));
    }

    // A user picks a row with one click and confirms: the row clicked is the one chosen, not the
    // first row the list opened on; a double-click on a row chooses it at once.
    void aClickChoosesTheRow_data() {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("click, then OK") << false;
        QTest::newRow("double-click") << true;
    }
    void aClickChoosesTheRow() {
        QFETCH(bool, doubleClick);
        FHost->show();
        QVERIFY(QTest::qWaitForWindowExposed(FHost.get()));
        QList<TLumoUserInfo> users;
        const bool chosen = RunPicker({}, users, [&](TUserSelectFrame* frame) {
            TLumoDBGrid* grid = frame->dgUser();
            // The grid may not be laid out yet when the hook runs, so the test waits for the three
            // rows to show; before that, visualRect could give an empty or outdated cell.
            QTRY_VERIFY_WITH_TIMEOUT(grid->isVisible() && grid->model()->rowCount() == 3, 10000);
            // Row 2 is user 102, while the list opens on the first row, so a picker that ignored
            // the click would return 100.
            const QRect cell = grid->visualRect(grid->model()->index(2, 2));
            QVERIFY(cell.isValid());
            // Through the window, as the system delivers clicks, the cursor over the cell.
            QWindow* window = grid->window()->windowHandle();
            // The click goes to the window, so the cell's centre is mapped from viewport to window
            // coordinates; without that the grid's offset and headers would shift the hit.
            const QPoint at = grid->viewport()->mapTo(grid->window(), cell.center());
            QCursor::setPos(grid->window()->mapToGlobal(at));
            if (doubleClick) {
                QTest::mouseDClick(window, Qt::LeftButton, {}, at);
            } else {
                QTest::mouseClick(window, Qt::LeftButton, {}, at);
                auto* ok = frame->findChild<QToolButton*>(QStringLiteral("btnOk"));
                QVERIFY(ok);
                QTest::mouseClick(window, Qt::LeftButton, {}, ok->mapTo(grid->window(), ok->rect().center()));
            }
            // If the test has been marked failed by this point, the picker is cancelled so that
            // Execute's loop can end.
            if (QTest::currentTestFailed())
                GetFormService()->LeaveModalFrame(frame, mrCancel);
        });
        FHost->hide();
        QVERIFY(chosen);
        QCOMPARE(users.size(), 1);
        QCOMPARE(users[0].UserId, 102);
    }

    // A search the server fails reaches the application-wide handler; the picker stays open with
    // an empty list, and the next search fills it again.
    void failedSearchLeavesThePickerOpenAndEmpty() {
        bool failing = false;
        // The handler reads the local flag on each request, so flipping it changes the server's
        // answer while the picker is open. Because it refers to a local, it must be replaced
        // before this function ends.
        FServer->SetHandler([&failing](const TRecordedRequest&) {
            if (failing)
                return TScriptedReply::Raw(500);
            return TScriptedReply::Transport({{"UserDataSet", UserRows(7, 2).toStdString()}, {"RecordCount", 2}});
        });
        QList<TLumoUserInfo> users;
        QStringList reached;
        int rowsAfterFailure = -1;
        bool openAfterFailure = false;
        const bool chosen = RunPicker({}, users, [&](TUserSelectFrame* frame) {
            QCOMPARE(frame->mtUser()->RecordCount(), 2);
            auto* search = frame->findChild<QToolButton*>(QStringLiteral("btnSearch"));
            QVERIFY(search);
            failing = true;
            {
                // The capture stands in for the application-wide handler during this block, so the
                // messages are read before it goes out of scope.
                TBoundaryCapture boundary;
                QTest::keyClicks(frame->edtUser(), QStringLiteral("li"));
                QTest::mouseClick(search, Qt::LeftButton);
                reached = TBoundaryCapture::Messages();
            }
            rowsAfterFailure = frame->mtUser()->RecordCount();
            for (QWidget* w = frame->parentWidget(); w; w = w->parentWidget())
                if (auto* overlay = qobject_cast<TModalFrame*>(w))
                    openAfterFailure = overlay->ModalResult() == mrNone;
            QVERIFY(!frame->acOk()->isEnabled());
            failing = false;
            QTest::mouseClick(search, Qt::LeftButton);
            QCOMPARE(frame->mtUser()->RecordCount(), 2);
            frame->acOk()->trigger();
        });
        // Restored ahead of the checks, because a failing QCOMPARE returns at once and would leave
        // the later tests with this handler.
        FServer->SetHandler(PagedUsers);
        QCOMPARE(reached.size(), qsizetype(1));
        QVERIFY(!reached.first().isEmpty());
        QCOMPARE(rowsAfterFailure, 0);
        QVERIFY(openAfterFailure);
        QVERIFY(chosen);
        QCOMPARE(users.size(), 1);
        QCOMPARE(users[0].UserId, 7);
    }

    // A first query the server fails reaches the application-wide handler once the busy indicator
    // is off; the picker stays open with an empty list, and a search then fills it.
    void failedFirstQueryLeavesThePickerOpenAndEmpty_data() {
        QTest::addColumn<int>("status");
        // 299 lies in the range HTTP counts as success, so a picker that took any 2xx reply as
        // good would miss this error; 500 is the plain failure.
        QTest::newRow("299 error object") << 299;
        QTest::newRow("500") << 500;
    }
    void failedFirstQueryLeavesThePickerOpenAndEmpty() {
        QFETCH(int, status);
        std::atomic<bool> failing = true;
        FServer->SetHandler([&failing, status](const TRecordedRequest&) {
            if (failing)
                return TScriptedReply::Raw(status, R"({"code":"1001","message":"查询失败"})");
            return TScriptedReply::Transport({{"UserDataSet", UserRows(7, 2).toStdString()}, {"RecordCount", 2}});
        });
        // What reached the handler, and how deep the busy indicator was when it did.
        static QList<int> busyDepths;
        static TLumoLocalFormService* service = nullptr;
        // The statics outlive one data row, so they are set afresh for each row; the handler
        // lambda uses them without captures.
        busyDepths.clear();
        service = FService.get();
        const TLumoBoundaryHandler previous =
            SetLumoBoundaryHandler([](const std::exception&) { busyDepths << service->ProgressDepth(); });
        QList<TLumoUserInfo> users;
        QList<int> reachedBeforeTheLoop;
        int rowsAfterFailure = -1;
        bool open = false;
        const bool chosen = RunPicker({}, users, [&](TUserSelectFrame* frame) {
            // Copied as the first act inside the loop: the {0} expected below means one report had
            // already arrived, with the busy depth at zero. Comparing busyDepths itself as well
            // shows that the later, successful search added no further report.
            reachedBeforeTheLoop = busyDepths;
            rowsAfterFailure = frame->mtUser()->RecordCount();
            for (QWidget* w = frame->parentWidget(); w; w = w->parentWidget())
                if (auto* overlay = qobject_cast<TModalFrame*>(w))
                    open = overlay->ModalResult() == mrNone;
            QVERIFY(!frame->acOk()->isEnabled());
            failing = false;
            auto* search = frame->findChild<QToolButton*>(QStringLiteral("btnSearch"));
            QVERIFY(search);
            QTest::mouseClick(search, Qt::LeftButton);
            QCOMPARE(frame->mtUser()->RecordCount(), 2);
            frame->acOk()->trigger();
        });
        SetLumoBoundaryHandler(previous);
        FServer->SetHandler(PagedUsers);
        QCOMPARE(reachedBeforeTheLoop, QList<int>{0});
        QCOMPARE(busyDepths, QList<int>{0});
        QCOMPARE(rowsAfterFailure, 0);
        QVERIFY(open);
        QVERIFY(chosen);
        QCOMPARE(users.size(), 1);
        QCOMPARE(users[0].UserId, 7);
    }

    void cancelAndEmptyListReturnNothing() {
        // The list starts with one entry and cancelling empties it, unlike the card picker, which
        // leaves the caller's list alone on cancel.
        QList<TLumoUserInfo> users{TLumoUserInfo{}};
        QVERIFY(!RunPicker({}, users, [](TUserSelectFrame* frame) { frame->acCancel()->trigger(); }));
        QVERIFY(users.isEmpty());

        FServer->SetHandler([](const TRecordedRequest&) {
            return TScriptedReply::Transport({{"UserDataSet", UserRows(0, 0).toStdString()}, {"RecordCount", 0}});
        });
        // Leaving with mrOk while the list has no row must still count as nothing chosen, so
        // RunPicker returns false here.
        QVERIFY(!RunPicker({}, users, [](TUserSelectFrame* frame) {
            QVERIFY(!frame->acOk()->isEnabled());
            GetFormService()->LeaveModalFrame(frame, mrOk); // the overlay ends with 1, nothing chosen
        }));
        QVERIFY(users.isEmpty());
    }
};

QTEST_MAIN(TestUserSelectFram)
#include "tst_UserSelectFram.moc"
