/*
 * Checks the zlib wrapper in both directions: round trips, the mapping of levels, the recognition
 * of zlib data and the limit on the output size. Expected values come from zlib itself through
 * Deflate or from fixed header bytes. Two kinds of bad input are kept apart: data not recognised
 * as zlib decompresses to nothing without raising, while recognised data with a broken stream
 * raises EZDecompressionError.
 */
#include "core/util/OrvidCompressUtils.h"

#include <QRandomGenerator>
#include <QtTest>

#include <zlib.h>

namespace {

// The fixed seed yields the same bytes in each run, so a failure can be repeated.
QByteArray RandomBytes(qsizetype ASize) {
    QByteArray data(ASize, '\0');
    QRandomGenerator generator(42);
    for (char& c : data) {
        c = char(generator.bounded(256));
    }
    return data;
}

// compressBound gives the largest size the result can have, so the buffer suffices. compress then
// puts the real length into size, and the rest is cut off.
QByteArray Deflate(const QByteArray& AData) {
    QByteArray out(qsizetype(compressBound(uLong(AData.size()))), '\0');
    uLongf size = uLongf(out.size());
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(AData.constData()),
             uLong(AData.size()));
    out.resize(qsizetype(size));
    return out;
}

// True only if this very exception comes with a message and its class name. A normal return gives
// false, and other exceptions pass through and fail the test.
bool RaisesDecompressionError(const QByteArray& AData, qsizetype AMaxSize = ZDefaultMaxDecompressedSize) {
    try {
        ZDecompressStr(AData, AMaxSize);
    } catch (const EZDecompressionError& e) {
        return !e.Message().isEmpty() && e.ClassName() == QStringLiteral("EZDecompressionError");
    }
    return false;
}

} // namespace

