// The statistics frames by hand against the development server, as scripts/run serves it: the
// sample user's regions, a month's statistics, the inventory and the card-apply list with its
// export, all of the sample data.
#include "modules/query/statistics/CardApplyStatisticsFram.h"
#include "modules/query/statistics/CardInventoryFram.h"
#include "modules/query/statistics/CardStatisticsFram.h"

#include "platform/memtable/MemTableEh.h"
#include "platform/xlsx/XlsxReader.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "tests/support/DevServerSession.h"

#include <QAction>
#include <QComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

class TestStatisticsDevServer : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;
    QTemporaryDir FDir;

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        FBench = std::make_unique<TDevServerFrames>(QStringLiteral("demo"));
    }
    void cleanupTestCase() { FBench.reset(); }

    void sheetsOfTheSampleRegions() {
        std::unique_ptr<TCardStatisticsFrame> statistics(CreateFrame<TCardStatisticsFrame>(FBench->Host()));
        std::unique_ptr<TCardInventoryFrame> inventory(CreateFrame<TCardInventoryFrame>(FBench->Host()));
        for (TCardSheetFrame* frame :
             {static_cast<TCardSheetFrame*>(statistics.get()), static_cast<TCardSheetFrame*>(inventory.get())}) {
            QVERIFY(frame->cbCountry()->count() > 0);
            frame->cbCountry()->setCurrentIndex(0);
            TLumoPromptScript prompts;
            frame->acSearch()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("搜索完成!")});
            // Every type of every group holds a row; some types need more.
            const int groups = frame == statistics.get() ? 8 : 6;
            QVERIFY(frame->Grid()->rowCount() > 1 + groups * 8);
        }
    }

    // The sample card applications past the manufacturing step: the branch, personal sales and
    // personal non-sales forms waiting for 领用 and the completed ones, one line each.
    void cardApplyListAndExport() {
        auto frame = FBench->Open<TCardApplyStatisticsFrame>();
        QCOMPARE(frame->PageFrame()->RecordCount(), 6);
        QCOMPARE(frame->mtApplyData()->RecordCount(), 6);
        const QString fileName = FDir.filePath(QStringLiteral("apply.xlsx"));
        TLumoPromptScript prompts({IDYES});
        prompts.AddFileName(fileName);
        frame->acExport()->trigger();
        QCOMPARE(prompts.Messages().last(), QStringLiteral("导出完成，共 6 条记录！"));
        const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(fileName);
        QCOMPARE(sheet.LastRow(), 6);
        // The first form of the list as the statistics layout writes it.
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("表单编号"));
        QCOMPARE(sheet.Text(1, 0), frame->mtApplyData()->AsString(0, QStringLiteral("code")));
        QCOMPARE(sheet.Text(1, 2), frame->mtApplyData()->AsString(0, QStringLiteral("applior_name")));
        QCOMPARE(sheet.Text(1, 8), frame->mtApplyData()->AsString(0, QStringLiteral("card_count")));
        QVERIFY(!sheet.Text(1, 0).isEmpty() && !sheet.Text(1, 2).isEmpty());
    }
};

QTEST_MAIN(TestStatisticsDevServer)
#include "tst_StatisticsDevServer.moc"
