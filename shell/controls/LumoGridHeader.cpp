#include "shell/controls/LumoGridHeader.h"

#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridDelegate.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionButton>

namespace {
const QColor SkyBlue(166, 202, 240);
// Worked out once: every title and indicator cell is drawn in them.
const QColor SkyBlueLight = SkyBlue.lighter(125);
const QColor SkyBlueEdge = SkyBlue.darker(130);

void FillGradient(QPainter& APainter, const QRect& ACell) {
    QLinearGradient fill(ACell.topLeft(), ACell.bottomLeft());
    fill.setColorAt(0, SkyBlueLight);
    fill.setColorAt(1, SkyBlue);
    APainter.fillRect(ACell, fill);
}
} // namespace

TLumoGridHeader::TLumoGridHeader(Qt::Orientation orientation, TLumoDBGrid* grid)
    : QHeaderView(orientation, grid), FGrid(grid) {}

QRect TLumoGridHeader::CheckBoxRect(const QRect& cell, const QSize& box) {
    return QRect(cell.left() + (cell.width() - box.width()) / 2, cell.top() + (cell.height() - box.height()) / 2,
                 box.width(), box.height());
}

QSize TLumoGridHeader::sizeHint() const {
    // A table view sizes a header by its hint's thickness bounded by its minimum and maximum; where
    // those are one, measuring every title or row number for the hint after each reset would be
    // work for nothing.
    if (orientation() == Qt::Horizontal && minimumHeight() == maximumHeight())
        return QSize(length(), maximumHeight());
    if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth())
        return QSize(maximumWidth(), length());
    return QHeaderView::sizeHint();
}

const QImage& TLumoGridHeader::Fill(const QRect& ARect) const {
    if (FFill.height() != ARect.height() || FFill.width() < ARect.width()) {
        // The gradient runs down the cell alone: every column of it is the same, whatever its width.
        FFill = QImage(ARect.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&FFill);
        FillGradient(painter, FFill.rect());
    }
    return FFill;
}

void TLumoGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (painter->transform().isIdentity() && painter->device()->devicePixelRatio() == 1) {
        painter->drawImage(rect.topLeft(), Fill(rect), QRect(QPoint(0, 0), rect.size()));
    } else {
        FillGradient(*painter, rect);
    }
    painter->setPen(SkyBlueEdge);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (orientation() == Qt::Vertical) {
        if (FGrid->currentIndex().isValid() && FGrid->currentIndex().row() == logicalIndex) {
            const QPoint c = rect.center();
            painter->setBrush(Qt::black);
            painter->setPen(Qt::NoPen);
            painter->drawPolygon(QPolygon({c + QPoint(-2, -4), c + QPoint(2, 0), c + QPoint(-2, 4)}));
        }
        return;
    }
    if (logicalIndex == 0 && FGrid->ShowChecked()) {
        QStyleOptionButton box;
        box.initFrom(this);
        const QSize size(style()->pixelMetric(QStyle::PM_IndicatorWidth, &box, this),
                         style()->pixelMetric(QStyle::PM_IndicatorHeight, &box, this));
        box.rect = CheckBoxRect(rect, size);
        box.state = QStyle::State_Enabled;
        box.state |= FGrid->CheckState() == TLumoDBGrid::csChecked     ? QStyle::State_On
                     : FGrid->CheckState() == TLumoDBGrid::csUnchecked ? QStyle::State_Off
                                                                       : QStyle::State_NoChange;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        return;
    }
    const QString text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                 : QString();
    // The titles name the columns whether or not the grid takes input yet: a lines grid waits
    // disabled for its first line and still reads as the grid the lines go into.
    painter->setPen(palette().color(QPalette::Active, QPalette::WindowText));
    const QRect textRect = rect.adjusted(4, 0, -4, 0);
    if (TLumoTextMeasure* texts = TLumoGridDelegate::TextMeasureOf(FGrid))
        texts->DrawElided(painter, textRect, Qt::AlignHCenter, text);
    else
        painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
}
