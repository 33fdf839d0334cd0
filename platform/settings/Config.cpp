#include "platform/settings/Config.h"

#include "platform/eventlog/EventLog.h"
#include "platform/settings/ConfigFolders.h"
#include "platform/settings/RegistryFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <optional>

namespace platform::config {

namespace {

struct State {
    QMutex Lock;
    bool Loaded = false;
    QHash<QString, QString> Values;
    QHash<QString, QString> TestValues;
    std::optional<QString> BesideProgram;
    std::optional<QString> PerUser;
};

State& Shared() {
    static State state;
    return state;
}

// Keys are matched without regard to case; values come from the lines before any section and
// from the section [General]. Lines that are not "name=value" are skipped. A file too large to
// be a settings file is not read (RegistryFile says so in the event log), and a value holding a
// NUL character is refused: an editor shows it cut at the NUL, so the program would use an
// address other than the one the file shows.
void ReadInto(const QString& path, QHash<QString, QString>& values) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return;
    }
    detail::RegistryFile file(path);
    if (!file.Load()) {
        return;
    }
    for (const QString& section : {QString(), QStringLiteral("General")}) {
        for (const auto& [name, value] : file.Values(section)) {
            if (name.contains(QChar(0)) || value.contains(QChar(0))) {
                eventlog::Write(
                    QStringLiteral("Settings file %1: the value of %2 holds a NUL character and is not used")
                        .arg(path, QString(name).replace(QChar(0), QStringLiteral("\\0"))));
                continue;
            }
            values.insert(name.toLower(), value);
        }
    }
}

QString DefaultBesideProgramFile() {
    // Without an application object the program's folder is unknown: no file beside it.
    if (!QCoreApplication::instance()) {
        return {};
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/lumo.ini");
}

QString DefaultPerUserFile() {
#ifdef _WIN32
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Lumo/lumo.ini");
#else
    return detail::UserConfigFolder() + QStringLiteral("/lumo.ini");
#endif
}

void EnsureLoaded(State& state) {
    if (state.Loaded) {
        return;
    }
    state.Values.clear();
    ReadInto(QStringLiteral(":/lumo/lumo-defaults.ini"), state.Values);
    ReadInto(state.BesideProgram.value_or(DefaultBesideProgramFile()), state.Values);
    ReadInto(state.PerUser.value_or(DefaultPerUserFile()), state.Values);
    state.Loaded = true;
}

void UseFiles(std::optional<QString> besideProgram, std::optional<QString> perUser) {
    State& state = Shared();
    QMutexLocker guard(&state.Lock);
    state.BesideProgram = std::move(besideProgram);
    state.PerUser = std::move(perUser);
    state.TestValues.clear();
    state.Loaded = false;
}

} // namespace

QString Value(const QString& key, const QString& fallback) {
    State& state = Shared();
    QMutexLocker guard(&state.Lock);
    EnsureLoaded(state);
    if (auto it = state.TestValues.constFind(key.toLower()); it != state.TestValues.constEnd()) {
        return *it;
    }
    return state.Values.value(key.toLower(), fallback);
}

bool Contains(const QString& key) {
    State& state = Shared();
    QMutexLocker guard(&state.Lock);
    EnsureLoaded(state);
    return state.TestValues.contains(key.toLower()) || state.Values.contains(key.toLower());
}

void SetValue(const QString& key, const QString& value) {
    State& state = Shared();
    QMutexLocker guard(&state.Lock);
    state.TestValues.insert(key.toLower(), value);
}

void SetOverrideFiles(const QString& besideProgramFile, const QString& perUserFile) {
    UseFiles(besideProgramFile, perUserFile);
}

void RestoreDefaultFiles() { UseFiles(std::nullopt, std::nullopt); }

void Reload() {
    State& state = Shared();
    QMutexLocker guard(&state.Lock);
    state.TestValues.clear();
    state.Loaded = false;
}

QString BesideProgramFile() {
    State& state = Shared();
    QMutexLocker guard(&state.Lock);
    return state.BesideProgram.value_or(DefaultBesideProgramFile());
}

QString PerUserFile() {
    State& state = Shared();
    QMutexLocker guard(&state.Lock);
    return state.PerUser.value_or(DefaultPerUserFile());
}

} // namespace platform::config
