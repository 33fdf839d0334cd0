#pragma once

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QString>
#include <QTableView>

// What a person reads in a grid: the cells whose text the grid cuts short.
namespace GridTexts {

// The room the grid's delegate leaves a cell's text (4 px each side).
constexpr int kTextMargins = 8;

// "column title, row: text (needs n px, has m px)" for each visible cell of the rows shown whose
// text, in the font its row is drawn in, does not fit its column; empty when every value is whole.
inline QStringList CutCells(const QTableView* AGrid) {
    QStringList cut;
    const QAbstractItemModel* model = AGrid->model();
    if (!model)
        return cut;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (AGrid->isColumnHidden(column))
            continue;
        const int room = AGrid->columnWidth(column) - kTextMargins;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            const QString text = model->data(index, Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const QVariant font = model->data(index, Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>().resolve(AGrid->font()) : AGrid->font());
            const int needed = metrics.horizontalAdvance(text);
            if (needed > room)
                cut << QStringLiteral("%1, row %2: %3 (needs %4 px, has %5 px)")
                           .arg(model->headerData(column, Qt::Horizontal).toString())
                           .arg(row)
                           .arg(text)
                           .arg(needed)
                           .arg(room);
        }
    }
    return cut;
}

} // namespace GridTexts
