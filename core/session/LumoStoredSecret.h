#pragma once

#include <QString>

// The stored text of the secrets the session keeps between runs. Secrets are written only in the
// protected form of the per-user data protection: "P1:" followed by Base64 of the protected bytes
// (":" is outside the Base64 alphabet, so no earlier value looks like it).
namespace LumoStoredSecret {

// The stored text of ASecret; empty when protection is not available (never the clear text).
QString Protect(const QString& ASecret);

// The stored text of ASecret, for a value about to be written. When protection cannot be used
// (a damaged or unsafe key), why goes to the event log and ELumoException raises with a text for
// the user that names the key file and the way out (remove it, and a new key is made), so that
// the caller writes nothing over the earlier values.
QString ProtectForStore(const QString& ASecret);
// What ProtectForStore raises, for a caller that protects with Protect and wrote what needs no
// key: the text says the token was not stored and that the remembered password is forgotten, as
// the user asked.
[[noreturn]] void RaiseTokenNotStored();
// Logs why a stored protected value cannot be read when the key is the cause; nothing otherwise.
void ReportUnreadable(const QString& AStored, const QString& AValueName);

// A stored password: the protected form, else the earlier stored form (Base64, zlib, Base64,
// zlib, hexadecimal text of the password's bytes in the system's 8-bit code page). A value that
// is neither, or was protected for another user, gives an empty text.
QString ReadPassword(const QString& AStored);

// A stored token: the protected form, else the value as it stands (earlier versions wrote the
// token in the clear; it is never written so again).
QString ReadToken(const QString& AStored);

// The earlier stored form alone; empty for anything malformed.
QString DecodeEarlierForm(const QString& AStored);

} // namespace LumoStoredSecret
