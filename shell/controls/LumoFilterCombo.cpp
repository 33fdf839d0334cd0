/*
 * Lets the user type on while a combo box's list is open: keys that edit text close the list and
 * go to the line edit, and keys that navigate stay with the list.
 */
#include "shell/controls/LumoFilterCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

TLumoFilterCombo* TLumoFilterCombo::Bind(QComboBox* ACombo, QLineEdit* AEdit) {
    return new TLumoFilterCombo(ACombo, AEdit);
}

TLumoFilterCombo::TLumoFilterCombo(QComboBox* ACombo, QLineEdit* AEdit)
    : QObject(ACombo), FCombo(ACombo), FEdit(AEdit) {
    // The filter sits on the view the combo box has now, so a view set later would not be watched.
    ACombo->view()->installEventFilter(this);
}

bool TLumoFilterCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FCombo->view() || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    // Keys without text, such as Shift alone, stay with the list, except these four editing keys.
    if (key->text().isEmpty() && key->key() != Qt::Key_Backspace && key->key() != Qt::Key_Delete &&
        key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
        return false;
    FCombo->hidePopup();
    FEdit->setFocus(Qt::OtherFocusReason);
    QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                        ushort(key->count()));
    QApplication::sendEvent(FEdit, &forwarded);
    return true;
}
