/*
 * Checks the codec between wire objects and Base64-wrapped JSON, mostly on one request class that
 * has a property of each kind. Reading first depends on the text as a whole: if it is malformed
 * anywhere, the object stays as it was and nothing is raised. In well-formed text the values are
 * taken in text order until one is refused with an exception, and what was read before it stays.
 * Further tests cover writing, bodies handed over by move, and large texts that should be used in
 * place. The helpers fill a request with old values first, so that "untouched" and "set to empty"
 * give different results.
 */
#include "core/transport/text/LumoDataUtils.h"
#include "core/transport/text/LumoMapperErrors.h"
#include "tests/core/transport/text/WireFixtures.h"

#include <QtTest>

#include <nlohmann/json.hpp>

using platform::TDateTime;

namespace {

// Pairs a table text with a Boolean, so that a list item can take over a large text and then fail
// on the property after it.
class TTableItem : public TLumoBaseData {
    // clang-format off
    LUMO_WIRE_CLASS(TTableItem, TLumoBaseData,
        (QByteArray, Rows),
        (bool, Flag))
    // clang-format on
};

class TTableItems : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TTableItems, TLumoBaseResponse,
        (TLumoObjectList<TTableItem>, Items))
    // clang-format on
};

QByteArray B64(const QByteArray& json) { return json.toBase64(); }

// QByteArray::fromBase64 skips characters it does not know, unlike the strict reader under test,
// so it serves here for looking at written output.
QByteArray Decode(const QByteArray& text) { return QByteArray::fromBase64(text); }

// The property's value as text, for comparing read results in one column.
QString ValueText(const TFixtureRequest& r, const QString& key) {
    // Enumerations are shown as ordinals, sets as their bit value and lists as their item count. A
    // key that is not handled gives "?", which no row expects, so a new row needs a branch here.
    if (key == u"Text")
        return r.Text();
    if (key == u"Number")
        return QString::number(r.Number());
    if (key == u"Big")
        return QString::number(r.Big());
    if (key == u"Flag")
        return r.Flag() ? QStringLiteral("true") : QStringLiteral("false");
    if (key == u"Kind")
        return QString::number(static_cast<int>(r.Kind()));
    if (key == u"Roles")
        return QString::number(r.Roles().Bits());
    if (key == u"When")
        return r.When().IsZero() ? QStringLiteral("0") : r.When().ToWireText();
    if (key == u"Table")
        return QString::fromLatin1(r.Table());
    if (key == u"Groups")
        return QString::number(r.Groups().Count());
    if (key == u"Entity")
        return r.Entity().Label();
    return QStringLiteral("?");
}

// Non-default values in the request's properties of single values.
void SetOldValues(TFixtureRequest& r) {
    r.SetText(u"old"_qs);
    r.SetNumber(5);
    r.SetBig(5);
    r.SetFlag(true);
    // atLostApply has the ordinal 4, the value that rows with a refused Kind expect to find again.
    r.SetKind(atLostApply);
    r.SetRoles(TLumoUserRoleTypeSet{urAdmin});
    // Day 0 is 1899-12-30, so 1.5 reads as 1899-12-31 12:00:00, the text expected wherever a date
    // is refused.
    r.SetWhen(TDateTime(1.5));
    r.SetTable("old");
    r.Entity().SetLabel(u"old"_qs);
}

// Reads {"<key>": <value>} into a request whose properties hold non-default values first, so
// that "left as it was" and "set to empty" stay apart.
QString ReadOne(const QString& key, const QByteArray& value, QString* error) {
    // Sets the error when the load throws and leaves it alone otherwise, so the caller passes an
    // empty string. The property is returned in both cases, which lets a row state what a refused
    // value leaves behind.
    TFixtureRequest r;
    SetOldValues(r);
    try {
        TLumoDataUtils::LoadDataObjectFromJsonData(r, B64("{\"" + key.toUtf8() + "\":" + value + "}"));
    } catch (const platform::Exception& e) {
        *error = e.ClassName() + QLatin1Char(':') + e.Message();
    }
    return ValueText(r, key);
}

// Members that set a new value in every property kind, for texts that go wrong after them.
const QByteArray kEveryProperty =
    "{\"Text\":\"new\",\"Number\":1,\"Big\":2,\"Flag\":false,\"Kind\":1,\"Roles\":3,\"When\":\"2020-01-01 00:00:00\","
    "\"Table\":\"new\",\"Entity\":{\"Label\":\"new\",\"Inner\":{\"Name\":\"new\",\"Count\":4}},"
    "\"Groups\":[{\"Title\":\"g\",\"Items\":[{\"Name\":\"i\"}]}],\"renamedList\":[{}]";

// A request whose every property holds a value that no text above writes.
void SetOld(TFixtureRequest& r) {
    // The old values must differ from those in kEveryProperty; where they are equal, a property
    // that was overwritten by mistake would go unnoticed.
    SetOldValues(r);
    r.Entity().Inner().SetName(u"old"_qs);
    r.Groups().Add().SetTitle(u"old"_qs);
    r.Renamed().Add().SetCount(5);
}

// The result is valid JSON with exactly the given number of levels: Nested(2) is [[]].
QByteArray Nested(int arrays) { return QByteArray(arrays, '[') + QByteArray(arrays, ']'); }

} // namespace

