/*
 * Tests the form for customer accounts and their assets, in its enterprise and its personal
 * variant. Picking an enterprise makes the form ask the server for that customer's asset numbers,
 * which become rows that products and remarks are attached to; a personal account has one product
 * list instead. The tests answer dialogs from a TModalScript, then compare the form's asset list,
 * the table behind the grid and the body sent to the server, which have to agree. The server is
 * shared by the tests, so its asset numbers are set before each customer pick.
 */
#include "AccountFormTest.h"

#include "modules/apply/account/AccountApplyFramesRegistration.h"
#include "modules/apply/account/CustomerAssetApplyFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tests/modules/apply/LineGridInput.h"

#include <QAction>
#include <QComboBox>

using namespace AccountFormTest;

namespace {

// Customer name and account name differ on purpose of the checks: the account field must show the
// latter, and the asset query must carry "E-42", not "C-5".
TLumoCustomerInfo Enterprise() {
    TLumoCustomerInfo customer;
    customer.CustomerID = QStringLiteral("C-5");
    customer.CustomerName = QStringLiteral("国内企业");
    customer.EnterpriseInfo.EnterpriseGlobalId = QStringLiteral("E-42");
    customer.EnterpriseInfo.EnterpriseName = QStringLiteral("企业账号");
    return customer;
}

// Has no enterprise data; the member's address is what the form shows as the account.
TLumoCustomerInfo Person() {
    TLumoCustomerInfo customer;
    customer.CustomerName = QStringLiteral("个人客户");
    customer.Member.MemberEmail = QStringLiteral("p@example.com");
    return customer;
}

// Reads the form's own list, in its order, rather than the grid, so that tests can compare numbers
// and sequence in one step.
QStringList AssetNumbers(const TCustomerAssetApplyFrame* frame) {
    QStringList numbers;
    for (const TLumoCustomerAssetInfo& asset : frame->AssetInfos())
        numbers << asset.AssetNumber;
    return numbers;
}

} // namespace

// The frames made here belong to the tests, which keep them in a unique_ptr; FServer belongs to
// the running bench and is valid between initTestCase() and cleanupTestCase().
class TestCustomerAssetApplyFram : public QObject {
    Q_OBJECT
    TAccountFormBench FBench;
    TApplyFormServer* FServer = nullptr;

    TCustomerAssetApplyFrame* NewFrame(TCustomerAssetApplyFrameContext* context = nullptr) {
        return FBench.NewFrame<TCustomerAssetApplyFrame>(context);
    }
    // A new enterprise form whose customer has these asset numbers.
    TCustomerAssetApplyFrame* EnterpriseFrame(const QString& numbers) {
        SignIn(kApplicant);
        TCustomerAssetApplyFrame* frame = NewFrame();
        // Must precede the pick: choosing the customer sends the query at once, and the answer
        // fills the rows.
        FServer->SetAssetNumbers(numbers);
        TModalScript script({PickCustomer(Enterprise())});
        frame->PickCustomer();
        return frame;
    }
    // Kept apart from EnterpriseFrame(), because only the tests that store or submit choose a
    // manager.
    void PickManager(TCustomerAssetApplyFrame* frame) {
        TModalScript script({PickUser(kManager, QStringLiteral("李四"))});
        frame->PickDepManager();
    }

private slots:
    void initTestCase() {
        FBench.Start();
        FServer = FBench.Server();
    }
    void cleanupTestCase() { FBench.Stop(); }
    void init() { FServer->ClearRequests(); }

