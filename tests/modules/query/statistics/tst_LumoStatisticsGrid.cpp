#include "modules/query/statistics/LumoStatisticsGrid.h"

#include <QTableWidget>
#include <QtTest>

namespace {

QString Numbers(int first, int count) {
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << QString::number(first + i);
    return numbers.join(QLatin1Char(','));
}

// One group whose first use group's first type holds `count` numbers; everything else empty.
QList<TLumoCardDataFormInfo> OneTypeData(int count) {
    TLumoCardDataFormInfo group;
    group.CardUseFormInfos = QList<TLumoCardUseDataFormInfo>(4);
    for (TLumoCardUseDataFormInfo& use : group.CardUseFormInfos)
        use.CardTypeDataInfos = QList<TLumoCardTypeDataFormInfo>(2);
    group.CardUseFormInfos[0].CardTypeDataInfos[0].CardDeviceNums = Numbers(1000, count);
    return {group};
}

QString Cell(const QTableWidget& grid, int row, int col) {
    const QTableWidgetItem* item = grid.item(row, col);
    return item ? item->text() : QString();
}

const QStringList TwoGroups = {QStringLiteral("本月结存"), QStringLiteral("上月结存")};

} // namespace

class TestLumoStatisticsGrid : public QObject {
    Q_OBJECT

private slots:
    void titleRowOnEmptyData() {
        QTableWidget grid;
        LumoStatisticsGrid::Build(&grid, TwoGroups, {});
        QCOMPARE(grid.columnCount(), 18);
        QCOMPARE(grid.rowCount(), 1); // the title row alone, no empty rows below it
        QCOMPARE(Cell(grid, 0, 0), QStringLiteral("状态"));
        QCOMPARE(Cell(grid, 0, 1), QStringLiteral("锁用途"));
        QCOMPARE(Cell(grid, 0, 2), QStringLiteral("锁类型"));
        QCOMPARE(Cell(grid, 0, 3), QStringLiteral("锁号"));
        QCOMPARE(grid.columnSpan(0, 3), 15);
        QVERIFY(Cell(grid, 1, 0).isEmpty());
    }

    void rowsPerType_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::newRow("none: one empty row") << 0 << 1;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("exactly fifteen") << 15 << 1;
        QTest::newRow("sixteen") << 16 << 2;
        QTest::newRow("thirty") << 30 << 2;
        QTest::newRow("thirty-one") << 31 << 3;
    }
    // The type takes its rows, the types after it move down by the inserted rows, names merge.
    void rowsPerType() {
        QFETCH(int, count);
        QFETCH(int, rows);
        QTableWidget grid;
        LumoStatisticsGrid::Build(&grid, TwoGroups, OneTypeData(count));
        QCOMPARE(grid.rowCount(), 1 + 16 + rows - 1);
        QCOMPARE(Cell(grid, 1, 2), QStringLiteral("单机锁(%1)").arg(count));
        QCOMPARE(grid.rowSpan(1, 2), rows);
        // The next type starts right after the rows taken.
        QCOMPARE(Cell(grid, 1 + rows, 2), QStringLiteral("网络锁(0)"));
        QCOMPARE(Cell(grid, 1, 1), QStringLiteral("销售锁"));
        QCOMPARE(grid.rowSpan(1, 1), rows + 1);
        QCOMPARE(Cell(grid, 2 + rows, 1), QStringLiteral("企业锁"));
        QCOMPARE(Cell(grid, 1, 0), QStringLiteral("本月结存"));
        QCOMPARE(grid.rowSpan(1, 0), rows + 7);
        // Number k sits in row k / 15, column 3 + k % 15; nothing beyond the last.
        for (int k = 0; k < count; ++k)
            QCOMPARE(Cell(grid, 1 + k / 15, 3 + k % 15), QString::number(1000 + k));
        if (count % 15 != 0)
            QVERIFY(Cell(grid, 1 + count / 15, 3 + count % 15).isEmpty());
        QCOMPARE(grid.rowSpan(1, 3), 1);
    }

    // Every group, use and type present with at most fifteen numbers fills exactly the rows the
    // grid starts with; the names come by position.
    void fullInventoryFillsStartRows() {
        const QStringList names = {QStringLiteral("领用/库中"), QStringLiteral("预售"), QStringLiteral("可再用"),
                                   QStringLiteral("待回收"),    QStringLiteral("停用"), QStringLiteral("锁定")};
        QList<TLumoCardDataFormInfo> data;
        for (int g = 0; g < 6; ++g) {
            TLumoCardDataFormInfo group;
            group.CardUseFormInfos = QList<TLumoCardUseDataFormInfo>(4);
            for (TLumoCardUseDataFormInfo& use : group.CardUseFormInfos) {
                use.CardTypeDataInfos = QList<TLumoCardTypeDataFormInfo>(2);
                use.CardTypeDataInfos[0].CardDeviceNums = Numbers(g * 100, 15);
                use.CardTypeDataInfos[1].CardDeviceNums = Numbers(g * 100 + 50, 3);
            }
            data << group;
        }
        QTableWidget grid;
        LumoStatisticsGrid::Build(&grid, names, data);
        QCOMPARE(grid.rowCount(), 49);
        for (int g = 0; g < 6; ++g) {
            QCOMPARE(Cell(grid, 1 + g * 8, 0), names.at(g));
            QCOMPARE(grid.rowSpan(1 + g * 8, 0), 8);
        }
        QCOMPARE(Cell(grid, 48, 2), QStringLiteral("网络锁(3)"));
        QCOMPARE(Cell(grid, 47, 17), QString::number(514));
        QCOMPARE(Cell(grid, 47, 1), QStringLiteral("其他用途锁"));
        QCOMPARE(grid.rowSpan(47, 1), 2);
    }

    // A rebuild starts from a clean grid: no number, span or extra row of the last build stays.
    void rebuildClearsEarlierContent() {
        QTableWidget grid;
        LumoStatisticsGrid::Build(&grid, TwoGroups, OneTypeData(40));
        LumoStatisticsGrid::Build(&grid, TwoGroups, OneTypeData(2));
        QCOMPARE(grid.rowCount(), 17);
        QCOMPARE(grid.rowSpan(1, 2), 1);
        QVERIFY(Cell(grid, 2, 3).isEmpty());
        QCOMPARE(Cell(grid, 2, 2), QStringLiteral("网络锁(0)"));
    }

    void splitDeviceNums_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("one") << "12" << QStringList{"12"};
        QTest::newRow("trailing comma") << "1,2," << QStringList{"1", "2"};
    }
    void splitDeviceNums() {
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        QCOMPARE(LumoStatisticsGrid::SplitDeviceNums(text), numbers);
    }
};

QTEST_MAIN(TestLumoStatisticsGrid)
#include "tst_LumoStatisticsGrid.moc"
