#pragma once

#include "platform/rtl/Exception.h"
#include "platform/settings/Registry.h"

#include <QString>

// The user name, registry values (over the settings layer) and security attributes.

// The runtime's error for a failed call of the operating system; carries the system's code.
class EOSError : public platform::Exception {
public:
    EOSError(int AErrorCode, const QString& AMessage) : platform::Exception(AMessage), FErrorCode(AErrorCode) {}
    QString ClassName() const override { return QStringLiteral("EOSError"); }
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

using TRegRootKey = platform::registry::RootKey;

// The signed-in user's name (on Linux the login name of the effective user); empty when the
// system cannot tell.
QString GetWindowsUserName();

// Reads never raise: a missing key or value, or one of the other type, gives the default. A
// text is read at its full length.
quint32 ReadRegDWord(const QString& AKeyPath, const QString& AValueName, quint32 ADefault,
                     TRegRootKey ARootKey = TRegRootKey::CurrentUser);
void ReadRegString(const QString& AKeyPath, const QString& AValueName, const QString& ADefault, QString& AValue,
                   TRegRootKey ARootKey = TRegRootKey::CurrentUser);
QString ReadRegString(const QString& AKeyPath, const QString& AValueName, const QString& ADefault,
                      TRegRootKey ARootKey = TRegRootKey::CurrentUser);

// Writes create the key when missing; a failure raises EOSError.
void WriteRegDWord(const QString& AKeyPath, const QString& AValueName, quint32 AValue,
                   TRegRootKey ARootKey = TRegRootKey::CurrentUser);
void WriteRegString(const QString& AKeyPath, const QString& AValueName, const QString& AValue,
                    TRegRootKey ARootKey = TRegRootKey::CurrentUser);
// Several values of one key as one unit (platform::registry::WriteValues): all of them or none.
void WriteRegValues(const QString& AKeyPath, const QList<platform::registry::TValue>& AValues,
                    TRegRootKey ARootKey = TRegRootKey::CurrentUser);

// The security-attributes record of a kernel object that child processes may inherit, with no
// security descriptor of its own (the object gets the creating process's default security, which
// gives the current user access). On Windows the fields map one to one onto SECURITY_ATTRIBUTES;
// elsewhere handles are not inherited this way and the record only travels through the code.
struct TSecurityAttributes {
    quint32 nLength = 0;
    void* lpSecurityDescriptor = nullptr;
    bool bInheritHandle = false;
};

void CreateInheritableSecurityAttributes(TSecurityAttributes& ASA);
// Releases what the record holds and clears its descriptor.
void FreeSecurityAttributes(TSecurityAttributes& ASA);
