#include "shell/controls/LumoGridEditors.h"

#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoLocale.h"
#include "shell/frames/LumoConnect.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>
#include <QWheelEvent>

namespace {

constexpr int kButtonWidth = 18;

// The list of a drop-down cell. QComboBox reports every step of the arrow keys, the wheel and
// typed letters (keys or an input method's text) as "activated", as it does an item chosen in the
// opened list; only the latter is a choice, so a keyboard user can walk to an item and store it
// with Enter or by leaving the cell.
class TDropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Inside a step of the closed list (a key, the wheel, an input method's text), not a choice in
    // the opened one.
    bool Stepping() const { return FStepping; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        Step([&] { QComboBox::keyPressEvent(event); });
    }
    void wheelEvent(QWheelEvent* event) override {
        Step([&] { QComboBox::wheelEvent(event); });
    }
    // Text an input method commits searches the items as typed letters do.
    void inputMethodEvent(QInputMethodEvent* event) override {
        Step([&] { QComboBox::inputMethodEvent(event); });
    }

private:
    template <class TStep> void Step(TStep AStep) {
        const bool outer = FStepping;
        FStepping = true;
        AStep();
        FStepping = outer;
    }
    bool FStepping = false;
};

} // namespace

TLumoGridEditorDelegate::TLumoGridEditorDelegate(TLumoDBGrid* AGrid) : TLumoGridDelegate(AGrid), FGrid(AGrid) {
    AGrid->installEventFilter(this);
    LumoConnect(AGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { RunButton(index); });
}

void TLumoGridEditorDelegate::SetColumnEditor(int AColumn, TLumoCellEditor AEditor) {
    FEditors.insert(AColumn, std::move(AEditor));
    FGrid->setItemDelegateForColumn(AColumn, this);
}

QString TLumoGridEditorDelegate::ItemName(int AColumn, int AOrdinal) const {
    const auto editor = FEditors.constFind(AColumn);
    if (editor != FEditors.constEnd())
        for (const auto& [name, ordinal] : editor->Items)
            if (ordinal == AOrdinal)
                return name;
    return QString();
}

const TLumoCellEditor* TLumoGridEditorDelegate::EditorOf(const QModelIndex& AIndex) const {
    const auto editor = FEditors.constFind(AIndex.column());
    return editor == FEditors.constEnd() ? nullptr : &*editor;
}

QRect TLumoGridEditorDelegate::ButtonRect(const QRect& ACell) {
    return QRect(ACell.right() - kButtonWidth + 1, ACell.top(), kButtonWidth, ACell.height());
}

const TLumoCellEditor* TLumoGridEditorDelegate::OfferedButton(const QModelIndex& AIndex) const {
    const TLumoCellEditor* editor = AIndex.isValid() ? EditorOf(AIndex) : nullptr;
    if (!editor || editor->Kind != TLumoCellEditor::ceButton || !editor->Click)
        return nullptr;
    return !editor->Offered || editor->Offered(AIndex.row()) ? editor : nullptr;
}

bool TLumoGridEditorDelegate::RunButton(const QModelIndex& AIndex) const {
    const TLumoCellEditor* editor = OfferedButton(AIndex);
    if (!editor)
        return false;
    // Reached from the view's mouse and key handling as well as from the double-click: a failure
    // of the picker (a server that refuses its query) goes to the application's handler here and
    // never unwinds through Qt's event functions.
    LumoGuarded([&] {
        // The picker takes over the keyboard and reads the row: a value still open in a cell goes
        // in first, and no editor is left open under the picker or after it.
        LumoGridEditors::CommitOpenEditors(FGrid);
        editor->Click(AIndex.row());
    });
    return true;
}

const TLumoCellEditor* TLumoGridEditorDelegate::ShownDropDown(const QModelIndex& AIndex) const {
    const TLumoCellEditor* editor = AIndex.isValid() ? EditorOf(AIndex) : nullptr;
    if (!editor || editor->Kind != TLumoCellEditor::cePickList || !editor->AlwaysShowButton)
        return nullptr;
    // A locked form's cells take nothing: its lists offer no button either.
    return !FGrid->ReadOnly() && (AIndex.flags() & Qt::ItemIsEditable) ? editor : nullptr;
}

void TLumoGridEditorDelegate::OpenDropDown(const QModelIndex& AIndex) {
    // After the click that asked for it has been handled: the view is not opening an editor
    // from inside its own mouse handling.
    const QPersistentModelIndex cell(AIndex);
    QMetaObject::invokeMethod(
        this,
        [this, cell] {
            if (!cell.isValid() || !ShownDropDown(cell))
                return;
            FGrid->setCurrentIndex(cell);
            if (!FGrid->indexWidget(cell))
                FGrid->edit(cell);
            if (auto* combo = qobject_cast<QComboBox*>(FGrid->indexWidget(cell)))
                combo->showPopup();
        },
        Qt::QueuedConnection);
}

void TLumoGridEditorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const TLumoCellEditor* editor = EditorOf(index);
    if (editor && editor->Background && !(option.state & QStyle::State_Selected)) {
        const QColor background = editor->Background(index);
        if (background.isValid())
            painter->fillRect(option.rect, background);
    }
    TLumoGridDelegate::paint(painter, option, index);
    if (ShownDropDown(index) && !FGrid->indexWidget(index)) {
        QStyleOptionButton button;
        button.initFrom(FGrid);
        button.rect = ButtonRect(option.rect);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        QStyle* style = FGrid->style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, FGrid);
        button.rect = button.rect.adjusted(4, 6, -4, -6);
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &button, painter, FGrid);
        return;
    }
    if (FGrid->currentIndex() != index || !OfferedButton(index))
        return;
    QStyleOptionButton button;
    button.rect = ButtonRect(option.rect);
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    QStyle* style = FGrid->style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, FGrid);
}

QWidget* TLumoGridEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const {
    const TLumoCellEditor* editor = EditorOf(index);
    if (!editor || editor->Kind == TLumoCellEditor::ceText)
        return TLumoGridDelegate::createEditor(parent, option, index);
    switch (editor->Kind) {
    case TLumoCellEditor::ceDate: {
        auto* edit = new QDateEdit(parent);
        edit->setDisplayFormat(LumoDateFormat());
        edit->setCalendarPopup(true);
        return edit;
    }
    case TLumoCellEditor::cePickList: {
        auto* combo = new TDropDownCombo(parent);
        for (const auto& [name, ordinal] : editor->Items)
            combo->addItem(name, ordinal);
        if (editor->AlwaysShowButton) {
            // The item clicked (or entered) in the opened list is the choice: stored and the cell
            // closed at once. A step of the closed list only moves; Enter or leaving stores it.
            auto* self = const_cast<TLumoGridEditorDelegate*>(this);
            LumoConnect(combo, &QComboBox::activated, self, [self, combo] {
                if (combo->Stepping())
                    return;
                emit self->commitData(combo);
                emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
            });
        }
        return combo;
    }
    default:
        return nullptr; // a button cell is not typed into
    }
}

void TLumoGridEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant value = index.data(Qt::EditRole);
    if (auto* edit = qobject_cast<QDateEdit*>(editor); edit && EditorOf(index)) {
        const QDate date = value.toDateTime().date();
        edit->setDate(date.isValid() ? date : QDate::currentDate());
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && EditorOf(index)) {
        combo->setCurrentIndex(value.isValid() ? combo->findData(value.toInt()) : -1);
        return;
    }
    TLumoGridDelegate::setEditorData(editor, index);
}

void TLumoGridEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* edit = qobject_cast<QDateEdit*>(editor); edit && EditorOf(index)) {
        model->setData(index, edit->date(), Qt::EditRole);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && EditorOf(index)) {
        // The list opened on the cell's own item: only another one is a choice, so a list left
        // without one stores nothing and sets off none of the cell's checks.
        const QVariant own = index.data(Qt::EditRole);
        if (combo->currentIndex() >= 0 && combo->currentIndex() != (own.isValid() ? combo->findData(own.toInt()) : -1))
            model->setData(index, combo->currentData().toInt(), Qt::EditRole);
        return;
    }
    TLumoGridDelegate::setModelData(editor, model, index);
}

bool TLumoGridEditorDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && ShownDropDown(index)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && ButtonRect(option.rect).contains(mouse->position().toPoint())) {
            OpenDropDown(index);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && OfferedButton(index)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && FGrid->currentIndex() == index &&
            ButtonRect(option.rect).contains(mouse->position().toPoint()))
            return RunButton(index);
    }
    return TLumoGridDelegate::editorEvent(event, model, option, index);
}

bool TLumoGridEditorDelegate::eventFilter(QObject* watched, QEvent* event) {
    // The grid itself is watched only for Enter on a button cell; everything else here is an editor's.
    if (watched == FGrid) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        return (key == Qt::Key_Return || key == Qt::Key_Enter) && RunButton(FGrid->currentIndex());
    }
    return TLumoGridDelegate::eventFilter(watched, event);
}

namespace LumoGridEditors {

namespace {

void CommitEditorAt(QAbstractItemView* AView, const QModelIndex& AIndex) {
    // The grids keep no persistent editors: a widget on a cell is its open editor.
    QPointer<QWidget> editor = AIndex.isValid() ? AView->indexWidget(AIndex) : nullptr;
    QAbstractItemDelegate* delegate = editor ? AView->itemDelegateForIndex(AIndex) : nullptr;
    if (!editor || !delegate)
        return;
    // The view's own commit and close, as when the editor loses the focus.
    emit delegate->commitData(editor);
    if (editor)
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void CommitOpenEditor(QAbstractItemView* AView) {
    CommitEditorAt(AView, AView->currentIndex());
    // An editor the current cell moved away from without closing it (the focus elsewhere, as
    // under a picker) sits on another cell: the editors are the viewport's own children.
    QList<QPersistentModelIndex> open;
    for (QWidget* child : AView->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QModelIndex index = AView->indexAt(child->geometry().center());
        if (index.isValid() && AView->indexWidget(index) == child)
            open << index;
    }
    for (const QPersistentModelIndex& index : open)
        CommitEditorAt(AView, index);
}

} // namespace

void CommitOpenEditors(QWidget* AParent) {
    if (!AParent)
        return;
    QList<QAbstractItemView*> views = AParent->findChildren<QAbstractItemView*>();
    if (auto* self = qobject_cast<QAbstractItemView*>(AParent))
        views.prepend(self);
    for (const QPointer<QAbstractItemView> view : views)
        if (view)
            CommitOpenEditor(view);
}

} // namespace LumoGridEditors
