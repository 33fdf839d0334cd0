#pragma once

#include <QString>

#include <QList>

#include <optional>
#include <variant>

// Stand-in for the Windows registry: a per-user and a per-machine store of keys holding named
// string and 32-bit values. On Windows it is the registry itself; elsewhere each store is one
// INI file (per-user under the XDG config folder, per-machine under the first XDG system config
// folder), one section per key path. Key paths use "\" between their parts, and key paths and
// value names are matched without regard to case, as the registry does. An empty value name is
// the key's default value.
namespace platform::registry {

enum class RootKey { CurrentUser, LocalMachine };

// The product's own key under either root.
inline constexpr const char* kLumoKey = "SOFTWARE\\Orvidex\\Lumo\\2.0";

// Reads never fail loudly: a missing key or value, a value of the other type, or an unreadable
// store gives no value.
std::optional<QString> ReadString(RootKey root, const QString& keyPath, const QString& valueName);
std::optional<quint32> ReadDWord(RootKey root, const QString& keyPath, const QString& valueName);
bool ValueExists(RootKey root, const QString& keyPath, const QString& valueName);

// Writes create the key when missing and report whether the value reached the store (False for
// a store that cannot be written, e.g. the per-machine store of an ordinary user).
bool WriteString(RootKey root, const QString& keyPath, const QString& valueName, const QString& value);
bool WriteDWord(RootKey root, const QString& keyPath, const QString& valueName, quint32 value);

// One value of a write of several: a text or a 32-bit number.
struct TValue {
    QString Name;
    std::variant<QString, quint32> Data;
};
// Writes all `values` into the key as one unit: in the file stores one locked rewrite, so another
// process of the program sees the key before or after them, never a mix of its writes and these.
// False, and nothing written, when a name is not usable or the store cannot be written. (The
// native registry writes the values one after another.)
bool WriteValues(RootKey root, const QString& keyPath, const QList<TValue>& values);

// True when the value (or the key with all it holds) is not in the store afterwards, also when
// it was never there; False when the store could not be written.
bool DeleteValue(RootKey root, const QString& keyPath, const QString& valueName);
bool DeleteKey(RootKey root, const QString& keyPath);

// Test hook: keeps both stores as INI files in the given folders (on every platform). Empty
// folders return to the normal stores.
void SetStoreFolders(const QString& currentUserFolder, const QString& localMachineFolder);

// The INI file that backs a store (empty where the native registry is used).
QString StoreFile(RootKey root);
// The size in bytes of the store's file when it is larger than a settings file may be: such a
// file is never read, so every write into that store fails. Nothing for a store of usable size
// (and for the native registry).
std::optional<qint64> OversizedStoreFile(RootKey root);
// Whether a folder stands where the store's file belongs, so that no write into the store can
// succeed. False for a store without a file (the native registry).
bool StoreFileIsFolder(RootKey root);

} // namespace platform::registry
