#pragma once

#include <QHeaderView>
#include <QImage>

class TLumoDBGrid;

// Title row and indicator column of the grid: sky-blue gradient cells; the title of column 0
// carries the grid's check box while ShowChecked is on, the indicator marks the current row.
class TLumoGridHeader : public QHeaderView {
    Q_OBJECT

public:
    TLumoGridHeader(Qt::Orientation orientation, TLumoDBGrid* grid);

    // Where the check box of a title cell is drawn.
    static QRect CheckBoxRect(const QRect& cell, const QSize& box);

    // A header fixed in thickness (the grid's title row, its indicator column) hints that thickness
    // along its length, without measuring a title or row number: the view takes only the thickness.
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    // The gradient of a cell as tall as ARect, at least as wide, filled once and copied from then
    // on: a title row and indicator column repaint every cell on each page.
    const QImage& Fill(const QRect& ARect) const;

    TLumoDBGrid* FGrid;
    mutable QImage FFill;
};
