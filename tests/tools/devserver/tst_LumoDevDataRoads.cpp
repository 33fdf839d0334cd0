// What the chains do lands in the development server's data: each road is walked through the
// client's frames and ends with what a user looks at afterwards (加密锁查询, the device check, the
// sign-in, the role picker's list).
#include "core/office/LumoExcelImport.h"
#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/admin/UserRoleManagerFram.h"
#include "modules/admin/UserRoleSelectFram.h"
#include "modules/apply/ApplyFramesRegistration.h"
#include "modules/apply/HandCardFram.h"
#include "modules/apply/account/AccountApplyFramesRegistration.h"
#include "modules/apply/card/CardApplyFram.h"
#include "modules/apply/card/CardApplyFramesRegistration.h"
#include "modules/apply/product/LostCardApplyFram.h"
#include "modules/apply/product/ProductApplyFramesRegistration.h"
#include "modules/apply/product/ReturnCardApplyFram.h"
#include "modules/mailbox/MailBoxFram.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/query/AccountQueryFram.h"
#include "modules/query/CardQueryFram.h"
#include "platform/http/HttpClient.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/controls/password/ChangeUserPasswordFrm.h"
#include "tests/modules/apply/LineGridInput.h"
#include "tests/support/DevServerFiling.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/InboxRoad.h"
#include "tests/support/forms/ModalScript.h"
#include "tools/loopback/TransportText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>
#include <utility>

namespace {

QStringList Refusals(const QStringList& ANumbers) { return DeviceCheckRefusals(ANumbers); }
QList<int> StockCards(int AUse, int AType) { return OfferedStockCards(AUse, AType); }

// The user names a table lists, sorted.
QStringList UserNames(const platform::TMemTableEh& ATable) {
    QStringList names;
    for (int row = 0; row < ATable.RecordCount(); ++row)
        names << ATable.AsString(row, QStringLiteral("user_name"));
    names.sort();
    return names;
}

// Card id -> state of the signed-in user's cards, as 加密锁查询 lists them.
std::map<int, int> CardQuery(TDevServerFrames& ABench) { return CardQueryStates(ABench); }

// What the signed-in user's 加密锁查询 (100 cards a page) or 账号查询 lists, one text a row: a card
// as "id=state/products", an account as "channel customer id/administrator=products".
QStringList Listed(TDevServerFrames& ABench, bool AAccounts) {
    QStringList rows;
    if (AAccounts) {
        auto frame = ABench.Open<TAccountQueryFrame>();
        const platform::TMemTableEh& table = *frame->mtAccounts();
        for (int row = 0; row < table.RecordCount(); ++row)
            rows << QStringLiteral("%1/%2=%3")
                        .arg(table.AsString(row, QStringLiteral("channel_customer_id")),
                             table.AsString(row, QStringLiteral("admin_global_id")))
                        .arg(table.AsInteger(row, QStringLiteral("product_count")));
        return rows;
    }
    auto frame = ABench.Open<TCardQueryFrame>();
    frame->PageFrame()->cbCountPerPage()->setCurrentIndex(frame->PageFrame()->cbCountPerPage()->findText("100"));
    frame->acSearch()->trigger();
    const platform::TMemTableEh& table = *frame->mtCards();
    for (int row = 0; row < table.RecordCount(); ++row)
        rows << QStringLiteral("%1=%2/%3")
                    .arg(table.AsInteger(row, QStringLiteral("id")))
                    .arg(DeviceStateTypeNames()[int(table.AsInteger(row, QStringLiteral("card_state_id")))])
                    .arg(table.AsInteger(row, QStringLiteral("product_count")));
    return rows;
}

// A card as Listed shows it; card 0 stands for any card not listed before.
QString Card(int AId, TLumoDeviceStateType AState, int AProducts) {
    return QStringLiteral("%1=%2/%3")
        .arg(AId ? QString::number(AId) : QStringLiteral("*"), DeviceStateTypeNames()[AState])
        .arg(AProducts);
}

// The rows of AAfter that AIn does not list as they are, each matched to AExpected, where "*" stands
// for a row new in AAfter; what is left over on either side, empty when they agree.
QStringList Unmatched(const QStringList& ABefore, const QStringList& AAfter, QStringList AExpected) {
    QStringList left;
    for (const QString& row : AAfter) {
        if (ABefore.contains(row))
            continue;
        const QString key = row.section(QLatin1Char('='), 0, 0);
        const bool added = std::none_of(ABefore.begin(), ABefore.end(), [&](const QString& AOld) {
            return AOld.section(QLatin1Char('='), 0, 0) == key;
        });
        if (!AExpected.removeOne(row) &&
            !(added && AExpected.removeOne(QStringLiteral("*=") + row.section(QLatin1Char('='), 1))))
            left << QStringLiteral("unexpected ") + row;
    }
    for (const QString& row : AExpected)
        left << QStringLiteral("missing ") + row;
    return left;
}

QStringList Run(QAction* AAction) {
    TLumoPromptScript prompts;
    AAction->trigger();
    return prompts.Messages();
}

} // namespace

