/*
 * Opens web pages through the first way that works, and turns exceptions into text. An installed
 * handler takes the text and ends the call, so no browser is started.
 */
#include "shell/mainwindow/LumoWebPage.h"

#include "platform/rtl/Exception.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <exception>

namespace {
TLumoWebPageHandler GHandler;
} // namespace

TLumoWebPageHandler SetWebPageHandler(TLumoWebPageHandler handler) {
    TLumoWebPageHandler previous = std::move(GHandler);
    GHandler = std::move(handler);
    // Handing back the former handler lets the caller restore it later.
    return previous;
}

void OpenWebPage(const QString& text) {
    if (GHandler) {
        GHandler(text);
        return;
    }
    if (text.contains(QLatin1String("://"))) {
        const QString programFiles = qEnvironmentVariable("ProgramFiles");
        if (!programFiles.isEmpty()) {
            const QString browser = QDir::cleanPath(programFiles + QStringLiteral("/Internet Explorer/IEXPLORE.EXE"));
            // The address goes as one separate argument, so no shell splits it. When the program
            // is absent or does not start, control falls through to the desktop's handler.
            if (QFileInfo::exists(browser) && QProcess::startDetached(browser, {text}))
                return;
        }
        QDesktopServices::openUrl(QUrl(text));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromUserInput(text));
}

QString ExceptionMessage(const std::exception& e) {
    // what() yields bytes that are read in the local 8-bit encoding, while the platform exception
    // gives its message directly.
    if (const auto* own = dynamic_cast<const platform::Exception*>(&e))
        return own->Message();
    return QString::fromLocal8Bit(e.what());
}
