// LumoNotifier <event name> <main window handle>: shows "PnCaption" and "PnMessage" until the
// named event is signalled.
#include "tools/notifier/LumoNotifierWindow.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || TLumoNamedEvent::FileNameOf(args.at(1)).isEmpty())
        return 2;
    TLumoNotifierWindow window(args.at(1), qEnvironmentVariable("PnCaption"), qEnvironmentVariable("PnMessage"));
    if (window.EventSaysClose())
        return 0;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