class TestLumoDevDataRoads : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;

    void SignIn(const QString& user) { FBench->SignIn(user); }

    int SignInStatus(const char* AUser, const char* APassword) const {
        platform::THttpRequest request;
        request.Method = "POST";
        request.Url = QStringLiteral("http://127.0.0.1:%1/api/v1/user/login").arg(FBench->Server().CurrentApiPort());
        request.Headers = {{"Content-Type", "text/html;charset=utf-8"}};
        request.Body = EncodeTransportText(nlohmann::ordered_json{{"UserName", AUser}, {"PassWord", APassword}});
        return platform::THttpClient::Send(request).Status;
    }

    // demo files a return of its three cards (HX105001 imported, the others picked).
    QString FileReturn() {
        auto* context = new TReturnCardApplyFrameContext;
        context->SetFreeOnRelease(true);
        auto frame = FBench->Open<TReturnCardApplyFrame>(context);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("cards.xlsx"));
        TLumoExcelImport::WriteErrorDeviceNums(list, {QStringLiteral("HX105001")});
        TLumoPromptScript prompts;
        prompts.AddFileName(list);
        frame->acImport()->trigger();
        {
            TModalScript overlays({PickAllOwnCards});
            frame->PickCards();
        }
        if (frame->mtCards()->RecordCount() != 3)
            return {};
        frame->acSubmit()->trigger();
        return prompts.Messages().value(prompts.Messages().size() - 1) == QStringLiteral("提交成功") ? frame->ApplyId()
                                                                                                     : QString();
    }

