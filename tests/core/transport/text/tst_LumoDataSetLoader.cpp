/*
 * Checks the loading of Base64-wrapped JSON arrays into an in-memory table, and the way back.
 * Well-formed text adds one row per array element and converts its values by the kind of the table
 * field. Two sorts of bad input are kept apart: malformed text changes nothing and raises nothing,
 * while a well-formed value that does not fit its field raises an exception and leaves the earlier
 * rows in place. Most tests fill the table through AddFields and load through Error, which turns
 * an exception into text that can be compared.
 */
#include "core/transport/text/LumoDataUtils.h"
#include "core/transport/text/LumoMapperErrors.h"

#include <QtTest>

using platform::TDateTime;
using platform::TMemTableEh;

namespace {

QByteArray B64(const QByteArray& json) { return json.toBase64(); }

// One field of each kind the table text knows.
void AddFields(TMemTableEh& t) {
    // The order fixes the field numbers that the tests use, from 0 for Name to 8 for Clock, so a
    // new field belongs at the end.
    t.AddField(u"Name"_qs, platform::ftWideString);
    t.AddField(u"Count"_qs, platform::ftInteger);
    t.AddField(u"Big"_qs, platform::ftLargeint);
    t.AddField(u"Ok"_qs, platform::ftBoolean);
    t.AddField(u"Price"_qs, platform::ftFloat);
    t.AddField(u"Day"_qs, platform::ftDate);
    t.AddField(u"At"_qs, platform::ftDateTime);
    t.AddField(u"Data"_qs, platform::ftBlob);
    t.AddField(u"Clock"_qs, platform::ftTime);
}

// Gives "class:message" for a platform exception and an empty string otherwise. Malformed text
// raises nothing either, so an empty result does not prove that rows were added; the tests check
// the record count or the values as well.
QString Error(TMemTableEh& t, const QByteArray& json) {
    try {
        TLumoDataUtils::LoadDataSetFromJsonData(t, B64(json));
    } catch (const platform::Exception& e) {
        return e.ClassName() + QLatin1Char(':') + e.Message();
    }
    return QString();
}

} // namespace

class TestLumoDataSetLoader : public QObject {
    Q_OBJECT
private slots:
    void valuesByFieldType() {
        TMemTableEh t;
        AddFields(t);
        const QString error =
            Error(t, "[{\"Name\":\"中\\\"x\","
                     R"("Count":3.9,"Big":9007199254740993,"Ok":true,"Price":1.25,)"
                     R"("Day":"2020-02-29","At":"2020-02-29 10:11:12","Data":"AAE=","Clock":"10:00:00"}])");
        QCOMPARE(error, QString());
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(t.AsString(0, 0), u"中\"x"_qs);
        QCOMPARE(t.AsInteger(0, 1), 3); // integer part
        // This is 2^53 + 1, which a double cannot hold, so the value must reach the field without
        // passing through floating point.
        QCOMPARE(t.AsInteger(0, 2), Q_INT64_C(9007199254740993));
        QCOMPARE(t.AsBoolean(0, 3), true);
        QCOMPARE(t.AsFloat(0, 4), 1.25);
        QCOMPARE(t.AsDateTime(0, 5).Value(), TDateTime::FromDate(2020, 2, 29).Value());
        QCOMPARE(t.AsDateTime(0, 6).Value(), TDateTime::FromDateTime(2020, 2, 29, 10, 11, 12).Value());
        // The length is given because the first byte is zero and would otherwise end the text.
        QCOMPARE(t.AsBytes(0, 7), QByteArray("\x00\x01", 2));
        QVERIFY(t.IsNull(0, 8)); // time-only fields are left as the append left them
    }

