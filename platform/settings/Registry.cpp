/*
 * Stores named text and 32-bit values under key paths, in INI files or, on Windows without test
 * folders, in the native registry. The public functions take StoreLock() once and hand over to
 * helpers that expect it to be held. For files, a key path and value name become an Address, which
 * is checked before RegistryFile loads the store; nothing is cached, so a read sees what another
 * process last saved. Changes go through ChangeFile, which loads, edits and saves under a lock
 * file. FileText and ParseDWord keep the two value types apart in the stored text.
 */
#include "platform/settings/Registry.h"

#include "platform/settings/ConfigFolders.h"
#include "platform/settings/RegistryFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#ifdef _WIN32
#include <QSettings>

#include <memory>
#endif

namespace platform::registry {

namespace {

// A file has no value types, so a 32-bit value is written the way .reg files write it; a text
// that could be mistaken for one (or for the escape itself) is stored behind "sz:".
const QString kDWordTag = QStringLiteral("dword:");
// The text "dword:0000000a" is stored as "sz:dword:0000000a", and reading takes one "sz:" off
// again.
const QString kStringTag = QStringLiteral("sz:");
// The name under which a file keeps a key's default value, as .reg files do.
const QString kDefaultValueName = QStringLiteral("@");

// Guards the test folders and puts this process's store accesses in sequence. It is not recursive,
// so a helper running under it must not call a public function of this namespace.
QMutex& StoreLock() {
    static QMutex lock;
    return lock;
}

QString& TestFolder(RootKey root) {
    static QString user;
    static QString machine;
    return root == RootKey::CurrentUser ? user : machine;
}

// On Windows one test folder is enough to turn both stores into files; FileOf then puts the other
// one in its normal folder.
bool UseFiles() {
#ifdef _WIN32
    return !TestFolder(RootKey::CurrentUser).isEmpty() || !TestFolder(RootKey::LocalMachine).isEmpty();
#else
    return true;
#endif
}

QString FileOf(RootKey root) {
    QString folder = TestFolder(root);
    if (folder.isEmpty()) {
        folder = root == RootKey::CurrentUser ? detail::UserConfigFolder() : detail::SystemConfigFolder();
    }
    return folder + QStringLiteral("/registry.ini");
}

// "\" and "/" both separate key parts; empty parts are dropped. Empty for the bare root.
QString CanonicalPath(const QString& keyPath) {
    // "/A//B\" becomes "A\B", the form in which section names are compared and written.
    static const QRegularExpression separators(QStringLiteral("[\\\\/]+"));
    return keyPath.split(separators, Qt::SkipEmptyParts).join('\\');
}

QString FileValueName(const QString& valueName) { return valueName.isEmpty() ? kDefaultValueName : valueName; }

// A value as one text: what files hold, and what the native registry's typed values become.
struct Address {
    QString Path;
    QString Name;
    bool Usable() const {
        // The bare root has an empty Path, which UsableSection refuses, so no value can sit
        // directly under a root.
        return detail::RegistryFile::UsableSection(Path) &&
               (Name == kDefaultValueName || detail::RegistryFile::UsableName(Name));
    }
};

Address AddressOf(const QString& keyPath, const QString& valueName) {
    return {CanonicalPath(keyPath), FileValueName(valueName)};
}

std::optional<quint32> ParseDWord(const QString& text) {
    // Needs exactly eight characters after the tag: "dword:0000000a" is 10, while "dword:a" stays
    // ordinary text.
    if (!text.startsWith(kDWordTag) || text.size() != kDWordTag.size() + 8) {
        return std::nullopt;
    }
    bool ok = false;
    const uint value = text.mid(kDWordTag.size()).toUInt(&ok, 16);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

std::optional<QString> ReadFileText(RootKey root, const Address& at) {
    if (!at.Usable()) {
        return std::nullopt;
    }
    detail::RegistryFile file(FileOf(root));
    if (!file.Load()) {
        return std::nullopt;
    }
    return file.Value(at.Path, at.Name);
}

// Loads the store, applies `change` and writes it back under a lock that other processes of the
// program respect too.
template <typename Change> bool ChangeFile(RootKey root, Change change) {
    const QString path = FileOf(root);
    // The folder must exist before the lock file can be created in it.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    // The lock is a file of its own because Save() replaces the store file. It is held from before
    // the load until after the save, so two processes cannot both start from the same old content
    // and lose one of the changes.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(5000)) {
        return false;
    }
    detail::RegistryFile file(path);
    // Saving after a failed load would replace the unread file with just the new lines.
    if (!file.Load()) {
        return false;
    }
    change(file);
    return file.Save();
}

#ifdef _WIN32
std::unique_ptr<QSettings> NativeKey(RootKey root, const QString& keyPath) {
    const QString hive = root == RootKey::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER\\")
                                                      : QStringLiteral("HKEY_LOCAL_MACHINE\\");
    return std::make_unique<QSettings>(hive + CanonicalPath(keyPath), QSettings::NativeFormat);
}

// QSettings reaches a native key's default value under the name ".".
QString NativeName(const QString& valueName) { return valueName.isEmpty() ? QStringLiteral(".") : valueName; }

QVariant NativeRead(RootKey root, const QString& keyPath, const QString& valueName) {
    if (CanonicalPath(keyPath).isEmpty()) {
        return {};
    }
    return NativeKey(root, keyPath)->value(NativeName(valueName));
}

template <typename Change> bool NativeChange(RootKey root, const QString& keyPath, Change change) {
    if (CanonicalPath(keyPath).isEmpty()) {
        return false;
    }
    auto key = NativeKey(root, keyPath);
    change(*key);
    // QSettings may delay its writes; sync() carries them out so that status() can report a
    // failure.
    key->sync();
    return key->status() == QSettings::NoError;
}
#endif

} // namespace

std::optional<QString> ReadString(RootKey root, const QString& keyPath, const QString& valueName) {
    QMutexLocker guard(&StoreLock());
#ifdef _WIN32
    if (!UseFiles()) {
        const QVariant value = NativeRead(root, keyPath, valueName);
        return value.typeId() == QMetaType::QString ? std::optional<QString>(value.toString()) : std::nullopt;
    }
#endif
    const auto text = ReadFileText(root, AddressOf(keyPath, valueName));
    // A number is no text here. The test comes before the tag is removed, so "sz:dword:0000000a"
    // is read back as text.
    if (!text || ParseDWord(*text)) {
        return std::nullopt;
    }
    return text->startsWith(kStringTag) ? text->mid(kStringTag.size()) : *text;
}

std::optional<quint32> ReadDWord(RootKey root, const QString& keyPath, const QString& valueName) {
    QMutexLocker guard(&StoreLock());
#ifdef _WIN32
    if (!UseFiles()) {
        const QVariant value = NativeRead(root, keyPath, valueName);
        bool ok = false;
        const uint number = value.toUInt(&ok);
        // toUInt() would also convert a text such as "12", so texts are refused by their type.
        if (!value.isValid() || value.typeId() == QMetaType::QString || !ok) {
            return std::nullopt;
        }
        return quint32(number);
    }
#endif
    const auto text = ReadFileText(root, AddressOf(keyPath, valueName));
    return text ? ParseDWord(*text) : std::nullopt;
}

bool ValueExists(RootKey root, const QString& keyPath, const QString& valueName) {
    QMutexLocker guard(&StoreLock());
#ifdef _WIN32
    if (!UseFiles()) {
        return NativeRead(root, keyPath, valueName).isValid();
    }
#endif
    return ReadFileText(root, AddressOf(keyPath, valueName)).has_value();
}

namespace {

// The text a file keeps for a value.
QString FileText(const std::variant<QString, quint32>& data) {
    if (const auto* number = std::get_if<quint32>(&data)) {
        // Padded to the eight digits ParseDWord asks for: 10 becomes "dword:0000000a".
        return kDWordTag + QStringLiteral("%1").arg(*number, 8, 16, QChar('0'));
    }
    const QString& text = std::get<QString>(data);
    const bool tagged = text.startsWith(kStringTag) || text.startsWith(kDWordTag);
    return tagged ? kStringTag + text : text;
}

#ifdef _WIN32
QVariant NativeValue(const std::variant<QString, quint32>& data) {
    if (const auto* number = std::get_if<quint32>(&data)) {
        return QVariant::fromValue(uint(*number));
    }
    return std::get<QString>(data);
}
#endif

bool WriteLocked(RootKey root, const QString& keyPath, const QList<TValue>& values) {
#ifdef _WIN32
    if (!UseFiles()) {
        return NativeChange(root, keyPath, [&](QSettings& key) {
            for (const TValue& value : values) {
                key.setValue(NativeName(value.Name), NativeValue(value.Data));
            }
        });
    }
#endif
    // Addresses are checked and texts built before the store is opened, so one unusable name
    // leaves the file untouched. When a name occurs twice the later value stays, since SetValue
    // replaces the earlier line.
    QList<std::pair<Address, QString>> lines;
    for (const TValue& value : values) {
        const Address at = AddressOf(keyPath, value.Name);
        if (!at.Usable()) {
            return false;
        }
        lines.append({at, FileText(value.Data)});
    }
    return ChangeFile(root, [&](detail::RegistryFile& file) {
        for (const auto& [at, text] : lines) {
            file.SetValue(at.Path, at.Name, text);
        }
    });
}

} // namespace

bool WriteString(RootKey root, const QString& keyPath, const QString& valueName, const QString& value) {
    QMutexLocker guard(&StoreLock());
    return WriteLocked(root, keyPath, {{valueName, value}});
}

bool WriteDWord(RootKey root, const QString& keyPath, const QString& valueName, quint32 value) {
    QMutexLocker guard(&StoreLock());
    return WriteLocked(root, keyPath, {{valueName, value}});
}

bool WriteValues(RootKey root, const QString& keyPath, const QList<TValue>& values) {
    QMutexLocker guard(&StoreLock());
    return WriteLocked(root, keyPath, values);
}

bool DeleteValue(RootKey root, const QString& keyPath, const QString& valueName) {
    QMutexLocker guard(&StoreLock());
#ifdef _WIN32
    if (!UseFiles()) {
        return NativeChange(root, keyPath, [&](QSettings& key) { key.remove(NativeName(valueName)); });
    }
#endif
    const Address at = AddressOf(keyPath, valueName);
    // Checked on its own because ReadFileText also gives nothing for an unusable address, which
    // would pass below for a value already gone.
    if (!at.Usable()) {
        return false;
    }
    if (!ReadFileText(root, at)) {
        return true; // nothing to remove: no need for a writable store
    }
    return ChangeFile(root, [&](detail::RegistryFile& file) { file.RemoveValue(at.Path, at.Name); });
}

bool DeleteKey(RootKey root, const QString& keyPath) {
    QMutexLocker guard(&StoreLock());
#ifdef _WIN32
    if (!UseFiles()) {
        // An empty name makes QSettings remove the opened key's values and sub-keys.
        return NativeChange(root, keyPath, [](QSettings& key) { key.remove(QString()); });
    }
#endif
    const QString path = CanonicalPath(keyPath);
    // Deleting "A\B" also removes "A\B\C". The check keeps an empty path, the bare root, from
    // reaching RemoveSection.
    return detail::RegistryFile::UsableSection(path) &&
           ChangeFile(root, [&](detail::RegistryFile& file) { file.RemoveSection(path); });
}

void SetStoreFolders(const QString& currentUserFolder, const QString& localMachineFolder) {
    QMutexLocker guard(&StoreLock());
    // Takes effect with the next call, as file paths are worked out anew each time.
    TestFolder(RootKey::CurrentUser) = currentUserFolder;
    TestFolder(RootKey::LocalMachine) = localMachineFolder;
}

QString StoreFile(RootKey root) {
    QMutexLocker guard(&StoreLock());
    return UseFiles() ? FileOf(root) : QString();
}

std::optional<qint64> OversizedStoreFile(RootKey root) {
    QMutexLocker guard(&StoreLock());
    if (!UseFiles()) {
        return std::nullopt;
    }
    const QFileInfo file(FileOf(root));
    // The limit matches Load(), which still reads a file of exactly kMaxFileBytes.
    if (!file.isFile() || file.size() <= detail::RegistryFile::kMaxFileBytes) {
        return std::nullopt;
    }
    return file.size();
}

bool StoreFileIsFolder(RootKey root) {
    QMutexLocker guard(&StoreLock());
    return UseFiles() && QFileInfo(FileOf(root)).isDir();
}

} // namespace platform::registry
