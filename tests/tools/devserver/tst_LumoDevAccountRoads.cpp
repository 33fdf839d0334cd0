// What the account forms do lands in the development server's data: each road is walked through
// the client's frames and pickers and ends with what a user looks at afterwards (账号查询, the
// account picker, the customer picker's next search).
#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "modules/apply/account/AccountApplyFram.h"
#include "modules/apply/account/AccountApplyFramesRegistration.h"
#include "modules/apply/account/AccountHandOverFram.h"
#include "modules/apply/account/ActivityApplyFram.h"
#include "modules/apply/account/CustomerAssetApplyFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/customer/AccountSelectFram.h"
#include "modules/pickers/customer/AddCustomerFrm.h"
#include "modules/pickers/customer/CustomerAddFram.h"
#include "modules/pickers/customer/CustomerSelectFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "modules/query/AccountQueryFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoFormService.h"
#include "tests/modules/apply/LineGridInput.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/forms/ModalScript.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

namespace {

constexpr int kLisi = 1004;
constexpr int kQianyi = 1012;

// Chinese text arrives from the input method as one committed string.
void TypeText(QLineEdit* AEdit, const QString& AText) {
    QInputMethodEvent commit;
    commit.setCommitString(AText);
    QApplication::sendEvent(AEdit, &commit);
}

// A click into the edit gives it the focus.
void EnterEdit(QLineEdit* AEdit) {
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(AEdit, &focus);
}

// One account as 账号查询 lists it: "channel customer id / administrator / holder".
using TAccounts = QStringList;

TAccounts Rows(platform::TMemTableEh* ATable) {
    TAccounts rows;
    for (int row = 0; row < ATable->RecordCount(); ++row)
        rows << ATable->AsString(row, QStringLiteral("channel_customer_id")) + u'/' +
                    ATable->AsString(row, QStringLiteral("admin_global_id")) + u'/' +
                    ATable->AsString(row, QStringLiteral("user_name"));
    return rows;
}

// The accounts the account picker offers: "channel customer id / administrator".
TAccounts Offered(platform::TMemTableEh* ATable) {
    TAccounts rows;
    for (int row = 0; row < ATable->RecordCount(); ++row)
        rows << ATable->AsString(row, QStringLiteral("channel_customer_id")) + u'/' +
                    ATable->AsString(row, QStringLiteral("admin_global_id"));
    return rows;
}

// In the user picker, searches the domain account of AUserId's user, makes that user current and
// confirms, as the applicant names a manager or receiver.
TModalScript::TStep PickUser(const QString& ADomainName, int AUserId) {
    return [ADomainName, AUserId](TBaseFrame* AFrame) {
        auto* picker = qobject_cast<TUserSelectFrame*>(AFrame);
        QVERIFY(picker);
        QTest::keyClicks(picker->edtDomainName(), ADomainName);
        picker->acSearch()->trigger();
        int found = -1;
        for (int row = 0; row < picker->mtUser()->RecordCount(); ++row)
            if (picker->mtUser()->AsInteger(row, QStringLiteral("user_id")) == AUserId)
                found = row;
        QVERIFY2(found >= 0, qPrintable(ADomainName));
        picker->dgUser()->setCurrentIndex(picker->dgUser()->model()->index(found, 2));
        picker->acOk()->trigger();
    };
}

// In the customer picker, searches ANameText and chooses the only customer found.
TModalScript::TStep PickOnlyCustomer(const QString& ANameText) {
    return [ANameText](TBaseFrame* AFrame) {
        auto* picker = qobject_cast<TCustomerSelectFrame*>(AFrame);
        QVERIFY(picker);
        QVERIFY(QTest::qWaitForWindowExposed(picker->window()));
        TypeText(picker->edtCustomerName(), ANameText);
        picker->acSearch()->trigger();
        QCOMPARE(picker->mtCustomer()->RecordCount(), 1);
        QVERIFY(LineGridInput::ClickCellCentre(picker->dgCustomer(), 0, 1));
        picker->acConfirm()->trigger();
    };
}

// The product picker confirmed with one product.
void PickOneProduct(TBaseFrame* AFrame) {
    auto* context = AFrame->ContextAs<TProductSelectContext>();
    QVERIFY(context);
    TLumoProductInfo product;
    product.ID = 101;
    product.ProductId = 3001;
    product.ProductType = ptApp;
    product.ProductName = QStringLiteral("计价软件");
    product.ProductCode = QStringLiteral("P3001");
    product.UserCount = 1;
    product.TrialStartDate = platform::TDateTime::FromDate(2026, 12, 16);
    product.TrialEndDate = platform::TDateTime::FromDate(2027, 12, 16);
    context->SetProductInfos({product});
    GetFormService()->LeaveModalFrame(AFrame, mrOk);
}

// In the account picker, searches ACustomer and ticks the account AAccount ("channel customer id /
// administrator"), then confirms; the accounts the picker offered at first go to AOffered.
TModalScript::TStep TickAccount(const QString& ACustomer, const QString& AAccount, TAccounts* AOffered) {
    return [=](TBaseFrame* AFrame) {
        auto* picker = qobject_cast<TAccountSelectFrame*>(AFrame);
        QVERIFY(picker);
        QVERIFY(QTest::qWaitForWindowExposed(picker->window()));
        *AOffered = Offered(picker->mtAccount());
        TypeText(picker->edtSearch(), ACustomer);
        picker->acSearch()->trigger();
        const int found = int(Offered(picker->mtAccount()).indexOf(AAccount));
        if (found < 0) {
            picker->acCancel()->trigger();
            return;
        }
        QVERIFY(LineGridInput::ClickCellCentre(picker->dgAccount(), found, 0));
        picker->acConfirm()->trigger();
    };
}

QStringList Run(QAction* AAction) {
    TLumoPromptScript prompts({IDYES});
    AAction->trigger();
    return prompts.Messages();
}

} // namespace

