// The card query's batch change, the region rights and the statistics sheets walked through the
// client's frames against the development server, each road ending with what a user looks at
// afterwards: 加密锁查询's states and regions, the statistics' region list, the sheets' numbers and
// the card-apply list.
#include "core/office/LumoExcelImport.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/admin/UserCountrySelectFram.h"
#include "modules/admin/UserRightsManagerFram.h"
#include "modules/apply/card/CardApplyFram.h"
#include "modules/query/CardQueryFram.h"
#include "modules/query/CardQueryGrid.h"
#include "modules/query/batch/CardBatchFramesRegistration.h"
#include "modules/query/batch/CardBatchOperations.h"
#include "modules/query/statistics/CardApplyStatisticsFram.h"
#include "modules/query/statistics/CardInventoryFram.h"
#include "modules/query/statistics/CardStatisticsFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoConnect.h"
#include "shell/mainwindow/LumoExceptionHandler.h"
#include "tests/support/DevServerFiling.h"
#include "tests/support/DevServerHttp.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/forms/ModalScript.h"

#include <QAction>
#include <QComboBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

QStringList Run(QAction* AAction, std::initializer_list<int> AAnswers = {}) {
    TLumoPromptScript prompts(AAnswers);
    AAction->trigger();
    return prompts.Messages();
}

// Card id -> (state, region) of the signed-in user's cards, as 加密锁查询 lists them.
std::map<int, QPair<int, QString>> CardQuery(TDevServerFrames& ABench) {
    auto frame = ABench.Open<TCardQueryFrame>();
    frame->acSearch()->trigger();
    std::map<int, QPair<int, QString>> cards;
    const platform::TMemTableEh& table = *frame->mtCards();
    for (int row = 0; row < table.RecordCount(); ++row)
        cards[int(table.AsInteger(row, QStringLiteral("id")))] = {
            int(table.AsInteger(row, QStringLiteral("card_state_id"))),
            table.AsString(row, QStringLiteral("country_name"))};
    return cards;
}

// The card numbers a sheet shows under each state group, as a person reads the grid: the group
// named in column 0 of its first row, the numbers in columns 3 to 17 of its rows.
std::map<QString, QStringList> SheetNumbers(const QTableWidget& AGrid) {
    std::map<QString, QStringList> numbers;
    QString group;
    for (int row = 1; row < AGrid.rowCount(); ++row) {
        if (const QTableWidgetItem* name = AGrid.item(row, 0); name && !name->text().isEmpty())
            group = name->text();
        for (int column = 3; column < AGrid.columnCount(); ++column)
            if (const QTableWidgetItem* cell = AGrid.item(row, column); cell && !cell->text().isEmpty())
                numbers[group] << cell->text();
    }
    return numbers;
}

// The items of a region list.
QStringList Items(const QComboBox& ACombo) {
    QStringList items;
    for (int i = 0; i < ACombo.count(); ++i)
        items << ACombo.itemText(i);
    return items;
}

// The sheet of the region shown as ARegion, after 搜索.
template <class TFrame> std::map<QString, QStringList> Search(TDevServerFrames& ABench, const QString& ARegion) {
    auto frame = ABench.Open<TFrame>();
    const int index = frame->cbCountry()->findText(ARegion);
    if (index < 0)
        return {};
    frame->cbCountry()->setCurrentIndex(index);
    if (Run(frame->acSearch()) != QStringList{QStringLiteral("搜索完成!")})
        return {};
    return SheetNumbers(*frame->Grid());
}

// zhaoliu's return of his card HX105016, filed as the return form files it; the form's number.
QString FileZhaoliusReturn(TDevServerFrames& ABench) {
    const QByteArray token = DevServerHttp::SignIn(ABench.Server(), "zhaoliu");
    return DevServerHttp::FileReturn(ABench.Server(), token, QStringLiteral("TS-HELD-1"), 1006, {105016}).mid(3);
}

} // namespace

class TestLumoDevSheetRoads : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;
    QTemporaryDir FDir;

