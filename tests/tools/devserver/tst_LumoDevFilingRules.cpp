// What the development server refuses, walked through the client's frames and ended by looking at
// the data: a draft whose card was lost meanwhile, a draft whose card another form holds, a form
// filed twice or without a number (each refusal read by the user in the message the form shows), a
// loss reported twice, a held card imported into a return; a manager picked and then hidden gets
// no step; the second holder of the manufacturing step changes nothing once the first one has
// decided.
#include "core/office/LumoExcelImport.h"
#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "modules/apply/ApplyFramesRegistration.h"
#include "modules/apply/HandCardFram.h"
#include "modules/apply/card/CardApplyFram.h"
#include "modules/apply/card/CardApplyFramesRegistration.h"
#include "modules/apply/product/LostCardApplyFram.h"
#include "modules/apply/product/ProductApplyFramesRegistration.h"
#include "modules/apply/product/ReturnCardApplyFram.h"
#include "modules/mailbox/MailBoxFram.h"
#include "modules/query/CardQueryFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/ModalFram.h"
#include "shell/mainwindow/LumoExceptionHandler.h"
#include "tests/support/DevServerFiling.h"
#include "tests/support/DevServerHttp.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/InboxRoad.h"
#include "tests/support/forms/ModalScript.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

namespace {

constexpr int kZhouBa = 1008; // the sample CEO (分管领导)
constexpr int kChenEr = 1013; // a product manager, made a second manufacturing manager below

// Card id -> state of the signed-in user's cards, as 加密锁查询 lists them.
std::map<int, int> CardQuery(TDevServerFrames& ABench) { return CardQueryStates(ABench); }

// The role names of a filed form's chain, as the workflow diagram lists them.
QStringList ChainRoles(TLumoApplyType AType, const QString& AApplyId, TLumoWorkFlowType AWorkFlow) {
    platform::TMemTableEh steps; // the diagram's table
    for (const char* field : {"num", "user_id", "node_flag", "action_result"})
        steps.AddField(QLatin1String(field), platform::ftInteger);
    for (const char* field : {"role_name", "process_time", "user_name", "action_name", "remark"})
        steps.AddField(QLatin1String(field), platform::ftString);
    QString names;
    int next = 0;
    LumoFormApplyManagerNew::TLumoFormApplyNewManager().GetWorkFlowStatus(AType, AApplyId, AWorkFlow, steps, names,
                                                                          next);
    QStringList roles;
    for (int row = 0; row < steps.RecordCount(); ++row)
        roles << steps.AsString(row, QStringLiteral("role_name"));
    return roles;
}

// The manufacturing step of a card form open in AFrame hands the first two stock cards its
// picker offers to the first line.
void HandTwoStockCards(TCardApplyFrame* AFrame) {
    const auto previous = TModalFrame::SetShownHook([](TModalFrame* overlay) { PickStockCards(overlay->Frame(), 2); });
    AFrame->OpenDistributedCards(0);
    TModalFrame::SetShownHook(previous);
}

bool Succeeded(const QStringList& AMessages) {
    return AMessages.size() == 1 && AMessages.first().endsWith(QStringLiteral("审批成功"));
}

} // namespace

class TestLumoDevFilingRules : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;
    TLumoBoundaryHandler FPreviousHandler = nullptr;

    void SignIn(const QString& AUser) { FBench->SignIn(AUser); }

    template <class TFrame, class TContext> std::unique_ptr<TFrame> OpenForm(TContext* AContext) {
        AContext->SetFreeOnRelease(true);
        auto frame = FBench->Open<TFrame>(AContext);
        frame->resize(1100, 800);
        frame->show();
        frame->UpdateUI();
        return frame;
    }
    std::unique_ptr<TLostCardApplyFrame> NewLoss(int ACardId) {
        auto frame = FBench->Open<TLostCardApplyFrame>();
        frame->show();
        {
            TModalScript overlays({PickOwnCard(ACardId)});
            frame->AddCards();
        }
        frame->mmoReasonContent()->setPlainText(QStringLiteral("出差途中遗失"));
        return frame;
    }

