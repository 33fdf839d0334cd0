/*
 * Paints the grid lines of a table view over the parts of its viewport that need repainting. Draw
 * reads section sizes, scroll offsets and hidden sections from the two headers. For one rectangle
 * of the region at a time it cuts the rectangle to where rows and columns end, turns its edges
 * into visual index ranges and fills one-pixel lines for the shown sections in them.
 */
#include "shell/controls/LumoGridLines.h"

#include <QHeaderView>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace LumoGridLines {

void Draw(QPainter& APainter, const QTableView& AView, const QRegion& ARegion, const QStyleOptionViewItem& AOption) {
    const QHeaderView* vertical = AView.verticalHeader();
    const QHeaderView* horizontal = AView.horizontalHeader();
    if (!AView.showGrid() || horizontal->count() == 0 || vertical->count() == 0 || !AView.itemDelegate())
        return;
    const QStyle* style = AView.style();
    const QColor color = QColor::fromRgba(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &AOption, &AView)));
    // Where a header is hidden, some styles close the grid with a line along the first row or column.
    const bool edgeLines = style->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &AOption, &AView);
    const bool rightToLeft = AView.isRightToLeft();
    const QWidget* viewport = AView.viewport();
    // The last pixel the columns and rows reach.
    const int x = horizontal->length() - horizontal->offset() - (rightToLeft ? 0 : 1);
    // With rows 500 pixels tall in total and scrolled down by 100, the last row pixel is at 500 -
    // 100 - 1 = 399.
    const int y = vertical->length() - vertical->offset() - 1;
    const auto line = [&APainter, &color](int ALeft, int ATop, int ARight, int ABottom) {
        APainter.fillRect(QRect(QPoint(ALeft, ATop), QPoint(ARight, ABottom)), color);
    };
    for (QRect dirty : ARegion) {
        dirty.setBottom(qMin(dirty.bottom(), y));
        if (rightToLeft)
            dirty.setLeft(qMax(dirty.left(), viewport->width() - x));
        else
            dirty.setRight(qMin(dirty.right(), x));
        if (!dirty.isValid())
            continue;
        // In a right-to-left view the left pixel falls on the higher visual index, so the two are
        // swapped to keep left as the lower end of the column loop. A position no section covers
        // gives -1, which becomes the first or last column.
        int left = horizontal->visualIndexAt(dirty.left());
        int right = horizontal->visualIndexAt(dirty.right());
        if (rightToLeft)
            qSwap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = horizontal->count() - 1;
        int bottom = vertical->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = vertical->count() - 1;
        const int top = vertical->visualIndexAt(dirty.top());
        if (top == -1 || top > bottom)
            continue;
        while (vertical->isSectionHidden(vertical->logicalIndex(bottom)))
            --bottom;
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = vertical->logicalIndex(visual);
            if (vertical->isSectionHidden(row))
                continue;
            // The line lies on the row's own last pixel: a row at 40 that is 20 high gets it at
            // 59.
            const int lineY = AView.rowViewportPosition(row) + AView.rowHeight(row) - 1;
            line(dirty.left(), lineY, dirty.right(), lineY);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = horizontal->logicalIndex(visual);
            if (horizontal->isSectionHidden(column))
                continue;
            // A column closes on its right edge; in a right-to-left view it closes on its left
            // edge, which is the position itself.
            int lineX = AView.columnViewportPosition(column);
            if (!rightToLeft)
                lineX += AView.columnWidth(column) - 1;
            line(lineX, dirty.top(), lineX, dirty.bottom());
        }
        if (edgeLines && horizontal->isHidden()) {
            const int row = vertical->logicalIndex(top);
            const int rowY = AView.rowViewportPosition(row);
            // Only a rectangle that begins exactly at this row's first pixel gets the edge line;
            // one starting lower within the row leaves it alone.
            if (!vertical->isSectionHidden(row) && rowY == dirty.top())
                line(dirty.left(), rowY, dirty.right(), rowY);
        }
        if (edgeLines && vertical->isHidden()) {
            const int column = horizontal->logicalIndex(left);
            if (!horizontal->isSectionHidden(column)) {
                int columnX = AView.columnViewportPosition(column);
                if (rightToLeft)
                    columnX += AView.columnWidth(left) - 1; // as the view has it: the visual index
                if (columnX == (rightToLeft ? dirty.right() : dirty.left()))
                    line(columnX, dirty.top(), columnX, dirty.bottom());
            }
        }
    }
}

} // namespace LumoGridLines
