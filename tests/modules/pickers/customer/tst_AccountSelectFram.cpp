/*
 * Drives the account picker through a real modal overlay, with a loopback server answering four
 * scripted accounts. Pick opens the picker and runs the test's callback on the shown frame; the
 * callback checks the table and the requests, then confirms or cancels. Server, host widget and
 * form service are shared by all tests, and the request log is emptied before each one. The last
 * test leaves a failing answer behind, so it has to stay at the end.
 */
#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/pickers/customer/AccountSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"
#include "tests/modules/apply/LineGridInput.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QAction>
#include <QLineEdit>
#include <QtTest>

#include <functional>

using nlohmann::ordered_json;

namespace {

// Has to stay above the path built from it, because globals in one source file are initialised in
// order.
const QByteArray kBase = "/Server/LumoWebServer.dll/";
const QByteArray kAccountPath = kBase + "data/authaccount";

// Four accounts G1..G4 of customers "客户1".."客户4"; the server narrows them by name. The last one
// has no licence type.
TScriptedReply AccountReply(const TRecordedRequest& request) {
    const QString name = request.Field("CustomerName");
    ordered_json rows = ordered_json::array();
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        // The name is matched as a substring exactly as sent: "客户2" finds only G2, an empty name
        // finds all four, and a name with blanks around it finds none.
        if (!name.isEmpty() && !QStringLiteral("客户%1").arg(i).contains(name))
            continue;
        // An empty ordered_json is a JSON null, so G4 has the auth_type field but no value in it.
        // The other accounts carry their own number, and product_count is ten times that number.
        ordered_json row = {{"channel_customer_id", "CH" + n}, {"customer_id", "C" + n},
                            {"customer_name", "客户" + n},     {"admin_name", "admin" + n},
                            {"admin_global_id", "G" + n},      {"auth_type", i == 4 ? ordered_json() : ordered_json(i)},
                            {"product_count", i * 10},         {"user_name", "张三"}};
        rows.push_back(row);
    }
    return TScriptedReply::Transport({{"AuthAccounts", EncodeTransportText(rows).toStdString()}, {"RecordCount", 4}});
}

// An account the caller has already chosen. Its name prefix and its remark do not occur in the
// server's rows, so a test can tell whether the passed entry was kept or replaced by a loaded one.
TLumoAccountInfo Chosen(const QString& adminId) {
    TLumoAccountInfo account;
    account.AdminAccountId = adminId;
    account.AccountName = QStringLiteral("已选") + adminId;
    account.Remark = QStringLiteral("备注");
    return account;
}

// Lists the ids in row order, finding the column by field name so that a moved column does not
// matter.
QStringList AdminIds(const platform::TMemTableEh* table) {
    QStringList ids;
    for (int row = 0; row < table->RecordCount(); ++row)
        ids << table->AsString(row, table->FieldByName(QStringLiteral("admin_global_id")));
    return ids;
}

} // namespace

class TestAccountSelectFram : public QObject {
    Q_OBJECT
    std::unique_ptr<TLoopbackHttpServer> FServer;
    // Host before service, since the service is built on the host; cleanupTestCase releases them
    // the other way round.
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;

    // Opens the picker for user 77. The chosen accounts are passed in to be left out of the table,
    // and accounts receives the answer. Returns true when the picker was confirmed. The callback
    // must close the frame itself.
    bool Pick(const QList<TLumoAccountInfo>& chosen, QList<TLumoAccountInfo>& accounts,
              const std::function<void(TAccountSelectFrame*)>& answer) {
        auto previous = TModalFrame::SetShownHook([&](TModalFrame* overlay) {
            auto* frame = qobject_cast<TAccountSelectFrame*>(overlay->Frame());
            QVERIFY(frame);
            answer(frame);
            // A failed check ends the callback before its closing action, so the frame is
            // cancelled here to let Execute return.
            if (QTest::currentTestFailed())
                GetFormService()->LeaveModalFrame(frame, mrCancel);
        });
        const bool result = TAccountSelectFrame::Execute(77, QStringLiteral("state_id = 1"), chosen, accounts);
        TModalFrame::SetShownHook(previous);
        return result;
    }

private slots:
    void initTestCase() {
        FServer = std::make_unique<TLoopbackHttpServer>();
        FServer->SetHandler(AccountReply);
        // Comes before the first Pick, because the picker searches while it is set up.
        TLumoSessionManager::Instance()->SetLastServer(FServer->Url(QString::fromLatin1(kBase)));
        FHost = std::make_unique<QWidget>();
        FHost->resize(900, 600);
        FHost->show();
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
    }
    void cleanupTestCase() {
        FService.reset();
        FHost.reset();
        FServer.reset();
    }
    void init() { FServer->ClearRequests(); }

