/*
 * Finds or creates one GUID for the machine and remembers it for the process. Stored text that
 * does not look like a GUID counts as absent, so the search moves on to the next source. An id
 * found only per user is also offered to the per-machine store.
 */
#include "core/analytics/LumoUniqueIdentifier.h"

#include "core/vocabulary/LumoUtils.h"
#include "platform/rtl/Exception.h"

#include <QRegularExpression>

#include <mutex>

namespace {

using platform::registry::RootKey;

const QString& MachineIdKey() {
    static const QString key =
        QStringLiteral("Software\\Classes\\CLSID\\{071105D8-C1E0-4180-9749-4B2770B51872}\\TypeLib");
    return key;
}

bool IsGuidText(const QString& AText) {
    // The braces are required and both letter cases pass. Callers trim first, because the anchors
    // allow no spaces around the GUID.
    static const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    return guid.match(AText).hasMatch();
}

std::mutex gMachineIdLock;
QString gMachineId; // guarded by gMachineIdLock

} // namespace

std::optional<QString> ReadMachineId(RootKey ARoot) {
    try {
        const std::optional<QString> value = platform::registry::ReadString(ARoot, MachineIdKey(), QString());
        if (value && IsGuidText(value->trimmed()))
            return value->trimmed();
    } catch (...) {
        // An unreadable store counts as one without the value.
    }
    return std::nullopt;
}

bool WriteMachineId(RootKey ARoot, const QString& AId) {
    try {
        // The store answers a refused write (no right to the per-machine store) with false;
        // that is the same failure as one it raises, and the event log hears of both.
        if (!platform::registry::WriteString(ARoot, MachineIdKey(), QString(), AId))
            throw platform::Exception(
                QStringLiteral("cannot write the machine id to the %1 store")
                    .arg(ARoot == RootKey::LocalMachine ? QStringLiteral("per-machine") : QStringLiteral("per-user")));
        return true;
    } catch (const platform::Exception& e) {
        TraceEvent(e, QStringLiteral("SEI"));
        return false;
    }
}

QString NewGuidText() { return NewGuidString().toUpper(); }

QString GetMachineId() {
    // Held during the store access too, so that two threads asking first cannot each create an id.
    // The mutex is not recursive: nothing called from here may ask for the id again.
    std::lock_guard<std::mutex> guard(gMachineIdLock);
    if (!gMachineId.isEmpty())
        return gMachineId;
    if (const auto machine = ReadMachineId(RootKey::LocalMachine)) {
        gMachineId = *machine;
    } else if (const auto user = ReadMachineId(RootKey::CurrentUser)) {
        // The result is ignored because the id is usable either way; if the copy fails, the next
        // process finds it per user again.
        WriteMachineId(RootKey::LocalMachine, *user);
        gMachineId = *user;
    } else {
        const QString id = NewGuidText();
        // When both stores refuse, the id lives only in the cache.
        if (!WriteMachineId(RootKey::LocalMachine, id))
            WriteMachineId(RootKey::CurrentUser, id);
        gMachineId = id;
    }
    return gMachineId;
}

void ClearMachineIdCache() {
    std::lock_guard<std::mutex> guard(gMachineIdLock);
    gMachineId.clear();
}
