/*
 * Makes a tool button that gives its parent the focus before a click completes, follows its
 * default action's visibility and paints its own panel beneath the style's label. Mouse and
 * space-bar releases that would complete a click pass through FocusParentThenClick; other releases
 * go straight to QToolButton.
 */
#include "shell/controls/patches/LumoAdvToolButton.h"

#include <QAction>
#include <QActionEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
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
    // SetRounded returns early when the corners are already square, so the update after it is what
    // gets new colours painted in that case.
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
    // A button can carry further actions besides its default one, and changes to those must not
    // show or hide it.
    if (event->type() == QEvent::ActionChanged && event->action() == defaultAction())
        FollowAction();
}

void TLumoAdvToolButton::FocusParent() {
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
}

void TLumoAdvToolButton::FocusParentThenClick(const std::function<void()>& AOwnRelease) {
    // Handlers of the focus change may delete this button. The guarded pointer is null then, and
    // no member may be touched after that.
    QPointer<TLumoAdvToolButton> self(this);
    FocusParent();
    if (!self)
        return;
    // The focus change may have let the button go: a button that held the focus is released when it
    // loses it, and an editor's commit can disable and enable the action again. The click the user
    // completed still runs, once, if the button can still run it.
    if (isDown())
        AOwnRelease();
    else if (isEnabled() && isVisible())
        click();
}

void TLumoAdvToolButton::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release that completes a click moves the focus.
    if (event->button() == Qt::LeftButton && isDown() && hitButton(event->position().toPoint()))
        FocusParentThenClick([&] { QToolButton::mouseReleaseEvent(event); });
    else
        QToolButton::mouseReleaseEvent(event);
}

void TLumoAdvToolButton::keyReleaseEvent(QKeyEvent* event) {
    // A held key sends auto-repeat releases too; only the real one may complete the click.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && isDown())
        FocusParentThenClick([&] { QToolButton::keyReleaseEvent(event); });
    else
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
    // With the default transparent rest colour nothing is drawn at rest and the background shows
    // through. A fill that differs from the rest colour means hover, pressed or checked, and gets
    // the border as well.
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
