#include "core/transport/text/LumoJsonScan.h"

#include <QtTest>

#include <vector>

namespace {

using TFind = const char* (*)(const char*, const char*);

struct TWay {
    const char* Name;
    TFind Find;
    bool Usable;
};

std::vector<TWay> Ways() {
    return {{"chosen", &LumoJsonScan::FindStop, true},
            {"short first", &LumoJsonScan::FindStopShort, true},
            {"8 bytes", &LumoJsonScan::FindStopWords, true},
            {"16 bytes", &LumoJsonScan::FindStopSse2, LumoJsonScan::HasSse2()},
            {"32 bytes", &LumoJsonScan::FindStopAvx2, LumoJsonScan::HasAvx2()}};
}

bool IsStop(unsigned char c) { return c == '"' || c == '\\' || c < 0x20; }

} // namespace

// Every way of searching a string's plain run finds the same first stop: at every place of a
// run, across and at the ends of its steps, and never at a byte that is no stop (bytes from 0x80
// on, the letters of UTF-8, included).
class TestLumoJsonScan : public QObject {
    Q_OBJECT
private slots:
    void findsTheFirstStop_data() {
        QTest::addColumn<int>("stop");
        QTest::newRow("quote") << int('"');
        QTest::newRow("backslash") << int('\\');
        QTest::newRow("NUL") << 0;
        QTest::newRow("line feed") << int('\n');
        QTest::newRow("unit separator") << 0x1F;
    }
    void findsTheFirstStop() {
        QFETCH(int, stop);
        // Bytes around the stops' values that are no stops.
        const unsigned char plain[] = {' ', '!', '#', '[', ']', 'A', 0x7F, 0x80, 0x9F, 0xBF, 0xC0, 0xE5, 0xFF};
        for (const TWay& way : Ways()) {
            if (!way.Usable)
                continue;
            for (int length = 0; length <= 100; ++length) {
                QByteArray run(length, Qt::Uninitialized);
                for (int i = 0; i < length; ++i)
                    run[i] = char(plain[std::size_t(i) % sizeof plain]);
                const char* b = run.constData();
                QVERIFY2(way.Find(b, b + length) == b + length, way.Name);
                for (int at = 0; at < length; ++at) {
                    QByteArray text = run;
                    text[at] = char(stop);
                    if (at + 3 < length)
                        text[at + 3] = '"'; // a later stop is not the first
                    const char* t = text.constData();
                    const char* found = way.Find(t, t + length);
                    QVERIFY2(found == t + at, qPrintable(QStringLiteral("%1: length %2, stop at %3, found at %4")
                                                             .arg(QLatin1String(way.Name))
                                                             .arg(length)
                                                             .arg(at)
                                                             .arg(found - t)));
                }
            }
        }
    }

    void everyByteValue() {
        for (const TWay& way : Ways()) {
            if (!way.Usable)
                continue;
            for (int c = 0; c < 256; ++c) {
                QByteArray text(64, 'a');
                text[40] = char(c);
                const char* t = text.constData();
                QVERIFY2((way.Find(t, t + text.size()) == t + 40) == IsStop(static_cast<unsigned char>(c)),
                         qPrintable(QStringLiteral("%1: byte %2").arg(QLatin1String(way.Name)).arg(c)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLumoJsonScan)
#include "tst_LumoJsonScan.moc"