private slots:
    void init() {
        FBench = std::make_unique<TDevServerFrames>();
        FBench->Host()->resize(1000, 800);
        FBench->Host()->show();
        RegisterApplyFrames();
        RegisterCardApplyFrames();
        RegisterProductApplyFrames();
        RegisterAccountApplyFrames();
        TMailBoxFrame::SetServer(QStringLiteral("http://127.0.0.1"), FBench->Server().CurrentApiPort());
    }
    void cleanup() {
        TMailBoxFrame::SetServer(QString(), 0);
        FBench.reset();
    }

    void handedOverCardsBelongToTheReceiver() {
        SignIn(QStringLiteral("demo"));
        QCOMPARE(CardQuery(*FBench).size(), std::size_t(3));
        const QString applyId = FileHandOverToQianYi(*FBench, 3);
        QVERIFY(!applyId.isEmpty());
        // While the form waits, its cards are refused to any other form.
        const QStringList refused = Refusals({QStringLiteral("HX105002")});
        QCOMPARE(refused, QStringList{QStringLiteral("锁状态问题：105002")});
        for (int step : {2, 3}) {
            SignIn(step == 2 ? QStringLiteral("lisi") : QStringLiteral("qianyi"));
            auto frame = FBench->OpenForm<THandCardFrame, THandCardFrameContext>(applyId, amApproval, step);
            frame->memReasonRemark()->setPlainText(QStringLiteral("同意"));
            TLumoPromptScript prompts;
            (step == 3 ? frame->acUse() : frame->acAgree())->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("执行审批成功")});
        }
        const std::map<int, int> received = CardQuery(*FBench);
        for (int id : {105001, 105002, 105003}) {
            QVERIFY2(received.count(id) == 1, qPrintable(QString::number(id)));
            QCOMPARE(received.at(id), int(dstUse));
        }
        SignIn(QStringLiteral("demo"));
        QVERIFY(CardQuery(*FBench).empty());
    }

    void stockCardsTakenIntoUseAreTheApplicants() {
        const auto open = [this](const QString& AApplyId, TLumoApplyMode AMode, int AStep) {
            auto* context = new TCardApplyFrameContext(AApplyId, AMode, AStep, aemRemain);
            context->SetCardApplyType(catPersonCardApply);
            context->SetFreeOnRelease(true);
            return FBench->Open<TCardApplyFrame>(context);
        };
        SignIn(QStringLiteral("demo"));
        QString applyId;
        QString costAttribution;
        int use = 0;
        int type = 0;
        {
            auto* context = new TCardApplyFrameContext();
            context->SetCardApplyType(catPersonCardApply);
            context->SetFreeOnRelease(true);
            auto frame = FBench->Open<TCardApplyFrame>(context);
            frame->cbCostAttribution()->setCurrentIndex(1);
            costAttribution = frame->cbCostAttribution()->currentText();
            QVERIFY(!costAttribution.isEmpty());
            frame->AddLine();
            frame->dgCardApply()->model()->setData(frame->dgCardApply()->model()->index(0, 5), QStringLiteral("2"));
            TModalScript overlays({PickSampleUser(SampleUser::LiSi)});
            frame->PickDepManager();
            QCOMPARE(Run(frame->acSubmit()), QStringList{QStringLiteral("提交成功")});
            applyId = frame->ApplyId();
            use = int(frame->mtCardApply()->AsInteger(0, QStringLiteral("card_use_id")));
            type = int(frame->mtCardApply()->AsInteger(0, QStringLiteral("card_type_id")));
        }
        const QList<int> offered = StockCards(use, type);
        QVERIFY(offered.size() >= 2);
        SignIn(QStringLiteral("lisi"));
        {
            auto frame = open(applyId, amApproval, 2);
            QCOMPARE(Run(frame->acAgree()), QStringList{QStringLiteral("审批成功")});
        }
        SignIn(QStringLiteral("zhaoliu"));
        {
            auto frame = open(applyId, amApproval, 3);
            TModalScript overlays({[](TBaseFrame* AFrame) { PickStockCards(AFrame, 2); }});
            frame->OpenDistributedCards(0);
            QCOMPARE(Run(frame->acAgree()), QStringList{QStringLiteral("审批成功")});
        }
        // Handed to the line: held by the form, no longer offered, not yet anyone's.
        const QList<int> left = StockCards(use, type);
        QCOMPARE(left.size(), offered.size() - 2);
        QList<int> taken;
        for (int id : offered)
            if (!left.contains(id))
                taken << id;
        QCOMPARE(taken.size(), 2);
        SignIn(QStringLiteral("demo"));
        QCOMPARE(CardQuery(*FBench).size(), std::size_t(3));
        {
            auto frame = open(applyId, amApproval, 4);
            QCOMPARE(Run(frame->acUse()), QStringList{QStringLiteral("审批成功")});
        }
        const std::map<int, int> mine = CardQuery(*FBench);
        QCOMPARE(mine.size(), std::size_t(5));
        for (int id : taken) {
            QVERIFY2(mine.count(id) == 1, qPrintable(QString::number(id)));
            QCOMPARE(mine.at(id), int(dstUse));
        }
        QCOMPARE(StockCards(use, type), left);
        // The reopened form shows what was filed.
        auto view = open(applyId, amView, 0);
        const QString shown = view->cbCostAttribution()->isEnabled() ? view->cbCostAttribution()->currentText()
                                                                     : view->edtCostAttribution()->text();
        QCOMPARE(shown, costAttribution);
    }

    void returnedCardsTakeTheStatesTheApproverChose() {
        SignIn(QStringLiteral("demo"));
        const QString applyId = FileReturn();
        QVERIFY(!applyId.isEmpty());
        SignIn(QStringLiteral("sunqi"));
        {
            auto frame = FBench->OpenForm<TReturnCardApplyFrame, TReturnCardApplyFrameContext>(applyId, amApproval, 2);
            QCOMPARE(frame->mtCards()->RecordCount(), 3);
            int damaged = -1;
            for (int row = 0; row < 3; ++row)
                if (frame->mtCards()->AsInteger(row, TReturnCardApplyFrame::colCardId) == 105003)
                    damaged = row;
            QVERIFY(damaged >= 0);
            frame->mtCards()->SetInteger(damaged, TReturnCardApplyFrame::colCardState, dstDamage);
            frame->memReasonRemark()->setPlainText(QStringLiteral("同意"));
            TLumoPromptScript prompts;
            frame->acAgree()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("审批成功")});
        }
        SignIn(QStringLiteral("demo"));
        const std::map<int, int> cards = CardQuery(*FBench);
        QCOMPARE(cards, (std::map<int, int>{{105001, dstReturnCard}, {105002, dstReturnCard}, {105003, dstDamage}}));
    }

    // The sample hand-over JJ-20260105-0001 (norights' HX105004 and HX105005 to demo) holds its
    // cards from the start; demo agrees as department manager and takes them into use, both from
    // 收件箱, and they are demo's.
    void theSampleHandOverMovesItsCards() {
        SignIn(QStringLiteral("demo"));
        QCOMPARE(Refusals({QStringLiteral("HX105004")}).size(), 1);
        TInboxRoad road(*FBench);
        for (const QString& button : {QStringLiteral("同意"), QStringLiteral("领用")}) {
            TLumoApplyFrame* frame = road.OpenWaiting(QStringLiteral("demo"), QStringLiteral("JJ-20260105-0001"));
            QVERIFY(frame);
            QCOMPARE(ClickToolButton(frame, button), QStringList{QStringLiteral("执行审批成功")});
        }
        const std::map<int, int> mine = CardQuery(*FBench);
        QCOMPARE(mine.size(), std::size_t(5));
        QCOMPARE(mine.at(105004), int(dstUse));
        QCOMPARE(mine.at(105005), int(dstUse));
        QCOMPARE(Refusals({QStringLiteral("HX105004")}), QStringList());
    }

    // A big-customer return decided from 收件箱: it takes only zhangsan's stopped card HX106001,
    // which it proposes for 暂存; sunqi chooses 再次入库 in the card's drop-down and agrees once.
    void bigCustomerReturnTakesTheChosenState() {
        SignIn(QStringLiteral("zhangsan"));
        QCOMPARE(CardQuery(*FBench).at(106001), int(dstStopUse));
        QString applyId;
        {
            auto* context = new TReturnCardApplyFrameContext;
            context->SetReturnCardType(BigCustomerReturnCard);
            context->SetFreeOnRelease(true);
            auto frame = FBench->Open<TReturnCardApplyFrame>(context);
            frame->show();
            {
                TModalScript overlays({PickAllOwnCards});
                frame->PickCards();
            }
            QCOMPARE(frame->mtCards()->RecordCount(), 1);
            QCOMPARE(frame->mtCards()->AsInteger(0, TReturnCardApplyFrame::colCardId), 106001);
            QCOMPARE(ClickToolButton(frame.get(), QStringLiteral("提交")), QStringList{QStringLiteral("提交成功")});
            applyId = frame->ApplyId();
            QVERIFY2(applyId.startsWith(QStringLiteral("HC-DT-")), qPrintable(applyId));
        }
        TInboxRoad road(*FBench);
        auto* frame = qobject_cast<TReturnCardApplyFrame*>(road.OpenWaiting(QStringLiteral("sunqi"), applyId.mid(3)));
        QVERIFY(frame);
        QCOMPARE(frame->mtCards()->AsInteger(0, TReturnCardApplyFrame::colCardState), int(dstTemporaryStorage));
        QVERIFY(LineGridInput::ChooseInDropDown(frame->dgCards(), 0, TReturnCardApplyFrame::colCardState,
                                                ReturnDeviceStateTypeNames()[dstInit]));
        QCOMPARE(ClickToolButton(frame, QStringLiteral("同意")), QStringList{QStringLiteral("审批成功")});
        SignIn(QStringLiteral("zhangsan"));
        const std::map<int, int> cards = CardQuery(*FBench);
        QCOMPARE(cards.at(106001), int(dstInit));
        QCOMPARE(cards.at(105007), int(dstUse));
    }

    // A lost-card form filed by the system (no CEO step) and agreed by sunqi from 收件箱: the
    // card reads 丢失 in its holder's 加密锁查询, and while the form waited no other form got it.
    void aLostCardIsMarkedLost() {
        SignIn(QStringLiteral("demo"));
        QString applyId;
        {
            auto frame = FBench->Open<TLostCardApplyFrame>();
            frame->show();
            QVERIFY(frame->cbBySystem()->isChecked());
            {
                TModalScript overlays({[](TBaseFrame* AFrame) {
                    auto* picker = qobject_cast<TCardSelectByOwnerFrame*>(AFrame);
                    QVERIFY(picker);
                    // The check box of HX105003's row, as a click ticks it.
                    platform::TMemTableEh* cards = picker->mtCards();
                    for (int row = 0; row < cards->RecordCount(); ++row)
                        if (cards->AsInteger(row, QStringLiteral("id")) == 105003)
                            cards->setData(cards->index(row, 0), Qt::Checked, Qt::CheckStateRole);
                    picker->acConfirm()->trigger();
                }});
                frame->AddCards();
            }
            QCOMPARE(frame->mtCards()->RecordCount(), 1);
            frame->mmoReasonContent()->setPlainText(QStringLiteral("出差途中遗失"));
            QCOMPARE(ClickToolButton(frame.get(), QStringLiteral("提交")), QStringList{QStringLiteral("提交成功")});
            applyId = frame->ApplyId();
            QVERIFY2(applyId.startsWith(QStringLiteral("HC-DS-")), qPrintable(applyId));
        }
        QCOMPARE(Refusals({QStringLiteral("HX105003")}).size(), 1);
        TInboxRoad road(*FBench);
        TLumoApplyFrame* frame = road.OpenWaiting(QStringLiteral("sunqi"), applyId.mid(3));
        QVERIFY(frame);
        QCOMPARE(ClickToolButton(frame, QStringLiteral("同意")), QStringList{QStringLiteral("审批成功")});
        SignIn(QStringLiteral("demo"));
        const std::map<int, int> cards = CardQuery(*FBench);
        QCOMPARE(cards.at(105003), int(dstLost));
        QCOMPARE(cards.at(105001), int(dstUse));
    }

    void withdrawalLetsTheCardsGo() {
        SignIn(QStringLiteral("demo"));
        const QString applyId = FileReturn();
        QVERIFY(!applyId.isEmpty());
        QCOMPARE(Refusals({QStringLiteral("HX105001")}).size(), 1);
        {
            auto frame = FBench->OpenForm<TReturnCardApplyFrame, TReturnCardApplyFrameContext>(applyId, amView, 0);
            QVERIFY(frame->acRevoke()->isVisible());
            TLumoPromptScript prompts({IDYES});
            frame->acRevoke()->trigger();
        }
        QCOMPARE(Refusals({QStringLiteral("HX105001"), QStringLiteral("105002")}), QStringList());
    }

    // Each kind's sample form waiting at its first step, walked to its end as the README's users
    // walk it from 收件箱 (the return's approver choosing the card's state in its drop-down): what
    // its last user decides lands in the data, and the user the README names reads it in 加密锁查询
    // or 账号查询.
    void aSampleChainLandsItsData_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("steps"); // "user:button", or "user:button:state" at a return
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("accounts");
        QTest::addColumn<QStringList>("changed"); // what the reader's query lists anew or otherwise
        const QString use = QStringLiteral("领用");
        const QString agree = QStringLiteral("同意");
        const auto step = [](const char* AUser, const QString& AButton) {
            return QString::fromLatin1(AUser) + u':' + AButton;
        };
        QTest::newRow("branch cards") << "FZ-20260106-2" << QStringList{step("zhaoliu", agree), step("wangwu", use)}
                                      << "wangwu" << false << QStringList{Card(0, dstUse, 0), Card(0, dstUse, 0)};
        // The branch form waiting at its 领用 holds the stock cards the manufacturing step handed it.
        QTest::newRow("branch cards at 领用") << "FZ-20260106-3" << QStringList{step("wangwu", use)} << "wangwu"
                                              << false << QStringList{Card(209001, dstUse, 0), Card(209002, dstUse, 0)};
        QTest::newRow("personal sales cards")
            << "GX-20260106-2" << QStringList{step("lisi", agree), step("zhaoliu", agree), step("zhangsan", use)}
            << "zhangsan" << false << QStringList{Card(0, dstUse, 0), Card(0, dstUse, 0)};
        QTest::newRow("personal non-sales cards")
            << "GF-20260106-2"
            << QStringList{step("lisi", agree), step("zhouba", agree), step("sunqi", agree), step("zhaoliu", agree),
                           step("zhangsan", use)}
            << "zhangsan" << false << QStringList{Card(0, dstUse, 0), Card(0, dstUse, 0)};
        QTest::newRow("products") << "CP-20260106-2"
                                  << QStringList{step("lisi", agree), step("zhouba", agree), step("sunqi", agree)}
                                  << "zhangsan" << false << QStringList{Card(108001, dstOther, 2)};
        QTest::newRow("return") << "TS-20260106-2"
                                << QStringList{step("sunqi", agree) + u':' + QString::number(dstDamage)} << "zhangsan"
                                << false << QStringList{Card(108007, dstDamage, 1)};
        QTest::newRow("big-customer return")
            << "DT-20260106-2" << QStringList{step("sunqi", agree) + u':' + QString::number(dstInit)} << "zhangsan"
            << false << QStringList{Card(108011, dstInit, 1)};
        QTest::newRow("hand-over of cards")
            << "JJ-20260106-2" << QStringList{step("lisi", agree), step("qianyi", use)} << "qianyi" << false
            << QStringList{Card(108015, dstUse, 1), Card(108016, dstUse, 2)};
        QTest::newRow("lost card") << "DS-20260106-2" << QStringList{step("zhouba", agree), step("sunqi", agree)}
                                   << "zhangsan" << false << QStringList{Card(108025, dstLost, 2)};
        QTest::newRow("overseas account")
            << "GW-20260106-2" << QStringList{step("lisi", agree), step("zhengshi", agree)} << "zhangsan" << true
            << QStringList{QStringLiteral("CH-1/G-1=2")};
        QTest::newRow("hand-over of accounts")
            << "ZH-20260106-2" << QStringList{step("lisi", agree), step("qianyi", agree)} << "qianyi" << true
            << QStringList{QStringLiteral("CH-007-2/AG-007-2=1")};
        QTest::newRow("domestic account") << "GN-20260106-2" << QStringList{step("lisi", agree), step("sunqi", agree)}
                                          << "zhangsan" << true << QStringList{QStringLiteral("CH-1/EG-1=2")};
        QTest::newRow("trial activity") << "HD-20260106-2" << QStringList{step("lisi", agree), step("sunqi", agree)}
                                        << "zhangsan" << true
                                        << QStringList{QStringLiteral("SPRING/trial@example.com=2")};
    }
    void aSampleChainLandsItsData() {
        QFETCH(QString, number);
        QFETCH(QStringList, steps);
        QFETCH(QString, reader);
        QFETCH(bool, accounts);
        QFETCH(QStringList, changed);
        SignIn(reader);
        const QStringList before = Listed(*FBench, accounts);
        TInboxRoad road(*FBench);
        for (const QString& entry : steps) {
            const QStringList parts = entry.split(QLatin1Char(':'));
            QStringList messages;
            if (parts.size() > 2) {
                auto* frame = qobject_cast<TReturnCardApplyFrame*>(road.OpenWaiting(parts[0], number));
                QVERIFY2(frame, qPrintable(entry));
                QVERIFY(LineGridInput::ChooseInDropDown(frame->dgCards(), 0, TReturnCardApplyFrame::colCardState,
                                                        ReturnDeviceStateTypeNames()[parts[2].toInt()]));
                messages = ClickToolButton(frame, parts[1]);
            } else {
                messages = road.Decide(parts[0], number, parts[1]);
            }
            QVERIFY2(messages.size() == 1 && messages.first().endsWith(QStringLiteral("审批成功")),
                     qPrintable(entry + u' ' + messages.join(u'|')));
        }
        SignIn(reader);
        const QStringList left = Unmatched(before, Listed(*FBench, accounts), changed);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1String(", "))));
    }

    // A sample form's card lines show their cards as 加密锁查询 lists them, with as many products.
    void aSampleLineShowsItsCard_data() {
        QTest::addColumn<QString>("applyId");
        QTest::addColumn<bool>("lost");
        QTest::newRow("return, draft") << "HC-TS-20260106-D" << false;
        QTest::newRow("return, waiting") << "HC-TS-20260106-2" << false;
        QTest::newRow("lost card, draft") << "HC-DS-20260106-D" << true;
        QTest::newRow("lost card, waiting") << "HC-DS-20260106-2" << true;
    }
    void aSampleLineShowsItsCard() {
        QFETCH(QString, applyId);
        QFETCH(bool, lost);
        SignIn(QStringLiteral("zhangsan"));
        std::map<qint64, QString> products; // card id -> its product count, as 加密锁查询 lists it
        for (const QString& row : Listed(*FBench, false))
            products[row.section(QLatin1Char('='), 0, 0).toLongLong()] = row.section(QLatin1Char('/'), -1);
        const TLumoApplyMode mode = applyId.endsWith(QLatin1String("-D")) ? amEdit : amView;
        const int step = mode == amEdit ? 1 : 0;
        std::unique_ptr<TBaseFrame> frame;
        platform::TMemTableEh* cards = nullptr;
        if (lost) {
            auto form = FBench->OpenForm<TLostCardApplyFrame, TLostCardApplyFrameContext>(applyId, mode, step);
            cards = form->mtCards();
            frame = std::move(form);
        } else {
            auto form = FBench->OpenForm<TReturnCardApplyFrame, TReturnCardApplyFrameContext>(applyId, mode, step);
            cards = form->mtCards();
            frame = std::move(form);
        }
        const int idColumn = lost ? int(TLostCardApplyFrame::colCardId) : int(TReturnCardApplyFrame::colCardId);
        const int countColumn = lost ? int(TLostCardApplyFrame::colProductCount)
                                     : int(TReturnCardApplyFrame::colProductCount);
        QCOMPARE(cards->RecordCount(), 1);
        const qint64 id = cards->AsInteger(0, idColumn);
        QVERIFY2(products.count(id), qPrintable(QString::number(id)));
        QCOMPARE(QString::number(cards->AsInteger(0, countColumn)), products.at(id));
    }

    // A manufacturing manager's own card application waits at the manufacturing step for the
    // step's other holder, chuer, who hands out the cards; zhaoliu then takes them into use.
    void anOwnCardApplicationWaitsForTheOtherManufacturingManager() {
        SignIn(QStringLiteral("zhaoliu"));
        const QStringList before = Listed(*FBench, false);
        const TFiledCardApplication filed = FileCardApplication(*FBench);
        QVERIFY(!filed.ApplyId.isEmpty());
        const QString number = filed.ApplyId.mid(3);
        TInboxRoad road(*FBench);
        for (const auto& [user, button] : {std::pair{"lisi", "同意"}, {"chuer", "同意"}, {"zhaoliu", "领用"}}) {
            const QStringList messages = road.Decide(QLatin1String(user), number, QString::fromUtf8(button));
            QVERIFY2(messages.size() == 1 && messages.first().endsWith(QStringLiteral("审批成功")),
                     qPrintable(QLatin1String(user) + u' ' + messages.join(u'|')));
        }
        SignIn(QStringLiteral("zhaoliu"));
        const QStringList left = Unmatched(before, Listed(*FBench, false), {Card(0, dstUse, 0), Card(0, dstUse, 0)});
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1String(", "))));
    }

    void aChangedPasswordSignsIn() {
        SignIn(QStringLiteral("demo"));
        {
            TChangeUserPasswordForm form;
            QTest::keyClicks(form.edtPassword(), QStringLiteral("Lumo#2026a"));
            QTest::keyClicks(form.edtConfirmPassword(), QStringLiteral("Lumo#2026a"));
            TLumoPromptScript prompts;
            QTest::mouseClick(form.btnConfim(), Qt::LeftButton);
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QCOMPARE(SignInStatus("demo", "Lumo#2026a"), 200);
        QCOMPARE(SignInStatus("demo", "demo123"), 299);
        QCOMPARE(SignInStatus("zhangsan", "demo123"), 200);
    }

    void anAddedRoleHolderIsListed() {
        SignIn(QStringLiteral("admin"));
        const auto holders = [] {
            platform::TMemTableEh table;
            table.AddField(QStringLiteral("user_name"), platform::ftString);
            int count = 0;
            LumoUserManager::TLumoUserManager::Instance()->GetUserDataSetByRole(
                TLumoUserRoleTypeSet{urBranchCardManager}, QString(), table, 1, 50, count);
            QStringList names;
            for (int row = 0; row < table.RecordCount(); ++row)
                names << table.AsString(row, QStringLiteral("user_name"));
            return names;
        };
        QCOMPARE(holders(), QStringList{QStringLiteral("wangwu")});
        TLumoDataQueryManager manager;
        QVERIFY(manager.OperateUserRole(
            operationAdd, {{1007, QStringLiteral("sunqi"), QStringLiteral("sunqi"), {}, int(urBranchCardManager)}}));
        QCOMPARE(holders(), (QStringList{QStringLiteral("wangwu"), QStringLiteral("sunqi")}));
        QVERIFY(manager.OperateUserRole(
            operationDelete,
            {{1005, QStringLiteral("wangwu"), QStringLiteral("wangwu"), {}, int(urBranchCardManager)}}));
        QCOMPARE(holders(), QStringList{QStringLiteral("sunqi")});
    }

    // Role administration walked in its frame: admin chooses 部门经理, clicks 查询, adds qianyi
    // through the role's picker (search, tick, 添加 >>, 确定); the role then lists its holders with
    // qianyi, and an applicant's department-manager picker offers qianyi too.
    void aRoleAddedInItsFrameActsOnThePickers() {
        SignIn(QStringLiteral("admin"));
        {
            auto frame = FBench->Open<TUserRoleManagerFrame>();
            frame->show();
            const int index = frame->cbbRole()->findText(QStringLiteral("部门经理"));
            QVERIFY(index >= 0);
            frame->cbbRole()->setCurrentIndex(index);
            QCOMPARE(ClickToolButton(frame.get(), QStringLiteral("查询")), QStringList());
            QCOMPARE(UserNames(*frame->mtUserRole()), (QStringList{QStringLiteral("fengyi"), QStringLiteral("lisi")}));
            TModalScript picks({[](TBaseFrame* AFrame) {
                auto* picker = qobject_cast<TUserRoleSelectFrame*>(AFrame);
                QVERIFY(picker);
                picker->btndtSearch()->setText(QStringLiteral("qianyi"));
                picker->EnterSearch();
                platform::TMemTableEh* found = picker->mtLeft();
                for (int row = 0; row < found->RecordCount(); ++row)
                    if (found->AsString(row, QStringLiteral("user_name")) == QStringLiteral("qianyi"))
                        found->SetBoolean(row, found->FieldByName(QStringLiteral("selected")), true);
                picker->acAdd()->trigger();
                QCOMPARE(UserNames(*picker->mtRight()), QStringList{QStringLiteral("qianyi")});
                picker->acConfim()->trigger();
            }});
            QCOMPARE(ClickToolButton(frame.get(), QStringLiteral("添加")), QStringList());
            QVERIFY(picks.Done());
            QCOMPARE(UserNames(*frame->mtUserRole()),
                     (QStringList{QStringLiteral("fengyi"), QStringLiteral("lisi"), QStringLiteral("qianyi")}));
        }
        SignIn(QStringLiteral("demo"));
        auto frame = FBench->Open<THandCardFrame>();
        QStringList offered;
        TModalScript overlays({[&offered](TBaseFrame* AFrame) {
            auto* picker = qobject_cast<TUserSelectFrame*>(AFrame);
            QVERIFY(picker);
            offered = UserNames(*picker->mtUser());
            picker->acCancel()->trigger();
        }});
        frame->PickDepartmentManager();
        QCOMPARE(offered, (QStringList{QStringLiteral("fengyi"), QStringLiteral("lisi"), QStringLiteral("qianyi")}));
    }
};

QTEST_MAIN(TestLumoDevDataRoads)
#include "tst_LumoDevDataRoads.moc"
