#include "core/session/LumoStoredSecret.h"

#include "core/vocabulary/LumoUtils.h"
#include "platform/protect/Protect.h"

#include <QStringDecoder>

#include <zlib.h>

namespace LumoStoredSecret {

namespace {

const QString kMarker = QStringLiteral("P1:");

std::optional<QString> Unprotect(const QString& AStored) {
    if (!AStored.startsWith(kMarker)) {
        return std::nullopt;
    }
    const auto blob = TryBase64Decode(AStored.mid(kMarker.size()));
    const auto data = blob ? platform::protect::Unprotect(*blob) : std::nullopt;
    return data ? QString::fromUtf8(*data) : QString();
}

// zlib stream to its bytes; nothing for input shorter than two bytes, without the zlib header
// byte 0x78, or that does not inflate to its end.
QByteArray Inflate(const QByteArray& AData) {
    if (AData.size() < 2 || quint8(AData[0]) != 0x78) {
        return {};
    }
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        return {};
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData.constData()));
    zs.avail_in = uInt(AData.size());
    QByteArray out;
    char chunk[4096];
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
    } while (rc == Z_OK);
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

QByteArray HexToBytes(const QByteArray& AHex) {
    if (AHex.size() % 2 != 0) {
        return {};
    }
    const QByteArray bytes = QByteArray::fromHex(AHex);
    // fromHex skips what is not a digit; such text is not the earlier form.
    return bytes.size() * 2 == AHex.size() ? bytes : QByteArray();
}

} // namespace

QString Protect(const QString& ASecret) {
    const QByteArray blob = platform::protect::Protect(ASecret.toUtf8());
    return blob.isEmpty() ? QString() : kMarker + Base64Encode(blob);
}

QString ReadPassword(const QString& AStored) {
    if (AStored.isEmpty()) {
        return {};
    }
    if (const auto secret = Unprotect(AStored)) {
        return *secret;
    }
    return DecodeEarlierForm(AStored);
}

QString ReadToken(const QString& AStored) { return Unprotect(AStored).value_or(AStored); }

QString DecodeEarlierForm(const QString& AStored) {
    const QByteArray outer = Inflate(Base64Decode(AStored));
    const QByteArray hex = Inflate(Base64Decode(QByteArrayView(outer)));
    const QByteArray bytes = HexToBytes(hex);
    return QStringDecoder(QStringDecoder::System).decode(bytes);
}

} // namespace LumoStoredSecret
