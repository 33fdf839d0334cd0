/*
 * Paints a hint over an ordinary line edit, after the base class has drawn it. HintVisible decides
 * at each paint, so the hint is never part of text().
 */
#include "shell/controls/HintEdit.h"

#include <QPainter>

THintEdit::THintEdit(QWidget* parent) : QLineEdit(parent) {}

void THintEdit::SetStartHint(const QString& value) {
    if (value == FStartHint)
        return;
    FStartHint = value;
    // A tool tip already set stays, even one taken from an earlier hint.
    if (toolTip().isEmpty())
        setToolTip(value);
    update();
}

void THintEdit::SetStartAlignment(TAlignment value) {
    FStartAlignment = value;
    update();
}

bool THintEdit::HintVisible() const { return !FStartHint.isEmpty() && text().isEmpty() && !hasFocus(); }

// With contents from 0 to 199 and a hint 60 wide, x is 2 for left, 137 for right and 69 for
// centre.
QRect THintEdit::HintRect() const {
    const QRect client = contentsRect();
    const int width = fontMetrics().horizontalAdvance(FStartHint);
    int x = client.left() + 2;
    if (FStartAlignment == taRightJustify)
        x = client.right() - width - 2;
    else if (FStartAlignment == taCenter)
        x = (client.left() + client.right() - width) / 2;
    return QRect(x, client.top(), width, client.height());
}

void THintEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!HintVisible())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(HintRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FStartHint);
}

void THintEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
}