    void newFormPanels() {
        SignIn(kApplicant);
        std::unique_ptr<TCustomerAssetApplyFrame> frame(NewFrame());
        QCOMPARE(frame->LicenseType(), ltLocalCustomer);
        QCOMPARE(frame->cbLicenseType()->currentText(), QStringLiteral("国内企业云账号授权"));
        QCOMPARE(frame->edtTopic()->text(), QStringLiteral("总部/研发中心@会话用户（zhangsan）@申请国内云账号及产品"));
        QVERIFY(!frame->pnlCustomerClient()->isHidden() && frame->pnlPersonalClient()->isHidden());
        QVERIFY(frame->pnlRemark()->isHidden() && !frame->pnlReason()->isHidden());
        QVERIFY(!frame->mmoApplyReason()->isReadOnly());
        // Nothing can be added before a customer is chosen, as assets and products belong to that
        // account.
        QVERIFY(!frame->acAdd()->isEnabled() && !frame->acAddProduct()->isEnabled());
        frame->cbLicenseType()->setCurrentIndex(1);
        QCOMPARE(frame->LicenseType(), ltLocalPersonal);
        QVERIFY(frame->pnlCustomerClient()->isHidden() && !frame->pnlPersonalClient()->isHidden());
    }

    void enterpriseAssetsAndNewNumber() {
        // The server sends one number per line. The line break at the end must not produce a
        // third, empty asset, and "\r" must not stay in the numbers; other tests use a bare "\n".
        std::unique_ptr<TCustomerAssetApplyFrame> frame(EnterpriseFrame(QStringLiteral("A-1\r\nA-2\r\n")));
        QCOMPARE(Field(FServer->LastBody(TApplyFormServer::OlderPath("data/queryassetnumber")), "EnterpriseGlobalId"),
                 QStringLiteral("E-42"));
        QCOMPARE(AssetNumbers(frame.get()), (QStringList{"A-1", "A-2"}));
        QCOMPARE(frame->btndtEnterpriseAccount()->text(), QStringLiteral("企业账号"));
        // Once an account is chosen the licence type is locked.
        QVERIFY(!frame->cbLicenseType()->isEnabled());
        QVERIFY(!frame->mtAccountAssetApply()->ReadOnly());
        QVERIFY(frame->acBatchProduct()->isEnabled());
        QVERIFY(frame->AssetInfos()[0].ID != frame->AssetInfos()[1].ID);

        // A customer without assets leaves the table empty and read-only, with the batch action
        // disabled. Adding then asks the server for one new number, and the first row makes the
        // table writable.
        std::unique_ptr<TCustomerAssetApplyFrame> empty(EnterpriseFrame(QString()));
        QCOMPARE(empty->mtAccountAssetApply()->RecordCount(), 0);
        QVERIFY(empty->mtAccountAssetApply()->ReadOnly());
        QVERIFY(!empty->acBatchProduct()->isEnabled());
        empty->acAdd()->trigger();
        QCOMPARE(AssetNumbers(empty.get()), QStringList{"NEW-1"});
        QCOMPARE(Field(FServer->LastBody(TApplyFormServer::OlderPath("data/createassetnumber")), "Count"),
                 QStringLiteral("1"));
        QVERIFY(!empty->mtAccountAssetApply()->ReadOnly());
    }

