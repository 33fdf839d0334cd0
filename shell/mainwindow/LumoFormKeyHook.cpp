#include "shell/mainwindow/LumoFormKeyHook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TLumoFormKeyHook::TLumoFormKeyHook(QWidget* owner, TKeyPress onKeyPress)
    : QObject(owner), FOwner(owner), FOnKeyPress(std::move(onKeyPress)) {
    Hook();
}

TLumoFormKeyHook::~TLumoFormKeyHook() { Unhook(); }

void TLumoFormKeyHook::Hook() {
    if (FKeyHooked || !FOwner)
        return;
    // Key presses reach the focused control first; the application filter sees them before it,
    // like a form's key preview, and keeps only those meant for the owner's window.
    FParentForm = FOwner->window();
    qApp->installEventFilter(this);
    FKeyHooked = true;
}

void TLumoFormKeyHook::Unhook() {
    if (!FKeyHooked)
        return;
    qApp->removeEventFilter(this);
    FKeyHooked = false;
}

bool TLumoFormKeyHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !FOwner || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != FOwner->window() || !FOwner->isVisible())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QChar ch;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        ch = QChar(13);
    else if (key->key() == Qt::Key_Escape)
        ch = QChar(27);
    else
        return false;
    if (FOnKeyPress)
        FOnKeyPress(ch);
    return true;
}
