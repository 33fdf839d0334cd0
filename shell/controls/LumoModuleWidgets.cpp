/*
 * Creates the controls and actions that screens are assembled from and gives editors their
 * editable or read-only look. The builders pass on a Qt parent that owns the new object, and the
 * editors they make start in the editable colour. SetFieldColor is the one place where colours
 * reach a palette; both read-only switches end in it.
 */
#include "shell/controls/LumoModuleWidgets.h"

#include "shell/controls/LumoDBGridEh.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

#include <memory>

TLumoButtonedEdit::TLumoButtonedEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true); // the value comes from the picker behind the button
    FRightButton = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    FRightButton->setObjectName(QStringLiteral("RightButton"));
}

bool TLumoButtonedEdit::RightButtonVisible() const { return FRightButton->isVisible(); }

void TLumoButtonedEdit::SetRightButtonVisible(bool value) { FRightButton->setVisible(value); }

// Only the look changes: the edit stays closed to typing in both states, as set in the
// constructor.
void TLumoButtonedEdit::SetButtonedReadOnly(bool readOnly) {
    SetRightButtonVisible(!readOnly);
    LumoModuleWidgets::SetFieldColor(this, readOnly ? LumoModuleWidgets::clInfoBk : LumoModuleWidgets::clMoneyGreen);
}

namespace LumoModuleWidgets {

TLumoButtonedEdit* NewButtonedEdit(QWidget* parent, const char* name) {
    auto* edit = new TLumoButtonedEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    SetFieldColor(edit, clMoneyGreen);
    return edit;
}

// A control without the property yields 0, the same as one tagged 0.
int Tag(const QObject* control) { return control->property("Tag").toInt(); }

void SetTag(QObject* control, int value) { control->setProperty("Tag", value); }

void OfferTicksOnly(TLumoDBGrid* grid) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // FrozenView has edit triggers of its own, so it needs the same setting; it may be absent.
    if (grid->FrozenView())
        grid->FrozenView()->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QActionGroup* NewActionList(QObject* owner) {
    auto* group = new QActionGroup(owner);
    group->setObjectName(QStringLiteral("acMain"));
    // An action group is exclusive by default, which would let only one checkable action be
    // checked at a time.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    return group;
}

QWidget* AddPagerPanel(QWidget* parent, QBoxLayout* layout) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("pnlPageControl"));
    auto* inner = new QHBoxLayout(panel);
    inner->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    return panel;
}

void AddConfirmButtons(QWidget* parent, QBoxLayout* layout, const char* okName, QAction* ok, QAction* cancel) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(NewToolButton(parent, okName, ok));
    buttons->addWidget(NewToolButton(parent, "btnCancel", cancel));
    layout->addLayout(buttons);
}

QAction* NewAction(QActionGroup* group, const char* name, const QString& text) {
    auto* action = new QAction(text, group);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QToolButton* NewToolButton(QWidget* parent, const char* name, QAction* action) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A hidden action hides its button (not a greyed one); the button follows each change of the
    // action's visibility only, so a button a frame hides on its own stays hidden.
    auto shown = std::make_shared<bool>(action->isVisible());
    if (!*shown)
        button->setVisible(false);
    // The changed signal also fires for a new text or enabled state, hence the comparison with the
    // last visibility seen. That flag sits behind a shared pointer because it must outlive this
    // function and a lambda's by-value captures are const.
    LumoConnect(action, &QAction::changed, button, [button, action, shown] {
        // If a frame hides the button and the action is then disabled, the visibility still equals
        // the flag and the button is not shown again.
        if (action->isVisible() == *shown)
            return;
        *shown = action->isVisible();
        button->setVisible(*shown);
    });
    return button;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& placeholder) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(placeholder);
    SetFieldColor(edit, clMoneyGreen);
    return edit;
}

QLabel* NewLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QComboBox* NewCombo(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    SetFieldColor(combo, clMoneyGreen);
    return combo;
}

void SetFieldColor(QWidget* editor, const QColor& color) {
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, color);
    // Which role is painted depends on the widget and style: a line edit uses Base, a combo box
    // often Button.
    palette.setColor(QPalette::Button, color);
    if (qobject_cast<QComboBox*>(editor)) {
        // Read-only is recognised by the colour alone: a combo box gets grey text only for exactly
        // clInfoBk, and any other colour, money green included, sets it back to black.
        const QColor text = color == clInfoBk ? clGrayText : QColor(Qt::black);
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::ButtonText, text);
    } else {
        // A field the user may not change is still read: its text keeps the normal colour.
        palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
    }
    editor->setPalette(palette);
    editor->setAutoFillBackground(true);
}

void SetEditorReadOnly(QWidget* editor, bool readOnly) {
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setReadOnly(readOnly);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        memo->setReadOnly(readOnly);
    // A widget that is neither a line edit nor a memo, such as a combo box, changes only its
    // colours here.
    SetFieldColor(editor, readOnly ? clInfoBk : clMoneyGreen);
}

// A string field is declared with size 255 and any other type with 0.
void AddFields(platform::TMemTableEh& ATable, const TFieldList& AFields) {
    for (const auto& [name, type] : AFields)
        ATable.AddField(name, type, type == platform::ftString ? 255 : 0);
}

} // namespace LumoModuleWidgets
