#include "shell/controls/LumoGridDelegate.h"

#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoLocale.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QMouseEvent>
#include <QPainter>

TLumoGridDelegate::TLumoGridDelegate(TLumoDBGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

namespace {

// A check cell holds its box and nothing else.
bool IsCheckCell(const QVariant& check, const QString& text, const QVariant& decoration) {
    return check.isValid() && text.isEmpty() && !decoration.isValid();
}

bool IsCheckCell(const QModelIndex& index) {
    const QVariant check = index.data(Qt::CheckStateRole);
    return check.isValid() &&
           IsCheckCell(check, LumoDisplayText(index.data(Qt::DisplayRole)), index.data(Qt::DecorationRole));
}

// The box of a check cell, in the middle of the cell however wide its column is.
QRect CheckRect(const QStyleOptionViewItem& option, const QWidget* widget) {
    QStyle* style = widget ? widget->style() : QApplication::style();
    const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget);
    const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(width, height), option.rect);
}

} // namespace

void TLumoGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Each role is asked for once: a display model works a cell's text out on every call.
    const QVariant check = index.data(Qt::CheckStateRole);
    const QVariant decoration = index.data(Qt::DecorationRole);
    const QString text = check.isValid() || !decoration.isValid() ? LumoDisplayText(index.data(Qt::DisplayRole))
                                                                  : QString();
    if (IsCheckCell(check, text, decoration)) {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The cell's background and focus as the style draws them, then the box in the middle.
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        QStyleOptionViewItem box(cell);
        box.rect = CheckRect(option, widget);
        box.state &= ~QStyle::State_HasFocus;
        box.state |= cell.checkState == Qt::Checked     ? QStyle::State_On
                     : cell.checkState == Qt::Unchecked ? QStyle::State_Off
                                                        : QStyle::State_NoChange;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
        return;
    }
    if (check.isValid() || decoration.isValid())
        return QStyledItemDelegate::paint(painter, option, index);

    const bool selected = option.state & QStyle::State_Selected;
    const bool active = option.state & QStyle::State_Active;
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : active                                ? QPalette::Active
                                                                               : QPalette::Inactive;
    if (selected) {
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    } else {
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QBrush>())
            painter->fillRect(option.rect, background.value<QBrush>());
    }
    if (text.isEmpty())
        return;
    QColor color = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (!selected && foreground.canConvert<QBrush>())
        color = foreground.value<QBrush>().color();
    const QVariant fontData = index.data(Qt::FontRole);
    const QFont font = fontData.isValid() ? fontData.value<QFont>().resolve(option.font) : option.font;
    const QVariant alignData = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment horizontal = alignData.isValid() ? Qt::Alignment(alignData.toInt()) & Qt::AlignHorizontal_Mask
                                                         : Qt::AlignLeft;
    // Only the pen and, where the row asks for another, the font change, and only they are put
    // back: a whole save and restore of the painter would cost more than the text of most cells.
    const QPen pen = painter->pen();
    const QFont shownFont = painter->font();
    const bool otherFont = shownFont != font;
    if (otherFont)
        painter->setFont(font);
    painter->setPen(color);
    // The grid's own delegate's: the column fitting measured the first rows there.
    TLumoTextMeasure* shared = TextMeasureOf(FGrid);
    (shared ? *shared : FTextMeasure).DrawElided(painter, option.rect.adjusted(4, 0, -4, 0), horizontal, text);
    painter->setPen(pen);
    if (otherFont)
        painter->setFont(shownFont);
}

TLumoTextMeasure* TLumoGridDelegate::TextMeasureOf(const QAbstractItemView* AView) {
    const auto* delegate = dynamic_cast<const TLumoGridDelegate*>(AView->itemDelegate());
    return delegate ? &delegate->FTextMeasure : nullptr;
}

bool TLumoGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (FGrid->ReadOnly())
        return false;
    const Qt::ItemFlags flags = model->flags(index);
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                       event->type() == QEvent::MouseButtonDblClick;
    if (mouse && IsCheckCell(index) && (flags & Qt::ItemIsUserCheckable) && (flags & Qt::ItemIsEnabled)) {
        // The whole cell is the box's: a click anywhere in it ticks, as the box is drawn in its middle.
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() != Qt::LeftButton || !option.rect.contains(click->position().toPoint()))
            return false;
        if (event->type() != QEvent::MouseButtonRelease)
            return true;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget* TLumoGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Qt's date editors would follow the locale's short format; the system writes yyyy-mm-dd.
    if (auto* dateEdit = qobject_cast<QDateTimeEdit*>(editor)) {
        const bool dateOnly = index.data(Qt::EditRole).typeId() == QMetaType::QDate;
        dateEdit->setDisplayFormat(dateOnly ? LumoDateFormat() : LumoDateTimeFormat());
        dateEdit->setCalendarPopup(true);
    }
    return editor;
}