    // Set-up lists every account in use of the user at once; chosen accounts stay out, also after
    // a search by name.
    void searchLeavesChosenAccountsOut() {
        QList<TLumoAccountInfo> accounts;
        Pick({Chosen("G2"), Chosen("G3")}, accounts, [&](TAccountSelectFrame* frame) {
            QCOMPARE(FServer->RequestCount(), 1);
            const TRecordedRequest first = FServer->LastRequest();
            QCOMPARE(first.Path, kAccountPath);
            QCOMPARE(first.Field("UserId"), QStringLiteral("77"));
            QCOMPARE(first.Field("CustomerName"), QString());
            QCOMPARE(first.Field("LicenseType"), QStringLiteral("-1"));
            QCOMPARE(first.Field("StateType"), QStringLiteral("1"));
            QCOMPARE(first.Field("CurrentPageIndex"), QStringLiteral("-1"));
            QCOMPARE(first.Field("AccountCount"), QStringLiteral("-1"));
            QCOMPARE(first.Field("DetectOwner"), QStringLiteral("true"));
            // The server sent all four rows; G2 and G3 were left out by the picker itself.
            QCOMPARE(AdminIds(frame->mtAccount()), (QStringList{"G1", "G4"}));

            frame->edtSearch()->setText(QStringLiteral("客户2"));
            frame->acSearch()->trigger();
            QCOMPARE(FServer->LastRequest().Field("CustomerName"), QStringLiteral("客户2"));
            // The server does return G2 for this name, but it is among the chosen ones, so nothing
            // remains. The exclusion is thus applied to every new result and not just to the
            // first.
            QCOMPARE(frame->mtAccount()->RecordCount(), 0);
            frame->edtSearch()->setText(QStringLiteral(" 客户 "));
            frame->acSearch()->trigger();
            QCOMPARE(FServer->LastRequest().Field("CustomerName"), QStringLiteral(" 客户 ")); // as typed
            frame->acCancel()->trigger();
        });
    }

    // The licence type is shown by name, and a double-click on it opens no editor of the code.
    void licenceTypeShownByName() {
        QList<TLumoAccountInfo> accounts;
        Pick({}, accounts, [](TAccountSelectFrame* frame) {
            const QAbstractItemModel* shown = frame->dgAccount()->model();
            const int column = frame->mtAccount()->FieldByName(QStringLiteral("auth_type"));
            // Row 1 is G2 with licence type 2, and row 3 is G4 with none, which must give an empty
            // text and not the name of some default type.
            QCOMPARE(shown->index(1, column).data().toString(), LicenseTypeNames()[ltGlobalPersonal]);
            QCOMPARE(shown->index(3, column).data().toString(), QString());
            TLumoDBGrid* grid = frame->dgAccount();
            grid->window()->show();
            QVERIFY(QTest::qWaitForWindowExposed(grid->window()));
            const QModelIndex cell = shown->index(1, column);
            QVERIFY(grid->visualRect(cell).isValid());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            QTest::keyClick(grid, Qt::Key_F2);
            // Null means that no editor is open on the cell after the double-click and F2.
            QVERIFY(!grid->indexWidget(cell));
            frame->acCancel()->trigger();
        });
    }

