// The grid's column widths and cut texts, measured once per distinct text and font, against the
// font metrics asked directly: the same widths for Latin, Chinese, empty, long and date-time texts,
// for rows in a font of their own, and after the grid's font changed.
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridColumnFit.h"
#include "shell/controls/LumoGridDelegate.h"
#include "shell/controls/LumoTextMeasure.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTest>

namespace {

const QString DateTimePattern = QStringLiteral("0000-00-00 00:00:00");

// A row's font as the grid draws it: the grid's own, bold where the row asks for it.
QFont RowFont(const QFont& ACells, bool ABold) {
    QFont font = ACells;
    if (ABold)
        font.setBold(true);
    return font;
}

// The width the fitting gives a column, worked out with QFontMetrics alone: its title or its widest
// text, at most 360 px, a date-time column at least the pattern in its widest font, never under 50.
int DirectWidth(const QString& ATitle, const QStringList& ATexts, const QList<bool>& ABold, const QFont& ACells,
                const QFont& ATitles) {
    static const QRegularExpression dateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}(:\\d{2})?$"));
    int width = QFontMetrics(ATitles).horizontalAdvance(ATitle) + 16;
    int pattern = 0;
    bool dates = false;
    for (int row = 0; row < ATexts.size(); ++row) {
        const QFontMetrics metrics(RowFont(ACells, ABold.at(row)));
        width = qMax(width, metrics.horizontalAdvance(ATexts.at(row)) + 12);
        pattern = qMax(pattern, metrics.horizontalAdvance(DateTimePattern));
        dates = dates || dateTime.match(ATexts.at(row)).hasMatch();
    }
    width = qMin(width, 360);
    if (dates)
        width = qMax(width, pattern + 12);
    return qMax(width, 50);
}

QFont OtherFont(const QFont& AFont) {
    QFont font = AFont;
    font.setPointSize(AFont.pointSize() + 5);
    font.setItalic(true);
    return font;
}

} // namespace

class TestGridColumnFit : public QObject {
    Q_OBJECT

private slots:
    void widthsAndCutTextsAreTheFontsOwn_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("bold");
        const QString longLatin =
            QStringLiteral("A remark that runs on well past any column the grid would give it room for");
        const QString longChinese =
            QStringLiteral("这是一条很长的申请备注，它比网格愿意给任何一列的宽度都要长得多，所以会被截断");
        QTest::newRow("latin") << QStringLiteral("CardNo") << QStringList{"HX100000123", "W", "Alice", "HX100000123"}
                               << QList<bool>{false, false, false, false};
        QTest::newRow("chinese") << QStringLiteral("归属地区") << QStringList{"张伟", "客户名称 很长的名字", "张伟"}
                                 << QList<bool>{false, false, false};
        QTest::newRow("empty") << QStringLiteral("退锁标记") << QStringList{"", "", ""}
                               << QList<bool>{false, false, false};
        QTest::newRow("no rows") << QStringLiteral("所在部门") << QStringList{} << QList<bool>{};
        QTest::newRow("long") << QStringLiteral("申请备注") << QStringList{longLatin, longChinese, "x"}
                              << QList<bool>{false, false, false};
        QTest::newRow("dates") << QStringLiteral("初始化时间")
                               << QStringList{"2026-12-16 10:11:12", "", "2019-12-31 23:59:59", "2026-12-16 10:11"}
                               << QList<bool>{false, false, false, false};
        QTest::newRow("mixed") << QStringLiteral("领用人") << QStringList{"Müller 王 123", "王小明", "Ŵ ĳ", ""}
                               << QList<bool>{false, false, false, false};
        QTest::newRow("bold rows") << QStringLiteral("锁号") << QStringList{"1001", "王小明", "2026-12-16 10:11:12"}
                                   << QList<bool>{true, false, true};
    }
    void widthsAndCutTextsAreTheFontsOwn() {
        QFETCH(QString, title);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, bold);
        QStandardItemModel model(0, 1);
        model.setHorizontalHeaderLabels({title});
        for (int row = 0; row < texts.size(); ++row) {
            auto* item = new QStandardItem(texts.at(row));
            if (bold.at(row)) {
                QFont boldOnly; // only the weight, the rest is the grid's
                boldOnly.setBold(true);
                item->setFont(boldOnly);
            }
            model.appendRow(item);
        }
        QWidget host; // a grid inside a window takes its new size at once
        TLumoDBGrid grid(&host);
        grid.setModel(&model);
        // Narrower than any column: the columns keep their natural widths.
        grid.resize(40, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        TLumoTextMeasure* measure = TLumoGridDelegate::TextMeasureOf(&grid);
        QVERIFY(measure);
        const QList<int> rooms{0, 1, 10, 30, 57, 80, 140, 400};
        for (const QFont& font : {grid.font(), OtherFont(grid.font()), grid.font()}) {
            grid.setFont(font);
            // Fitted again in the new font; the second pass finds every text measured already.
            for (int pass = 0; pass < 2; ++pass) {
                grid.resize(40 + pass, 200);
                QCOMPARE(grid.columnWidth(0), DirectWidth(title, texts, bold, font, grid.horizontalHeader()->font()));
            }
            for (int row = 0; row < texts.size(); ++row) {
                const QFont rowFont = RowFont(font, bold.at(row));
                for (const int room : rooms)
                    for (int twice = 0; twice < 2; ++twice)
                        QCOMPARE(measure->Elided(rowFont, texts.at(row), room),
                                 QFontMetrics(rowFont).elidedText(texts.at(row), Qt::ElideRight, room));
                QCOMPARE(measure->Width(rowFont, DateTimePattern),
                         QFontMetrics(rowFont).horizontalAdvance(DateTimePattern));
            }
        }
    }

    // Columns that leave room share it; the widths come from the same measured texts.
    void roomIsSharedOverTheMeasuredWidths() {
        QStandardItemModel model(3, 3);
        model.setHorizontalHeaderLabels({"编号", "领用人", "领用时间"});
        const QStringList rows[] = {{"1", "张伟", "2026-12-16 10:11:12"},
                                    {"22", "Alice", ""},
                                    {"333", "客户名称 很长的名字", "2019-12-31 23:59:59"}};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                model.setItem(row, column, new QStandardItem(rows[row][column]));
        QWidget host;
        TLumoDBGrid grid(&host);
        grid.setModel(&model);
        grid.resize(700, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        for (const QFont& font : {grid.font(), OtherFont(grid.font())}) {
            grid.setFont(font);
            grid.resize(grid.width() + 1, 200);
            TLumoTextMeasure direct; // nothing measured before
            const QList<int> expected = LumoGridColumnFit::FitWidths(model, font, grid.horizontalHeader()->font(),
                                                                     grid.viewport()->width(), {}, {}, direct);
            int total = 0;
            for (int column = 0; column < 3; ++column) {
                QCOMPARE(grid.columnWidth(column), expected.at(column));
                total += expected.at(column);
            }
            QCOMPARE(total, grid.viewport()->width());
        }
    }
};

QTEST_MAIN(TestGridColumnFit)
#include "tst_LumoGridColumnFit.moc"
