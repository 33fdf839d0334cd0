// The lines the grid draws between its cells, pixel for pixel the lines a table view draws with its
// own solid pen: scrolled, with hidden rows and columns, right to left, with rows ending above the
// bottom, a selected row, a part of the grid repainted, and headers hidden under a style that
// closes the grid's edges.
#include "shell/controls/LumoDBGridEh.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

namespace {

// A style that closes the grid along its first row and column where a header is hidden.
class TEdgeLinesStyle : public QProxyStyle {
public:
    int styleHint(StyleHint AHint, const QStyleOption* AOption, const QWidget* AWidget,
                  QStyleHintReturn* AReturn) const override {
        if (AHint == SH_Table_AlwaysDrawLeftTopGridLines)
            return 1;
        return QProxyStyle::styleHint(AHint, AOption, AWidget, AReturn);
    }
};

enum TSetUp { suPlain, suScrolled, suHidden, suRightToLeft, suFewRows, suSelected, suPart, suNoHeaders };

// What the grid's viewport shows of the region.
QImage Shown(TLumoDBGrid& AGrid, const QRegion& ARegion) {
    QImage image(AGrid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    AGrid.viewport()->render(&image, QPoint(), ARegion);
    return image;
}

} // namespace

class TestGridLines : public QObject {
    Q_OBJECT

private slots:
    void linesAreTheViewsOwn_data() {
        QTest::addColumn<int>("setUp");
        QTest::addColumn<int>("rows");
        QTest::newRow("plain") << int(suPlain) << 12;
        QTest::newRow("scrolled both ways") << int(suScrolled) << 60;
        QTest::newRow("hidden rows and columns") << int(suHidden) << 12;
        QTest::newRow("right to left") << int(suRightToLeft) << 12;
        QTest::newRow("rows end above the bottom") << int(suFewRows) << 3;
        QTest::newRow("a selected row") << int(suSelected) << 12;
        QTest::newRow("a part repainted") << int(suPart) << 12;
        QTest::newRow("no headers, closed edges") << int(suNoHeaders) << 12;
    }
    void linesAreTheViewsOwn() {
        QFETCH(int, setUp);
        QFETCH(int, rows);
        QStandardItemModel model(rows, 9);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < 9; ++column)
                model.setItem(row, column, new QStandardItem(QStringLiteral("%1-%2 张").arg(row).arg(column)));
        QWidget host;
        TLumoDBGrid grid(&host);
        TEdgeLinesStyle edges;
        if (setUp == suNoHeaders) {
            grid.setStyle(&edges);
            grid.horizontalHeader()->hide();
            grid.verticalHeader()->hide();
        }
        if (setUp == suRightToLeft)
            grid.setLayoutDirection(Qt::RightToLeft);
        grid.setModel(&model);
        grid.resize(setUp == suScrolled ? 300 : 640, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        if (setUp == suScrolled) {
            grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum() / 2 + 7);
            grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2 + 5);
        }
        if (setUp == suHidden) {
            grid.setColumnHidden(2, true);
            grid.setRowHidden(3, true);
            grid.setRowHidden(rows - 1, true);
        }
        if (setUp == suSelected)
            grid.selectRow(4);
        const QRect all = grid.viewport()->rect();
        const QRegion region = setUp == suPart ? QRegion(37, 30, 150, 61) + QRegion(200, 100, 90, 120) : QRegion(all);
        QCOMPARE(grid.gridStyle(), Qt::NoPen);
        const QImage ours = Shown(grid, region);
        grid.setGridStyle(Qt::SolidLine);
        const QImage views = Shown(grid, region);
        QCOMPARE(ours, views);
        grid.setShowGrid(false);
        QVERIFY(Shown(grid, region) != ours); // there were lines to compare
    }
};

QTEST_MAIN(TestGridLines)
#include "tst_LumoGridLines.moc"