private slots:
    void init() {
        QVERIFY(FDir.isValid());
        FBench = std::make_unique<TDevServerFrames>();
        FBench->Host()->resize(1000, 800);
        FBench->Host()->show();
        RegisterCardBatchFrames();
    }
    void cleanup() {
        TCardQueryFrame::SetFrameExtension({});
        FBench.reset();
    }

    // demo imports two of its cards and an unknown number, chooses 华南 and 停用 and confirms:
    // 加密锁查询 shows both cards in the new state and region, the third as it was.
    void aBatchChangeLandsOnEveryImportedCard() {
        FBench->SignIn(QStringLiteral("demo"));
        {
            auto frame = FBench->Open<TCardQueryFrame>();
            const int south = frame->cbBatchChangeCardCountry()->findText(QStringLiteral("华南"), Qt::MatchContains);
            QVERIFY(south >= 0);
            frame->cbBatchChangeCardCountry()->setCurrentIndex(south);
            frame->cbBatchChangeCardState()->setCurrentIndex(int(dstStopUse));
            const QString list = FDir.filePath(QStringLiteral("cards.xlsx"));
            TLumoExcelImport::WriteErrorDeviceNums(
                list, {QStringLiteral("HX105001"), QStringLiteral("HX105002"), QStringLiteral("HX999999")});
            TLumoPromptScript prompts({IDOK, IDYES});
            prompts.AddFileName(list);
            TCardBatchOperations::Of(*frame)->acBatchChangeCardInfo()->trigger();
            QCOMPARE(prompts.Messages().mid(1), (QStringList{QStringLiteral("请确认是否要修改锁信息"),
                                                             QStringLiteral("批量修改锁信息成功，共有1条锁号错误")}));
        }
        const std::map<int, QPair<int, QString>> cards = CardQuery(*FBench);
        QCOMPARE(cards.size(), std::size_t(3));
        QCOMPARE(cards.at(105001), qMakePair(int(dstStopUse), QStringLiteral("华南")));
        QCOMPARE(cards.at(105002), qMakePair(int(dstStopUse), QStringLiteral("华南")));
        QCOMPARE(cards.at(105003).second, QStringLiteral("华东"));
        QVERIFY(cards.at(105003).first != int(dstStopUse));
        // The sheets of 华南 count them where they are now.
        const std::map<QString, QStringList> inventory =
            Search<TCardInventoryFrame>(*FBench, QStringLiteral("HN-华南"));
        QCOMPARE(inventory.count(QStringLiteral("停用")), std::size_t(1));
        QCOMPARE(inventory.at(QStringLiteral("停用")),
                 (QStringList{QStringLiteral("105001"), QStringLiteral("105002")}));
        const std::map<QString, QStringList> statistics =
            Search<TCardStatisticsFrame>(*FBench, QStringLiteral("HN-华南"));
        QCOMPARE(statistics.count(QStringLiteral("转入")), std::size_t(1));
        QCOMPARE(statistics.at(QStringLiteral("转入")),
                 (QStringList{QStringLiteral("105001"), QStringLiteral("105002")}));
    }

    // A card a pending return holds: zhaoliu picks 问题锁 in its state cell or 华南 in its region cell
    // in 加密锁查询 and confirms; the application's message names the form that holds it, and the
    // card keeps its state and region.
    void aHeldCardKeepsItsCells_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("choice");
        QTest::newRow("state") << int(CardQueryGrid::colCardStateId) << DeviceStateTypeNames()[dstProblemDevice];
        QTest::newRow("region") << int(CardQueryGrid::colCountryName) << QStringLiteral("HN-华南");
    }
    void aHeldCardKeepsItsCells() {
        QFETCH(int, column);
        QFETCH(QString, choice);
        const QString form = FileZhaoliusReturn(*FBench);
        QVERIFY(!form.isEmpty());
        FBench->SignIn(QStringLiteral("zhaoliu"));
        const auto before = CardQuery(*FBench);
        QCOMPARE(before.at(105016), qMakePair(int(dstUse), QStringLiteral("华东")));
        {
            auto frame = FBench->Open<TCardQueryFrame>();
            frame->acSearch()->trigger();
            int row = -1;
            for (int i = 0; i < frame->mtCards()->RecordCount(); ++i)
                if (frame->mtCards()->AsInteger(i, QStringLiteral("id")) == 105016)
                    row = i;
            QVERIFY(row >= 0);
            QWidget* window = frame->window();
            window->resize(1400, 900);
            window->show();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTableView* grid = frame->dgCards();
            const QModelIndex cell = grid->model()->index(row, column);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            auto* editor = qobject_cast<QComboBox*>(grid->indexWidget(cell));
            QVERIFY(editor);
            const int index = editor->findText(choice);
            QVERIFY(index >= 0);
            const TLumoBoundaryHandler previous = SetLumoBoundaryHandler(&HandleApplicationException);
            TLumoPromptScript prompts({IDYES, IDOK});
            editor->setCurrentIndex(index);
            QTest::keyClick(editor, Qt::Key_Return);
            const bool closed = QTest::qWaitFor([&] { return !grid->indexWidget(cell); }, 30000);
            SetLumoBoundaryHandler(previous);
            QVERIFY(closed);
            QCOMPARE(prompts.Messages().value(1), QStringLiteral("锁 HX105016 已在申请单 %1 中").arg(form));
            QCOMPARE(prompts.Messages().size(), 2);
        }
        QCOMPARE(CardQuery(*FBench), before);
    }

    // zhaoliu imports HX105016, which his pending return holds, with HX105017, chooses 华南 and 停用
    // and confirms: the application's message names the form that holds the card, and neither
    // card changes, so the list can be imported again without it.
    void aBatchChangeNamingAHeldCardChangesNone() {
        const QString form = FileZhaoliusReturn(*FBench);
        QVERIFY(!form.isEmpty());
        FBench->SignIn(QStringLiteral("zhaoliu"));
        const auto before = CardQuery(*FBench);
        {
            auto frame = FBench->Open<TCardQueryFrame>();
            const int south = frame->cbBatchChangeCardCountry()->findText(QStringLiteral("华南"), Qt::MatchContains);
            QVERIFY(south >= 0);
            frame->cbBatchChangeCardCountry()->setCurrentIndex(south);
            frame->cbBatchChangeCardState()->setCurrentIndex(int(dstStopUse));
            const QString list = FDir.filePath(QStringLiteral("held.xlsx"));
            TLumoExcelImport::WriteErrorDeviceNums(list, {QStringLiteral("HX105016"), QStringLiteral("HX105017")});
            const TLumoBoundaryHandler previous = SetLumoBoundaryHandler(&HandleApplicationException);
            TLumoPromptScript prompts({IDOK, IDYES, IDOK});
            prompts.AddFileName(list);
            TCardBatchOperations::Of(*frame)->acBatchChangeCardInfo()->trigger();
            SetLumoBoundaryHandler(previous);
            QCOMPARE(prompts.Messages().mid(1),
                     (QStringList{QStringLiteral("请确认是否要修改锁信息"),
                                  QStringLiteral("锁 HX105016 已在申请单 %1 中").arg(form)}));
        }
        QCOMPARE(CardQuery(*FBench), before);
    }

    // admin grants qianyi 华南 in 选择加密锁权限 (the picker offers both regions); qianyi, who held
    // only 华东, signs in again and 统计表 offers 华南 too.
    void aGrantedRegionShowsInTheStatistics() {
        FBench->SignIn(QStringLiteral("qianyi"));
        {
            auto frame = FBench->Open<TCardStatisticsFrame>();
            QCOMPARE(Items(*frame->cbCountry()), QStringList{QStringLiteral("HD-华东")});
        }
        FBench->SignIn(QStringLiteral("admin"));
        {
            auto frame = FBench->Open<TUserRightsManagerFrame>();
            frame->show();
            QStringList offered;
            TModalScript picks({[&offered](TBaseFrame* AFrame) {
                auto* picker = qobject_cast<TUserCountrySelectFram*>(AFrame);
                QVERIFY(picker);
                for (int row = 0; row < picker->mtCountry()->RecordCount(); ++row)
                    offered << picker->mtCountry()->AsString(row, QStringLiteral("country_name"));
                picker->btndtSearch()->setText(QStringLiteral("qianyi"));
                picker->EnterSearch();
                platform::TMemTableEh* found = picker->mtLeft();
                int qianyi = -1;
                for (int row = 0; row < found->RecordCount(); ++row)
                    if (found->AsString(row, QStringLiteral("user_name")) == QStringLiteral("qianyi"))
                        qianyi = row;
                QVERIFY(qianyi >= 0);
                emit picker->dgLeft()->clicked(picker->dgLeft()->model()->index(qianyi, 2));
                QCOMPARE(picker->ChosenUsers().size(), 1);
                const int south = int(offered.indexOf(QStringLiteral("华南")));
                QVERIFY(south >= 0);
                picker->mtCountry()->SetBoolean(south, picker->mtCountry()->FieldByName(QStringLiteral("selected")),
                                                true);
                picker->acConfim()->trigger();
            }});
            QCOMPARE(ClickToolButton(frame.get(), QStringLiteral("添加")), QStringList());
            QVERIFY(picks.Done());
            QCOMPARE(offered, (QStringList{QStringLiteral("华东"), QStringLiteral("华南")}));
            QStringList grants;
            for (int row = 0; row < frame->mtUserRights()->RecordCount(); ++row)
                if (frame->mtUserRights()->AsString(row, QStringLiteral("user_name")) == QStringLiteral("qianyi"))
                    grants << frame->mtUserRights()->AsString(row, QStringLiteral("country_name"));
            QCOMPARE(grants, (QStringList{QStringLiteral("华东"), QStringLiteral("华南")}));
        }
        FBench->SignIn(QStringLiteral("qianyi"));
        auto frame = FBench->Open<TCardStatisticsFrame>();
        QCOMPARE(Items(*frame->cbCountry()), (QStringList{QStringLiteral("HD-华东"), QStringLiteral("HN-华南")}));
        frame->cbCountry()->setCurrentIndex(1);
        QCOMPARE(Run(frame->acSearch()), QStringList{QStringLiteral("搜索完成!")});
        QVERIFY(!SheetNumbers(*frame->Grid())[QStringLiteral("本月结存")].isEmpty());
    }

    // demo files a personal sales card application; lisi agrees, zhaoliu hands two stock cards to
    // its line and agrees, demo takes them (领用). A taken card's 备注 names the form,
    // 加密锁申请统计表 lists the form with its count and today's approval, 统计表 keeps the two
    // cards in the region's balance (a card handed out is still counted there, so it is no 出库)
    // and 盘点表 lists them as in use.
    void aTakenCardApplicationCountsInTheSheets() {
        const auto open = [this](const QString& AApplyId, TLumoApplyMode AMode, int AStep) {
            return OpenCardApplication(*FBench, AApplyId, AMode, AStep);
        };
        FBench->SignIn(QStringLiteral("demo"));
        const TFiledCardApplication filed = FileCardApplication(*FBench);
        QVERIFY(!filed.ApplyId.isEmpty());
        const QString applyId = filed.ApplyId;
        const QString number = applyId.mid(3);
        const int use = filed.CardUse;
        const int type = filed.CardType;
        const QList<int> offered = OfferedStockCards(use, type);
        QVERIFY(offered.size() >= 2);
        FBench->SignIn(QStringLiteral("lisi"));
        QCOMPARE(Run(open(applyId, amApproval, 2)->acAgree()), QStringList{QStringLiteral("审批成功")});
        FBench->SignIn(QStringLiteral("zhaoliu"));
        {
            auto frame = open(applyId, amApproval, 3);
            TModalScript overlays({[](TBaseFrame* AFrame) { PickStockCards(AFrame, 2); }});
            frame->OpenDistributedCards(0);
            QCOMPARE(Run(frame->acAgree()), QStringList{QStringLiteral("审批成功")});
        }
        FBench->SignIn(QStringLiteral("demo"));
        QCOMPARE(Run(open(applyId, amApproval, 4)->acUse()), QStringList{QStringLiteral("审批成功")});
        const QList<int> left = OfferedStockCards(use, type);
        QStringList taken;
        for (int id : offered)
            if (!left.contains(id))
                taken << QString::number(id);
        QCOMPARE(taken.size(), 2);
        const std::map<int, QPair<int, QString>> mine = CardQuery(*FBench);
        const QString region = mine.at(taken[0].toInt()).second;
        {
            // 加密锁查询's 备注 of a taken card names the form that handed it out.
            auto frame = FBench->Open<TCardQueryFrame>();
            frame->acSearch()->trigger();
            int row = -1;
            for (int i = 0; i < frame->mtCards()->RecordCount(); ++i)
                if (frame->mtCards()->AsString(i, QStringLiteral("id")) == taken[0])
                    row = i;
            QVERIFY(row >= 0);
            TLumoPromptScript prompts;
            frame->ShowApplyRemark(row);
            QVERIFY2(prompts.Messages().value(0).startsWith(QStringLiteral("表单编号：%1\n").arg(number)),
                     qPrintable(prompts.Messages().value(0)));
        }
        QCOMPARE(mine.at(taken[1].toInt()).second, region);
        const QString shown = region == QStringLiteral("华南") ? QStringLiteral("HN-华南") : QStringLiteral("HD-华东");

        {
            // The newest approval comes last: on the last page.
            auto frame = FBench->Open<TCardApplyStatisticsFrame>();
            frame->PageFrame()->acLastPage()->trigger();
            const platform::TMemTableEh& rows = *frame->mtApplyData();
            int found = -1;
            for (int row = 0; row < rows.RecordCount(); ++row)
                if (rows.AsString(row, QStringLiteral("code")) == number)
                    found = row;
            QVERIFY2(found >= 0, qPrintable(number));
            QCOMPARE(rows.AsInteger(found, QStringLiteral("card_count")), 2);
            QCOMPARE(rows.AsString(found, QStringLiteral("applior_name")), QStringLiteral("demo"));
            QCOMPARE(rows.AsInteger(found, QStringLiteral("card_apply_type")), int(catPersonCardApply));
            QVERIFY(rows.AsString(found, QStringLiteral("producer_approval_time"))
                        .startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        }
        const std::map<QString, QStringList> statistics = Search<TCardStatisticsFrame>(*FBench, shown);
        const QStringList out = statistics.count(QStringLiteral("出库")) ? statistics.at(QStringLiteral("出库"))
                                                                         : QStringList();
        for (const QString& id : taken)
            QVERIFY2(statistics.at(QStringLiteral("本月结存")).contains(id) && !out.contains(id), qPrintable(id));
        const std::map<QString, QStringList> inventory = Search<TCardInventoryFrame>(*FBench, shown);
        for (const QString& id : taken)
            QVERIFY2(inventory.at(QStringLiteral("领用/库中")).contains(id), qPrintable(id));
    }
};

QTEST_MAIN(TestLumoDevSheetRoads)
#include "tst_LumoDevSheetRoads.moc"