class TestLumoDevAccountRoads : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;

    void SignIn(const QString& AUser) { FBench->SignIn(AUser); }

    // The accounts the signed-in user's 账号查询 lists on its first page.
    TAccounts AccountQuery() {
        auto frame = FBench->Open<TAccountQueryFrame>();
        return Rows(frame->mtAccounts());
    }

    // AUser files an overseas enterprise account for 星河科技 with one product, naming lisi.
    QString FileOverseasAccount(const QString& AUser = QStringLiteral("demo")) {
        SignIn(AUser);
        auto frame = FBench->Open<TAccountApplyFrame>();
        TModalScript script(
            {PickOnlyCustomer(QStringLiteral("星河")), PickUser(QStringLiteral("lisi"), kLisi), PickOneProduct});
        frame->PickCustomer();
        frame->PickDepManager();
        frame->AddProducts();
        if (!script.Done() || Run(frame->acSubmit()) != QStringList{QStringLiteral("提交成功")})
            return {};
        return frame->ApplyId();
    }

    // demo files a hand-over of 星河科技's account CH-001 to qianyi, ticked in the account picker,
    // naming lisi; what the picker offered goes to AOffered.
    QString FileHandOver(TAccounts* AOffered) {
        SignIn(QStringLiteral("demo"));
        auto frame = FBench->Open<TAccountHandOverFrame>();
        TModalScript script({TickAccount(QStringLiteral("星河科技"), QStringLiteral("CH-001/AG-001"), AOffered),
                             PickUser(QStringLiteral("lisi"), kLisi), PickUser(QStringLiteral("qianyi"), kQianyi)});
        frame->AddAccounts();
        frame->PickDepManager();
        frame->PickReceiver();
        if (!script.Done() || frame->mtAccountHandOver()->RecordCount() != 1 ||
            Run(frame->acSubmit()) != QStringList{QStringLiteral("提交成功")})
            return {};
        return frame->ApplyId();
    }

    // AUser decides step AStep of the form in its approval mode.
    template <class TFrame, class TContext>
    void Decide(const QString& AUser, const QString& AApplyId, int AStep, bool AAgree) {
        SignIn(AUser);
        auto frame = FBench->OpenForm<TFrame, TContext>(AApplyId, amApproval, AStep);
        QAction* action = AAgree ? frame->acAgree() : frame->acReject();
        QVERIFY2(action->isVisible(), qPrintable(AUser));
        Run(action);
    }

    template <class TFrame, class TContext> TLumoApplyState StateOf(const QString& AApplyId) {
        auto view = FBench->OpenForm<TFrame, TContext>(AApplyId, amView, 0);
        return view->ApplyStateContext().ApplyState;
    }