    void actionsNeedATickedAsset() {
        std::unique_ptr<TCustomerAssetApplyFrame> frame(EnterpriseFrame(QStringLiteral("A-1")));
        for (QAction* action : {frame->acDelete(), frame->acBatchProduct()}) {
            // A new collector for each action, so that both must bring the message exactly once.
            // The asset A-1 is there but not ticked.
            TLumoPromptScript prompts;
            action->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("请先选择要操作的资产编号!")});
        }
    }

    void batchProductsMergeIntoTickedAssets() {
        std::unique_ptr<TCustomerAssetApplyFrame> frame(EnterpriseFrame(QStringLiteral("A-1\nA-2\nA-3")));
        // The ticks are set by real mouse clicks, which need a frame that is shown and laid out.
        // Column 0 holds the tick, and rows 0 and 2 leave A-2 out between them.
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        QVERIFY(LineGridInput::ClickCellCentre(frame->dgAccountAssetApply(), 0, 0));
        QVERIFY(LineGridInput::ClickCellCentre(frame->dgAccountAssetApply(), 2, 0));
        QCOMPARE(frame->AssetSelectedCount(), 2);
        // Neither starting value is an expected one, so a dialog that never opens cannot pass.
        TLumoLicenseType asked = ltLocal;
        int existing = -1;
        {
            // Product 2 names "G" as its package. The assets therefore get three entries but a
            // count of 2, for G and P3.
            TModalScript script({PickProducts({Product(1, QStringLiteral("G")), Product(2, QStringLiteral("M"), "G"),
                                               Product(3, QStringLiteral("P3"))},
                                              [&](const TProductSelectContext& c) {
                                                  asked = c.DeviceType();
                                                  existing = int(c.ExistProducts().size());
                                              })});
            frame->acBatchProduct()->trigger();
        }
        QCOMPARE(asked, ltLocalCustomer);
        // In a batch the dialog starts with no existing products, as the choice is meant for
        // several assets at once.
        QCOMPARE(existing, 0);
        const QList<TLumoCustomerAssetInfo>& assets = frame->AssetInfos();
        QCOMPARE(assets[0].ProductCount, 2); // the package member does not count
        QCOMPARE(assets[1].ProductCount, 0);
        QCOMPARE(assets[2].Products.size(), 3);
        QCOMPARE(frame->mtAccountAssetApply()->AsInteger(2, QStringLiteral("product_count")), 2);
        // Deleting the ticked assets keeps the others in order.
        TLumoPromptScript prompts({IDYES});
        // Uses the ticks from above, which have to outlast the product dialog and the rebuilt
        // counts.
        frame->acDelete()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("确认删除？")});
        QCOMPARE(AssetNumbers(frame.get()), QStringList{"A-2"});
    }

    void productsOfOneAsset() {
        std::unique_ptr<TCustomerAssetApplyFrame> frame(EnterpriseFrame(QStringLiteral("A-1\nA-2")));
        {
            TModalScript script(
                {PickProducts({Product(1, QStringLiteral("G")), Product(2, QStringLiteral("M"), "G")})});
            // Works on the row given by its index; no tick is needed, and asset 0 must stay
            // without products.
            frame->EditAssetProducts(1);
        }
        QCOMPARE(frame->AssetInfos()[1].ProductCount, 1);
        QCOMPARE(frame->mtAccountAssetApply()->AsInteger(1, QStringLiteral("product_count")), 1);
        QCOMPARE(frame->AssetInfos()[0].ProductCount, 0);
        int offered = -1;
        {
            TModalScript script(
                {PickProducts({}, [&](const TProductSelectContext& c) { offered = int(c.ExistProducts().size()); })});
            frame->EditAssetProducts(1);
        }
        QCOMPARE(offered, 2); // the asset's own products are the existing list
        // For a single asset the answer replaces the old list, so an empty choice takes the count
        // from 1 to 0.
        QCOMPARE(frame->AssetInfos()[1].ProductCount, 0);
    }

    void remarksStayWithTheirAssets() {
        std::unique_ptr<TCustomerAssetApplyFrame> frame(EnterpriseFrame(QStringLiteral("A-1\nA-2")));
        PickManager(frame.get());
        QAbstractItemModel* grid = frame->dgAccountAssetApply()->model();
        // Column 4 is the remark and can be typed in; column 2 stands for the cells that the user
        // cannot change.
        QVERIFY(grid->flags(grid->index(1, 4)) & Qt::ItemIsEditable);
        QVERIFY(!(grid->flags(grid->index(1, 2)) & Qt::ItemIsEditable));
        grid->setData(grid->index(1, 4), QStringLiteral("第二个"));
        // Ticking every row from the title rebuilds the rows; the typed remark stays.
        frame->dgAccountAssetApply()->SetChecked(true);
        // The signal is sent by hand after the title's tick has been set, the state in which the
        // form finds it after a click.
        emit frame->dgAccountAssetApply()->TitleBtnClick(0);
        QCOMPARE(frame->AssetSelectedCount(), 2);
        QCOMPARE(frame->mtAccountAssetApply()->AsString(1, QStringLiteral("remark")), QStringLiteral("第二个"));
        TLumoPromptScript prompts;
        frame->acStore()->trigger();
        const json stored = FServer->LastBody(TApplyFormServer::ApiPath("customerasset"));
        QCOMPARE(Field(stored, "WorkFlowType"), QString::number(wfCustomerAssetApply));
        QCOMPARE(Field(stored, "LicenseType"), QString::number(ltLocalCustomer));
        QCOMPARE(stored["AssetList"].size(), std::size_t(2));
        QCOMPARE(Field(stored["AssetList"][1], "AssetNumber"), QStringLiteral("A-2"));
        QCOMPARE(Field(stored["AssetList"][1], "Remark"), QStringLiteral("第二个"));
        // Storing a new application gives the form the id that goes with its number, which the
        // view below needs for loading.
        QCOMPARE(frame->ApplyId(), TApplyFormServer::ApplyIdOf(frame->edtFormNum()->text()));

        // Loaded assets get row keys of their own.
        FServer->SetState(frame->edtFormNum()->text(), {aptTempStore, QString(), urApplior, 0});
        auto* context = new TCustomerAssetApplyFrameContext(frame->ApplyId(), amView, 0, aemRemain);
        context->SetFreeOnRelease(true);
        std::unique_ptr<TCustomerAssetApplyFrame> view(NewFrame(context));
        QCOMPARE(AssetNumbers(view.get()), (QStringList{"A-1", "A-2"}));
        // The row key serves the form in memory: the reloaded asset has the same number as before
        // but a different key.
        QVERIFY(!view->AssetInfos()[0].ID.isEmpty() && view->AssetInfos()[0].ID != frame->AssetInfos()[0].ID);
        // With nothing to tick in a form opened for viewing, the tick column is hidden along with
        // the actions that need it.
        QVERIFY(view->dgAccountAssetApply()->isColumnHidden(0));
        QVERIFY(!view->acAdd()->isVisible() && !view->acDelete()->isVisible());
    }

    void personalForm() {
        SignIn(kApplicant);
        std::unique_ptr<TCustomerAssetApplyFrame> frame(NewFrame());
        PickManager(frame.get());
        // Submits and expects exactly one message. The steps below fill the form bit by bit, and
        // each message names the next thing absent: first the account, then the products.
        auto submitSays = [&](const QString& expected) {
            TLumoPromptScript prompts;
            frame->acSubmit()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{expected});
        };
        submitSays(QStringLiteral("表单[客户名称或企业账号]不完整"));
        frame->cbLicenseType()->setCurrentIndex(1);
        // Starts with the other value, so the check shows that the personal variant opens the
        // dialog with satAdmin.
        TVeskSelectActionType action = satCustomer;
        {
            TModalScript script({PickCustomer(Person(), &action)});
            frame->PickEnterpriseAccount();
        }
        QCOMPARE(action, satAdmin);
        QCOMPARE(frame->btndtEnterpriseAccount()->text(), QStringLiteral("p@example.com"));
        QVERIFY(frame->acAddProduct()->isEnabled());
        submitSays(QStringLiteral("表单[资产数据]不完整"));
        {
            TModalScript script({PickProducts({Product(1, QStringLiteral("P1"))})});
            frame->acAddProduct()->trigger();
        }
        QCOMPARE(frame->mtLocalPersonalProduct()->RecordCount(), 1);
        submitSays(QStringLiteral("提交成功"));
        const json submitted = FServer->LastBody(TApplyFormServer::ApiPath("customerasset"));
        QCOMPARE(Field(submitted, "LicenseType"), QString::number(ltLocalPersonal));
        QCOMPARE(Field(submitted, "ApplyStateId"), QStringLiteral("1"));
        QCOMPARE(submitted["ProductList"].size(), std::size_t(1));
        // After the submit the form is closed to changes: neither products nor the account can be
        // altered any more.
        QVERIFY(!frame->acAddProduct()->isEnabled() && !frame->btndtEnterpriseAccount()->isEnabled());
    }
};

// The test widgets need the QApplication that this macro creates, and the include below brings in
// the meta-object code for the class defined above.
QTEST_MAIN(TestCustomerAssetApplyFram)
#include "tst_CustomerAssetApplyFram.moc"
