#include "modules/query/statistics/CardInventoryFram.h"
#include "modules/query/statistics/CardStatisticsFram.h"
#include "modules/query/statistics/StatisticsFramesRegistration.h"
#include "tests/support/BoundaryCapture.h"

#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/xlsx/XlsxReader.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoFrameRegisterCenter.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using nlohmann::ordered_json;

namespace {

const QByteArray kOlderBase = "/Server/LumoWebServer.dll/";

ordered_json Countries() {
    return ordered_json::array({{{"CountryID", 1}, {"CountryName", "北京"}, {"CountryCode", "BJ"}},
                                {{"CountryID", 12}, {"CountryName", "上海"}, {"CountryCode", ""}},
                                {{"CountryID", 3}, {"CountryName", "广州"}, {"CountryCode", "GZ"}}});
}

// A group whose sales cards are `singles` single-machine cards from id `first` and two network cards.
ordered_json Group(int first, int singles) {
    ordered_json cards = ordered_json::array();
    for (int i = 0; i < singles; ++i)
        cards.push_back({{"CardId", first + i}, {"CardUse", int(gduGeneric)}, {"CardType", 0}});
    cards.push_back({{"CardId", 9001}, {"CardUse", int(gduGeneric)}, {"CardType", 1}});
    cards.push_back({{"CardId", 9002}, {"CardUse", int(gduGeneric)}, {"CardType", 1}});
    return {{"CardDatas", cards}};
}

QString Cell(const QTableWidget* grid, int row, int col) {
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? item->text() : QString();
}

void ChooseRegion(TCardSheetFrame* frame, int countryIndex) {
    frame->cbCountry()->setCurrentIndex(frame->cbCountry()->findData(countryIndex));
}

} // namespace

class TestCardSheetFrames : public QObject {
    Q_OBJECT
    std::unique_ptr<TLoopbackHttpServer> FServer;
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;
    QTemporaryDir FDir;

