#pragma once

#include <QHash>
#include <QList>

class QAbstractItemModel;
class QFont;
class TLumoTextMeasure;

// Column widths of a grid that fits its columns to its width: each column is as wide as its title
// and the texts of its first rows need, each in the font it is drawn in (a bold unread mail is
// wider than a read one; a date-time column at least "yyyy-mm-dd hh:nn:ss" in its widest font), never
// under 50 px; the columns the user sized keep their widths. When the natural widths leave room,
// the other columns share it in proportion; when they do not, they keep their natural widths and
// the grid scrolls sideways. Texts are measured through the grid's TLumoTextMeasure, so a text
// (the date-time pattern among them) is shaped once per font, however many cells and fits show it.
namespace LumoGridColumnFit {
constexpr int MinColumnWidth = 50;
constexpr int SampledRows = 50; // the rows a column is measured on: the first page a user sees

int NaturalWidth(const QAbstractItemModel& model, int column, const QFont& cells, const QFont& titles,
                 TLumoTextMeasure& texts);
// fixedWidths: column -> width the user gave it; hidden columns get 0.
QList<int> FitWidths(const QAbstractItemModel& model, const QFont& cells, const QFont& titles, int room,
                     const QHash<int, int>& fixedWidths, const QList<bool>& hidden, TLumoTextMeasure& texts);
} // namespace LumoGridColumnFit
