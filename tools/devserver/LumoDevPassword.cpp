/*
 * Turns a password into a self-describing string and later checks a password against it. Hash
 * records the salt and iteration count beside the digest; Matches reads both back, repeats the
 * derivation and compares the results. Both throw when the derivation fails, while a malformed
 * stored string gives false.
 */
#include "tools/devserver/LumoDevPassword.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace LumoDevPassword {

namespace {

// Used for new hashes only: Matches takes the count from the stored string, so changing this
// leaves existing hashes valid.
constexpr int kIterations = 100000;
constexpr int kDigestBytes = 32;
constexpr int kSaltBytes = 16;
// A kept file could name any count: a bound keeps one sign-in from taking minutes.
constexpr int kMostIterations = 10000000;

QByteArray Digest(const QString& APassword, const QByteArray& ASalt, int AIterations) {
    const QByteArray text = APassword.toUtf8();
    QByteArray digest(kDigestBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(text.constData(), int(text.size()), reinterpret_cast<const unsigned char*>(ASalt.constData()),
                          int(ASalt.size()), AIterations, EVP_sha256(), int(digest.size()),
                          reinterpret_cast<unsigned char*>(digest.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return digest;
}

} // namespace

QString Hash(const QString& APassword) {
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        throw std::runtime_error("no random bytes for a password salt");
    // Base64 has no '$', so splitting on it later gives exactly four parts.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(Digest(APassword, salt, kIterations).toBase64()));
}

bool Matches(const QString& AStored, const QString& APassword) {
    const QStringList parts = AStored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto wanted = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Checked before the costly derivation; the length check also keeps the comparison below,
    // which reads kDigestBytes from both buffers, within the decoded digest.
    if (!ok || iterations < 1 || iterations > kMostIterations || !salt || !wanted ||
        wanted.decoded.size() != kDigestBytes)
        return false;
    const QByteArray digest = Digest(APassword, salt.decoded, iterations);
    // Takes the same time wherever the bytes differ, unlike an ordinary comparison.
    return CRYPTO_memcmp(digest.constData(), wanted.decoded.constData(), size_t(kDigestBytes)) == 0;
}

} // namespace LumoDevPassword
