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
};

QTEST_GUILESS_MAIN(TestLumoTransportBase64)
#include "tst_LumoTransportBase64.moc"
