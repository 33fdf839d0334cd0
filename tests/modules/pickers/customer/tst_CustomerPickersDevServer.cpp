// The account and customer pickers by hand against the development server, as scripts/run
// serves it, signed in as the sample user.
#include "core/session/LumoSessionManager.h"
#include "modules/pickers/customer/AccountSelectFram.h"
#include "modules/pickers/customer/CustomerAddFram.h"
#include "modules/pickers/customer/CustomerSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/ModalFram.h"
#include "tests/modules/apply/LineGridInput.h"
#include "tests/support/DevServerSession.h"

#include <QAction>
#include <QLineEdit>
#include <QtTest>

// Drives the account picker and the customer picker against a running server, with no scripted
// replies. Each test installs a shown hook that works inside the modal frame as it opens, because
// Execute returns only once that frame is closed; the returned data is checked afterwards. Both
// tests share the one frame bench made in initTestCase. The expected counts, names and ids rest on
// the server's sample data, so a change there shows up here.
class TestCustomerPickersDevServer : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;

private slots:
    void initTestCase() {
        FBench = std::make_unique<TDevServerFrames>(QStringLiteral("demo"));
        FBench->Host()->resize(1000, 700);
        FBench->Host()->show();
    }
    void cleanupTestCase() {
        // The hook goes first, so that nothing calls into a test's lambda while the bench is taken
        // down.
        TModalFrame::SetShownHook({});
        FBench.reset();
    }

    void accountsOfTheUser() {
        TModalFrame::SetShownHook([](TModalFrame* overlay) {
            auto* frame = qobject_cast<TAccountSelectFrame*>(overlay->Frame());
            QVERIFY(frame);
            QCOMPARE(frame->mtAccount()->RecordCount(), 5); // six sample accounts, one chosen already
            frame->edtSearch()->setText(QStringLiteral("远山"));
            frame->acSearch()->trigger();
            QCOMPARE(frame->mtAccount()->RecordCount(), 2);
            QVERIFY(QTest::qWaitForWindowExposed(frame->window()));
            // The tick is read back from the table, which shows that the click reached the data
            // and not only the grid.
            QVERIFY(LineGridInput::ClickCellCentre(frame->dgAccount(), 1, 0));
            QVERIFY(frame->mtAccount()->AsBoolean(1, 0));
            frame->acConfirm()->trigger();
        });
        TLumoAccountInfo chosen;
        chosen.AdminAccountId = QStringLiteral("AG-001");
        QList<TLumoAccountInfo> accounts;
        // One account goes in as chosen and one is ticked, so two come back, the ticked one at
        // index 1.
        QVERIFY(TAccountSelectFrame::Execute(TLumoSessionManager::Instance()->UserId(), {}, {chosen}, accounts));
        QCOMPARE(accounts.size(), 2);
        QCOMPARE(accounts[1].AccountName, QStringLiteral("远山咨询"));
    }

    // A customer without an administrator is completed with a new one in the cloud frame.
    void customerCompletedWithAdministrator() {
        // Declared outside the hook, so it counts the prompts of the picker and of the add frame
        // together.
        TLumoPromptScript prompts;
        // Runs twice: for the picker, then nested inside acAdd for the add frame, which therefore
        // has to be tested for first.
        TModalFrame::SetShownHook([](TModalFrame* overlay) {
            if (auto* add = qobject_cast<TCustomerAddFrame*>(overlay->Frame())) {
                add->edtInputEdit()->setText(QStringLiteral("boss@lanhai.example.com"));
                add->acConfirm()->trigger();
                return;
            }
            auto* frame = qobject_cast<TCustomerSelectFrame*>(overlay->Frame());
            QVERIFY(frame);
            frame->edtCustomerName()->setText(QStringLiteral("蓝海"));
            frame->acSearch()->trigger();
            QCOMPARE(frame->mtCustomer()->RecordCount(), 1);
            frame->acConfirm()->trigger(); // no administrator yet: stays open
            QTest::mouseClick(frame->dgCustomer()->viewport(), Qt::LeftButton, {},
                              frame->dgCustomer()->visualRect(frame->dgCustomer()->model()->index(0, 1)).center());
            frame->acAdd()->trigger();
        });
        TLumoCustomerInfo customer;
        QVERIFY(TCustomerSelectFrame::Execute(ltGlobalPersonal, customer));
        QCOMPARE(customer.CustomerID, QStringLiteral("CU-005"));
        // The server gives out the member id, so only its prefix can be foretold.
        QVERIFY(customer.Member.MemberID.startsWith(QStringLiteral("MB-")));
        QCOMPARE(prompts.Count(), 2); // the missing administrator, then the activation notice
    }
};

QTEST_MAIN(TestCustomerPickersDevServer)
#include "tst_CustomerPickersDevServer.moc"
