// The result grid over a large in-memory table, drawn offscreen: model reset plus first paint, and
// scrolling one page. Goals: first paint under 50 ms, a page scroll under 5 ms, and the same costs
// for 1,000 rows as for 100,000 (no paint work proportional to the row count).

#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using platform::TMemTableEh;

namespace {
void Fill(TMemTableEh& table, int rows) {
    table.EmptyTable();
    for (int i = 0; i < rows; ++i) {
        const int row = table.AppendRow();
        table.SetBoolean(row, 0, i % 3 == 0);
        table.SetText(row, 1, QStringLiteral("SN%1").arg(i, 8, 10, QLatin1Char('0')));
        table.SetText(row, 2, QStringLiteral("客户名称 %1").arg(i % 977));
        table.SetInteger(row, 3, i * 7);
        table.SetText(row, 4, QStringLiteral("产品 %1 / 授权 %2").arg(i % 31).arg(i % 13));
        table.SetDateTime(row, 5, 45000.0 + i % 365);
    }
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Measure(int rows) {
    TMemTableEh table;
    table.AddField("selected", platform::ftBoolean);
    table.AddField("CardNo", platform::ftString, 20);
    table.AddField("Customer", platform::ftString, 40);
    table.AddField("Nodes", platform::ftInteger);
    table.AddField("Products", platform::ftString, 60);
    table.AddField("EndDate", platform::ftDateTime);

    TLumoDBGrid grid;
    grid.resize(1280, 800);
    grid.setModel(&table);
    grid.SetShowChecked(true);
    grid.show();
    QApplication::processEvents();

    // Fill inside one update bracket; the timed part is the reset that ends it and the first paint.
    std::vector<double> firstPaint;
    for (int run = 0; run < 5; ++run) {
        table.BeginUpdate();
        Fill(table, rows);
        QElapsedTimer t;
        t.start();
        table.EndUpdate();
        grid.viewport()->repaint();
        grid.horizontalHeader()->viewport()->repaint();
        firstPaint.push_back(t.nsecsElapsed() / 1e6);
    }

    std::vector<double> pageScroll;
    QScrollBar* bar = grid.verticalScrollBar();
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() + bar->pageStep());
        grid.viewport()->repaint();
        pageScroll.push_back(t.nsecsElapsed() / 1e6);
    }
    // What the last paint showed, so a run that painted nothing is seen.
    const int top = grid.rowAt(0), bottom = grid.rowAt(grid.viewport()->height() - 1);
    const QString text = table.data(table.index(top, 1)).toString();
    std::printf("rows=%d reset+first_paint_ms=%.2f page_scroll_ms=%.3f (median of %zu / %zu; showing rows %d-%d, %s)\n",
                rows, Median(firstPaint), Median(pageScroll), firstPaint.size(), pageScroll.size(), top, bottom,
                qPrintable(text));
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    Measure(1000);
    Measure(rows);
    return 0;
}