class TestLumoDataUtils : public QObject {
    Q_OBJECT
private slots:
    void readingRules_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        // An empty error means that the value was read. In rows with an error the expected column
        // holds what the property keeps, which for single values is the old one from SetOldValues.
        QTest::addColumn<QString>("error");
        const QString none;
        const QString badBool = u"ELumoMapperException:Invalid value for property Flag"_qs;
        const QString badKind = u"ELumoMapperException:Invalid value for property Kind"_qs;
        const QString badDate = u"ELumoMapperException:Invalid ISO DateTime String"_qs;
        const QString cast = u"EInvalidCast:Invalid class typecast"_qs;
        // string
        QTest::newRow("string/string") << "Text" << QByteArray("\"abc\"") << "abc" << none;
        QTest::newRow("string/integer") << "Text" << QByteArray("42") << "42" << none;
        // A number read into a string keeps its spelling, so it must not be parsed and printed
        // again: 3.0 would turn into 3.
        QTest::newRow("string/float text kept") << "Text" << QByteArray("3.0") << "3.0" << none;
        QTest::newRow("string/exponent text kept") << "Text" << QByteArray("-1.5e3") << "-1.5e3" << none;
        // From here a value that is neither string nor number empties the property without an
        // error.
        QTest::newRow("string/null") << "Text" << QByteArray("null") << "" << none;
        QTest::newRow("string/true") << "Text" << QByteArray("true") << "" << none;
        QTest::newRow("string/object") << "Text" << QByteArray("{\"a\":1}") << "" << none;
        QTest::newRow("string/array") << "Text" << QByteArray("[1]") << "" << none;
        QTest::newRow("string/unicode escape")
            << "Text" << QByteArray("\"\\u4e2d\\ud83d\\ude00\"") << QString::fromUtf8("中\xF0\x9F\x98\x80") << none;
        // integer
        QTest::newRow("int/number") << "Number" << QByteArray("-17") << "-17" << none;
        QTest::newRow("int/digit string") << "Number" << QByteArray("\"123\"") << "123" << none;
        // Integers are lenient: a value that is no whole number in range gives 0 and raises
        // nothing, also for 3.0 and for 2147483648, one past the 32-bit maximum.
        QTest::newRow("int/letters") << "Number" << QByteArray("\"abc\"") << "0" << none;
        QTest::newRow("int/true") << "Number" << QByteArray("true") << "0" << none;
        QTest::newRow("int/null") << "Number" << QByteArray("null") << "0" << none;
        QTest::newRow("int/float") << "Number" << QByteArray("3.0") << "0" << none;
        QTest::newRow("int/overflow") << "Number" << QByteArray("2147483648") << "0" << none;
        QTest::newRow("int/max") << "Number" << QByteArray("2147483647") << "2147483647" << none;
        // 2^53 + 1 does not fit a double, so the digits must be read straight into 64 bits.
        QTest::newRow("int64/large") << "Big" << QByteArray("9007199254740993") << "9007199254740993" << none;
        QTest::newRow("int64/string") << "Big" << QByteArray("\"-9007199254740993\"") << "-9007199254740993" << none;
        // Boolean
        QTest::newRow("bool/false") << "Flag" << QByteArray("false") << "false" << none;
        // Booleans are strict, and the old value true stays. For 0 and null this also shows that
        // they are not quietly read as false.
        QTest::newRow("bool/1") << "Flag" << QByteArray("1") << "true" << badBool;
        QTest::newRow("bool/0") << "Flag" << QByteArray("0") << "true" << badBool;
        QTest::newRow("bool/null") << "Flag" << QByteArray("null") << "true" << badBool;
        QTest::newRow("bool/string") << "Flag" << QByteArray("\"true\"") << "true" << badBool;
        // enumeration
        QTest::newRow("enum/ordinal") << "Kind" << QByteArray("8") << "8" << none;
        QTest::newRow("enum/zero") << "Kind" << QByteArray("0") << "0" << none;
        // Ordinals 0 to 8 are accepted. A number outside them is a mapper error, while a value
        // that is no number is a failed cast.
        QTest::newRow("enum/past range") << "Kind" << QByteArray("9") << "4" << badKind;
        QTest::newRow("enum/negative") << "Kind" << QByteArray("-1") << "4" << badKind;
        QTest::newRow("enum/string") << "Kind" << QByteArray("\"2\"") << "4" << cast;
        QTest::newRow("enum/null") << "Kind" << QByteArray("null") << "4" << cast;
        // set
        QTest::newRow("set/bits") << "Roles" << QByteArray("65537") << "65537" << none;
        // 1114113 is 2^20 + 2^16 + 1. Bit 20 lies outside the set and is dropped without an error,
        // which leaves 65537.
        QTest::newRow("set/high bits dropped") << "Roles" << QByteArray("1114113") << "65537" << none;
        QTest::newRow("set/string") << "Roles" << QByteArray("\"3\"") << "3" << none;
        QTest::newRow("set/other") << "Roles" << QByteArray("false") << "0" << none;
        // date-time
        QTest::newRow("date/text") << "When" << QByteArray("\"2019-12-31 23:59:59\"") << "2019-12-31 23:59:59" << none;
        // The fraction and the zone offset are accepted but have no effect: the clock time is kept
        // as written and not shifted by eight hours.
        QTest::newRow("date/T and fraction")
            << "When" << QByteArray("\"2019-12-31T23:59:59.123+08:00\"") << "2019-12-31 23:59:59" << none;
        // Null is the one value without a date text that is accepted; it gives the zero date,
        // while a number is refused.
        QTest::newRow("date/null") << "When" << QByteArray("null") << "0" << none;
        QTest::newRow("date/slashes") << "When" << QByteArray("\"2019/12/31 23:59:59\"") << "1899-12-31 12:00:00"
                                      << badDate;
        QTest::newRow("date/short") << "When" << QByteArray("\"2019-12-31\"") << "1899-12-31 12:00:00" << badDate;
        QTest::newRow("date/number") << "When" << QByteArray("43830") << "1899-12-31 12:00:00" << badDate;
        QTest::newRow("date/month 13") << "When" << QByteArray("\"2019-13-01 00:00:00\"") << "1899-12-31 12:00:00"
                                       << badDate;
        // table text
        QTest::newRow("table/string") << "Table" << QByteArray("\"W10=\"") << "W10=" << none;
        QTest::newRow("table/null") << "Table" << QByteArray("null") << "" << none;
        // entity object and list
        QTest::newRow("entity/object") << "Entity" << QByteArray("{\"Label\":\"x\"}") << "x" << none;
        // For an object null means "leave it alone", unlike strings, numbers and dates, which null
        // resets.
        QTest::newRow("entity/null") << "Entity" << QByteArray("null") << "old" << none;
        QTest::newRow("entity/number") << "Entity" << QByteArray("1") << "old"
                                       << u"ELumoMapperException:Cannot deserialize property Entity"_qs;
        // SetOldValues adds no groups, so in these rows the count is the number of items the text
        // itself appended.
        QTest::newRow("list/null") << "Groups" << QByteArray("null") << "0" << none;
        QTest::newRow("list/object")
            << "Groups" << QByteArray("{}") << "0"
            << u"ELumoMapperException:Cannot restore Groups because the related json property is not an array"_qs;
        // The element before the bad one was complete and stays, hence a count of 1 beside the
        // error.
        QTest::newRow("list/element not object") << "Groups" << QByteArray("[{},1]") << "1" << cast;
        QTest::newRow("list/lenient item values")
            << "Groups" << QByteArray("[{\"Items\":[{\"Name\":1},{\"Count\":true}]},{}]") << "2" << none;
    }
    void readingRules() {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        QString actualError;
        const QString actual = ReadOne(key, value, &actualError);
        // The error is compared first, so that an unexpected exception shows its message and not
        // just a differing value.
        QCOMPARE(actualError, error);
        QCOMPARE(actual, expected);
    }

    void failingListItemIsDiscarded() {
        // An item that fails half way is not appended; the items before it stay.
        TFixtureRequest r;
        // Items needs an array, so the second group fails after its title was already read.
        QVERIFY_THROWS_EXCEPTION(ELumoMapperException,
                                 TLumoDataUtils::LoadDataObjectFromJsonData(
                                     r, B64(R"({"Groups":[{"Title":"a"},{"Title":"b","Items":5}]})")));
        QCOMPARE(r.Groups().Count(), 1);
        QCOMPARE(r.Groups()[0].Title(), u"a"_qs);
    }

    void firstDuplicateKeyCounts() {
        TFixtureRequest r;
        TLumoDataUtils::LoadDataObjectFromJsonData(
            r, B64(R"({"Text":"first","Number":1,"Text":"second","Number":2,"Flag":true,"Flag":7})"));
        QCOMPARE(r.Text(), u"first"_qs);
        QCOMPARE(r.Number(), 1);
        QVERIFY(r.Flag()); // the invalid second Flag is never looked at
    }

    void missingKeysLeaveProperties() {
        TFixtureRequest r;
        r.SetFlag(true);
        r.SetKind(atLostApply);
        r.SetWhen(TDateTime(2.25));
        r.Groups().Add();
        // The Flag inside Unknown must not reach the request's own Flag. A missing key differs
        // from null: the date stays at 2.25 here, while null would reset it.
        TLumoDataUtils::LoadDataObjectFromJsonData(r, B64(R"({"Unknown":{"Flag":false},"Number":3})"));
        QVERIFY(r.Flag());
        QCOMPARE(r.Kind(), atLostApply);
        QCOMPARE(r.When().Value(), 2.25);
        QCOMPARE(r.Groups().Count(), 1);
        QCOMPARE(r.Number(), 3);
    }

    void listsAreAppendedTo() {
        TFixtureGroup g;
        g.Items().Add().SetName(u"kept"_qs);
        // Reading does not empty a list first: one item kept and two read make three, with the
        // kept one in front.
        TLumoDataUtils::LoadDataObjectFromJsonData(g, B64(R"({"Items":[{"Name":"a"},{"Name":"b","Count":2}]})"));
        QCOMPARE(g.Items().Count(), 3);
        QCOMPARE(g.Items()[0].Name(), u"kept"_qs);
        QCOMPARE(g.Items()[2].Count(), 2);
    }

    void keysMatchWithCase() {
        TFixtureRequest r;
        // Renamed is known on the wire as renamedList, so neither its property name nor another
        // spelling of the wire name matches.
        TLumoDataUtils::LoadDataObjectFromJsonData(r, B64(R"({"renamedlist":[{}],"Renamed":[{}],"text":"x"})"));
        QCOMPARE(r.Renamed().Count(), 0);
        QVERIFY(r.Text().isEmpty());
        TLumoDataUtils::LoadDataObjectFromJsonData(r, B64(R"({"renamedList":[{},{}]})"));
        QCOMPARE(r.Renamed().Count(), 2);
    }

    void notAnObjectLeavesDefaults_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << B64("[{\"Text\":\"x\"}]");
        QTest::newRow("bare value") << B64("\"x\"");
        QTest::newRow("invalid json") << B64("{\"Text\":\"x\"");
        QTest::newRow("trailing garbage") << B64("{\"Text\":\"x\"} x");
        QTest::newRow("raw control char") << B64("{\"Text\":\"a\nb\"}");
        // The 12 bytes of JSON encode to 16 characters without padding; 15 is no multiple of four
        // and is refused.
        QTest::newRow("not base64 length") << B64("{\"Text\":\"x\"}").chopped(1);
        QTest::newRow("url-safe alphabet") << QByteArray("eyJUZXh0IjoiPz8_In0=");
        // Adding two characters and cutting two off the end keeps the length at 32, a multiple of
        // four, so the line break is what gets the text refused and not its length.
        QTest::newRow("line break") << B64("{\"Text\":\"xxxxxxxxxxxx\"}").insert(8, "\r\n").chopped(2);
        QTest::newRow("padding inside") << QByteArray("eyJ=eyJ=");
        QTest::newRow("plain json") << QByteArray("{\"Text\":\"x\"}");
        // The 300 levels sit under a key that no property has, so skipped values count for the
        // depth as well.
        QTest::newRow("too deep") << B64("{\"Text\":\"x\",\"N\":" + QByteArray(300, '[') + QByteArray(300, ']') + "}");
    }
    void notAnObjectLeavesDefaults() {
        QFETCH(QByteArray, body);
        TFixtureRequest r;
        r.SetText(u"kept"_qs);
        // A test of silence too: an exception from any of these bodies would fail it.
        TLumoDataUtils::LoadDataObjectFromJsonData(r, body);
        QCOMPARE(r.Text(), u"kept"_qs);
    }

    // Text that turns out malformed anywhere, even after all the reader took from it, leaves every
    // property as it was, as if nothing had been read, and raises nothing.
    void malformedTextLeavesEveryProperty_data() {
        QTest::addColumn<QByteArray>("json");
        // The text has no closing brace, so that the rows can add their own fault and ending to
        // it.
        const QByteArray all = kEveryProperty;
        QTest::newRow("end of text") << all;
        QTest::newRow("trailing garbage") << all + "} x";
        QTest::newRow("second closing brace") << all + "}}";
        QTest::newRow("trailing comma") << all + ",}";
        QTest::newRow("missing comma") << all + " \"Extra\":1}";
        QTest::newRow("missing colon") << all + ",\"Extra\" 1}";
        // mid(1) takes off the opening brace, which is put back with a comma behind it.
        QTest::newRow("leading comma") << "{," + all.mid(1) + "}";
        QTest::newRow("skipped array, trailing comma") << all + ",\"Extra\":[1,]}";
        QTest::newRow("skipped array, leading comma") << all + ",\"Extra\":[,1]}";
        QTest::newRow("skipped array, missing comma") << all + ",\"Extra\":[1 2]}";
        QTest::newRow("skipped object, double comma") << all + ",\"Extra\":{\"a\":1,,\"b\":2}}";
        QTest::newRow("skipped object, key not a string") << all + ",\"Extra\":{a:1}}";
        QTest::newRow("skipped value, bad escape") << all + ",\"Extra\":\"\\q\"}";
        QTest::newRow("skipped value, bad unicode escape") << all + ",\"Extra\":\"\\u12g4\"}";
        QTest::newRow("skipped value, raw tab") << all + ",\"Extra\":\"a\tb\"}";
        QTest::newRow("skipped value, unterminated string") << all + ",\"Extra\":\"abc}";
        QTest::newRow("skipped value, broken literal") << all + ",\"Extra\":tru}";
        QTest::newRow("skipped value, leading zero") << all + ",\"Extra\":01}";
        QTest::newRow("skipped value, bare minus") << all + ",\"Extra\":-}";
        QTest::newRow("skipped value, bare point") << all + ",\"Extra\":1.}";
        QTest::newRow("skipped value, missing") << all + ",\"Extra\":}";
        // One object and 256 arrays make 257 levels, one more than the bound of 256.
        QTest::newRow("skipped value, too deep") << all + ",\"Extra\":" + Nested(256) + "}";
        // The second Text is ignored as a duplicate, but its syntax still counts.
        QTest::newRow("later duplicate, malformed") << all + ",\"Text\":[}";
        QTest::newRow("list, trailing comma") << QByteArray("{\"Text\":\"new\",\"Groups\":[{\"Title\":\"g\"},]}");
        QTest::newRow("list, missing comma") << QByteArray("{\"Text\":\"new\",\"Groups\":[{\"Title\":\"g\"} {}]}");
        QTest::newRow("read object, missing comma")
            << QByteArray("{\"Text\":\"new\",\"Entity\":{\"Label\":\"new\" \"Inner\":{}}}");
        QTest::newRow("read value, malformed number") << QByteArray("{\"Text\":\"new\",\"Number\":1e}");
        // Three objects, the request, Entity and Inner, stand above the 254 arrays, which again
        // makes 257 levels.
        QTest::newRow("too deep below read objects")
            << "{\"Text\":\"new\",\"Entity\":{\"Inner\":{\"Extra\":" + Nested(254) + "}}}";
        // The request, Groups, a group, Items and an item are five levels, and 252 arrays bring
        // them to 257.
        QTest::newRow("too deep below list items")
            << "{\"Text\":\"new\",\"Groups\":[{\"Items\":[{\"Name\":\"x\",\"Extra\":" + Nested(252) + "}]}]}";
        // A value that does not fit is no failure of its own when the text is malformed.
        QTest::newRow("refused value, then malformed") << QByteArray("{\"Text\":\"new\",\"Flag\":1,\"Extra\":[}}");
        QTest::newRow("refused list item, then malformed")
            << QByteArray("{\"Text\":\"new\",\"Groups\":[{\"Title\":\"g\"},{\"Items\":5}],\"Number\":1,");
        QTest::newRow("element not an object, then malformed") << QByteArray("{\"Text\":\"new\",\"Groups\":[{},1,]}");
        // In well-formed text the string would be a failed cast; the extra brace makes the whole
        // text malformed, so nothing is raised.
        QTest::newRow("refused enumeration, then trailing garbage") << QByteArray("{\"Text\":\"new\",\"Kind\":\"x\"}}");
        // A table text large enough to take over the decoded buffer, then a fault.
        QTest::newRow("large table text, then malformed")
            << "{\"Text\":\"new\",\"Table\":\"" + QByteArray(200000, 'A') + "\",\"Number\":1,}";
        QTest::newRow("large text, then malformed")
            << "{\"Table\":\"new\",\"Text\":\"" + QByteArray(200000, 'a') + "\",\"Number\":1 2}";
    }
    void malformedTextLeavesEveryProperty() {
        QFETCH(QByteArray, json);
        TFixtureRequest r;
        SetOld(r);
        // The saved text serves as a snapshot of all wire properties at once, lists and nested
        // objects included, so a new property is covered without a comparison of its own.
        const QByteArray before = TLumoDataUtils::SaveDataObjectToJsonData(r);
        // B64 returns a temporary, so this call hands the bytes over; the last load below passes a
        // named array that the caller keeps. The reader may treat the two differently, and both
        // must leave the request alone.
        TLumoDataUtils::LoadDataObjectFromJsonData(r, B64(json));
        QCOMPARE(Decode(TLumoDataUtils::SaveDataObjectToJsonData(r)), Decode(before));
        // The same text as plain JSON, and through a caller that keeps its copy of the text.
        TLumoDataUtils::LoadObjectFromJson(r, json);
        const QByteArray kept = B64(json);
        TLumoDataUtils::LoadDataObjectFromJsonData(r, kept);
        QCOMPARE(Decode(TLumoDataUtils::SaveDataObjectToJsonData(r)), Decode(before));
    }

    // The whole text counts for the nesting bound, the levels the reader takes into objects and
    // lists included: the deepest text allowed reads, one level more is refused.
    void nestingBoundCountsEveryLevel_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("allowed");
        // The allowed count is 256 less the levels in head: one here, three inside Entity and
        // Inner, five inside the list items.
        QTest::newRow("beside the properties") << QByteArray("{\"Text\":\"new\",\"Extra\":") << QByteArray("}") << 255;
        QTest::newRow("inside a read object")
            << QByteArray("{\"Text\":\"new\",\"Entity\":{\"Inner\":{\"Extra\":") << QByteArray("}}}") << 253;
        QTest::newRow("inside list items")
            << QByteArray("{\"Text\":\"new\",\"Groups\":[{\"Items\":[{\"Name\":\"x\",\"Extra\":") << QByteArray("}]}]}")
            << 251;
    }
    void nestingBoundCountsEveryLevel() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        QFETCH(int, allowed);
        TFixtureRequest deepest;
        TLumoDataUtils::LoadDataObjectFromJsonData(deepest, B64(head + Nested(allowed) + tail));
        QCOMPARE(deepest.Text(), u"new"_qs);
        TFixtureRequest deeper;
        // One level too many makes the whole text malformed, so even the Text that stands before
        // the nesting is not written.
        TLumoDataUtils::LoadDataObjectFromJsonData(deeper, B64(head + Nested(allowed + 1) + tail));
        QCOMPARE(deeper.Text(), QString());
        QCOMPARE(deeper.Groups().Count(), 0);
    }

    // In well-formed text the first value that does not fit is the failure: what came before it
    // is kept, nothing after it is written, and later values that do not fit are not reported.
    void firstRefusedValueCountsAndNothingAfterIt() {
        // Here the order in the text decides which failure is reported, whereas the table loader
        // goes by the order of the table's fields.
        TFixtureRequest r;
        SetOld(r);
        QString error;
        try {
            TLumoDataUtils::LoadDataObjectFromJsonData(
                r,
                B64("{\"Text\":\"new\",\"Flag\":1,\"Number\":9,\"Kind\":\"x\",\"Groups\":[{\"Title\":\"g\"}],\"Extra\":[1,{}]}"));
        } catch (const platform::Exception& e) {
            error = e.ClassName() + QLatin1Char(':') + e.Message();
        }
        QCOMPARE(error, u"ELumoMapperException:Invalid value for property Flag"_qs);
        QCOMPARE(r.Text(), u"new"_qs);
        QVERIFY(r.Flag());
        QCOMPARE(r.Number(), 5);
        // Kind has the string "x", which would be a failed cast if the reader got that far. The
        // one group counted below is the old one from SetOld.
        QCOMPARE(r.Kind(), atLostApply);
        QCOMPARE(r.Groups().Count(), 1);
    }

    // A body handed over is decoded over its own bytes: it reads as a copied one, and another
    // holder of the same bytes sees no change.
    void aHandedOverBodyReadsAsAKeptOne_data() {
        QTest::addColumn<QByteArray>("table");
        QTest::newRow("small") << QByteArray("W10=");
        QTest::newRow("large") << QByteArray(300000, 'Q');
        QTest::newRow("large, escaped") << QByteArray("QUJD\\/\\/RA==").repeated(30000);
    }
    void aHandedOverBodyReadsAsAKeptOne() {
        QFETCH(QByteArray, table);
        const QByteArray text = B64("{\"Text\":\"t\",\"Table\":\"" + table + "\",\"Number\":7}");
        TFixtureRequest kept;
        TLumoDataUtils::LoadDataObjectFromJsonData(kept, text);
        // Qt shares the bytes between text and shared until one of them is changed, so a reader
        // that decoded in place without detaching first would change text as well.
        QByteArray shared = text;
        TFixtureRequest handed;
        TLumoDataUtils::LoadDataObjectFromJsonData(handed, std::move(shared));
        QCOMPARE(TLumoDataUtils::SaveDataObjectToJsonData(handed), TLumoDataUtils::SaveDataObjectToJsonData(kept));
        QCOMPARE(handed.Number(), 7);
        // Compared with a newly built value, since text itself is what might have been
        // overwritten.
        QCOMPARE(text, B64("{\"Text\":\"t\",\"Table\":\"" + table + "\",\"Number\":7}"));
        // Its table text handed on to the table loader in turn.
        platform::TMemTableEh rows;
        rows.AddField(u"a"_qs, platform::ftInteger);
        QByteArray tableText = B64("[{\"a\":1},{\"a\":2}]");
        const QByteArray other = tableText;
        TLumoDataUtils::LoadDataSetFromJsonData(rows, std::move(tableText));
        QCOMPARE(rows.RecordCount(), 2);
        QCOMPARE(rows.AsInteger(1, 0), 2);
        QCOMPARE(other, B64("[{\"a\":1},{\"a\":2}]"));
    }

    void strictBase64Accepted() {
        // The url-safe row above is refused only for its alphabet: the same bytes in the standard one read.
        TFixtureRequest r;
        // The three question marks encode to Pz8/, which is where the slash comes from; the
        // url-safe row has an underscore in its place.
        TLumoDataUtils::LoadDataObjectFromJsonData(r, QByteArray("eyJUZXh0IjoiPz8/In0="));
        QCOMPARE(r.Text(), u"???"_qs);
    }

    void freshRequestSerialises() {
        TFixtureRequest r;
        // ordered_json keeps the keys in the order they were written, so the comparison covers the
        // order of the properties too, with the inherited Token first. Whitespace is not covered,
        // as dump writes the text anew.
        const auto j = nlohmann::ordered_json::parse(Decode(TLumoDataUtils::SaveDataObjectToJsonData(r)).toStdString());
        QCOMPARE(QString::fromStdString(j.dump()),
                 QStringLiteral(R"({"Token":"","Text":"","Number":0,"Big":0,"Flag":false,"Kind":0,"Roles":0,)"
                                R"("When":null,"Table":"","Entity":{"Label":"","Inner":{"Name":"","Count":0}},)"
                                R"("Groups":[],"renamedList":[],"ExtendData":null})"));
    }

    void lentObjectIsWrittenAndStaysWithItsOwner() {
        // The request gets a plain pointer while the unique_ptr stays the owner. If the request
        // deleted the object at the end of the inner block, the name read below would lie in freed
        // memory.
        auto lent = std::make_unique<TFixtureItem>();
        lent->SetName(u"lent"_qs);
        {
            TFixtureRequest r;
            r.SetExtendData(lent.get());
            const QByteArray json = Decode(TLumoDataUtils::SaveDataObjectToJsonData(r));
            QVERIFY(json.contains(R"("ExtendData":{"Name":"lent","Count":0})"));
            // Reading does not write through the pointer: the lent item must not take the name
            // "other".
            TLumoDataUtils::LoadDataObjectFromJsonData(r, B64(R"({"ExtendData":{"Name":"other"}})"));
        }
        QCOMPARE(lent->Name(), u"lent"_qs);
    }

    void roundTrip() {
        TFixtureRequest r;
        // Covers what a writer has to escape (quote, backslash, line ends, tab, another control
        // character) and what it must carry over whole, up to a character beyond 16 bits.
        const QString remark = QString::fromUtf8("say \"hi\" \\ back\\slash\r\nline\ttab \x01 中文 \xF0\x9F\x98\x80 /");
        r.SetToken(u"tok"_qs);
        r.SetText(remark);
        // The smallest int is written as a subtraction because 2147483648 itself does not fit an
        // int; the 64-bit line below does the same.
        r.SetNumber(-2147483647 - 1);
        r.SetBig(Q_INT64_C(-9223372036854775807) - 1);
        r.SetFlag(true);
        r.SetKind(atActivityApply);
        r.SetRoles(TLumoUserRoleTypeSet{urApplior, urBranchUser});
        r.SetWhen(TDateTime::FromDateTime(2024, 2, 29, 13, 14, 15));
        r.SetTable("W10=");
        r.Entity().SetLabel(u"e"_qs);
        r.Entity().Inner().SetCount(3);
        for (int g = 0; g < 2; ++g) {
            TFixtureGroup& group = r.Groups().Add();
            group.SetTitle(QString::number(g));
            // Group 0 gets one item and group 1 gets two, so the last item of the last group ends
            // in "1", which is checked after reading back.
            for (int i = 0; i <= g; ++i) {
                group.Items().Add().SetName(remark + QString::number(i));
            }
        }
        r.Renamed().Add().SetCount(9);

        const QByteArray text = TLumoDataUtils::SaveDataObjectToJsonData(r);
        // The Base64 text must be one line, since the reader refuses line breaks.
        QVERIFY(!text.contains('\n'));
        // A standard parser sees the remark unchanged.
        const auto j = nlohmann::json::parse(Decode(text).toStdString());
        QCOMPARE(QString::fromStdString(j["Text"].get<std::string>()), remark);
        // The two roles are bits 0 and 16, so the set is written as 65537.
        QCOMPARE(j["Roles"].get<int>(), 1 + (1 << 16));

        TFixtureRequest back;
        TLumoDataUtils::LoadDataObjectFromJsonData(back, text);
        // Comparing the two written texts covers all wire properties; the lines after it check a
        // few of them directly, in case writing and reading share a mistake.
        QCOMPARE(TLumoDataUtils::SaveDataObjectToJsonData(back), text);
        QCOMPARE(back.Text(), remark);
        QCOMPARE(back.Groups()[1].Items()[1].Name(), remark + u"1"_qs);
        QCOMPARE(back.When().Value(), r.When().Value());
    }

    void loneSurrogateWritesReplacement() {
        TFixtureItem item;
        // Half a surrogate pair has no UTF-8 form, so U+FFFD, the bytes EF BF BD, is written and
        // the output stays valid UTF-8.
        item.SetName(QString(QChar(0xD800)));
        const QByteArray json = Decode(TLumoDataUtils::SaveDataObjectToJsonData(item));
        QCOMPARE(json, QByteArray("{\"Name\":\"\xEF\xBF\xBD\",\"Count\":0}"));
    }

    void largeTableTextAmongOtherKeys() {
        // A table text large enough to take over the decoded buffer, with keys before and after
        // it, a second large one that must be copied, and a nested one.
        const QByteArray big(200000, 'A');
        const QByteArray other(100000, 'B');
        // The keys behind the large table still have to be read after its text has been taken
        // over, and the final "dup" must not replace it, since the first of two equal keys counts.
        const QByteArray json = "{\"Text\":\"before\",\"Table\":\"" + big +
                                "\",\"Number\":7,\"Groups\":[{\"Title\":\"" + other +
                                "\"}],\"Entity\":{\"Label\":\"after\"},\"Table\":\"dup\"}";
        TFixtureRequest r;
        TLumoDataUtils::LoadDataObjectFromJsonData(r, B64(json));
        QCOMPARE(r.Text(), u"before"_qs);
        QCOMPARE(r.Table(), big);
        QCOMPARE(r.Number(), 7);
        QCOMPARE(r.Groups()[0].Title().size(), other.size());
        QCOMPARE(r.Entity().Label(), u"after"_qs);
        // A failure after the table still leaves the table read.
        TFixtureRequest failing;
        QVERIFY_THROWS_EXCEPTION(ELumoMapperException, TLumoDataUtils::LoadDataObjectFromJsonData(
                                                           failing, B64("{\"Table\":\"" + big + "\",\"Flag\":1}")));
        QCOMPARE(failing.Table(), big);
    }

    // A large table text written with escapes (writers that escape every "/" of its Base64 text)
    // still becomes the decoded buffer itself, resolved in place, not a second copy beside it.
    void largeEscapedTableTextIsTakenOver_data() {
        QTest::addColumn<QByteArray>("piece");
        QTest::newRow("every slash escaped") << QByteArray(R"(QUJD\/\/RA==\/x+y)");
        QTest::newRow("escapes of every kind") << QByteArray(R"(\"\\\/\b\f\n\r\t\u00e9\u4e2d\ud83d\ude00x)");
        QTest::newRow("escape first and last") << QByteArray(R"(\/abc\/)");
    }
    void largeEscapedTableTextIsTakenOver() {
        QFETCH(QByteArray, piece);
        QByteArray table;
        while (table.size() < 200000)
            table += piece;
        const QByteArray json = "{\"Text\":\"before\",\"Table\":\"" + table + "\",\"Number\":7}";
        // The expected bytes come from a separate parser, so the test does not repeat the reader's
        // own way of resolving escapes.
        const std::string expected = nlohmann::json::parse(json.toStdString())["Table"].get<std::string>();
        TFixtureRequest r;
        TLumoDataUtils::LoadDataObjectFromJsonData(r, B64(json));
        QCOMPARE(r.Table(), QByteArray::fromStdString(expected));
        QCOMPARE(r.Text(), u"before"_qs);
        QCOMPARE(r.Number(), 7);
        // The table text is shorter than the reply around it, so room for the entire reply shows
        // that it still sits in the decoded buffer.
        QVERIFY2(r.Table().capacity() >= json.size(), "the table text was copied out of the decoded reply");
    }

    // A long text property, the bulk of its reply, is read from the decoded reply itself: its
    // characters as written, and no more memory than they need (a Chinese text read through
    // QString::fromUtf8 keeps three times its size).
    void largeTextIsReadWhole_data() {
        // lead and leadText stand once at the front, as JSON bytes and as the characters they
        // mean; piece and expected are the same pair, repeated until the text has at least size
        // bytes.
        QTest::addColumn<QByteArray>("lead");
        QTest::addColumn<QString>("leadText");
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("size");
        const QString smile = QStringLiteral("😀");
        QTest::newRow("Latin") << QByteArray() << QString() << QByteArray("abc ") << u"abc "_qs << 200000;
        QTest::newRow("Chinese") << QByteArray() << QString() << QStringLiteral("锁号中文").toUtf8() << u"锁号中文"_qs
                                 << 200000;
        QTest::newRow("Chinese as escapes")
            << QByteArray() << QString() << QByteArray(R"(\u9501\u53f7)") << u"锁号"_qs << 200000;
        QTest::newRow("pairs and escaped pairs")
            << QByteArray() << QString() << (smile.toUtf8() + R"(\ud83d\ude00x)") << smile + smile + u"x"_qs << 200000;
        // A decoder that takes the first U+FEFF for a byte-order mark would drop it. With two in a
        // row the loss of a single one shows as well.
        QTest::newRow("U+FEFF first") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") << u"\uFEFF\uFEFF"_qs
                                      << QByteArray("ab") << u"ab"_qs << 200000;
        QTest::newRow("U+FEFF escaped first")
            << QByteArray(R"(\ufeff)") << u"\uFEFF"_qs << QByteArray("ab") << u"ab"_qs << 200000;
        QTest::newRow("a lone escaped surrogate")
            << QByteArray() << QString() << QByteArray(R"(a\ud800)") << u"a\uFFFD"_qs << 200000;
        // The expected text is taken from QString::fromUtf8, so a large text must replace bad
        // bytes exactly as Qt does for a small one.
        QTest::newRow("bytes that are not UTF-8")
            << QByteArray() << QString() << QByteArray("a\xFF\xC0\x80") << QString::fromUtf8("a\xFF\xC0\x80") << 200000;
        // A piece is 8 bytes and 4 UTF-16 units, so 9,000,000 bytes are 1,125,000 pieces and
        // 4,500,000 units.
        QTest::newRow("many steps, characters across them")
            << QByteArray() << QString() << QStringLiteral("a中😀").toUtf8() << u"a中"_qs + smile << 9'000'000;
    }
    void largeTextIsReadWhole() {
        QFETCH(QByteArray, lead);
        QFETCH(QString, leadText);
        QFETCH(QByteArray, piece);
        QFETCH(QString, expected);
        QFETCH(int, size);
        QByteArray text = lead;
        QString want = leadText;
        while (text.size() < size) {
            text += piece;
            want += expected;
        }
        const QByteArray json = "{\"Number\":7,\"Text\":\"" + text + "\",\"Table\":\"small\",\"Flag\":true}";
        TFixtureRequest r;
        TLumoDataUtils::LoadDataObjectFromJsonData(r, B64(json));
        // The sizes are compared first, and the texts with QVERIFY, which keeps texts of this
        // length out of a failure message.
        QCOMPARE(r.Text().size(), want.size());
        QVERIFY(r.Text() == want);
        QCOMPARE(r.Number(), 7);
        QCOMPARE(r.Table(), QByteArray("small"));
        QVERIFY(r.Flag());
        // Sixteen characters of slack are allowed for rounding by the allocator; a buffer sized by
        // the UTF-8 bytes would be far above that for the Chinese rows.
        QVERIFY2(
            r.Text().capacity() <= want.size() + 16,
            qPrintable(QStringLiteral("%1 characters held in room for %2").arg(want.size()).arg(r.Text().capacity())));
    }

    // A short text keeps a leading U+FEFF too: it is a character of the value, not a byte-order mark.
    void aShortTextKeepsALeadingFeff_data() {
        QTest::addColumn<QByteArray>("value");
        // The literal is split because a hex escape takes in all hex digits that follow, and a and
        // b are hex digits.
        QTest::newRow("as it stands") << QByteArray("\xEF\xBB\xBF"
                                                    "ab");
        QTest::newRow("escaped") << QByteArray(R"(\ufeffab)");
    }
    void aShortTextKeepsALeadingFeff() {
        QFETCH(QByteArray, value);
        QString error;
        QCOMPARE(ReadOne(u"Text"_qs, "\"" + value + "\"", &error), QStringLiteral("\uFEFFab"));
        QCOMPARE(error, QString());
    }

    void largeTableTextInFailingListItem() {
        // The item is dropped with its table text; nothing may refer to it afterwards.
        const QByteArray big(200000, 'A');
        TTableItems r;
        // Both items carry a large table, and the second one fails at its Flag only after its own
        // table was read. The first must keep its text when the second is dropped.
        QVERIFY_THROWS_EXCEPTION(ELumoMapperException, TLumoDataUtils::LoadDataObjectFromJsonData(
                                                           r, B64("{\"Items\":[{\"Rows\":\"" + big +
                                                                  "\"},{\"Rows\":\"" + big + "\",\"Flag\":0}]}")));
        QCOMPARE(r.Items().Count(), 1);
        QCOMPARE(r.Items()[0].Rows(), big);
    }

    void errorObjects() {
        TLumoBaseException e;
        // The code arrives as a number and is kept as the text "1015".
        TLumoDataUtils::LoadExceptionFromJsonData(&e, B64(R"({"code":1015,"message":"失败"})"));
        QCOMPARE(e.code(), u"1015"_qs);
        QCOMPARE(e.message(), u"失败"_qs);
        TLumoBaseException plain;
        // The Ex variant takes the JSON as it is, without Base64 around it.
        TLumoDataUtils::LoadExceptionFromJsonDataEx(&plain, QByteArray(R"({"code":"E1","message":"m"})"));
        QCOMPARE(plain.code(), u"E1"_qs);
        // A null target is allowed in both variants and must do nothing.
        TLumoDataUtils::LoadExceptionFromJsonData(nullptr, B64("{}"));
        TLumoDataUtils::LoadExceptionFromJsonDataEx(nullptr, "{}");
        QCOMPARE(Decode(TLumoDataUtils::SaveExceptionToJsonData(&plain)), QByteArray(R"({"code":"E1","message":"m"})"));
    }

    void qstringOverload() {
        TFixtureItem item;
        TLumoDataUtils::LoadDataObjectFromJsonData(item, QString::fromLatin1(B64(R"({"Name":"n"})")));
        QCOMPARE(item.Name(), u"n"_qs);
        // The characters are outside Latin-1 and so cannot be Base64; the name read before must
        // stay.
        TLumoDataUtils::LoadDataObjectFromJsonData(item, u"中中中中"_qs); // not Base64: ignored
        QCOMPARE(item.Name(), u"n"_qs);
    }
};

QTEST_GUILESS_MAIN(TestLumoDataUtils)
#include "tst_LumoDataUtils.moc"
