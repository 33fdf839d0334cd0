#include "shell/controls/LumoGridDelegate.h"

#include "shell/controls/LumoDBGridEh.h"

#include <QPainter>

TLumoGridDelegate::TLumoGridDelegate(TLumoDBGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

void TLumoGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.data(Qt::CheckStateRole).isValid() || index.data(Qt::DecorationRole).isValid())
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
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    QColor color = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (!selected && foreground.canConvert<QBrush>())
        color = foreground.value<QBrush>().color();
    const QVariant fontData = index.data(Qt::FontRole);
    const QFont font = fontData.isValid() ? fontData.value<QFont>() : option.font;
    const QVariant alignData = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment horizontal =
        alignData.isValid() ? Qt::Alignment(alignData.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
    const QRect textRect = option.rect.adjusted(4, 0, -4, 0);
    const QFontMetrics metrics(font);
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(textRect, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine),
                      metrics.elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

bool TLumoGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (FGrid->ReadOnly())
        return false;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
