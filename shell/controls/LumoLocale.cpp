/*
 * Switches the process to the Chinese locale and Qt translation, can undo that, and turns dates
 * and cell values into display text. InstallLumoLocale saves the default locale, registers
 * RemoveLumoLocale for module unload and then loads Qt's translation; the globals hold what
 * removal needs to undo it. The date functions use fixed patterns and return an empty string for
 * an invalid date.
 */
#include "shell/controls/LumoLocale.h"

#include "shell/frames/LumoModuleUnload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>
#include <QVariant>

#include <memory>

namespace {
Q_LOGGING_CATEGORY(lcLocale, "lumo.locale")

// A text every Qt translation carries: when it already comes out translated, someone else (a host)
// has installed Qt's translation.
bool QtTextsTranslated() { return QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel"); }

bool GInstalled = false;
std::unique_ptr<QLocale> GPreviousLocale;
QPointer<QTranslator> GTranslator;
} // namespace

void InstallLumoLocale() {
    // Without an application object nothing is marked as installed, so a later call can still do
    // the work.
    if (GInstalled || !QCoreApplication::instance())
        return;
    GInstalled = true;
    // A default-constructed QLocale is a copy of the current default, so this has to run before
    // setDefault.
    GPreviousLocale = std::make_unique<QLocale>();
    QLocale::setDefault(LumoLocale());
    LumoOnModuleUnload(&RemoveLumoLocale);
    if (QtTextsTranslated()) {
        qCInfo(lcLocale) << "Qt's texts are already translated; keeping the installed translation";
        return;
    }
    // Owned by the application object, so it lives as long as the texts it translates.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(LumoLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qCWarning(lcLocale) << "no Chinese Qt translation (qtbase_zh_CN.qm) in" << folder;
        // The Chinese default locale stays in force here; GTranslator stays null, so removal only
        // restores the locale.
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    GTranslator = translator;
}

void RemoveLumoLocale() {
    if (!GInstalled)
        return;
    GInstalled = false;
    // Null when no translator was installed or when the application object has already deleted it
    // as its child.
    if (GTranslator) {
        QCoreApplication::removeTranslator(GTranslator);
        delete GTranslator.data();
    }
    if (GPreviousLocale)
        QLocale::setDefault(*GPreviousLocale);
    GPreviousLocale.reset();
}

QLocale LumoLocale() { return QLocale(QLocale::Chinese, QLocale::China); }

QString LumoDateFormat() { return QStringLiteral("yyyy-MM-dd"); }

QString LumoDateTimeFormat() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }

QString LumoDateText(const QDate& date) { return date.isValid() ? date.toString(LumoDateFormat()) : QString(); }

QString LumoDateTimeText(const QDateTime& dateTime) {
    return dateTime.isValid() ? dateTime.toString(LumoDateTimeFormat()) : QString();
}

QString LumoDayText(const QDateTime& dateTime) {
    // Midnight exactly counts as no time of day: 00:00:00 shows the date alone, 00:00:01 the full
    // date-time.
    return dateTime.isValid() && dateTime.time() == QTime(0, 0) ? LumoDateText(dateTime.date())
                                                                : LumoDateTimeText(dateTime);
}

QString LumoDisplayText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        return LumoDateText(value.toDate());
    case QMetaType::QDateTime:
        return LumoDateTimeText(value.toDateTime());
    default:
        return value.toString();
    }
}
