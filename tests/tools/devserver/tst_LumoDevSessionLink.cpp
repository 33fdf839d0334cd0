// The sample mail's session link against the development server: the main window opens the
// seeded hand-card form at the step the link names, ready for the approver.
#include "core/session/LumoSessionManager.h"
#include "modules/apply/ApplyFramesRegistration.h"
#include "modules/apply/HandCardFram.h"
#include "modules/apply/LumoApplyFram.h"
#include "modules/apply/card/CardApplyFram.h"
#include "modules/apply/card/CardApplyFramesRegistration.h"
#include "modules/apply/product/ProductApplyFramesRegistration.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/mainwindow/MainFrm.h"
#include "tests/support/DevServerSession.h"

#include <QAction>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// One server session serves every test here, and TLumoSessionManager is a single shared instance,
// so values set by one test are still there in the next. Each test therefore sets token, session
// id and server address again, and does so before it builds the main form, which signs in and
// opens the linked form from them.
class TestLumoDevSessionLink : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerSession> FSession;

private slots:
    void initTestCase() {
        FSession = std::make_unique<TDevServerSession>();
        // The host stands in for the Windows sign-on, as scripts/run host starts the server.
        FSession->Server().SetDomainSignIn(true);
        // Registered before any main form exists, so that the frame a link names can be created
        // when the form starts.
        RegisterApplyFrames();
        RegisterCardApplyFrames();
        RegisterProductApplyFrames();
    }
    void cleanupTestCase() { FSession.reset(); }

    void sampleMailOpensTheSeededFormForApproval() {
        TLumoSessionManager* session = TLumoSessionManager::Instance();
        session->SetPlatFormToken(QStringLiteral("sso-demo-token"));
        session->SetSessionId(QStringLiteral("mail-1001"));
        session->SetLastServer(FSession->OlderApiUrl());
        // Declared before the form so that it catches prompts during start-up and, being destroyed
        // after the form, during its closing too.
        TLumoPromptScript prompts;
        std::unique_ptr<TMainForm> form(new TMainForm());
        form->show();
        QVERIFY(form->MainFrame());
        QCOMPARE(session->UserLoginType(), ultSessionID);

        THandCardFrame* frame = form->findChild<THandCardFrame*>();
        QVERIFY(frame);
        QCOMPARE(frame->ApplyId(), QStringLiteral("HC-JJ-20260105-0001"));
        // The shown number is the apply id without its three-character prefix:
        // "HC-JJ-20260105-0001" gives "JJ-20260105-0001".
        QCOMPARE(frame->edtFormNum()->text(), QStringLiteral("JJ-20260105-0001"));
        QCOMPARE(frame->mtCards()->RecordCount(), 2);
        QCOMPARE(frame->ApplyStateContext().ApplyState, asSubmit);
        QVERIFY(frame->acAgree()->isVisible());
        QVERIFY(frame->acReject()->isVisible());
        // No prompt so far, so the list compared after the consent holds that action's message
        // alone.
        QCOMPARE(prompts.Count(), 0);

        // The department manager's consent moves the form on to the receiver's step.
        frame->memReasonRemark()->setPlainText(QStringLiteral("同意"));
        // The consent changes the form on the shared server, so a later test opening mail-1001
        // would no longer find it at this step. The rows below use other forms.
        frame->acAgree()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("执行审批成功")});
    }

    // The approvers' mail links open their step of a sample form with its buttons.
    void approversMailLinksOpenTheirStep_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("applyId");
        QTest::addColumn<QStringList>("buttons");
        // Each row only opens its form and decides nothing, so the rows can run in any order.
        QTest::newRow("department manager") << QStringLiteral("mail-1004") << QStringLiteral("HC-JJ-20260106-2")
                                            << QStringList{QStringLiteral("同意"), QStringLiteral("驳回")};
        QTest::newRow("manufacturing manager") << QStringLiteral("mail-1006") << QStringLiteral("HC-GX-20260106-3")
                                               << QStringList{QStringLiteral("同意"), QStringLiteral("驳回")};
        QTest::newRow("product manager") << QStringLiteral("mail-1007") << QStringLiteral("HC-TS-20260106-2")
                                         << QStringList{QStringLiteral("同意"), QStringLiteral("驳回")};
    }
    void approversMailLinksOpenTheirStep() {
        QFETCH(QString, link);
        QFETCH(QString, applyId);
        QFETCH(QStringList, buttons);
        TLumoSessionManager* session = TLumoSessionManager::Instance();
        // Clears the token the first test left in the shared instance, so these rows start with
        // the link alone.
        session->SetPlatFormToken(QString());
        session->SetSessionId(link);
        session->SetLastServer(FSession->OlderApiUrl());
        TLumoPromptScript prompts;
        std::unique_ptr<TMainForm> form(new TMainForm());
        form->show();
        QVERIFY(form->MainFrame());
        // Looked up by the general apply frame type, since the rows may open different kinds of
        // form.
        TLumoApplyFrame* frame = form->findChild<TLumoApplyFrame*>();
        QVERIFY(frame);
        QCOMPARE(frame->ApplyId(), applyId);
        // What the form's tool bar offers (the tab itself need not be the one in front).
        QStringList shown;
        // Only expected captions are collected, so extra actions are ignored, while a hidden or
        // disabled one leaves the list short: with 驳回 disabled, one entry is compared with two.
        for (QAction* action : frame->findChildren<QAction*>())
            if (action->isVisible() && action->isEnabled() && buttons.contains(action->text()))
                shown << action->text();
        // Child order follows construction, so both lists are sorted before they are compared.
        shown.sort();
        buttons.sort();
        QCOMPARE(shown, buttons);
        QVERIFY2(prompts.Count() == 0, qPrintable(prompts.Messages().join(QLatin1Char('|'))));
    }
};

// The main form is a widget, so this needs the full application object, not the guiless one.
QTEST_MAIN(TestLumoDevSessionLink)
#include "tst_LumoDevSessionLink.moc"