    void nullAndMissingClear() {
        TMemTableEh t;
        AddFields(t);
        QCOMPARE(Error(t, R"([{"Name":null,"Ok":null,"At":null},{}])"), QString());
        QCOMPARE(t.RecordCount(), 2);
        // A null and a missing key come to the same thing, and the empty object still makes a row
        // of its own.
        for (int row = 0; row < 2; ++row) {
            for (int f = 0; f < t.FieldCount(); ++f) {
                QVERIFY(t.IsNull(row, f));
            }
        }
    }

    void keysExactFirstWins() {
        TMemTableEh t;
        t.AddField(u"Name"_qs, platform::ftString);
        // The key "name" does not match the field Name, so "first" is the first match and the
        // later "second" is ignored. "NAME" in the next row matches nothing and the field stays
        // null.
        QCOMPARE(Error(t, R"([{"name":"lower","Name":"first","Name":"second"},{"NAME":"x"}])"), QString());
        QCOMPARE(t.AsString(0, 0), u"first"_qs);
        QVERIFY(t.IsNull(1, 0));
    }

    void failures_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("error");
        // Raised when the JSON type is wrong for the field. A Boolean field is the exception to
        // this: it reports the mapper error with its field name.
        const QString cast = u"EInvalidCast:Invalid class typecast"_qs;
        QTest::newRow("Boolean 1") << QByteArray(R"({"Ok":1})") << u"ELumoMapperException:Invalid JSON for field Ok"_qs;
        QTest::newRow("Boolean text") << QByteArray(R"({"Ok":"true"})")
                                      << u"ELumoMapperException:Invalid JSON for field Ok"_qs;
        QTest::newRow("date slashes") << QByteArray(R"({"Day":"2020/01/01"})")
                                      << u"ELumoMapperException:Invalid ISO Date String"_qs;
        QTest::newRow("date-time slashes")
            << QByteArray(R"({"At":"2020/01/01 00:00:00"})") << u"ELumoMapperException:Invalid ISO DateTime String"_qs;
        // A date-time field wants the time as well; the date alone is not filled up with midnight.
        QTest::newRow("date-time date only")
            << QByteArray(R"({"At":"2020-01-01"})") << u"ELumoMapperException:Invalid ISO DateTime String"_qs;
        QTest::newRow("string from number") << QByteArray(R"({"Name":5})") << cast;
        QTest::newRow("integer from string") << QByteArray(R"({"Count":"5"})") << cast;
        QTest::newRow("float from string") << QByteArray(R"({"Price":"1.5"})") << cast;
        QTest::newRow("date from number") << QByteArray(R"({"Day":43000})") << cast;
        QTest::newRow("row not an object") << QByteArray("5") << cast;
        QTest::newRow("blob not base64") << QByteArray(R"({"Data":"A"})")
                                         << u"ELumoMapperException:Invalid JSON for field Data"_qs;
    }
    void failures() {
        QFETCH(QByteArray, row);
        QFETCH(QString, error);
        TMemTableEh t;
        AddFields(t);
        // The failing row stands between two good ones, so a count of 1 shows both that it was
        // taken out again and that loading stopped there.
        QCOMPARE(Error(t, "[{\"Name\":\"kept\"}," + row + ",{\"Name\":\"never\"}]"), error);
        // Rows before the failing one stay; the failing row is not kept.
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(t.AsString(0, 0), u"kept"_qs);
    }

    void notAnArrayLeavesTableUntouched_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("object") << B64(R"({"Name":"x"})");
        QTest::newRow("invalid json") << B64(R"([{"Name":"x"})");
        QTest::newRow("not base64") << QByteArray("W10");
        QTest::newRow("empty") << QByteArray();
        // Malformed only after many good rows: nothing of them is kept.
        QByteArray rows = "[";
        // The text ends in a comma after 200 good rows, so the rows below continue the array and
        // break it late.
        for (int i = 0; i < 200; ++i)
            rows += R"({"Name":"r","Count":1},)";
        QTest::newRow("members without a comma late") << B64(rows + R"({"Name":"x" "Count":1}])");
        QTest::newRow("comma before the first member late") << B64(rows + R"({,"Name":"x"}])");
        QTest::newRow("two commas between rows late") << B64(rows + R"({"Name":"x"},,{"Name":"y"}])");
        QTest::newRow("trailing comma") << B64(rows + R"({"Name":"x"},])");
        QTest::newRow("text after the array") << B64(rows + R"({"Name":"x"}] x)");
        // No field is called Other, yet its value must still be valid JSON.
        QTest::newRow("bad literal in a skipped key") << B64(rows + R"({"Other":nul}])");
        QTest::newRow("bad number in a stored field") << B64(rows + R"({"Count":01}])");
        QTest::newRow("unclosed nesting in a skipped key") << B64(rows + R"({"Other":[{"a":1}}])");
        // A value that does not fit its field, but the text is malformed after it: untouched and
        // no failure, as for any malformed text.
        QTest::newRow("a bad value, then malformed text") << B64(rows + R"({"Ok":1},{"Name":"x"])");
    }
    void notAnArrayLeavesTableUntouched() {
        QFETCH(QByteArray, text);
        TMemTableEh t;
        t.AddField(u"Name"_qs, platform::ftString);
        t.AddField(u"Count"_qs, platform::ftInteger);
        t.AddField(u"Ok"_qs, platform::ftBoolean);
        t.SetText(t.AppendRow(), 0, u"old"_qs);
        // Called without the Error helper, so an exception would fail the test by itself.
        TLumoDataUtils::LoadDataSetFromJsonData(t, text);
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(t.AsString(0, 0), u"old"_qs);
    }

    // Of two values in a row that do not fit their fields, the one of the earlier field fails,
    // whichever comes first in the text.
    void theFirstFieldThatFailsIsReported() {
        TMemTableEh t;
        AddFields(t);
        // Values are converted in the order of the table's fields: Ok is field 3 and Day is field
        // 5, so Ok is reported although Day stands first in the text.
        QCOMPARE(Error(t, R"([{"Name":"a"},{"Day":"2020/01/01","Ok":1,"Name":"b"}])"),
                 u"ELumoMapperException:Invalid JSON for field Ok"_qs);
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(t.AsString(0, 0), u"a"_qs);
    }

    void rowsAreAppended() {
        TMemTableEh t;
        t.AddField(u"Name"_qs, platform::ftString);
        // Both entry points add to the rows already there: one row, then two more, makes three.
        TLumoDataUtils::LoadDataSetFromDataList(t, B64(R"([{"Name":"a"}])"));
        TLumoDataUtils::LoadDataSetFromJsonData(t, B64(R"([{"Name":"b"},{"Name":"c"}])"));
        QCOMPARE(t.RecordCount(), 3);
        QCOMPARE(t.AsString(2, 0), u"c"_qs);
    }

    void saveWritesLowerCaseKeys() {
        TMemTableEh t;
        AddFields(t);
        const int row = t.AppendRow();
        t.SetText(row, 0, u"a\"b"_qs);
        t.SetInteger(row, 1, 7);
        t.SetBoolean(row, 3, false);
        t.SetDateTime(row, 6, TDateTime::FromDateTime(2021, 1, 2, 3, 4, 5));
        t.SetBytes(row, 7, QByteArray("\x00\x01", 2));
        const QByteArray json = QByteArray::fromBase64(TLumoDataUtils::SaveDataSetToJsonData(t));
        // Fields never set are written as null, while the time-only Clock does not appear at all.
        // Loading matches keys exactly, so this text reads back into fields whose names are in
        // lower case.
        QCOMPARE(json, QByteArray("[{\"name\":\"a\\\"b\","
                                  R"("count":7,"big":null,"ok":false,"price":null,"day":null,)"
                                  R"("at":"2021-01-02 03:04:05","data":"AAE="}])"));
    }
};

QTEST_GUILESS_MAIN(TestLumoDataSetLoader)
#include "tst_LumoDataSetLoader.moc"
