/*
 * Checks the Base64 and hex helpers against fixed vectors. Most tests come as pairs: the `_data`
 * slot fills a table, and QtTest then runs the slot of the same name once per row, which fetches
 * the columns by name. Base64 text of a bad length raises EConvertError, while hex decoding
 * reports bad input through its return value and leaves the output empty. The slots share no
 * state, so their order does not matter.
 */
#include "core/util/OrvidStrUtils.h"

#include <QtTest>

using namespace OrvidStrUtils;

class TestOrvidStrUtils : public QObject {
    Q_OBJECT
private slots:
    void base64Vectors_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // RFC 4648, section 10.
        QTest::newRow("empty") << QByteArray() << "";
        // The byte 0x66 is 011001 10; filled up with zero bits it gives 25 and 32, so Z and g, and
        // two padding signs complete the group of four.
        QTest::newRow("f") << QByteArray("f") << "Zg==";
        QTest::newRow("fo") << QByteArray("fo") << "Zm8=";
        QTest::newRow("foo") << QByteArray("foo") << "Zm9v";
        QTest::newRow("foob") << QByteArray("foob") << "Zm9vYg==";
        QTest::newRow("fooba") << QByteArray("fooba") << "Zm9vYmE=";
        QTest::newRow("foobar") << QByteArray("foobar") << "Zm9vYmFy";
        // These 24 bits split into 62, 63, 62, 63, the two values whose letters differ between the
        // standard and the URL-safe alphabet.
        QTest::newRow("plus and slash") << QByteArray("\xfb\xff\xbf", 3) << "+/+/";
        QTest::newRow("zero bytes") << QByteArray(2, '\0') << "AAA=";
        QTest::newRow("utf-8") << QStringLiteral("锁").toUtf8() << "6ZSB";
    }
    void base64Vectors() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Base64Encode(bytes), text);
        QCOMPARE(Base64Decode(text), bytes);
    }

    void base64RoundTripsEveryByteWithoutLineBreaks() {
        QByteArray all;
        for (int i = 0; i < 256; ++i) {
            all += char(i);
        }
        const QString text = Base64Encode(all);
        // 256 bytes are 85 full groups of three plus one byte, so 86 groups of four characters.
        // Line breaks would make the text longer.
        QCOMPARE(text.size(), 344);
        QVERIFY(!text.contains('\n') && !text.contains('\r'));
        QCOMPARE(Base64Decode(text), all);
    }

    void base64BadLengthRaises_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << "Q";
        QTest::newRow("2") << "QQ";
        QTest::newRow("3") << "QQ=";
        QTest::newRow("5") << "QUJDR";
        // The newline counts as a fifth character, so wrapped text has to be joined before it is
        // decoded.
        QTest::newRow("line break") << "Zm9v\n";
    }
    void base64BadLengthRaises() {
        QFETCH(QString, text);
        try {
            Base64Decode(text);
            QFAIL("no exception");
        } catch (const EConvertError& e) {
            QCOMPARE(e.Message(), QStringLiteral("字符串编码格式非法"));
            QCOMPARE(e.ClassName(), QStringLiteral("EConvertError"));
        }
    }

    // Each group yields three bytes less one per padding sign. In "QQ==" both Q are 010000, so the
    // first eight bits are 0x41, "A". In "Q!==" the second six bits are zero, which leaves 0x40,
    // "@".
    void base64PaddingDecidesTheLength_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two padding signs") << "QQ==" << QByteArray("A");
        QTest::newRow("one padding sign") << "QUI=" << QByteArray("AB");
        QTest::newRow("no padding") << "QUJD" << QByteArray("ABC");
        // Characters outside the alphabet are not rejected; they count as zero bits.
        QTest::newRow("outside the alphabet") << "Q!==" << QByteArray("@");
    }
    void base64PaddingDecidesTheLength() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Base64Decode(text), bytes);
    }

    void hexEncode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("0A FF") << QByteArray("\x0a\xff", 2) << "0AFF";
        QTest::newRow("high nibble first") << QByteArray("\x12\x3c", 2) << "123C";
        QTest::newRow("zero") << QByteArray(1, '\0') << "00";
    }
    void hexEncode() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(HexEncode(bytes), text);
        QCOMPARE(HexEncode(bytes.constData(), bytes.size()), text);
    }

    void hexDecode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lower case") << "0aff" << true << QByteArray("\x0a\xff", 2);
        QTest::newRow("upper case") << "0AFF" << true << QByteArray("\x0a\xff", 2);
        QTest::newRow("mixed") << "aB09" << true << QByteArray("\xab\x09", 2);
        QTest::newRow("empty") << "" << true << QByteArray();
        QTest::newRow("odd length") << "0af" << false << QByteArray();
        QTest::newRow("not a digit") << "0g" << false << QByteArray();
        QTest::newRow("blank") << "0 " << false << QByteArray();
        // Unicode classes these characters as digits, so a check built on QChar::digitValue would
        // let them through.
        QTest::newRow("full-width digit") << QStringLiteral("０１") << false << QByteArray();
    }
    void hexDecode() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QByteArray, bytes);
        // The old content shows that a success replaces the output and a failure empties it.
        QByteArray out("stale");
        QCOMPARE(HexDecode(text, out), ok);
        QCOMPARE(out, bytes);
        const QByteArray latin = text.toLatin1();
        out = "stale";
        // toLatin1 cannot keep the full-width digits, so that row skips the byte overload; the
        // other rows must give the same result through both.
        if (text == QString::fromLatin1(latin)) {
            QCOMPARE(HexDecode(latin.constData(), latin.size(), out), ok);
            QCOMPARE(out, bytes);
        }
    }

    void hexDigitValue_data() {
        QTest::addColumn<QChar>("digit");
        QTest::addColumn<int>("value");
        QTest::newRow("0") << QChar('0') << 0;
        QTest::newRow("9") << QChar('9') << 9;
        QTest::newRow("A") << QChar('A') << 10;
        QTest::newRow("f") << QChar('f') << 15;
        QTest::newRow("F") << QChar('F') << 15;
        // G follows F and / precedes 0 in ASCII, so these two rows catch a range check that is off
        // by one.
        QTest::newRow("G") << QChar('G') << -1;
        QTest::newRow("/") << QChar('/') << -1;
    }
    void hexDigitValue() {
        QFETCH(QChar, digit);
        QFETCH(int, value);
        QCOMPARE(HexDigitValue(digit), value);
    }
};

// This main needs no display. The moc include below is required because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestOrvidStrUtils)
#include "tst_OrvidStrUtils.moc"
