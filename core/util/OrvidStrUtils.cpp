/*
 * Converts byte strings to Base64 or hexadecimal text and back. The two HexDecode overloads differ
 * only in how they fetch a character; both run one template loop that maps digits through
 * HexDigitValue. Bad input is handled in two ways: Base64Decode throws for a wrong length and
 * reads unknown characters as zero, while hexadecimal decoding returns false.
 */
#include "core/util/OrvidStrUtils.h"

#include <cstring>

namespace OrvidStrUtils {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The digit's place in the alphabet; characters outside it count as zero bits.
quint32 Base64DigitValue(QChar AChar) {
    const char16_t c = AChar.unicode();
    // memchr compares single bytes, so without the 0x80 limit U+0141 would be cut to 0x41 and pass
    // for "A".
    const void* found = c != 0 && c < 0x80 ? std::memchr(kBase64Alphabet, int(c), 64) : nullptr;
    return found ? quint32(static_cast<const char*>(found) - kBase64Alphabet) : 0;
}

// ADigit gives the value of the digit at an index, negative if it is none. Bytes gather in a local
// array and are handed over only when all pairs are good, so a late failure still leaves AData
// empty.
template <typename Digit> bool DecodeHexDigits(qsizetype ALength, Digit ADigit, QByteArray& AData) {
    AData.clear();
    if (ALength % 2 != 0) {
        return false;
    }
    QByteArray bytes(ALength / 2, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = ADigit(2 * i);
        const int low = ADigit(2 * i + 1);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes[i] = char(high << 4 | low);
    }
    AData = bytes;
    return true;
}

} // namespace

QString Base64Encode(const QByteArray& AData) { return QString::fromLatin1(AData.toBase64()); }

QByteArray Base64Decode(const QString& AText) {
    if (AText.isEmpty()) {
        return {};
    }
    if (AText.size() % 4 != 0) {
        throw EConvertError(QStringLiteral("字符串编码格式非法"));
    }
    qsizetype size = AText.size() / 4 * 3;
    size -= AText.endsWith('=') ? 1 : 0;
    size -= AText.at(AText.size() - 2) == '=' ? 1 : 0;
    QByteArray data;
    data.reserve(AText.size() / 4 * 3);
    for (qsizetype i = 0; i < AText.size(); i += 4) {
        // Four 6-bit values fill 24 bits. "QQ==" gives 16, 16, 0 and 0, so the group is 0x410000;
        // size is 3 - 1 - 1 = 1, and truncate keeps just the top byte, 0x41.
        const quint32 group = Base64DigitValue(AText[i]) << 18 | Base64DigitValue(AText[i + 1]) << 12 |
                              Base64DigitValue(AText[i + 2]) << 6 | Base64DigitValue(AText[i + 3]);
        data += char(group >> 16);
        data += char(group >> 8);
        data += char(group);
    }
    data.truncate(size);
    return data;
}

QString HexEncode(const QByteArray& AData) { return HexEncode(AData.constData(), AData.size()); }

QString HexEncode(const void* ABuffer, qsizetype ALength) {
    // A negative length counts as 0. The loop writes each character of the uninitialized text.
    QString text(2 * qMax<qsizetype>(ALength, 0), Qt::Uninitialized);
    const auto* bytes = static_cast<const unsigned char*>(ABuffer);
    for (qsizetype i = 0; i < ALength; ++i) {
        text[2 * i] = QChar(kHexDigits[bytes[i] >> 4]);
        text[2 * i + 1] = QChar(kHexDigits[bytes[i] & 15]);
    }
    return text;
}

bool HexDecode(const QString& AText, QByteArray& AData) {
    return DecodeHexDigits(
        AText.size(), [&](qsizetype i) { return HexDigitValue(AText[i]); }, AData);
}

bool HexDecode(const char* ABuffer, qsizetype ALength, QByteArray& AData) {
    // Bytes from 0x80 up become U+0080 to U+00FF, which HexDigitValue rejects.
    return DecodeHexDigits(
        qMax<qsizetype>(ALength, 0), [&](qsizetype i) { return HexDigitValue(QChar::fromLatin1(ABuffer[i])); }, AData);
}

int HexDigitValue(QChar AChar) {
    const char16_t c = AChar.unicode();
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace OrvidStrUtils
