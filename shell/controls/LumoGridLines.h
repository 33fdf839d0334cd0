#pragma once

class QPainter;
class QRegion;
class QStyleOptionViewItem;
class QTableView;

// The lines between a table view's cells, where and in the colour the view draws them with a solid
// pen (a line under each row and after each column, as far as the rows and columns go), but as
// filled one-pixel rectangles: the view's own pen draws a vertical line pixel by pixel, which made
// the lines of a page cost about as much as all its cells. For a view without spans:
//
//   view->setGridStyle(Qt::NoPen);  // the view keeps the one-pixel gaps and draws no line in them
//   ... in the view's paint event, after QTableView::paintEvent, with the view's item option:
//   LumoGridLines::Draw(painter, *view, event->region(), option);
namespace LumoGridLines {
void Draw(QPainter& APainter, const QTableView& AView, const QRegion& ARegion, const QStyleOptionViewItem& AOption);
} // namespace LumoGridLines
