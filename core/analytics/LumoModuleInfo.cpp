#include "core/analytics/LumoModuleInfo.h"

#include "core/vocabulary/LumoUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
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

QString LumoModuleVersionText() {
    const QString version = QCoreApplication::applicationVersion().trimmed();
    if (version.isEmpty())
        return {};
    QStringList parts = version.split(QLatin1Char('.'));
    QStringList numbers;
    for (int i = 0; i < 4; ++i) {
        bool ok = true;
        const int number = i < parts.size() ? parts[i].toInt(&ok) : 0;
        if (!ok)
            return {};
        numbers << QString::number(number);
    }
    return numbers.join(QLatin1Char('.'));
}

QString LumoSystemLanguageName() {
    return QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-')).toUpper();
}

std::optional<QSize> LumoPrimaryScreenSize() {
    QObject* screen = PrimaryScreen();
    if (!screen)
        return std::nullopt;
    const QSize size = screen->property("size").toSize();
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
