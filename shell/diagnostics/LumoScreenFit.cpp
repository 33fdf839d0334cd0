#include "shell/diagnostics/LumoScreenFit.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

void LumoFitIntoScreen(QWidget* window) {
    if (!window)
        return;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame (title bar, borders) is known only once the window was shown; before that
    // leave room for a typical one.
    const bool shown = window->testAttribute(Qt::WA_WState_Created) && window->isVisible();
    const QRect frame = window->frameGeometry();
    const QSize margins = shown ? frame.size() - window->size() : QSize(16, 40);
    const QSize room = area.size() - margins;
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(qMin(window->width(), room.width()), qMin(window->height(), room.height()));
    QRect outer(shown ? frame.topLeft() : QPoint(), window->size() + margins);
    if (!shown)
        outer.moveCenter(area.center());
    if (outer.right() > area.right())
        outer.moveRight(area.right());
    if (outer.bottom() > area.bottom())
        outer.moveBottom(area.bottom());
    if (outer.left() < area.left())
        outer.moveLeft(area.left());
    if (outer.top() < area.top())
        outer.moveTop(area.top());
    window->move(outer.topLeft()); // move() places the frame's top-left corner
}
