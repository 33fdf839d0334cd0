#include "shell/controls/patches/LumoAdvToolButton.h"

#include <QAction>
#include <QActionEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {
constexpr qreal kCornerRadius = 3.0;
}

TLumoAdvToolButton::TLumoAdvToolButton(QWidget* parent) : QToolButton(parent) { setAutoRaise(true); }

void TLumoAdvToolButton::SetRounded(bool value) {
    if (FRounded == value)
        return;
    FRounded = value;
    update();
}

void TLumoAdvToolButton::SetComponentStyle(const TLumoToolButtonStyle& AStyle) {
    if (FTag == kKeepLookTag)
        return;
    FStyle = AStyle;
    SetRounded(false);
    update();
}

void TLumoAdvToolButton::SetAction(QAction* AAction) {
    setDefaultAction(AAction);
    FollowAction();
}

void TLumoAdvToolButton::FollowAction() {
    if (QAction* action = defaultAction())
        setVisible(action->isVisible());
}

void TLumoAdvToolButton::actionEvent(QActionEvent* event) {
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged && event->action() == defaultAction())
        FollowAction();
}

void TLumoAdvToolButton::FocusParent() {
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
}

void TLumoAdvToolButton::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release that completes a click moves the focus.
    if (event->button() == Qt::LeftButton && isDown() && hitButton(event->position().toPoint()))
        FocusParent();
    QToolButton::mouseReleaseEvent(event);
}

void TLumoAdvToolButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && isDown())
        FocusParent();
    QToolButton::keyReleaseEvent(event);
}

void TLumoAdvToolButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    QColor fill = FStyle.Color;
    if (isDown() || isChecked())
        fill = FStyle.ColorDown;
    else if (isEnabled() && underMouse())
        fill = FStyle.ColorHot;
    if (fill.alpha() > 0 || fill != FStyle.Color) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(fill == FStyle.Color ? Qt::NoPen : QPen(FStyle.BorderColor));
        painter.setBrush(fill);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (FRounded)
            painter.drawRoundedRect(r, kCornerRadius, kCornerRadius);
        else
            painter.drawRect(r);
    }
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
}
