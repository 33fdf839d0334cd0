#include "shell/controls/LumoGridColumnFit.h"

#include "shell/controls/LumoLocale.h"
#include "shell/controls/LumoTextMeasure.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFont>
#include <QRegularExpression>

namespace LumoGridColumnFit {
namespace {
constexpr int MaxNaturalWidth = 360; // one long remark must not push every other column away
constexpr int CellPadding = 12;
constexpr int TitlePadding = 16;

bool LooksLikeDateTime(const QString& text) {
    // Most cells are told apart by their length alone (16 to 19 characters, more only where a
    // digit lies outside the BMP).
    if (text.size() < 16 || text.size() > 38)
        return false;
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}(:\\d{2})?$"));
    return pattern.match(text).hasMatch();
}
} // namespace

int NaturalWidth(const QAbstractItemModel& model, int column, const QFont& cells, const QFont& titles,
                 TLumoTextMeasure& texts) {
    int width =
        texts.Width(titles, model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) + TitlePadding;
    bool dateTime = false;
    QList<QFont> fonts; // the distinct fonts of the rows measured: nearly always one
    const int rows = qMin(model.rowCount(), SampledRows);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model.index(row, column);
        const QString text = LumoDisplayText(model.data(index, Qt::DisplayRole));
        const QVariant fontData = model.data(index, Qt::FontRole);
        // The delegate draws a cell in the font the row asks for, the grid's own elsewhere.
        const QFont font = fontData.isValid() ? fontData.value<QFont>().resolve(cells) : cells;
        dateTime = dateTime || model.data(index, Qt::EditRole).typeId() == QMetaType::QDateTime ||
                   LooksLikeDateTime(text);
        if (!fonts.contains(font))
            fonts.append(font);
        width = qMax(width, texts.Width(font, text) + CellPadding);
    }
    width = qMin(width, MaxNaturalWidth);
    if (dateTime) {
        // At least the date-time pattern in the widest font of the rows measured, each font once.
        static const QString dateTimePattern = QStringLiteral("0000-00-00 00:00:00");
        for (const QFont& font : fonts)
            width = qMax(width, texts.Width(font, dateTimePattern) + CellPadding);
    }
    return qMax(width, MinColumnWidth);
}

QList<int> FitWidths(const QAbstractItemModel& model, const QFont& cells, const QFont& titles, int room,
                     const QHash<int, int>& fixedWidths, const QList<bool>& hidden, TLumoTextMeasure& texts) {
    const int count = model.columnCount();
    QList<int> widths(count, 0);
    int total = 0;
    int flexible = 0;
    int lastFlexible = -1;
    for (int column = 0; column < count; ++column) {
        if (column < hidden.size() && hidden.at(column))
            continue;
        const auto fixed = fixedWidths.constFind(column);
        widths[column] = fixed != fixedWidths.constEnd() ? qMax(*fixed, MinColumnWidth)
                                                         : NaturalWidth(model, column, cells, titles, texts);
        total += widths[column];
        if (fixed == fixedWidths.constEnd()) {
            flexible += widths[column];
            lastFlexible = column;
        }
    }
    const int extra = room - total;
    if (extra <= 0 || flexible == 0)
        return widths;
    int given = 0;
    for (int column = 0; column < count; ++column) {
        if (widths[column] == 0 || fixedWidths.contains(column) || column == lastFlexible)
            continue;
        const int share = int(qint64(extra) * widths[column] / flexible);
        widths[column] += share;
        given += share;
    }
    widths[lastFlexible] += extra - given; // the rounding remainder: the columns fill the grid exactly
    return widths;
}
} // namespace LumoGridColumnFit
