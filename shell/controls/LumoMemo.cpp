/*
 * Draws a hint text over an empty memo and hides the caret of a read-only one. Each focus change
 * repaints the viewport, since HintVisible depends on focus.
 */
#include "shell/controls/LumoMemo.h"

#include <QPainter>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

void TMemo::SetTextHint(const QString& value) {
    FTextHint = value;
    viewport()->update();
}

bool TMemo::HintVisible() const {
    return !FTextHint.isEmpty() && document()->isEmpty() && !hasFocus() && isEnabled() && !isReadOnly();
}

void TMemo::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    if (!HintVisible())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(1, 1, -1, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     FTextHint);
}

void TMemo::focusInEvent(QFocusEvent* event) {
    // Set on each focus gain, so switching read-only while focused changes the caret width at the
    // next one.
    setCursorWidth(isReadOnly() ? 0 : 1);
    QPlainTextEdit::focusInEvent(event);
    viewport()->update();
}

void TMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update();
}