    template <class T> std::unique_ptr<T> NewFrame() { return std::unique_ptr<T>(CreateFrame<T>(FHost.get())); }

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        FServer = std::make_unique<TLoopbackHttpServer>();
        FHost = std::make_unique<QWidget>();
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
        TLumoSessionManager::Instance()->SetLastServer(FServer->Url(QString::fromLatin1(kOlderBase)));
    }
    void init() {
        FServer->ClearRequests();
        FServer->AnswerTransport(kOlderBase + "data/countyinfo", {{"CountryList", Countries()}});
        FServer->AnswerTransport(kOlderBase + "data/cardStatistics",
                                 {{"CardStatisticsData", ordered_json::array({Group(100, 16), Group(200, 0)})}});
        FServer->AnswerTransport(kOlderBase + "data/cardinventory",
                                 {{"CardInventoryData", ordered_json::array({Group(300, 31)})}});
        TLumoSessionManager::Instance()->SetUserRoleTypes(TLumoUserRoleTypeSet{urAdmin});
        TLumoSessionManager::Instance()->SetUserRegionRights(QString());
    }
    void cleanupTestCase() {
        FService.reset();
        FHost.reset();
        FServer.reset();
    }

    void regionList_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QStringList>("items");
        const QStringList all = {"BJ-北京", "上海", "GZ-广州"};
        QTest::newRow("administrator") << int(urAdmin) << "" << all;
        QTest::newRow("manufacturing manager") << int(urManufacturingManager) << "" << all;
        QTest::newRow("product manager") << int(urProductManager) << "3" << all;
        QTest::newRow("region rights, server order") << int(urApplior) << "3,12" << QStringList{"上海", "GZ-广州"};
        QTest::newRow("rights name ids, not prefixes") << int(urApplior) << "2,31" << QStringList{};
        QTest::newRow("empty rights: no region") << int(urBranchUser) << "" << QStringList{};
    }
    void regionList() {
        QFETCH(int, role);
        QFETCH(QString, rights);
        QFETCH(QStringList, items);
        TLumoSessionManager::Instance()->SetUserRoleTypes(TLumoUserRoleTypeSet{TLumoUserRoleType(role)});
        TLumoSessionManager::Instance()->SetUserRegionRights(rights);
        auto frame = NewFrame<TCardInventoryFrame>();
        QStringList shown;
        for (int i = 0; i < frame->cbCountry()->count(); ++i)
            shown << frame->cbCountry()->itemText(i);
        QCOMPARE(shown, items);
        QCOMPARE(frame->cbCountry()->currentIndex(), -1);
        QCOMPARE(frame->CountyList().size(), 3);
        QCOMPARE(frame->Grid()->rowCount(), 1); // before a search only the title row shows
        QVERIFY(!frame->acExport()->isEnabled());
    }

    void searchRefusals_data() {
        QTest::addColumn<bool>("chooseRegion");
        QTest::addColumn<QDateTime>("month");
        QTest::addColumn<QString>("message");
        const QDateTime now = QDateTime::currentDateTime();
        QTest::newRow("no region") << false << now << "归属地区不能为空!";
        QTest::newRow("later than now") << true << now.addSecs(3600) << "所选日期不能超过当前日期!";
        QTest::newRow("last day of 2017") << true << QDateTime(QDate(2017, 12, 31), QTime(23, 59, 59))
                                          << "所选月份无数据，请选择2018年1月及之后的月份!";
        QTest::newRow("first of 2018") << true << QDateTime(QDate(2018, 1, 1), QTime(0, 0)) << "搜索完成!";
        QTest::newRow("last of January 2018") << true << QDateTime(QDate(2018, 1, 31), QTime(12, 0)) << "搜索完成!";
    }
    void searchRefusals() {
        QFETCH(bool, chooseRegion);
        QFETCH(QDateTime, month);
        QFETCH(QString, message);
        auto frame = NewFrame<TCardStatisticsFrame>();
        if (chooseRegion)
            ChooseRegion(frame.get(), 2);
        frame->dtpMonth()->setDateTime(month);
        FServer->ClearRequests();
        TLumoPromptScript prompts;
        frame->acSearch()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{message});
        const bool searched = message == QStringLiteral("搜索完成!");
        QCOMPARE(FServer->RequestCount(), searched ? 1 : 0);
        QCOMPARE(frame->acExport()->isEnabled(), searched);
        QVERIFY(frame->acSearch()->isEnabled());
        if (searched)
            QCOMPARE(frame->Month(), month.toString(QStringLiteral("yyyyMM")));
    }

    // The region and month go to the server; the reply's tree fills the grid by position.
    void statisticsSearchFillsGrid() {
        auto frame = NewFrame<TCardStatisticsFrame>();
        ChooseRegion(frame.get(), 1);
        frame->dtpMonth()->setDateTime(QDateTime(QDate(2026, 3, 5), QTime(8, 30, 0)));
        TLumoPromptScript prompts;
        frame->acSearch()->trigger();
        const TRecordedRequest request = FServer->LastRequest();
        QCOMPARE(request.Path, kOlderBase + "data/cardStatistics");
        QCOMPARE(request.Field("CountryID"), QStringLiteral("12"));
        QCOMPARE(request.Field("Month"), QStringLiteral("2026-03-05 08:30:00"));
        QCOMPARE(frame->CountryName(), QStringLiteral("上海"));
        QCOMPARE(frame->CardStatistics().size(), 2);
        const QTableWidget* grid = frame->Grid();
        QCOMPARE(grid->objectName(), QStringLiteral("AdvStringGrid1"));
        QCOMPARE(grid->rowCount(), 66); // 16 sales single-machine cards take a second row
        QCOMPARE(Cell(grid, 1, 0), QStringLiteral("本月结存"));
        QCOMPARE(grid->rowSpan(1, 0), 9);
        QCOMPARE(Cell(grid, 1, 2), QStringLiteral("单机锁(16)"));
        QCOMPARE(Cell(grid, 2, 3), QStringLiteral("115"));
        QCOMPARE(Cell(grid, 3, 2), QStringLiteral("网络锁(2)"));
        QCOMPARE(Cell(grid, 10, 0), QStringLiteral("上月结存"));
        QCOMPARE(Cell(grid, 10, 2), QStringLiteral("单机锁(0)"));
        QCOMPARE(Cell(grid, 18, 0), QString()); // the reply held two groups only
    }

    // A failed query reaches the caller with the search action usable again, and the grid shows
    // what an export would now write: nothing.
    void failedSearchEnablesSearchAgain() {
        auto frame = NewFrame<TCardInventoryFrame>();
        ChooseRegion(frame.get(), 0);
        {
            TLumoPromptScript prompts;
            frame->acSearch()->trigger();
        }
        QCOMPARE(Cell(frame->Grid(), 1, 2), QStringLiteral("单机锁(31)"));
        FServer->Answer(kOlderBase + "data/cardinventory", 500);
        TLumoPromptScript prompts;
        QVERIFY_RAISED_AT_BOUNDARY(frame->acSearch()->trigger());
        QVERIFY(frame->acSearch()->isEnabled());
        QVERIFY(prompts.Messages().isEmpty());
        QVERIFY(frame->CardInventorys().isEmpty());
        QCOMPARE(Cell(frame->Grid(), 1, 2), QString());
    }

    void exportWritesSheet_data() {
        QTest::addColumn<bool>("statistics");
        QTest::addColumn<QString>("defaultName");
        QTest::newRow("statistics: region and month") << true << "北京202602";
        QTest::newRow("inventory: region alone") << false << "北京";
    }
    void exportWritesSheet() {
        QFETCH(bool, statistics);
        QFETCH(QString, defaultName);
        std::unique_ptr<TCardSheetFrame> frame;
        if (statistics) {
            auto stats = NewFrame<TCardStatisticsFrame>();
            stats->dtpMonth()->setDateTime(QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
            frame = std::move(stats);
        } else {
            frame = NewFrame<TCardInventoryFrame>();
        }
        ChooseRegion(frame.get(), 0);
        const QString fileName = FDir.filePath(defaultName + QStringLiteral(".xlsx"));
        TLumoPromptScript prompts;
        prompts.AddFileName(fileName);
        frame->acSearch()->trigger();
        frame->acExport()->trigger();
        QCOMPARE(prompts.Count(), 3);
        const TLumoPrompt& save = prompts.Prompts().at(1);
        QCOMPARE(save.Kind, pkSaveFile);
        QCOMPARE(save.DefaultExt, QStringLiteral(".xlsx"));
        QCOMPARE(save.Filter, QStringLiteral("Excel files (*.xlsx)|*.xlsx"));
        QCOMPARE(prompts.Prompts().at(2).Message, QStringLiteral("导出完成!"));
        QCOMPARE(FService->ProgressDepth(), 0);
        QVERIFY(FService->ProgressMessages().contains(QStringLiteral("导出过程可能需要一些时间，请稍等...")));
        QVERIFY(frame->acExport()->isEnabled());
        const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(fileName);
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("状态"));
        QCOMPARE(sheet.Text(1, 0), statistics ? QStringLiteral("本月结存") : QStringLiteral("领用/库中"));
        QVERIFY(!sheet.Text(1, 3).isEmpty());
    }

    void exportProposesDefaultName() {
        auto frame = NewFrame<TCardInventoryFrame>();
        ChooseRegion(frame.get(), 2);
        TLumoPromptScript prompts({IDOK, IDCANCEL});
        frame->acSearch()->trigger();
        frame->acExport()->trigger();
        QCOMPARE(prompts.Count(), 2);
        QCOMPARE(prompts.Prompts().at(1).FileName, QStringLiteral("广州"));
        QCOMPARE(FService->ProgressDepth(), 0);
    }

    // A failed write ends the busy indicator and raises; it shows no completion text.
    void failedExportReportsOnlyTheError() {
        auto frame = NewFrame<TCardInventoryFrame>();
        ChooseRegion(frame.get(), 0);
        TLumoPromptScript prompts;
        prompts.AddFileName(FDir.filePath(QStringLiteral("missing/folder/x.xlsx")));
        frame->acSearch()->trigger();
        const int calls = FService->ProgressCalls();
        QVERIFY_RAISED_AT_BOUNDARY(frame->acExport()->trigger());
        QCOMPARE(FService->ProgressCalls(), calls + 1);
        QCOMPARE(FService->ProgressDepth(), 0);
        QVERIFY(!prompts.Messages().contains(QStringLiteral("导出完成!")));
        QVERIFY(frame->acExport()->isEnabled());
    }

    void registration() {
        RegisterStatisticsFrames();
        const TLumoFrameClassGroup* group = TLumoFrameClassManager::Instance()->FindGroup(QStringLiteral("统计"));
        QVERIFY(group);
        const struct {
            const char* item;
            const QMetaObject* meta;
            int order;
        } expected[] = {{"统计表", &TCardStatisticsFrame::staticMetaObject, 16},
                        {"盘点表", &TCardInventoryFrame::staticMetaObject, 15},
                        {"加密锁申请统计表", nullptr, 17}};
        for (const auto& e : expected) {
            const TLumoFrameClassItem* item = group->FindItem(QString::fromUtf8(e.item));
            QVERIFY2(item, e.item);
            QCOMPARE(item->FrameClassInfo().Order, e.order);
            QCOMPARE(item->FrameClassInfo().RightBit, 5);
            QCOMPARE(item->ImageIndex(), 22);
            if (e.meta)
                QCOMPARE(item->FrameClass().MetaObject(), e.meta);
        }
    }
};

QTEST_MAIN(TestCardSheetFrames)
#include "tst_CardSheetFrames.moc"
