#pragma once

#include "platform/rtl/Exception.h"

#include <QByteArray>

// zlib streams of byte strings.

// The compression levels of the zlib wrapper, in its order: none, fastest, zlib's default, max,
// then the levels 1 to 9.
enum TZCompressionLevel {
    zcNone,
    zcFastest,
    zcDefault,
    zcMax,
    zcLevel1,
    zcLevel2,
    zcLevel3,
    zcLevel4,
    zcLevel5,
    zcLevel6,
    zcLevel7,
    zcLevel8,
    zcLevel9
};

class EZLibError : public platform::Exception {
public:
    using platform::Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EZLibError"); }
};

class EZCompressionError : public EZLibError {
public:
    using EZLibError::EZLibError;
    QString ClassName() const override { return QStringLiteral("EZCompressionError"); }
};

class EZDecompressionError : public EZLibError {
public:
    using EZLibError::EZLibError;
    QString ClassName() const override { return QStringLiteral("EZDecompressionError"); }
};

// The most ZDecompressStr inflates unless told otherwise: stored data of this program is small,
// and a few bytes of hostile input must not become gigabytes.
inline constexpr qsizetype ZDefaultMaxDecompressedSize = 64 * 1024 * 1024;

// Empty input gives empty output; otherwise the zlib stream of the data. Raises
// EZCompressionError when zlib fails.
QByteArray ZCompressStr(const QByteArray& AData, TZCompressionLevel ALevel = zcDefault);

// True when the data is longer than one byte and begins with "x" (0x78, the first byte of a
// zlib stream with the usual window size).
bool IsZlibData(const void* ABuffer, qsizetype ALength);
bool IsZlibData(const QByteArray& AData);

// The inflated data when IsZlibData holds, else empty. A corrupt or cut-off stream, or one that
// would inflate beyond AMaxSize bytes, raises EZDecompressionError. Bytes after the end of the
// stream are ignored.
QByteArray ZDecompressStr(const QByteArray& AData, qsizetype AMaxSize = ZDefaultMaxDecompressedSize);
