#include "core/vocabulary/LumoTransportBase64.h"

#include <QRandomGenerator>
#include <QTest>

#include <string>

// The transport text's Base64 is strict however long the text: the bulk of a long text goes
// through a faster decoder than its last group, and both must refuse the same things.
class TestLumoTransportBase64 : public QObject {
    Q_OBJECT
private slots:
    void refusesWhatIsNotStrict_data() {
        QTest::addColumn<QByteArray>("text");
        const QByteArray body = LumoTransportBase64::Encode(QByteArray(300, 'x'));
        QTest::newRow("white space first") << (" " + body.mid(1));
        QTest::newRow("white space last of the bulk") << (body.left(395) + " " + body.mid(396));
        QTest::newRow("line break inside") << (body.left(200) + "\n" + body.mid(201));
        QTest::newRow("tab first") << ("\t" + body.mid(1));
        QTest::newRow("padding inside") << (body.left(100) + "=" + body.mid(101));
        QTest::newRow("padding at the start") << ("=" + body.mid(1));
        QTest::newRow("padding before the end of the bulk") << (body.left(395) + "=" + body.mid(396));
        QTest::newRow("minus inside") << (body.left(50) + "-" + body.mid(51));
        QTest::newRow("url alphabet") << (body.left(50) + "_" + body.mid(51));
        QTest::newRow("not a multiple of four") << body.left(399);
        QTest::newRow("three padding characters") << (body.left(396) + "A===");
        QTest::newRow("padding then a letter") << (body.left(396) + "AA=A");
        QTest::newRow("white space at the end") << (body.left(396) + "AAA ");
        QTest::newRow("NUL inside") << (body.left(10) + QByteArray(1, '\0') + body.mid(11));
        QTest::newRow("non-ASCII inside") << (body.left(10) + "\xC3" + body.mid(11));
    }
    void refusesWhatIsNotStrict() {
        QFETCH(QByteArray, text);
        QByteArray out;
        QVERIFY(!LumoTransportBase64::Decode(text, out));
        std::string appended;
        QVERIFY(!LumoTransportBase64::DecodeAppend(text.constData(), std::size_t(text.size()), appended));
    }

    // Every length, short and long, round-trips through both decoders' halves.
    void roundTripsEveryLength() {
        QRandomGenerator random(42);
        for (int n = 0; n < 700; ++n) {
            QByteArray bytes(n, Qt::Uninitialized);
            for (char& c : bytes)
                c = char(random.bounded(256));
            const QByteArray text = LumoTransportBase64::Encode(bytes);
            QCOMPARE(text, bytes.toBase64());
            QByteArray out;
            QVERIFY(LumoTransportBase64::Decode(text, out));
            QCOMPARE(out, bytes);
            std::string appended = "head";
            QVERIFY(LumoTransportBase64::DecodeAppend(text.constData(), std::size_t(text.size()), appended));
            QCOMPARE(QByteArray::fromStdString(appended), "head" + bytes);
        }
    }

    // Decoding over the text's own bytes refuses the same and gives the same bytes, also across
    // the steps the bulk of a long text is decoded in.
    void inPlaceRefusesWhatIsNotStrict_data() { refusesWhatIsNotStrict_data(); }
    void inPlaceRefusesWhatIsNotStrict() {
        QFETCH(QByteArray, text);
        QVERIFY(!LumoTransportBase64::DecodeInPlace(text));
    }

    void inPlaceRefusesInAnyStep() {
        const QByteArray body = LumoTransportBase64::Encode(QByteArray(200000, 'x'));
        for (const qsizetype at :
             {qsizetype(0), qsizetype(32767), qsizetype(32768), qsizetype(100001), body.size() - 5, body.size() - 1}) {
            QByteArray text = body;
            text[at] = '-';
            QVERIFY2(!LumoTransportBase64::DecodeInPlace(text), qPrintable(QString::number(at)));
        }
    }

    void inPlaceRoundTrips() {
        QRandomGenerator random(7);
        for (const int n : {0, 1, 2, 3, 4, 5, 299, 24573, 24574, 24575, 24576, 24577, 49152, 100003, 300001}) {
            QByteArray bytes(n, Qt::Uninitialized);
            for (char& c : bytes)
                c = char(random.bounded(256));
            QByteArray text = LumoTransportBase64::Encode(bytes);
            const QByteArray other = text; // shares the bytes, and must keep them
            QVERIFY(LumoTransportBase64::DecodeInPlace(text));
            QCOMPARE(text, bytes);
            QCOMPARE(other, bytes.toBase64());
        }
    }

    // Each byte outside the alphabet is refused wherever it stands in a long text: in a step of
    // the fast way, in OpenSSL's part, in the last group.
    void refusesEveryByteOutsideTheAlphabet() {
        const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
        const QByteArray body = LumoTransportBase64::Encode(QByteArray(3000, 'x'));
        for (int c = 0; c < 256; ++c) {
            const bool letter = alphabet.contains(char(c));
            for (const qsizetype at :
                 {qsizetype(0), qsizetype(37), qsizetype(2000), body.size() - 20, body.size() - 2}) {
                QByteArray text = body;
                text[at] = char(c);
                QByteArray out;
                QCOMPARE(LumoTransportBase64::Decode(text, out), letter);
                QVERIFY(LumoTransportBase64::DecodeInPlace(text) == letter);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLumoTransportBase64)
#include "tst_LumoTransportBase64.moc"
