/*
 * Gives a combo box its own item painting, a context menu that clears the selection, and a list
 * wide enough for its longest text. Bind attaches a helper as the combo's child, so it is freed
 * with the combo. Model signals and resize events lead to UpdateDropDownWidth, and the event
 * filter also opens the menu.
 */
#include "shell/controls/LumoComboBoxHelper.h"

#include "shell/frames/LumoConnect.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
// Items of one height, the text indented by half the width of "Tg" and centred vertically.
class TComboItemDelegate : public QStyledItemDelegate {
public:
    TComboItemDelegate(QObject* parent, int itemHeight) : QStyledItemDelegate(parent), FItemHeight(itemHeight) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A negative height keeps the row height the base class works out.
        if (FItemHeight >= 0)
            size.setHeight(FItemHeight);
        return size;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The row under the mouse is painted like the selected one.
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        const QSize tg = option.fontMetrics.size(Qt::TextSingleLine, QStringLiteral("Tg"));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const int x = option.rect.left() + tg.width() / 2;
        // In a row from 0 to 19 with text 16 high, y is 1 after integer division.
        const int y = (option.rect.top() + option.rect.bottom() - tg.height()) / 2;
        painter->drawText(QRect(x, y, option.rect.right() - x, tg.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
    }

private:
    int FItemHeight;
};
} // namespace

TComboBoxHelper* TComboBoxHelper::Bind(QComboBox* comboBox, int itemHeight) {
    return new TComboBoxHelper(comboBox, itemHeight);
}

TComboBoxHelper::TComboBoxHelper(QComboBox* comboBox, int itemHeight) : QObject(comboBox), FComboBox(comboBox) {
    setObjectName(QStringLiteral("ComboBoxHelper"));
    if (comboBox->toolTip().isEmpty())
        comboBox->setToolTip(comboBox->placeholderText());
    // A positive height is used as given, 0 means 15, and a negative one becomes -1, which the
    // delegate reads as no fixed height.
    const int height = itemHeight > 0 ? itemHeight : itemHeight == 0 ? 15 : -1;
    comboBox->setItemDelegate(new TComboItemDelegate(comboBox, height));
    comboBox->installEventFilter(this);
    // The signals are tied to the model the combo has now, so a custom model must be set before
    // Bind.
    QAbstractItemModel* model = comboBox->model();
    LumoConnect(model, &QAbstractItemModel::rowsInserted, this, &TComboBoxHelper::UpdateDropDownWidth);
    LumoConnect(model, &QAbstractItemModel::rowsRemoved, this, &TComboBoxHelper::UpdateDropDownWidth);
    LumoConnect(model, &QAbstractItemModel::modelReset, this, &TComboBoxHelper::UpdateDropDownWidth);
    LumoConnect(model, &QAbstractItemModel::dataChanged, this, &TComboBoxHelper::UpdateDropDownWidth);
    UpdateDropDownWidth();
}

// Built at the first request and reused afterwards.
QMenu* TComboBoxHelper::PopupMenu() {
    if (!FPopupMenu) {
        FPopupMenu = new QMenu(FComboBox);
        FPopupMenu->setObjectName(QStringLiteral("pmComboBox"));
        QAction* clear = FPopupMenu->addAction(QStringLiteral("取消选择内容"));
        clear->setObjectName(QStringLiteral("miClearSelection"));
        LumoConnect(clear, &QAction::triggered, this, &TComboBoxHelper::ClearSelection);
    }
    return FPopupMenu;
}

void TComboBoxHelper::ClearSelection() {
    // Index -1 means no current item; the items themselves stay.
    FComboBox->setCurrentIndex(-1);
    FComboBox->update();
}

// Adds 12 pixels to the widest item text. With 150 for the text, a combo 120 wide gives 162, while
// one 200 wide gives 0, which lifts the minimum set earlier. An empty combo counts as text width
// 0.
int TComboBoxHelper::DropDownWidth() const {
    const QFontMetrics metrics = FComboBox->view()->fontMetrics();
    int widest = 0;
    for (int i = 0; i < FComboBox->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(FComboBox->itemText(i)));
    return widest + 12 > FComboBox->width() ? widest + 12 : 0;
}

void TComboBoxHelper::UpdateDropDownWidth() { FComboBox->view()->setMinimumWidth(DropDownWidth()); }

bool TComboBoxHelper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FComboBox) {
        if (event->type() == QEvent::ContextMenu) {
            PopupMenu()->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            // Returning true stops the event here, so the combo does not handle it as well.
            return true;
        }
        // The result depends on the combo's own width, so a resize can change it without any item
        // changing.
        if (event->type() == QEvent::Resize)
            UpdateDropDownWidth();
    }
    return QObject::eventFilter(watched, event);
}
