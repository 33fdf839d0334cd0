/*
 * Notices window-system closes aimed at a modally blocked window and reports them to the callback
 * registered for it. One watcher object does both halves: its application event filter keeps the
 * list of blocked windows, and its window-system hook checks each close against that list before
 * passing the event on to Qt. The close itself is neither stopped nor changed.
 */
#include "shell/frames/LumoBlockedClose.h"

#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoModuleUnload.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface_p.h>

#include <utility>
#include <vector>

namespace {

struct TWatchedWindow {
    QPointer<QWidget> Window;
    std::function<void()> OnClose;
};

// Qt tells a window that it is blocked or free again; the watcher keeps the state of the
// watched ones.
class TBlockedCloseWatcher : public QObject, public QWindowSystemEventHandler {
public:
    TBlockedCloseWatcher() {
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(this);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TBlockedCloseWatcher() override { QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(this); }

    void Watch(QWidget* AWindow, std::function<void()> AOnClose) {
        // Entries whose widget has been deleted are dropped here, so the list does not grow with
        // windows long gone.
        std::erase_if(FWatched, [](const TWatchedWindow& w) { return w.Window.isNull(); });
        FWatched.push_back({AWindow, std::move(AOnClose)});
    }

    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* AEvent) override {
        if (AEvent->type == QWindowSystemInterfacePrivate::Close) {
            QWindow* target = static_cast<QWindowSystemInterfacePrivate::CloseEvent*>(AEvent)->window.data();
            if (target && FBlocked.contains(target))
                Report(target);
        }
        return QWindowSystemEventHandler::sendEvent(AEvent);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::WindowBlocked || AEvent->type() == QEvent::WindowUnblocked) {
            if (auto* window = qobject_cast<QWindow*>(AWatched)) {
                // Cleared pointers go first, then any earlier entry for this window, so it is
                // listed at most once and a single WindowUnblocked takes it off.
                FBlocked.removeAll(nullptr);
                FBlocked.removeAll(window);
                if (AEvent->type() == QEvent::WindowBlocked)
                    FBlocked << window;
            }
        }
        return false;
    }

private:
    void Report(QWindow* ATarget) {
        for (const TWatchedWindow& watched : FWatched) {
            // A widget with no native window yet has a null handle and cannot match, as ATarget is
            // never null here.
            if (watched.Window && watched.Window->windowHandle() == ATarget) {
                std::function<void()> onClose = watched.OnClose;
                LumoGuarded(onClose);
            }
        }
    }

    std::vector<TWatchedWindow> FWatched;
    QList<QPointer<QWindow>> FBlocked;
};

QPointer<TBlockedCloseWatcher> gWatcher;

// One for the application object, going with it or with the module, whichever goes first.
TBlockedCloseWatcher* Watcher() {
    if (!gWatcher) {
        gWatcher = new TBlockedCloseWatcher;
        gWatcher->setParent(QCoreApplication::instance());
        LumoOnModuleUnload([] { delete gWatcher.data(); });
    }
    return gWatcher;
}

} // namespace

// Watch before the box opens: blocking is learned only from events that arrive once the first
// watch has created the watcher. Without a GUI application nothing is registered.
void LumoWatchBlockedClose(QWidget* AWindow, std::function<void()> AOnClose) {
    if (!AWindow || !AOnClose || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    Watcher()->Watch(AWindow, std::move(AOnClose));
}
