/*
 * Looks up the user name, reads and writes registry values through platform::registry, and fills
 * security-attributes records. Reads replace an empty result with the caller's default. Writes go
 * through WriteOrRaise, which takes the store call as a callable and turns a false result into an
 * EOSError. The system's error code is state of the calling thread, so it is cleared right before
 * the store call and matters only after a failure.
 */
#include "core/util/OrvidSysUtils.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace {

// The record's length as the 32-bit system declares it.
constexpr quint32 kSecurityAttributesLength = 12;

[[noreturn]] void RaiseLastOSError(int ACode) {
#ifdef _WIN32
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in the variable,
    // hence the cast and the LocalFree below. If no message is found the pointer stays null and
    // the reason is empty.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   DWORD(ACode), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString reason = text ? QString::fromWCharArray(text).trimmed() : QString();
    LocalFree(text);
#else
    const QString reason = QString::fromLocal8Bit(std::strerror(ACode));
#endif
    throw EOSError(ACode, QStringLiteral("System Error.  Code: %1.\n%2").arg(ACode).arg(reason));
}

int LastErrorCode() {
#ifdef _WIN32
    const DWORD code = GetLastError();
    // A failure that set no code is reported as access denied, since 0 would read as success.
    return code ? int(code) : ERROR_ACCESS_DENIED;
#else
    return errno ? errno : EACCES;
#endif
}

#ifdef _WIN32
constexpr int kStoreTooLarge = ERROR_FILE_TOO_LARGE;
constexpr int kStoreIsFolder = ERROR_DIRECTORY;
#else
constexpr int kStoreTooLarge = EFBIG;
constexpr int kStoreIsFolder = EISDIR;
#endif

// A store whose file is too large to be read, or a folder where its file belongs, refuses every
// write without an error of the system's own: the last one left over would name something
// unrelated ("File exists"), so the file is named with what is wrong with it.
template <typename Write> void WriteOrRaise(TRegRootKey ARootKey, Write AWrite) {
#ifdef _WIN32
    SetLastError(0);
#else
    errno = 0;
#endif
    if (AWrite())
        return;
    const auto size = platform::registry::OversizedStoreFile(ARootKey);
    // Asked only when the file is not oversized, so at most one of the two cases holds.
    const bool folder = !size && platform::registry::StoreFileIsFolder(ARootKey);
    if (!size && !folder)
        RaiseLastOSError(LastErrorCode());
    const QString file = QDir::toNativeSeparators(platform::registry::StoreFile(ARootKey));
    if (size)
        throw EOSError(kStoreTooLarge,
                       QStringLiteral("设置无法保存：设置文件“%1”过大（%2 字节）").arg(file).arg(*size));
    throw EOSError(kStoreIsFolder, QStringLiteral("设置无法保存：设置文件的位置“%1”是一个文件夹").arg(file));
}

} // namespace

QString GetWindowsUserName() {
#ifdef _WIN32
    wchar_t name[260];
    DWORD size = 260;
    if (!GetUserNameW(name, &size) || size == 0) {
        return {};
    }
    // On success the size counts the closing null, which is left out: for "abc" it is 4, and 3
    // characters are taken.
    return QString::fromWCharArray(name, int(size) - 1);
#else
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size; the fixed size then applies.
    std::vector<char> buffer(bufferSize > 0 ? size_t(bufferSize) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error here: the call returns 0 and leaves the found pointer
    // null. The name lies in the local buffer, so it must be converted to a QString before
    // returning.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) {
        return {};
    }
    return QString::fromLocal8Bit(found->pw_name);
#endif
}

quint32 ReadRegDWord(const QString& AKeyPath, const QString& AValueName, quint32 ADefault, TRegRootKey ARootKey) {
    // Only an empty result gives the default; a stored 0 is returned as 0.
    return platform::registry::ReadDWord(ARootKey, AKeyPath, AValueName).value_or(ADefault);
}

void ReadRegString(const QString& AKeyPath, const QString& AValueName, const QString& ADefault, QString& AValue,
                   TRegRootKey ARootKey) {
    // Four arguments ending in the root key select the overload that returns a QString, so this
    // does not call itself.
    AValue = ReadRegString(AKeyPath, AValueName, ADefault, ARootKey);
}

QString ReadRegString(const QString& AKeyPath, const QString& AValueName, const QString& ADefault,
                      TRegRootKey ARootKey) {
    return platform::registry::ReadString(ARootKey, AKeyPath, AValueName).value_or(ADefault);
}

void WriteRegDWord(const QString& AKeyPath, const QString& AValueName, quint32 AValue, TRegRootKey ARootKey) {
    WriteOrRaise(ARootKey, [&] { return platform::registry::WriteDWord(ARootKey, AKeyPath, AValueName, AValue); });
}

void WriteRegString(const QString& AKeyPath, const QString& AValueName, const QString& AValue, TRegRootKey ARootKey) {
    WriteOrRaise(ARootKey, [&] { return platform::registry::WriteString(ARootKey, AKeyPath, AValueName, AValue); });
}

void WriteRegValues(const QString& AKeyPath, const QList<platform::registry::TValue>& AValues, TRegRootKey ARootKey) {
    WriteOrRaise(ARootKey, [&] { return platform::registry::WriteValues(ARootKey, AKeyPath, AValues); });
}

void CreateInheritableSecurityAttributes(TSecurityAttributes& ASA) {
    // A fixed 4 + 4 + 4 bytes for length, pointer and flag, not sizeof(ASA), which is larger with
    // 64-bit pointers.
    ASA.nLength = kSecurityAttributesLength;
    ASA.lpSecurityDescriptor = nullptr;
    ASA.bInheritHandle = true;
}

void FreeSecurityAttributes(TSecurityAttributes& ASA) {
    // The record holds no descriptor of its own, so there is nothing to release but the pointer.
    ASA.lpSecurityDescriptor = nullptr;
}
