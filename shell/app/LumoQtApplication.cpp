/*
 * Names the application for Qt and wraps event delivery, so a std::exception from a handler goes
 * to HandleApplicationException.
 */
#include "shell/app/LumoQtApplication.h"

#include "shell/mainwindow/LumoExceptionHandler.h"

TLumoQtApplication::TLumoQtApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Lumo"));
    setOrganizationName(QStringLiteral("Orvidex"));
    setApplicationVersion(QStringLiteral("2.0"));
}

bool TLumoQtApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleApplicationException(e);
    }
    // After a caught exception the event counts as not handled.
    return false;
}
