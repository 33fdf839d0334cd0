/*
 * Keeps a text label's colour in step with the mouse and its position in step with the left
 * button, with FPressed pairing the shift with its undo.
 */
#include "shell/about/AboutLinkLabel.h"

#include <QMouseEvent>

TAboutLinkLabel::TAboutLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    SetColor(Qt::blue);
}

void TAboutLinkLabel::SetColor(const QColor& AColor) {
    // Starts from the current palette so that the text colour changes and the other roles stay as
    // they were.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, AColor);
    setPalette(p);
}

void TAboutLinkLabel::enterEvent(QEnterEvent* event) {
    SetColor(QColor(128, 0, 128));
    QLabel::enterEvent(event);
}

void TAboutLinkLabel::leaveEvent(QEvent* event) {
    SetColor(Qt::blue);
    QLabel::leaveEvent(event);
}

void TAboutLinkLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !FPressed) {
        FPressed = true;
        move(pos() + QPoint(1, 1));
    }
    QLabel::mousePressEvent(event);
}

void TAboutLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Without an accepted press there is no shift to undo, so the label stays put and nothing is
    // emitted.
    if (event->button() == Qt::LeftButton && FPressed) {
        FPressed = false;
        move(pos() - QPoint(1, 1));
        emit Clicked();
    }
    QLabel::mouseReleaseEvent(event);
}
