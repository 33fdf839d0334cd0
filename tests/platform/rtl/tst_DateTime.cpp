/*
 * Checks TDateTime, a date and time held as a double that counts days from 1899-12-30, with the
 * time of day as the fraction. The tests take it through its conversions: wire text parsed to a
 * value and written back, patterns through Format, and QDateTime in both directions. Values that
 * are no writable date must give an empty text or an invalid QDateTime, and a failed parse must
 * leave its output alone. One last test covers the Exception class.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QtTest>

#include <limits>

using platform::TDateTime;

class TestDateTime : public QObject {
    Q_OBJECT
private slots:
    void dayNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("days");
        QTest::newRow("epoch") << "1899-12-30 00:00:00" << 0.0;
        QTest::newRow("noon") << "1899-12-30 12:00:00" << 0.5;
        QTest::newRow("2019 end") << "2019-12-31 00:00:00" << 43830.0;
        QTest::newRow("2000") << "2000-01-01 06:00:00" << 36526.25;
    }
    // Goes both ways: the text gives the day number, and the number gives the same text. 06:00 is
    // a quarter of a day, hence 36526.25 for 2000-01-01.
    void dayNumbers() {
        QFETCH(QString, text);
        QFETCH(double, days);
        TDateTime dt;
        QVERIFY(TDateTime::TryParseWireText(text, dt));
        QCOMPARE(dt.Value(), days);
        QCOMPARE(dt.ToWireText(), text);
    }
    // A cell of 1e308 read as a day number used to overflow the conversion to days.
    void dayNumbersWithoutADateFormatAsNothing_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("huge") << 1e308;
        QTest::newRow("huge negative") << -1e20;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }
    void dayNumbersWithoutADateFormatAsNothing() {
        QFETCH(double, value);
        const platform::TDateTime when(value);
        QVERIFY(!when.ToQDateTime().isValid());
        QVERIFY(!when.Date().isValid());
        QCOMPARE(when.Format(QStringLiteral("yyyy-mm-dd hh:nn:ss")), QString());
    }
    // Only a date a four-digit year can write is formatted; the text of any other would not read
    // back as the value ("00-1-12-31", "10000-01-01", "0000-00-00 -1:-1:-1").
    void formatsOnlyFourDigitYears_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("first day of year 1") << -693593.0 << "0001-01-01 00:00:00";
        QTest::newRow("the day before it") << -693594.0 << "";
        QTest::newRow("last second of 9999") << 2958465.0 + 86399.0 / 86400.0 << "9999-12-31 23:59:59";
        QTest::newRow("first day of 10000") << 2958466.0 << "";
        // A tenth of a millisecond before year 10000. Doubles of this size lie about 0.04 ms
        // apart, so the value is still below 2958466, but rounding to whole milliseconds carries
        // it over the limit.
        QTest::newRow("rounds up into 10000") << 2958466.0 - 0.1 / 86400000.0 << "";
        QTest::newRow("1e308") << 1e308 << "";
        QTest::newRow("-1e308") << -1e308 << "";
        QTest::newRow("1e20") << 1e20 << "";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
    }
    void formatsOnlyFourDigitYears() {
        QFETCH(double, value);
        QTEST(TDateTime(value).ToWireText(), "text");
        QTEST(TDateTime(value).Format(QStringLiteral("yyyy-mm-dd hh:nn:ss")), "text");
    }

    // The wire text is written without reading the pattern; it is the pattern's text all the same.
    void wireTextIsThePatternsText_data() {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("step");
        QTest::newRow("year 1, by odd fractions of days") << -693593.0 << 0.7310417;
        // 0.0003125 of a day is 27 seconds; 2000 steps cover about 15 hours, so the values stay
        // negative.
        QTest::newRow("before the epoch, by odd seconds") << -30.0 << 0.0003125;
        QTest::newRow("these years, by hours and odd seconds") << 45000.0 << 0.0417245;
        // 1999 steps of about 5.3 seconds end near 02:56 on 9999-12-31, within the last day that
        // can be written.
        QTest::newRow("near the end of 9999") << 2958465.0 << 0.0000613;
    }
    void wireTextIsThePatternsText() {
        QFETCH(double, first);
        QFETCH(double, step);
        for (int i = 0; i < 2000; ++i) {
            const TDateTime when(first + i * step);
            QCOMPARE(when.ToWireText(), when.Format(QStringLiteral("yyyy-mm-dd hh:nn:ss")));
        }
    }

    void unsetReturnTimeConstant() {
        // 0.99999 of a day is 86399.136 seconds, so the text stops at 23:59:59 and drops the 136
        // ms.
        QCOMPARE(TDateTime(43830.99999).ToWireText(), QStringLiteral("2019-12-31 23:59:59"));
    }
    void rejectsNonDates_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "yesterday";
        QTest::newRow("month 13") << "2020-13-01 00:00:00";
        QTest::newRow("feb 30") << "2020-02-30";
        QTest::newRow("hour 24") << "2020-01-01 24:00:00";
    }
    void rejectsNonDates() {
        QFETCH(QString, text);
        // Starts from 5.0 so that a parser which clears or half fills its output on failure is
        // noticed.
        TDateTime dt(5.0);
        QVERIFY(!TDateTime::TryParseWireText(text, dt));
        QCOMPARE(dt.Value(), 5.0);
    }
    // "mm" means minutes straight after "hh" and the month elsewhere, while "nn" is minutes here.
    // Month 3 and minute 5 differ so that a mix-up shows: "hh:mm" would give 09:03.
    void formatPatterns() {
        const TDateTime dt = TDateTime::FromDateTime(2024, 3, 7, 9, 5, 4);
        QCOMPARE(dt.Format("yy.mm.dd hh:nn:ss"), QStringLiteral("24.03.07 09:05:04"));
        QCOMPARE(dt.Format("hh:mm"), QStringLiteral("09:05"));
        QCOMPARE(dt.Format("yyyymmdd"), QStringLiteral("20240307"));
    }
    void qdatetimeRoundTrip() {
        // The fraction of a day may hold 999 ms slightly too low, so the way back has to round to
        // the millisecond. An invalid QDateTime becomes 0.0, the same value as the epoch.
        const QDateTime q(QDate(2023, 6, 1), QTime(23, 59, 59, 999), Qt::LocalTime);
        QCOMPARE(TDateTime::FromQDateTime(q).ToQDateTime(), q);
        QCOMPARE(TDateTime::FromQDateTime(QDateTime()).Value(), 0.0);
    }
    void exceptionNamesItsClass() {
        platform::Exception e(QStringLiteral("坏了"));
        // The class name comes without its namespace, and what() holds UTF-8.
        QCOMPARE(platform::ExceptionClassName(e), QStringLiteral("Exception"));
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("坏了"));
    }
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_DateTime.moc"
