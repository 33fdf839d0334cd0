#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QWindow>

// The few pieces of Qt's platform layer (QPA) this program uses. The platform layer's headers are
// not part of Qt's development package here, so they are declared as Qt 6 declares them; the
// symbols come from Qt Gui. Only the members used are declared, and the event classes only as far
// as their first members, in Qt's order: nothing here is ever created by this program except the
// handler.
//
// Qt drops a close that the window system sends to a window a modal box blocks; the handler is
// the one place where such a close can still be seen (LumoBlockedClose).

class QWindowSystemEventHandler;

class QWindowSystemInterface {
public:
    struct SynchronousDelivery {};
    struct AsynchronousDelivery {};
    struct DefaultDelivery {};
    // What the window system does when the user closes the window (its title bar's ×); safe to
    // call from any thread with AsynchronousDelivery.
    template <typename Delivery = DefaultDelivery> static bool handleCloseEvent(QWindow* window);
    // The number of window-system events queued and not yet taken in.
    static int windowSystemEventsQueued();
};

class QWindowSystemInterfacePrivate {
public:
    enum EventType { UserInputEvent = 0x100, Close = UserInputEvent | 0x01 };
    class WindowSystemEvent {
    public:
        virtual ~WindowSystemEvent() {}
        EventType type;
        int flags;
        bool eventAccepted;
    };
    class CloseEvent : public WindowSystemEvent {
    public:
        QPointer<QWindow> window;
    };
    // Installs the handler when none is installed.
    static void installWindowSystemEventHandler(QWindowSystemEventHandler* handler);
    static void removeWindowSystemEventhandler(QWindowSystemEventHandler* handler);
};

// Sees every window-system event before Qt takes it in; the base takes it in as usual.
class QWindowSystemEventHandler {
public:
    virtual ~QWindowSystemEventHandler();
    virtual bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event);
};