private slots:
    void initTestCase() { RegisterAccountApplyFrames(); }
    void init() {
        FBench = std::make_unique<TDevServerFrames>();
        FBench->Host()->resize(1000, 700);
        FBench->Host()->show();
    }
    void cleanup() {
        TModalFrame::SetShownHook({});
        TAddCustomerForm::SetShownHook({});
        FBench.reset();
    }

    // Approved by lisi and the CRM operator, the account is demo's: his 账号查询 lists it.
    void overseasAccountListedForItsApplicant() {
        SignIn(QStringLiteral("demo"));
        const TAccounts before = AccountQuery();
        QCOMPARE(before.size(), 6);
        const QString applyId = FileOverseasAccount();
        QVERIFY(!applyId.isEmpty());
        QCOMPARE(AccountQuery(), before); // nothing before the last step
        Decide<TAccountApplyFrame, TAccountApplyFrameContext>(QStringLiteral("lisi"), applyId, 2, true);
        Decide<TAccountApplyFrame, TAccountApplyFrameContext>(QStringLiteral("zhengshi"), applyId, 3, true);
        QCOMPARE((StateOf<TAccountApplyFrame, TAccountApplyFrameContext>(applyId)), asApprovalCompleted);
        SignIn(QStringLiteral("demo"));
        auto frame = FBench->Open<TAccountQueryFrame>();
        QCOMPARE(Rows(frame->mtAccounts()), before + TAccounts{QStringLiteral("CH-001/MB-001/demo")});
        const int row = frame->mtAccounts()->RecordCount() - 1;
        QCOMPARE(frame->mtAccounts()->AsString(row, QStringLiteral("customer_name")), QStringLiteral("星河科技"));
        QCOMPARE(frame->mtAccounts()->AsString(row, QStringLiteral("admin_name")),
                 QStringLiteral("admin@xinghe.example.com"));
        QCOMPARE(frame->mtAccounts()->AsInteger(row, QStringLiteral("auth_type")), qint64(ltGlobalCustomer));
        QCOMPARE(frame->mtAccounts()->AsInteger(row, QStringLiteral("product_count")), 1);
        QCOMPARE(frame->mtAccounts()->AsInteger(row, QStringLiteral("state_id")), 1);
        SignIn(QStringLiteral("zhengshi"));
        QCOMPARE(AccountQuery(), TAccounts{}); // the approver holds none

        // The products the form granted are the account's, as a hand-over shows them.
        SignIn(QStringLiteral("demo"));
        auto handOver = FBench->Open<TAccountHandOverFrame>();
        TAccounts offered;
        QStringList products;
        TModalScript script({TickAccount(QStringLiteral("星河科技"), QStringLiteral("CH-001/MB-001"), &offered),
                             [&products](TBaseFrame* AFrame) {
                                 auto* view = qobject_cast<TProductDataViewFrame*>(AFrame);
                                 QVERIFY(view);
                                 for (int row = 0; row < view->mtProduct()->RecordCount(); ++row)
                                     products << view->mtProduct()->AsString(row, QStringLiteral("product_code"));
                                 view->acCancel()->trigger();
                             }});
        handOver->AddAccounts();
        QCOMPARE(handOver->mtAccountHandOver()->RecordCount(), 1);
        handOver->ShowAccountProducts(0);
        QCOMPARE(products, QStringList{QStringLiteral("P3001")});
    }

    // A CRM operator's own overseas account waits at the CRM step for the step's other holder,
    // chuer; approved by him, it is zhengshi's.
    void anOwnAccountWaitsForTheOtherCrmOperator() {
        SignIn(QStringLiteral("zhengshi"));
        const TAccounts before = AccountQuery();
        const QString applyId = FileOverseasAccount(QStringLiteral("zhengshi"));
        QVERIFY(!applyId.isEmpty());
        Decide<TAccountApplyFrame, TAccountApplyFrameContext>(QStringLiteral("lisi"), applyId, 2, true);
        Decide<TAccountApplyFrame, TAccountApplyFrameContext>(QStringLiteral("chuer"), applyId, 3, true);
        QCOMPARE((StateOf<TAccountApplyFrame, TAccountApplyFrameContext>(applyId)), asApprovalCompleted);
        SignIn(QStringLiteral("zhengshi"));
        QCOMPARE(AccountQuery(), before + TAccounts{QStringLiteral("CH-001/MB-001/zhengshi")});
    }

    // A domestic enterprise account for 远山建筑 with its two asset numbers and a new one, approved
    // by lisi and the product manager: demo's 账号查询 lists the enterprise's account, and the next
    // form for the customer is offered all three asset numbers as the enterprise's.
    void domesticAccountKeepsItsAssets() {
        SignIn(QStringLiteral("demo"));
        const TAccounts before = AccountQuery();
        QString applyId;
        {
            auto frame = FBench->Open<TCustomerAssetApplyFrame>();
            TModalScript script(
                {PickOnlyCustomer(QStringLiteral("远山")), PickOneProduct, PickUser(QStringLiteral("lisi"), kLisi)});
            frame->PickCustomer();
            QCOMPARE(frame->mtAccountAssetApply()->RecordCount(), 2);
            frame->AddAssetNumber();
            QCOMPARE(frame->mtAccountAssetApply()->RecordCount(), 3);
            frame->dgAccountAssetApply()->SetChecked(true);
            emit frame->dgAccountAssetApply()->TitleBtnClick(0);
            QCOMPARE(frame->AssetSelectedCount(), 3);
            frame->BatchProducts();
            frame->PickDepManager();
            QVERIFY(script.Done());
            QCOMPARE(Run(frame->acSubmit()), QStringList{QStringLiteral("提交成功")});
            applyId = frame->ApplyId();
        }
        Decide<TCustomerAssetApplyFrame, TCustomerAssetApplyFrameContext>(QStringLiteral("lisi"), applyId, 2, true);
        Decide<TCustomerAssetApplyFrame, TCustomerAssetApplyFrameContext>(QStringLiteral("sunqi"), applyId, 3, true);
        QCOMPARE((StateOf<TCustomerAssetApplyFrame, TCustomerAssetApplyFrameContext>(applyId)), asApprovalCompleted);

        SignIn(QStringLiteral("demo"));
        {
            auto query = FBench->Open<TAccountQueryFrame>();
            QCOMPARE(Rows(query->mtAccounts()), before + TAccounts{QStringLiteral("CH-003/EG-003/demo")});
            const int row = query->mtAccounts()->RecordCount() - 1;
            QCOMPARE(query->mtAccounts()->AsString(row, QStringLiteral("admin_name")), QStringLiteral("远山建筑集团"));
            QCOMPARE(query->mtAccounts()->AsInteger(row, QStringLiteral("auth_type")), qint64(ltLocalCustomer));
            QCOMPARE(query->mtAccounts()->AsInteger(row, QStringLiteral("product_count")), 3);
        }
        auto next = FBench->Open<TCustomerAssetApplyFrame>();
        TModalScript script({PickOnlyCustomer(QStringLiteral("远山"))});
        next->PickCustomer();
        QStringList assets;
        for (const TLumoCustomerAssetInfo& asset : next->AssetInfos())
            assets << asset.AssetNumber;
        QCOMPARE(assets,
                 (QStringList{QStringLiteral("EG-003-A1"), QStringLiteral("EG-003-A2"), QStringLiteral("ZC000001")}));
    }

    // zhangsan submits his sample activity draft; approved by lisi and the product manager, its
    // test account (listed already, granted by the completed sample activity) is listed in his
    // 账号查询 under the activity, with the form's product added to its own.
    void trialActivityRecordsItsTestAccounts() {
        SignIn(QStringLiteral("zhangsan"));
        const TAccounts before = AccountQuery();
        const int row = int(before.indexOf(QStringLiteral("SPRING/trial@example.com/zhangsan")));
        QVERIFY(row >= 0);
        const QString applyId = QStringLiteral("HC-HD-20260106-D");
        {
            auto draft = FBench->OpenForm<TActivityApplyFrame, TActivityApplyFrameContext>(applyId, amEdit, 1);
            QCOMPARE(Run(draft->acSubmit()), QStringList{QStringLiteral("提交成功")});
        }
        Decide<TActivityApplyFrame, TActivityApplyFrameContext>(QStringLiteral("lisi"), applyId, 2, true);
        Decide<TActivityApplyFrame, TActivityApplyFrameContext>(QStringLiteral("sunqi"), applyId, 3, true);
        QCOMPARE((StateOf<TActivityApplyFrame, TActivityApplyFrameContext>(applyId)), asApprovalCompleted);
        SignIn(QStringLiteral("zhangsan"));
        auto query = FBench->Open<TAccountQueryFrame>();
        QCOMPARE(Rows(query->mtAccounts()), before);
        QCOMPARE(query->mtAccounts()->AsString(row, QStringLiteral("customer_name")), QStringLiteral("春季试用活动"));
        QCOMPARE(query->mtAccounts()->AsInteger(row, QStringLiteral("auth_type")), qint64(ltLocalActivity));
        QCOMPARE(query->mtAccounts()->AsInteger(row, QStringLiteral("product_count")), 2);
    }

    // Rejected at lisi's step, the form grants nothing.
    void overseasAccountRejectedGrantsNothing() {
        SignIn(QStringLiteral("demo"));
        const TAccounts before = AccountQuery();
        const QString applyId = FileOverseasAccount();
        QVERIFY(!applyId.isEmpty());
        Decide<TAccountApplyFrame, TAccountApplyFrameContext>(QStringLiteral("lisi"), applyId, 2, false);
        QCOMPARE((StateOf<TAccountApplyFrame, TAccountApplyFrameContext>(applyId)), asApprovalReject);
        SignIn(QStringLiteral("demo"));
        QCOMPARE(AccountQuery(), before);
    }

    // While the hand-over waits its account is offered to no other hand-over, nor accepted in one;
    // approved by lisi and taken by qianyi, it is in qianyi's 账号查询 and no longer in demo's.
    void handOverMovesTheAccount() {
        TAccounts offered;
        const QString applyId = FileHandOver(&offered);
        QVERIFY(!applyId.isEmpty());
        QCOMPARE(offered.size(), 6);
        QVERIFY(offered.contains(QStringLiteral("CH-001/AG-001")));

        TAccounts offeredAgain;
        {
            auto second = FBench->Open<TAccountHandOverFrame>();
            TModalScript script(
                {TickAccount(QStringLiteral("星河科技"), QStringLiteral("CH-001/AG-001"), &offeredAgain)});
            second->AddAccounts();
            QCOMPARE(second->mtAccountHandOver()->RecordCount(), 0);
        }
        QCOMPARE(offeredAgain.size(), 5);
        QVERIFY(!offeredAgain.contains(QStringLiteral("CH-001/AG-001")));
        {
            // The batch from 账号查询 names it as the first form had it: the filing is refused, and
            // the form says which form holds the account.
            auto query = FBench->Open<TAccountQueryFrame>();
            QVERIFY(Rows(query->mtAccounts()).contains(QStringLiteral("CH-001/AG-001/demo"))); // still listed
            auto* context = new TAccountHandOverFrameContext;
            context->SetFreeOnRelease(true);
            context->SetIsBatchHand(true);
            TLumoAuthAccount account;
            account.ChannelCustomerId = QStringLiteral("CH-001");
            account.CustomerId = QStringLiteral("CU-001");
            account.CustomerName = QStringLiteral("星河科技");
            account.AdminName = QStringLiteral("admin1@example.com");
            account.AdminGlobalId = QStringLiteral("AG-001");
            account.LicenseType = ltGlobalPersonal;
            context->SetBatchHandAccounts({account});
            auto batch = FBench->Open<TAccountHandOverFrame>(context);
            TModalScript script({PickUser(QStringLiteral("lisi"), kLisi), PickUser(QStringLiteral("norights"), 1002)});
            batch->PickDepManager();
            batch->PickReceiver();
            const QStringList refused = Run(batch->acSubmit());
            QCOMPARE(refused.size(), 1);
            QVERIFY2(refused.first().startsWith(QStringLiteral("账号 ")) &&
                         refused.first().endsWith(QStringLiteral(" 已在申请单 %1 中").arg(applyId.mid(3))),
                     qPrintable(refused.first()));
        }

        Decide<TAccountHandOverFrame, TAccountHandOverFrameContext>(QStringLiteral("lisi"), applyId, 2, true);
        SignIn(QStringLiteral("qianyi"));
        const TAccounts held = AccountQuery();                        // the one of the completed sample hand-over
        QVERIFY(!held.join(u' ').contains(QStringLiteral("CH-001"))); // not yet taken
        Decide<TAccountHandOverFrame, TAccountHandOverFrameContext>(QStringLiteral("qianyi"), applyId, 3, true);
        QCOMPARE((StateOf<TAccountHandOverFrame, TAccountHandOverFrameContext>(applyId)), asApprovalCompleted);
        SignIn(QStringLiteral("qianyi"));
        {
            auto frame = FBench->Open<TAccountQueryFrame>();
            const TAccounts taken = Rows(frame->mtAccounts());
            QCOMPARE(taken.size(), held.size() + 1);
            const int row = int(taken.indexOf(QStringLiteral("CH-001/AG-001/qianyi")));
            QVERIFY(row >= 0);
            QCOMPARE(frame->mtAccounts()->AsString(row, QStringLiteral("department")), QStringLiteral("渠道管理部"));
            QVERIFY(!frame->mtAccounts()->AsString(row, QStringLiteral("receive_time")).startsWith(u"2026-01-01"));
        }
        SignIn(QStringLiteral("demo"));
        const TAccounts left = AccountQuery();
        QCOMPARE(left.size(), 5);
        QVERIFY(!left.join(u' ').contains(QStringLiteral("CH-001")));
    }

    void handOverEndedWithoutCompletionChangesNothing_data() {
        QTest::addColumn<bool>("withdrawn");
        QTest::newRow("rejected by lisi") << false;
        QTest::newRow("withdrawn by demo") << true;
    }
    // Rejected or withdrawn, the hand-over lets its account go: it stays demo's and the account
    // picker offers it again.
    void handOverEndedWithoutCompletionChangesNothing() {
        QFETCH(bool, withdrawn);
        SignIn(QStringLiteral("demo"));
        const TAccounts before = AccountQuery();
        TAccounts offered;
        const QString applyId = FileHandOver(&offered);
        QVERIFY(!applyId.isEmpty());
        if (withdrawn) {
            auto view = FBench->OpenForm<TAccountHandOverFrame, TAccountHandOverFrameContext>(applyId, amView, 0);
            QVERIFY(view->acRevoke()->isVisible());
            Run(view->acRevoke());
            QCOMPARE((StateOf<TAccountHandOverFrame, TAccountHandOverFrameContext>(applyId)), asRevoke);
        } else {
            Decide<TAccountHandOverFrame, TAccountHandOverFrameContext>(QStringLiteral("lisi"), applyId, 2, false);
            QCOMPARE((StateOf<TAccountHandOverFrame, TAccountHandOverFrameContext>(applyId)), asApprovalReject);
        }
        SignIn(QStringLiteral("demo"));
        QCOMPARE(AccountQuery(), before);
        TAccounts offeredAgain;
        auto again = FBench->Open<TAccountHandOverFrame>();
        TModalScript script({TickAccount(QStringLiteral("星河科技"), QStringLiteral("CH-001/AG-001"), &offeredAgain)});
        again->AddAccounts();
        QCOMPARE(offeredAgain, offered);
        QCOMPARE(again->mtAccountHandOver()->RecordCount(), 1);
    }

    // Each user's 账号查询 lists the accounts registered to him; the administrator's every account.
    void accountQueryListsTheUsersAccounts_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("count");
        QTest::newRow("demo") << QStringLiteral("demo") << 6;
        // zhangsan's own and those of his sample forms: the four hand-overs of accounts that wait,
        // the one completed (qianyi's now), and the accounts the completed account forms granted.
        QTest::newRow("zhangsan") << QStringLiteral("zhangsan") << 8;
        QTest::newRow("qianyi") << QStringLiteral("qianyi") << 1;
        QTest::newRow("admin") << QStringLiteral("admin") << 15;
    }
    void accountQueryListsTheUsersAccounts() {
        QFETCH(QString, user);
        QFETCH(int, count);
        SignIn(user);
        const TAccounts listed = AccountQuery();
        QCOMPARE(listed.size(), count);
        if (user != QStringLiteral("admin"))
            for (const QString& account : listed)
                QVERIFY2(account.endsWith(u'/' + user), qPrintable(account));
    }

    void accountQueryNarrowsByItsFilter_data() {
        QTest::addColumn<int>("authType"); // item of 类型, -1 none
        QTest::addColumn<int>("state");    // item of 状态, -1 none
        QTest::addColumn<QStringList>("channels");
        const QStringList all = {QStringLiteral("CH-001"), QStringLiteral("CH-002"), QStringLiteral("CH-003"),
                                 QStringLiteral("CH-004"), QStringLiteral("CH-005"), QStringLiteral("CH-006")};
        QTest::newRow("no filter") << -1 << -1 << all;
        QTest::newRow("国外个人云账号授权")
            << 0 << -1 << QStringList{QStringLiteral("CH-001"), QStringLiteral("CH-006")};
        QTest::newRow("国内企业云账号授权") << 3 << -1 << QStringList{QStringLiteral("CH-004")};
        QTest::newRow("在用") << -1 << 1 << all;
        QTest::newRow("锁定") << -1 << 0 << QStringList{};
    }
    // The lists of 账号查询 narrow demo's accounts by licence type and state.
    void accountQueryNarrowsByItsFilter() {
        QFETCH(int, authType);
        QFETCH(int, state);
        QFETCH(QStringList, channels);
        SignIn(QStringLiteral("demo"));
        auto frame = FBench->Open<TAccountQueryFrame>();
        frame->cbAuthType()->setCurrentIndex(authType);
        frame->cbStatus()->setCurrentIndex(state);
        frame->acSearch()->trigger();
        QStringList listed;
        for (int row = 0; row < frame->mtAccounts()->RecordCount(); ++row)
            listed << frame->mtAccounts()->AsString(row, QStringLiteral("channel_customer_id"));
        QCOMPARE(listed, channels);
    }

    void receiveTimeConditionEvaluated_data() {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("count"); // -1: refused
        QTest::newRow("range") << QStringLiteral("update_time between '2026-01-02' and '2026-01-03 23:59:59'") << 2;
        QTest::newRow("one day") << QStringLiteral("update_time between '2026-01-06' and '2026-01-06 23:59:59'") << 1;
        QTest::newRow("none") << QStringLiteral("update_time between '2025-01-01' and '2025-01-31 23:59:59'") << 0;
        QTest::newRow("another table") << QStringLiteral("(SELECT count(*) FROM t_user_password) > 0") << -1;
        QTest::newRow("malformed") << QStringLiteral("update_time between '2026-01-02") << -1;
    }
    // The receive-time condition 账号查询 sends is evaluated as it stands over the user's accounts;
    // a condition reading another table or not parsing is refused, never answered with every row.
    void receiveTimeConditionEvaluated() {
        QFETCH(QString, condition);
        QFETCH(int, count);
        SignIn(QStringLiteral("demo"));
        TLumoDataQueryManager manager;
        TLumoAuthAccount filter;
        filter.ReceiveTime = condition;
        filter.LicenseType = -1;
        filter.StateType = -1;
        platform::TMemTableEh table;
        int total = -1;
        bool refused = false;
        try {
            manager.GetAuthAccounts(TLumoSessionManager::Instance()->UserId(), filter, 1, 20, false, total, table);
        } catch (const std::exception&) {
            refused = true;
        }
        QCOMPARE(refused, count < 0);
        if (count >= 0) {
            QCOMPARE(total, count);
            QCOMPARE(table.RecordCount(), count);
        }
    }

    void newCustomerFoundByTheNextSearch_data() {
        QTest::addColumn<int>("licence");
        QTest::addColumn<QString>("admin");
        QTest::newRow("card licence, new-customer form") << int(ltLocal) << QString();
        QTest::newRow("cloud licence, with its administrator")
            << int(ltGlobalPersonal) << QStringLiteral("boss@qingshan.example.com");
    }
    // A customer created from the picker (the typed search text proposed as its name) is found by
    // the next search, with the administrator created for it.
    void newCustomerFoundByTheNextSearch() {
        QFETCH(int, licence);
        QFETCH(QString, admin);
        SignIn(QStringLiteral("demo"));
        const QString name = QStringLiteral("青山设计");
        TLumoPromptScript prompts;
        TAddCustomerForm::SetShownHook([](TAddCustomerForm* AForm) { AForm->acConfirm()->trigger(); });
        TModalFrame::SetShownHook([&](TModalFrame* AOverlay) {
            if (auto* add = qobject_cast<TCustomerAddFrame*>(AOverlay->Frame())) {
                QCOMPARE(add->edtCustomerName()->text(), name);
                QTest::keyClicks(add->edtInputEdit(), admin);
                add->acConfirm()->trigger();
                return;
            }
            auto* picker = qobject_cast<TCustomerSelectFrame*>(AOverlay->Frame());
            QVERIFY(picker);
            QVERIFY(QTest::qWaitForWindowExposed(picker->window()));
            EnterEdit(picker->edtCustomerName());
            TypeText(picker->edtCustomerName(), name);
            picker->acSearch()->trigger();
            QCOMPARE(picker->mtCustomer()->RecordCount(), 0);
            picker->acAdd()->trigger();
        });
        TLumoCustomerInfo created;
        QVERIFY(TCustomerSelectFrame::Execute(TLumoLicenseType(licence), created));
        QVERIFY(created.CustomerID.startsWith(QStringLiteral("CU-")));
        QCOMPARE(created.CustomerName, name);

        TLumoCustomerInfo found;
        QStringList listed;
        TModalFrame::SetShownHook([&](TModalFrame* AOverlay) {
            auto* picker = qobject_cast<TCustomerSelectFrame*>(AOverlay->Frame());
            QVERIFY(picker);
            QVERIFY(QTest::qWaitForWindowExposed(picker->window()));
            TypeText(picker->edtCustomerName(), QStringLiteral("青山"));
            picker->acSearch()->trigger();
            for (int row = 0; row < picker->mtCustomer()->RecordCount(); ++row)
                listed << picker->mtCustomer()->AsString(row, QStringLiteral("customer_id")) + u'/' +
                              picker->mtCustomer()->AsString(row, QStringLiteral("customer_name")) + u'/' +
                              picker->mtCustomer()->AsString(row, QStringLiteral("admin_email"));
            QVERIFY(LineGridInput::ClickCellCentre(picker->dgCustomer(), 0, 1));
            picker->acConfirm()->trigger();
        });
        QVERIFY(TCustomerSelectFrame::Execute(TLumoLicenseType(licence), found));
        QCOMPARE(listed, QStringList{created.CustomerID + u'/' + name + u'/' + admin});
        QCOMPARE(found.CustomerID, created.CustomerID);
        QCOMPARE(found.Member.MemberID, created.Member.MemberID);
    }
};

QTEST_MAIN(TestLumoDevAccountRoads)
#include "tst_LumoDevAccountRoads.moc"
