#pragma once

#include <QString>

// How the development server keeps passwords: a salted PBKDF2-HMAC-SHA256 digest, never the text,
// so a store kept in a file (--db) holds nothing a reader could sign in with.
namespace LumoDevPassword {

// "pbkdf2-sha256$<iterations>$<salt, Base64>$<digest, Base64>" of APassword with a fresh salt.
QString Hash(const QString& APassword);
// Whether APassword is the one AStored was made from; false for a malformed AStored.
bool Matches(const QString& AStored, const QString& APassword);

} // namespace LumoDevPassword
