/*
 * Lays the tree of card numbers out in a table by walking groups, uses and types with one row
 * cursor. Each type writes its numbers and moves the cursor past its rows. A use or group is named
 * only after its children, because the height of its merged cell is known only then. Use and type
 * names are taken by position, so the order of the data must match the name lists.
 */
#include "modules/query/statistics/LumoStatisticsGrid.h"

#include "core/vocabulary/LumoConsts.h"

#include <QFont>
#include <QTableWidget>

namespace LumoStatisticsGrid {

namespace {

// Sizes the starting grid only; the loops in Build follow the uses the data holds.
constexpr int kUseGroups = 4;

void SetText(QTableWidget* AGrid, int ARow, int ACol, const QString& AText) {
    auto* item = new QTableWidgetItem(AText);
    // Leaving out the editable flag keeps the sheet read-only while its cells can still be
    // selected.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(ACol < FirstNumberCol ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    // The table takes ownership of the item and deletes the one it replaces.
    AGrid->setItem(ARow, ACol, item);
}

// Writes a name into the first row of a block and merges it down over the block.
void SetMergedName(QTableWidget* AGrid, int AFirstRow, int ARows, int ACol, const QString& AText) {
    SetText(AGrid, AFirstRow, ACol, AText);
    // A span of a single cell merges nothing, and Qt warns about it.
    if (ARows > 1)
        AGrid->setSpan(AFirstRow, ACol, ARows, 1);
}

void EnsureRows(QTableWidget* AGrid, int ARowCount) {
    // Only ever grows the grid, for data with more uses or types than the starting size allows
    // for.
    if (AGrid->rowCount() < ARowCount)
        AGrid->setRowCount(ARowCount);
}

} // namespace

// "12, 13,," gives "12" and "13"; an empty text splits into one empty piece, which is dropped, so
// the list is empty.
QStringList SplitDeviceNums(const QString& ACardDeviceNums) {
    QStringList numbers;
    for (const QString& piece : ACardDeviceNums.split(QLatin1Char(','))) {
        const QString number = piece.trimmed();
        if (!number.isEmpty())
            numbers << number;
    }
    return numbers;
}

// Rounds up: 15 numbers take 1 row and 16 take 2. For none the division gives 0, raised to 1 so
// that the type still has a row for its name.
int RowsUsed(int ANumberCount) {
    const int needed = (ANumberCount + NumbersPerRow - 1) / NumbersPerRow;
    return needed < 1 ? 1 : needed;
}

void Build(QTableWidget* AGrid, const QStringList& AGroupNames, const QList<TLumoCardDataFormInfo>& AData) {
    const int typeCount = DeviceTypeNames().Size();
    // clear() removes the items but not the spans, so merges of the previous sheet would otherwise
    // remain.
    AGrid->clearSpans();
    AGrid->clear();
    AGrid->setColumnCount(ColCount);
    // Without data (before a search, after a failed one) the sheet is its title row alone.
    AGrid->setRowCount(AData.isEmpty() ? 1 : 1 + int(AGroupNames.size()) * kUseGroups * typeCount);

    SetText(AGrid, 0, 0, QStringLiteral("状态"));
    SetText(AGrid, 0, 1, QStringLiteral("锁用途"));
    SetText(AGrid, 0, 2, QStringLiteral("锁类型"));
    SetText(AGrid, 0, FirstNumberCol, QStringLiteral("锁号"));
    AGrid->setSpan(0, FirstNumberCol, 1, ColCount - FirstNumberCol);
    // The title row looks like the fixed row of a grid.
    for (int col = 0; col <= FirstNumberCol; ++col) {
        // The loop ends at FirstNumberCol because the columns after it are covered by the span and
        // hold no item, so item() would return null there.
        QTableWidgetItem* title = AGrid->item(0, col);
        title->setBackground(AGrid->palette().button());
        title->setTextAlignment(Qt::AlignCenter);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
    }

    int row = 1;
    for (int g = 0; g < AData.size(); ++g) {
        const int groupFirstRow = row;
        const QList<TLumoCardUseDataFormInfo>& uses = AData.at(g).CardUseFormInfos;
        for (int u = 0; u < uses.size(); ++u) {
            const int useFirstRow = row;
            const QList<TLumoCardTypeDataFormInfo>& types = uses.at(u).CardTypeDataInfos;
            for (int t = 0; t < types.size(); ++t) {
                const QStringList numbers = SplitDeviceNums(types.at(t).CardDeviceNums);
                // 32 numbers take 3 rows, so two are inserted. This happens before the type's
                // cells are written, and the spans set so far end above row, so no earlier merge
                // is stretched.
                const int rows = RowsUsed(int(numbers.size()));
                // The grid starts with one row per type; a type that needs more gets them here,
                // so the types after it move down.
                for (int i = 1; i < rows; ++i)
                    AGrid->insertRow(row);
                EnsureRows(AGrid, row + rows);
                // Number k = 17 lands one row down, in column 3 + 2 = 5.
                for (int k = 0; k < numbers.size(); ++k)
                    SetText(AGrid, row + k / NumbersPerRow, FirstNumberCol + k % NumbersPerRow, numbers.at(k));
                SetMergedName(AGrid, row, rows, 2,
                              QStringLiteral("%1(%2)").arg(DeviceTypeNames()[t]).arg(numbers.size()));
                row += rows;
            }
            // A use without types has not moved the cursor; naming it would write into the row
            // that the next use starts on. The same holds for a group below.
            if (row > useFirstRow)
                SetMergedName(AGrid, useFirstRow, row - useFirstRow, 1, DeviceUseGroupNames()[u]);
        }
        if (row > groupFirstRow)
            SetMergedName(AGrid, groupFirstRow, row - groupFirstRow, 0, AGroupNames.value(g));
    }
}

} // namespace LumoStatisticsGrid
