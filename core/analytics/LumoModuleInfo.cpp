/*
 * Gathers facts about the module and the machine, with nothing cached here. The version text comes
 * from whatever path the file name lookup yields. Both screen queries start from one helper and
 * turn a missing object or an unusable property into an empty optional.
 */
#include "core/analytics/LumoModuleInfo.h"

#include "core/util/OrvidFileUtils.h"
#include "core/vocabulary/LumoUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QVariant>

namespace {

QObject* PrimaryScreen() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    const QVariant screen = app->property("primaryScreen");
    return screen.isValid() ? screen.value<QObject*>() : nullptr;
}

} // namespace

QString LumoModuleFileName() {
    const QString name = StripLongPathPrefix(GetPlainModuleFileName());
    if (!name.isEmpty())
        return name;
    // Code linked into the program itself.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString LumoModuleVersionText() { return GetFileVersionText(LumoModuleFileName()); }

QString LumoSystemLanguageName() {
    // QLocale joins language and country with an underscore, so "zh_CN" becomes "zh-CN" and then
    // "ZH-CN".
    return QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-')).toUpper();
}

std::optional<QSize> LumoPrimaryScreenSize() {
    QObject* screen = PrimaryScreen();
    if (!screen)
        return std::nullopt;
    const QSize size = screen->property("size").toSize();
    // A property that cannot be converted gives QSize(-1, -1), which is invalid; 0 by 0 would
    // still count as a size.
    return size.isValid() ? std::optional<QSize>(size) : std::nullopt;
}

std::optional<int> LumoPrimaryScreenPixelsPerInchX() {
    QObject* screen = PrimaryScreen();
    if (!screen)
        return std::nullopt;
    bool ok = false;
    const double dpi = screen->property("logicalDotsPerInchX").toDouble(&ok);
    return ok && dpi > 0 ? std::optional<int>(qRound(dpi)) : std::nullopt;
}