private slots:
    void init() {
        // What leaves an action reaches the user as the application shows it: in its message box.
        FPreviousHandler = SetLumoBoundaryHandler(&HandleApplicationException);
        FBench = std::make_unique<TDevServerFrames>();
        FBench->Host()->resize(1000, 800);
        FBench->Host()->show();
        RegisterApplyFrames();
        RegisterCardApplyFrames();
        RegisterProductApplyFrames();
        TMailBoxFrame::SetServer(QStringLiteral("http://127.0.0.1"), FBench->Server().CurrentApiPort());
    }
    void cleanup() {
        TMailBoxFrame::SetServer(QString(), 0);
        FBench.reset();
        SetLumoBoundaryHandler(FPreviousHandler);
    }

    // zhangsan reports HX105008 lost, sunqi agrees; his stored hand-over of HX105007 and HX105008
    // is then refused at 提交 with the reason, and both cards stay his, HX105008 lost.
    void aDraftWhoseCardWasLostIsRefused() {
        SignIn(QStringLiteral("zhangsan"));
        QString loss;
        {
            auto frame = NewLoss(105008);
            QCOMPARE(frame->mtCards()->RecordCount(), 1);
            QCOMPARE(ClickToolButton(frame.get(), QStringLiteral("提交")), QStringList{QStringLiteral("提交成功")});
            loss = frame->ApplyId();
        }
        TInboxRoad road(*FBench);
        QVERIFY(Succeeded(road.Decide(QStringLiteral("sunqi"), loss.mid(3), QStringLiteral("同意"))));
        SignIn(QStringLiteral("zhangsan"));
        {
            auto frame = OpenForm<THandCardFrame>(
                new THandCardFrameContext(QStringLiteral("HC-JJ-20260106-D"), amEdit, 1, aemRemain));
            QCOMPARE(frame->mtCards()->RecordCount(), 2);
            const QByteArray before = DevServerHttp::Dump(FBench->Server());
            QCOMPARE(ClickToolButton(frame.get(), QStringLiteral("提交")),
                     QStringList{QStringLiteral("锁 HX105008 的状态为丢失，不能提交")});
            QVERIFY(DevServerHttp::Dump(FBench->Server()) == before);
            QVERIFY(frame->acSubmit()->isEnabled());
        }
        const std::map<int, int> cards = CardQuery(*FBench);
        QCOMPARE(cards.at(105008), int(dstLost));
        QCOMPARE(cards.at(105007), int(dstUse));
        SignIn(QStringLiteral("qianyi"));
        QVERIFY(!CardQuery(*FBench).count(105007));
    }

    // A draft whose card another pending form holds, or a form already submitted in another tab,
    // is refused at 提交: the user reads the server's reason in the form's message, and the store
    // keeps nothing of it.
    void aRefusedFilingShowsItsReason_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("hand-over of a card another hand-over holds") << int(atHandleApply);
        QTest::newRow("return of a card another return holds") << int(atReturnApply);
        QTest::newRow("card application submitted twice") << int(atCardApply);
    }
    void aRefusedFilingShowsItsReason() {
        QFETCH(int, kind);
        SignIn(QStringLiteral("zhangsan"));
        std::unique_ptr<TBaseFrame> draft;
        QString expected;
        if (kind == atHandleApply) {
            auto first = FBench->Open<THandCardFrame>();
            first->show();
            {
                TModalScript overlays(
                    {PickOwnCard(105007), PickSampleUser(SampleUser::LiSi), PickSampleUser(SampleUser::QianYi)});
                first->AddCards();
                first->PickDepartmentManager();
                first->PickHandler();
            }
            first->mmoReasonContent()->setPlainText(QStringLiteral("岗位调整"));
            QCOMPARE(ClickToolButton(first.get(), QStringLiteral("提交")), QStringList{QStringLiteral("提交成功")});
            expected = QStringLiteral("锁 HX105007 已在申请单 %1 中").arg(first->ApplyId().mid(3));
            draft = OpenForm<THandCardFrame>(
                new THandCardFrameContext(QStringLiteral("HC-JJ-20260106-D"), amEdit, 1, aemRemain));
        } else if (kind == atReturnApply) {
            // His faulty card HX107002, which the stored return names too.
            auto first = FBench->Open<TReturnCardApplyFrame>();
            first->show();
            {
                TModalScript overlays({PickOwnCard(107002)});
                first->PickCards();
            }
            QCOMPARE(first->mtCards()->RecordCount(), 1);
            QCOMPARE(ClickToolButton(first.get(), QStringLiteral("提交")), QStringList{QStringLiteral("提交成功")});
            expected = QStringLiteral("锁 HX107002 已在申请单 %1 中").arg(first->ApplyId().mid(3));
            draft = OpenForm<TReturnCardApplyFrame>(
                new TReturnCardApplyFrameContext(QStringLiteral("HC-TS-20260106-D"), amEdit, 1, aemRemain));
        } else {
            auto first = OpenCardApplication(*FBench, QStringLiteral("HC-GX-20260106-D"), amEdit, 1);
            draft = OpenCardApplication(*FBench, QStringLiteral("HC-GX-20260106-D"), amEdit, 1);
            first->show();
            draft->show();
            QCOMPARE(ClickToolButton(first.get(), QStringLiteral("提交")), QStringList{QStringLiteral("提交成功")});
            expected = QStringLiteral("表单 GX-20260106-D 已提交，不能重复提交");
        }
        draft->resize(1100, 800);
        draft->show();
        draft->UpdateUI();
        const QByteArray before = DevServerHttp::Dump(FBench->Server());
        QCOMPARE(ClickToolButton(draft.get(), QStringLiteral("提交")), QStringList{expected});
        QVERIFY(DevServerHttp::Dump(FBench->Server()) == before);
    }

    // A form whose number the sequence did not give (its 表单编号 empty) is refused at 提交 with
    // the reason in the form's message, and the store keeps nothing of it.
    void aFormWithoutANumberIsToldWhy() {
        SignIn(QStringLiteral("zhangsan"));
        auto frame = OpenForm<THandCardFrame>(
            new THandCardFrameContext(QStringLiteral("HC-JJ-20260106-D"), amEdit, 1, aemRemain));
        QCOMPARE(frame->mtCards()->RecordCount(), 2);
        frame->edtFormNum()->clear();
        const QByteArray before = DevServerHttp::Dump(FBench->Server());
        QCOMPARE(ClickToolButton(frame.get(), QStringLiteral("提交")), QStringList{QStringLiteral("表单号不能为空")});
        QVERIFY(DevServerHttp::Dump(FBench->Server()) == before);
        QVERIFY(frame->acSubmit()->isEnabled());
    }

    // A loss stored as a draft, then reported by a second form: the draft's 提交 is told that the
    // card's loss was already reported, and only the second form waits.
    void aLossReportedTwiceIsNamedSo() {
        SignIn(QStringLiteral("zhangsan"));
        auto draft = NewLoss(105009);
        QCOMPARE(ClickToolButton(draft.get(), QStringLiteral("暂存")), QStringList{QStringLiteral("暂存成功")});
        {
            auto second = NewLoss(105009);
            QCOMPARE(ClickToolButton(second.get(), QStringLiteral("提交")), QStringList{QStringLiteral("提交成功")});
        }
        QCOMPARE(ClickToolButton(draft.get(), QStringLiteral("提交")),
                 QStringList{QStringLiteral("此锁号的丢锁申请已提交，请更换锁号或关闭当前表单")});
        QVERIFY(!draft->acSubmit()->isEnabled());
    }

    // The sample non-sales draft names zhouba as 分管领导 for 外部体验锁; zhangsan switches it to
    // 内部试用锁 (the manager reads "(无)") and submits: its chain has no CEO step.
    void aHiddenCeoHasNoStep() {
        SignIn(QStringLiteral("zhangsan"));
        QCOMPARE(SubmitWithHiddenCeo(*FBench), QStringList{QStringLiteral("提交成功")});
        const QStringList roles =
            ChainRoles(atCardApply, QStringLiteral("HC-GF-20260106-D"), wfPersonCardProduct1Apply);
        QVERIFY2(!roles.contains(QStringLiteral("分管领导")) && roles.contains(QStringLiteral("产品经理")),
                 qPrintable(roles.join(QLatin1Char(','))));
    }

    // A loss handled by the system whose manager was picked before 系统处理 was ticked again goes
    // from its applicant straight to the product manager.
    void aLossByTheSystemHasNoManagerStep() {
        SignIn(QStringLiteral("zhangsan"));
        auto frame = NewLoss(105008);
        QVERIFY(frame->cbBySystem()->isChecked());
        QTest::mouseClick(frame->cbBySystem(), Qt::LeftButton);
        QVERIFY(!frame->cbBySystem()->isChecked());
        {
            TModalScript overlays({PickSampleUser(kZhouBa)});
            frame->bedtManager()->RightButton()->trigger();
        }
        QCOMPARE(frame->bedtManager()->text(), QStringLiteral("zhouba"));
        QTest::mouseClick(frame->cbBySystem(), Qt::LeftButton);
        QCOMPARE(frame->bedtManager()->text(), QStringLiteral("(无)"));
        QCOMPARE(ClickToolButton(frame.get(), QStringLiteral("提交")), QStringList{QStringLiteral("提交成功")});
        const QString applyId = frame->ApplyId();
        QCOMPARE(ChainRoles(atLostApply, applyId, wfLostCard1Apply),
                 (QStringList{QStringLiteral("申请人"), QStringLiteral("产品经理"), QString()}));
        TInboxRoad road(*FBench);
        QVERIFY(Succeeded(road.Decide(QStringLiteral("sunqi"), applyId.mid(3), QStringLiteral("同意"))));
        SignIn(QStringLiteral("zhangsan"));
        QCOMPARE(CardQuery(*FBench).at(105008), int(dstLost));
    }

    // chener and zhaoliu both hold the manufacturing step of wangwu's branch card form and both
    // open it; zhaoliu hands out two stock cards and agrees; chener's consent with two others is
    // refused, his cards stay in stock, and 领用 gives wangwu zhaoliu's two.
    void theSecondHolderOfTheManufacturingStepChangesNothing() {
        SignIn(QStringLiteral("admin"));
        QVERIFY(TLumoDataQueryManager().OperateUserRole(
            operationAdd,
            {{kChenEr, QStringLiteral("chener"), QStringLiteral("chener"), {}, int(urManufacturingManager)}}));
        SignIn(QStringLiteral("wangwu"));
        {
            auto draft = OpenForm<TCardApplyFrame>(
                new TCardApplyFrameContext(QStringLiteral("HC-FZ-20260106-D"), amEdit, 1, aemRemain));
            QCOMPARE(ClickToolButton(draft.get(), QStringLiteral("提交")), QStringList{QStringLiteral("提交成功")});
        }
        const QList<int> stock = OfferedStockCards(gduTrial, 0);
        QVERIFY(stock.size() >= 4);
        SignIn(QStringLiteral("chener"));
        auto late = OpenForm<TCardApplyFrame>(
            new TCardApplyFrameContext(QStringLiteral("HC-FZ-20260106-D"), amApproval, 2, aemRemain));
        QVERIFY(late->cbCardFlag()->isEnabled());
        SignIn(QStringLiteral("zhaoliu"));
        {
            auto first = OpenForm<TCardApplyFrame>(
                new TCardApplyFrameContext(QStringLiteral("HC-FZ-20260106-D"), amApproval, 2, aemRemain));
            HandTwoStockCards(first.get());
            QVERIFY(Succeeded(ClickToolButton(first.get(), QStringLiteral("同意"))));
        }
        SignIn(QStringLiteral("chener"));
        HandTwoStockCards(late.get());
        QCOMPARE(ClickToolButton(late.get(), QStringLiteral("同意")), QStringList{QStringLiteral("该步骤已处理")});
        QCOMPARE(OfferedStockCards(gduTrial, 0), stock.mid(2));
        TInboxRoad road(*FBench);
        QVERIFY(
            Succeeded(road.Decide(QStringLiteral("wangwu"), QStringLiteral("FZ-20260106-D"), QStringLiteral("领用"))));
        SignIn(QStringLiteral("wangwu"));
        const std::map<int, int> cards = CardQuery(*FBench);
        QCOMPARE(cards.at(stock[0]), int(dstUse));
        QCOMPARE(cards.at(stock[1]), int(dstUse));
        QVERIFY(!cards.count(stock[2]) && !cards.count(stock[3]));
    }

    // demo's pending return holds HX105001; a second return's import names it under 锁状态问题,
    // norights' HX105004 under 无权限问题 and a number no card has under 锁号问题.
    void anImportNamesEachRefusalUnderItsCategory() {
        SignIn(QStringLiteral("demo"));
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("cards.xlsx"));
        {
            auto first = OpenForm<TReturnCardApplyFrame>(new TReturnCardApplyFrameContext);
            TLumoExcelImport::WriteErrorDeviceNums(list, {QStringLiteral("HX105001")});
            TLumoPromptScript prompts;
            prompts.AddFileName(list);
            first->acImport()->trigger();
            QCOMPARE(first->mtCards()->RecordCount(), 1);
            first->acSubmit()->trigger();
            QCOMPARE(prompts.Messages().last(), QStringLiteral("提交成功"));
        }
        auto second = OpenForm<TReturnCardApplyFrame>(new TReturnCardApplyFrameContext);
        TLumoExcelImport::WriteErrorDeviceNums(list, {QStringLiteral("HX105001"), QStringLiteral("999"),
                                                      QStringLiteral("HX105004"), QStringLiteral("HX105002")});
        TLumoPromptScript prompts;
        prompts.AddFileName(list);
        second->acImport()->trigger();
        QCOMPARE(prompts.Messages().last(),
                 QStringLiteral("导入成功 1 个锁号，导入失败 3 个锁号。失败原因：\r\n锁号问题：999\r\n锁状态问题："
                                "105001\r\n无权限问题：105004"));
        QCOMPARE(second->CacheDeviceId(), QStringList{QStringLiteral("105002")});
    }
};

QTEST_MAIN(TestLumoDevFilingRules)
#include "tst_LumoDevFilingRules.moc"