class TestOrvidCompressUtils : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("level");
        QTest::newRow("text default") << QByteArray("password1234") << int(zcDefault);
        QTest::newRow("one byte") << QByteArray("a") << int(zcDefault);
        QTest::newRow("stored") << QByteArray("stored as it is") << int(zcNone);
        QTest::newRow("fastest") << QByteArray(5000, 'q') << int(zcFastest);
        QTest::newRow("max") << QByteArray(5000, 'q') << int(zcMax);
        QTest::newRow("level 9") << QByteArray(5000, 'q') << int(zcLevel9);
        // 2 << 20 is 2097152 bytes that hardly shrink, while the 5 MB of the next row unpack to
        // many times their packed size. Together they exercise large input and large output.
        QTest::newRow("incompressible 2 MB") << RandomBytes(2 << 20) << int(zcDefault);
        QTest::newRow("compressible 5 MB") << QByteArray(5 << 20, 'z') << int(zcLevel1);
    }
    void roundTrip() {
        QFETCH(QByteArray, data);
        QFETCH(int, level);
        const QByteArray packed = ZCompressStr(data, TZCompressionLevel(level));
        QVERIFY(IsZlibData(packed));
        QCOMPARE(ZDecompressStr(packed), data);
    }

    // The second byte of a zlib stream names its level class: the default is zlib's own default
    // (6), not the wrapper's second level.
    void levelsMapOntoZlib_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("header");
        QTest::newRow("none") << int(zcNone) << 0x01;
        // Shares 0x01 with the row above, because the header does not distinguish zlib's levels 0
        // and 1.
        QTest::newRow("fastest") << int(zcFastest) << 0x01;
        QTest::newRow("default") << int(zcDefault) << 0x9C;
        QTest::newRow("max") << int(zcMax) << 0xDA;
        QTest::newRow("level 2") << int(zcLevel2) << 0x5E;
        QTest::newRow("level 6") << int(zcLevel6) << 0x9C;
    }
    void levelsMapOntoZlib() {
        QFETCH(int, level);
        QFETCH(int, header);
        const QByteArray packed = ZCompressStr("some text some text", TZCompressionLevel(level));
        QCOMPARE(quint8(packed[0]), quint8(0x78));
        // The top two bits hold the level class, and the low five make both header bytes together
        // a multiple of 31: 0x789C is 30876, or 31 * 996.
        QCOMPARE(quint8(packed[1]), quint8(header));
    }

    void defaultLevelMatchesZlibsCompress() {
        const QByteArray data = QByteArray("0123456789ABCDEF").repeated(100);
        QCOMPARE(ZCompressStr(data), Deflate(data));
        QCOMPARE(ZDecompressStr(Deflate(data)), data);
    }

    // Nothing compresses to nothing, not to the header and checksum zlib would write.
    // Decompression accepts both forms.
    void emptyInAndOut() {
        QCOMPARE(ZCompressStr(QByteArray()), QByteArray());
        QCOMPARE(ZDecompressStr(QByteArray()), QByteArray());
        QCOMPARE(ZDecompressStr(Deflate(QByteArray())), QByteArray()); // a stream of nothing
    }

    void isZlibData_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("zlib");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("x alone") << QByteArray("x") << false;
        // An x and one further byte are enough to be recognised; whether the stream is sound shows
        // only in ZDecompressStr.
        QTest::newRow("x and more") << QByteArray("x?") << true;
        QTest::newRow("upper X") << QByteArray("X\x9c") << false;
        QTest::newRow("gzip") << QByteArray("\x1f\x8b\x08", 3) << false;
    }
    void isZlibData() {
        QFETCH(QByteArray, data);
        QFETCH(bool, zlib);
        QCOMPARE(IsZlibData(data), zlib);
        QCOMPARE(IsZlibData(data.constData(), data.size()), zlib);
        // Not zlib: empty, without raising.
        if (!zlib) {
            QCOMPARE(ZDecompressStr(data), QByteArray());
        }
    }

    // The length of 10 claims data, so the pointer itself has to be tested before a byte is read.
    void nullBufferIsNotZlib() { QVERIFY(!IsZlibData(nullptr, 10)); }

    void corruptStreamsRaise_data() {
        QTest::addColumn<QByteArray>("data");
        const QByteArray good = ZCompressStr(QByteArray("abcdefghij").repeated(50));
        QByteArray flipped = good;
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
        QByteArray badCheck = good;
        // The last byte belongs to the checksum at the end of the stream, so the content still
        // unpacks in full and only the final comparison fails.
        badCheck[badCheck.size() - 1] = char(badCheck[badCheck.size() - 1] ^ 0x01);
        QTest::newRow("garbage after x") << QByteArray("x-not a stream");
        QTest::newRow("bad header check") << QByteArray("x\x9d\x01\x02", 4);
        QTest::newRow("flipped byte") << flipped;
        QTest::newRow("bad checksum") << badCheck;
        // Takes away the four checksum bytes and the last byte of the compressed data.
        QTest::newRow("cut short") << good.left(good.size() - 5);
        QTest::newRow("header only") << good.left(2);
        // 0x78BB is 30907, or 31 * 997, and so passes the header check. Its bit 0x20 asks for a
        // dictionary, which the stream cannot supply.
        QTest::newRow("preset dictionary") << QByteArray("\x78\xbb\x00\x00\x00\x01", 6);
    }
    void corruptStreamsRaise() {
        QFETCH(QByteArray, data);
        QVERIFY(RaisesDecompressionError(data));
    }

    void outputIsBounded() {
        const QByteArray big(10 << 20, '\0');
        const QByteArray bomb = ZCompressStr(big, zcMax);
        QVERIFY(bomb.size() < 20000);
        QVERIFY(RaisesDecompressionError(bomb, 1 << 20));
        // The limit is inclusive: one byte below the real size raises, the exact size passes. The
        // two-byte text below repeats this edge with a small stream.
        QVERIFY(RaisesDecompressionError(bomb, big.size() - 1));
        QCOMPARE(ZDecompressStr(bomb, big.size()), big);
        QVERIFY(RaisesDecompressionError(ZCompressStr("ab"), 1));
        QCOMPARE(ZDecompressStr(ZCompressStr("ab"), 2), QByteArray("ab"));
    }

    // Decompression ends with the stream, so what follows neither raises nor turns up in the
    // result.
    void bytesAfterTheStreamAreIgnored() {
        QCOMPARE(ZDecompressStr(ZCompressStr("payload") + "trailing"), QByteArray("payload"));
    }
};

QTEST_GUILESS_MAIN(TestOrvidCompressUtils)
#include "tst_OrvidCompressUtils.moc"
