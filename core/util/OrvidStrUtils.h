#pragma once

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QChar>
#include <QString>

// The runtime's conversion error: raised for text that cannot be decoded.
class EConvertError : public platform::Exception {
public:
    using platform::Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EConvertError"); }
};

// Base64 and hexadecimal codecs on byte strings. The unit has a namespace of its own because
// LumoUtils offers Base64 routines of the same names with other rules.
namespace OrvidStrUtils {

// Standard Base64 (RFC 4648 alphabet) with "=" padding and no line breaks.
QString Base64Encode(const QByteArray& AData);
// Empty text gives empty bytes. A length that is not a multiple of 4 raises EConvertError
// "字符串编码格式非法". The result is three quarters of the length, less one for each of the last
// two characters that is "="; a character outside the alphabet counts as zero bits.
QByteArray Base64Decode(const QString& AText);

// Two upper-case hexadecimal digits per byte, high nibble first.
QString HexEncode(const QByteArray& AData);
QString HexEncode(const void* ABuffer, qsizetype ALength);
// One byte per pair of digits (either case), high nibble first. False, with AData emptied, for
// an odd number of characters or a character that is not a hexadecimal digit.
bool HexDecode(const QString& AText, QByteArray& AData);
bool HexDecode(const char* ABuffer, qsizetype ALength, QByteArray& AData);
// 0 to 9 for "0" to "9", 10 to 15 for "A" to "F" and "a" to "f", -1 for anything else.
int HexDigitValue(QChar AChar);

} // namespace OrvidStrUtils