    // The expected ids also steer the test: more than one id without the title tick means that G4
    // and G1 are clicked. Passed accounts come first, then the ticked ones. In the cancel row the
    // list ends up empty, although it went in holding an entry.
    void confirmAppendsTickedAccounts_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("tickAll");
        QTest::addColumn<QStringList>("answer");
        QTest::newRow("nothing ticked") << true << false << QStringList{"G3"};
        QTest::newRow("two ticked") << true << false << QStringList{"G3", "G1", "G4"};
        QTest::newRow("title tick") << true << true << QStringList{"G3", "G1", "G2", "G4"};
        QTest::newRow("cancel") << false << true << QStringList{};
    }
    void confirmAppendsTickedAccounts() {
        QFETCH(bool, confirm);
        QFETCH(bool, tickAll);
        QFETCH(QStringList, answer);
        QList<TLumoAccountInfo> accounts{Chosen("old")};
        const bool chosen = Pick({Chosen("G3")}, accounts, [&](TAccountSelectFrame* frame) {
            platform::TMemTableEh* table = frame->mtAccount();
            // Real mouse clicks follow, so the window has to be on screen first.
            QVERIFY(QTest::qWaitForWindowExposed(frame->window()));
            if (tickAll) {
                QVERIFY(LineGridInput::ClickTitle(frame->dgAccount(), 0));
            } else if (answer.size() > 1) {
                // With G3 left out, the rows are G1, G2 and G4, so row 2 is G4. It is ticked
                // before G1, yet the answer lists G1 first: table order counts, not the order of
                // clicks.
                QVERIFY(LineGridInput::ClickCellCentre(frame->dgAccount(), 2, 0)); // G4, ticked first
                QVERIFY(LineGridInput::ClickCellCentre(frame->dgAccount(), 0, 0)); // G1
            }
            // Both rows are ticked by the title click or by the two single clicks, and stay clear
            // in the first data row.
            QCOMPARE(table->AsBoolean(0, 0), tickAll || answer.size() > 1);
            QCOMPARE(table->AsBoolean(2, 0), tickAll || answer.size() > 1);
            (confirm ? frame->acConfirm() : frame->acCancel())->trigger();
        });
        QCOMPARE(chosen, confirm);
        QStringList ids;
        for (const TLumoAccountInfo& a : accounts)
            ids << a.AdminAccountId;
        QCOMPARE(ids, answer);
        if (answer.size() > 1) {
            QCOMPARE(accounts[0].AccountName, QStringLiteral("已选G3")); // the passed account as it was
            QCOMPARE(accounts[0].Remark, QStringLiteral("备注"));
            // Index 1 is G1 in both data rows that get here. The fields come from the server row:
            // AccountId from channel_customer_id, AccountName from customer_name, AdminType from
            // auth_type. The remark is empty, as the server sends none.
            const TLumoAccountInfo& g1 = accounts[1];
            QCOMPARE(g1.AccountId, QStringLiteral("CH1"));
            QCOMPARE(g1.CustomerId, QStringLiteral("C1"));
            QCOMPARE(g1.AccountName, QStringLiteral("客户1"));
            QCOMPARE(g1.AdminAccount, QStringLiteral("admin1"));
            QCOMPARE(g1.AdminType, 1);
            QCOMPARE(g1.ProductCount, 10);
            QCOMPARE(g1.Remark, QString());
        }
    }

    void clearEmptiesUntilNextSearch() {
        QList<TLumoAccountInfo> accounts;
        Pick({}, accounts, [&](TAccountSelectFrame* frame) {
            frame->edtSearch()->setText(QStringLiteral("客户1"));
            frame->acClear()->trigger();
            QCOMPARE(frame->edtSearch()->text(), QString());
            QCOMPARE(frame->mtAccount()->RecordCount(), 0);
            // Still only the request made by the set-up: clearing empties the table without asking
            // the server. The next search goes out with an empty name and brings back all four.
            QCOMPARE(FServer->RequestCount(), 1);
            frame->acSearch()->trigger();
            QCOMPARE(frame->mtAccount()->RecordCount(), 4);
            frame->acCancel()->trigger();
        });
    }

    // Last: the failing answer stays scripted.
    void failingSetUpRaises() {
        // Overrides the handler for this path. Qt Test runs the slots in the order they are
        // declared, so a test placed below this one would get the error too.
        FServer->Answer(kAccountPath, 500);
        QList<TLumoAccountInfo> accounts{Chosen("old")};
        QVERIFY_THROWS_EXCEPTION(ELumoException, Pick({}, accounts, [](TAccountSelectFrame*) {}));
        // The old entry is gone even though the call failed, so a caller cannot count on its list
        // surviving an exception.
        QVERIFY(accounts.isEmpty());
    }
};

QTEST_MAIN(TestAccountSelectFram)
#include "tst_AccountSelectFram.moc"
