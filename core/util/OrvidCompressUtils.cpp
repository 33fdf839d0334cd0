/*
 * Packs byte strings into zlib streams and unpacks them, moving input and output through a
 * z_stream in pieces of at most kChunk bytes. ZCompressStr feeds a piece and drains deflate until
 * it has no more to give; ZDecompressStr screens its input with IsZlibData, then refills and
 * drains in one loop while watching the size limit. Once a stream is initialised, a zlib failure
 * ends it before the exception is thrown.
 */
#include "core/util/OrvidCompressUtils.h"

#include <zlib.h>

namespace {

int ZLevel(TZCompressionLevel ALevel) {
    switch (ALevel) {
    case zcNone:
        return Z_NO_COMPRESSION;
    case zcFastest:
        return Z_BEST_SPEED;
    case zcDefault:
        return Z_DEFAULT_COMPRESSION;
    case zcMax:
        return Z_BEST_COMPRESSION;
    default:
        // The numbered levels sit together in the enum, so the distance from zcLevel1 plus one is
        // zlib's own number: zcLevel6 is 9 and zcLevel1 is 4, giving 9 - 4 + 1 = 6.
        return int(ALevel) - int(zcLevel1) + 1;
    }
}

QString ZText(const z_stream& AStream, int ACode) {
    // msg is null when zlib left no detail, and zError then supplies the general text for the
    // code.
    return QStringLiteral("zlib error %1: %2")
        .arg(ACode)
        .arg(QString::fromLatin1(AStream.msg ? AStream.msg : zError(ACode)));
}

// zlib counts in 32-bit units: feed and drain the buffers in chunks it can take.
constexpr qsizetype kChunk = 1 << 20;

} // namespace

QByteArray ZCompressStr(const QByteArray& AData, TZCompressionLevel ALevel) {
    if (AData.isEmpty()) {
        return {};
    }
    if (ALevel < zcNone || ALevel > zcLevel9) {
        throw EZCompressionError(QStringLiteral("zlib error: unknown compression level"));
    }
    z_stream stream{};
    int code = deflateInit(&stream, ZLevel(ALevel));
    if (code != Z_OK) {
        throw EZCompressionError(ZText(stream, code));
    }
    QByteArray out;
    const auto* in = reinterpret_cast<const Bytef*>(AData.constData());
    qsizetype consumed = 0;
    do {
        const qsizetype feed = qMin(kChunk, AData.size() - consumed);
        stream.next_in = const_cast<Bytef*>(in + consumed);
        stream.avail_in = uInt(feed);
        consumed += feed;
        // Only the last piece may carry Z_FINISH. An input of 2.5 MiB goes in as 1, 1 and 0.5 MiB,
        // and just the third finishes the stream.
        const int flush = consumed == AData.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            const qsizetype start = out.size();
            out.resize(start + kChunk);
            stream.next_out = reinterpret_cast<Bytef*>(out.data() + start);
            stream.avail_out = uInt(kChunk);
            code = deflate(&stream, flush);
            // Cuts off the unwritten tail: with 1,048,000 bytes of the chunk still free, 576 are
            // kept.
            out.resize(start + kChunk - qsizetype(stream.avail_out));
            if (code == Z_STREAM_ERROR) {
                // ZText reads the stream, so the text is built before deflateEnd.
                const QString text = ZText(stream, code);
                deflateEnd(&stream);
                throw EZCompressionError(text);
            }
        } while (stream.avail_out == 0 && code != Z_STREAM_END);
    } while (consumed < AData.size());
    const QString text = ZText(stream, code);
    deflateEnd(&stream);
    if (code != Z_STREAM_END) {
        throw EZCompressionError(text);
    }
    return out;
}

bool IsZlibData(const void* ABuffer, qsizetype ALength) {
    // Null and too-short buffers are turned away before the first byte is read. Only that byte is
    // tested, so inflate still has to detect damage.
    return ABuffer && ALength > 1 && static_cast<const char*>(ABuffer)[0] == 'x';
}

bool IsZlibData(const QByteArray& AData) { return IsZlibData(AData.constData(), AData.size()); }

QByteArray ZDecompressStr(const QByteArray& AData, qsizetype AMaxSize) {
    if (!IsZlibData(AData)) {
        return {};
    }
    // A negative limit counts as 0, which keeps the room computed below at one byte or more.
    AMaxSize = qMax<qsizetype>(AMaxSize, 0);
    z_stream stream{};
    int code = inflateInit(&stream);
    if (code != Z_OK) {
        throw EZDecompressionError(ZText(stream, code));
    }
    auto fail = [&](const QString& AText) {
        inflateEnd(&stream);
        throw EZDecompressionError(AText);
    };
    QByteArray out;
    const auto* in = reinterpret_cast<const Bytef*>(AData.constData());
    qsizetype consumed = 0;
    while (code != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            if (consumed == AData.size()) {
                fail(QStringLiteral("zlib error: the stream ends too early"));
            }
            const qsizetype feed = qMin(kChunk, AData.size() - consumed);
            stream.next_in = const_cast<Bytef*>(in + consumed);
            stream.avail_in = uInt(feed);
            consumed += feed;
        }
        // Never more room than the limit leaves, plus one byte to notice going past it.
        const qsizetype room = qMin(kChunk, AMaxSize - out.size() + 1);
        // With a limit of 10 and 8 bytes already out, the room is 3; filling it makes 11 bytes,
        // which the size check refuses.
        const qsizetype start = out.size();
        out.resize(start + room);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + start);
        stream.avail_out = uInt(room);
        code = inflate(&stream, Z_NO_FLUSH);
        out.resize(start + room - qsizetype(stream.avail_out));
        if (code == Z_NEED_DICT || code == Z_DATA_ERROR || code == Z_MEM_ERROR || code == Z_STREAM_ERROR) {
            // Z_NEED_DICT is not an error code in zlib, but no dictionary is supplied here, so it
            // is reported as bad data.
            fail(ZText(stream, code == Z_NEED_DICT ? Z_DATA_ERROR : code));
        }
        // Tested before the loop sees Z_STREAM_END, so a stream that passes the limit in its final
        // step is refused too.
        if (out.size() > AMaxSize) {
            fail(QStringLiteral("zlib error: the data inflates beyond %1 bytes").arg(AMaxSize));
        }
        // No progress despite spare input and room would repeat forever; otherwise the next round
        // brings more of one.
        if (code == Z_BUF_ERROR && stream.avail_in > 0 && stream.avail_out > 0) {
            fail(ZText(stream, code));
        }
    }
    inflateEnd(&stream);
    return out;
}
