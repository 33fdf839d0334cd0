#include "shell/controls/LumoGridDelegate.h"

#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoLocale.h"

#include <QDateTimeEdit>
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
    const QString text = LumoDisplayText(index.data(Qt::DisplayRole));
    if (text.isEmpty())
        return;
    QColor color = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (!selected && foreground.canConvert<QBrush>())
        color = foreground.value<QBrush>().color();
    const QVariant fontData = index.data(Qt::FontRole);
    const QFont font = fontData.isValid() ? fontData.value<QFont>() : option.font;
    const QVariant alignData = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment horizontal = alignData.isValid() ? Qt::Alignment(alignData.toInt()) & Qt::AlignHorizontal_Mask
                                                         : Qt::AlignLeft;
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
