/*
 * Paints a push button as one bordered panel with centred text, in colours taken from its
 * component style. The process-wide flag is read only when a style is applied: SetComponentStyle
 * then also sets the rounding to 0, and a later SetRounding can raise it again.
 */
#include "shell/controls/patches/LumoAdvSmoothButton.h"

#include <QPainter>
#include <QPainterPath>

#include <atomic>

namespace {
std::atomic<bool> gSmoothButtonPatchInstalled{false};
}

TAdvSmoothButton::TAdvSmoothButton(QWidget* parent) : QPushButton(parent) {}

void TAdvSmoothButton::SetRounding(int value) {
    FRounding = qMax(0, value);
    update();
}

void TAdvSmoothButton::SetComponentStyle(const TAdvSmoothButtonStyle& AStyle) {
    FStyle = AStyle;
    if (gSmoothButtonPatchInstalled.load())
        FRounding = 0;
    update();
}

void TAdvSmoothButton::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, FRounding > 0);
    // Half a pixel inwards, the one-pixel border runs through pixel centres and is not cut off at
    // the widget's edge.
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(FStyle.BorderColor);
    p.setBrush(isDown() ? FStyle.ColorDown : FStyle.Color);
    p.drawRoundedRect(panel, FRounding, FRounding);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void InstallAdvSmoothButtonPatch() { gSmoothButtonPatchInstalled = true; }

void RemoveAdvSmoothButtonPatch() { gSmoothButtonPatchInstalled = false; }

bool AdvSmoothButtonPatchInstalled() { return gSmoothButtonPatchInstalled.load(); }
