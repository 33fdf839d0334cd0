/*
 * Checks how typed filter text becomes SQL (number lists, like conditions, quoted literals, joined
 * conditions), and also the clearing of an in-memory table and the text of a query date. Qt Test
 * calls a slot's _data partner first and then runs the slot once per row, handing the columns over
 * by name, so the names and types in addColumn and QFETCH must agree. The literal tests do not
 * rely on expected text alone: LiteralEnd and LiteralValue act as a small independent reader that
 * finds where a quoted text closes and what it says.
 */
#include "core/transport/query/LumoQueryUtils.h"

#include <QtTest>

using namespace LumoQueryUtils;

namespace {

// Reads a single-quoted literal the way the server's SQL dialect does (a doubled quote and a
// backslash pair stand for one character) starting at the opening quote; returns the index of
// the closing quote, or -1 when the literal never closes.
qsizetype LiteralEnd(const QString& s, qsizetype open) {
    // Starting one past the opening quote keeps that quote from being taken for the end. In 'a''b'
    // the scan steps over the pair at 2 and 3 and returns 5.
    for (qsizetype i = open + 1; i < s.size(); ++i) {
        if (s[i] == u'\\') {
            // The character after a backslash is passed over unread, so in '\' the last quote
            // belongs to the pair and the result is -1.
            ++i;
        } else if (s[i] == u'\'') {
            // The size is checked before the next character is read, because the closing quote may
            // be the last character of the text.
            if (i + 1 < s.size() && s[i + 1] == u'\'')
                ++i;
            else
                return i;
        }
    }
    return -1;
}

// The literal's text as the server reads it back.
QString LiteralValue(const QString& s, qsizetype open, qsizetype close) {
    QString value;
    for (qsizetype i = open + 1; i < close; ++i) {
        // Needs a close found by LiteralEnd, so that s[i + 1] exists for every i before it.
        // Skipping the first half of a pair leaves the second half to be added: the four
        // characters '''' read back as one quote.
        if (s[i] == u'\\' || (s[i] == u'\'' && s[i + 1] == u'\''))
            ++i;
        value += s[i];
    }
    return value;
}

} // namespace

class TestLumoQueryUtils : public QObject {
    Q_OBJECT
private slots:
    // The expected text fixes the layout as well as the meaning. A range term carries a space on
    // both sides and the terms are joined with " or ", which is where the double spaces around "id
    // between" come from.
    void numberList_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("condition");
        QTest::newRow("ranges and full-width comma") << "5-7, 3，1"
                                                     << "(id in (1,3) or  id between 5 and 7 )";
        // Numbers are sorted as text, where "10" comes before "9".
        QTest::newRow("text order") << "9,10"
                                    << "(id in (10,9))";
        // The bounds are not swapped, so this condition matches no row: no id is at least 3 and at
        // most 1.
        QTest::newRow("reversed range kept") << "3-1"
                                             << "( id between 3 and 1 )";
        // A range with one usable bound turns into a test for that single number.
        QTest::newRow("letters left of dash") << "abc-5"
                                              << "(id in (5))";
        QTest::newRow("open range") << "5-"
                                    << "(id in (5))";
        // The dash divides the item into an empty left side and 5, so the text is handled like
        // "abc-5" and not as a negative number.
        QTest::newRow("negative is a broken range") << "-5"
                                                    << "(id in (5))";
        QTest::newRow("later range first") << "1-2,4-6"
                                           << "( id between 4 and 6  or  id between 1 and 2 )";
        // An item that is not a strict integer adds nothing, and when no item is left the whole
        // condition is empty, without brackets.
        QTest::newRow("leading zeros dropped") << "007"
                                               << "";
        QTest::newRow("letters dropped") << "a-b"
                                         << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only separators") << " ,，;；\r\n"
                                         << "";
        QTest::newRow("semicolons and lines") << "4;2；8\r\n6\n1\r3"
                                              << "(id in (1,2,3,4,6,8))";
        QTest::newRow("duplicates kept") << "2,2"
                                         << "(id in (2,2))";
        QTest::newRow("zero") << "0,0-0"
                              << "(id in (0) or  id between 0 and 0 )";
        // 02 is refused for its leading zero just as 007 is, which leaves the left bound alone.
        QTest::newRow("leading zero in range end") << "1-02"
                                                   << "(id in (1))";
        // 2147483647 is the largest signed 32-bit value. The next number is dropped without
        // spoiling its neighbour.
        QTest::newRow("32-bit bound") << "2147483647,2147483648"
                                      << "(id in (2147483647))";
        QTest::newRow("overflow in range") << "1-99999999999"
                                           << "(id in (1))";
        QTest::newRow("sign") << "+5"
                              << "";
        QTest::newRow("full-width digits") << "１２"
                                           << "";
        QTest::newRow("quote in item") << "1'-2"
                                       << "(id in (2))";
        // The text holds no separator, so it is one item, and being no number it is dropped whole.
        QTest::newRow("injection attempt") << "1) or (1=1"
                                           << "";
        QTest::newRow("backslash") << "5\\,6"
                                   << "(id in (6))";
        QTest::newRow("double dash") << "1--5"
                                     << "(id in (1))";
        // The number rescued from a broken range forms a term of its own instead of joining the
        // group of plain numbers.
        QTest::newRow("number and broken range") << "3,abc-5"
                                                 << "(id in (3) or id in (5))";
        // The single number from x-9 comes before the full range although it stands later in the
        // text.
        QTest::newRow("broken range after a range") << "1-2,x-9"
                                                    << "(id in (9) or  id between 1 and 2 )";
    }
    void numberList() {
        QFETCH(QString, text);
        QFETCH(QString, condition);
        QCOMPARE(BuildNumberListCondition(text, QStringLiteral("id")), condition);
    }

    void strictInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("seven") << "7" << true << 7;
        QTest::newRow("max") << "2147483647" << true << 2147483647;
        QTest::newRow("max+1") << "2147483648" << false << 0;
        QTest::newRow("leading zero") << "007" << false << 0;
        QTest::newRow("negative") << "-5" << false << 0;
        QTest::newRow("minus zero") << "-0" << false << 0;
        QTest::newRow("plus") << "+5" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blank") << " 5" << false << 0;
        QTest::newRow("hex") << "0x1F" << false << 0;
        QTest::newRow("dollar hex") << "$1F" << false << 0;
        QTest::newRow("arabic-indic") << "٣" << false << 0;
    }
    void strictInteger() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        // Signed text is refused, so no accepted text can yield -1. Finding it again after a
        // refusal shows that the output parameter was left alone; the value column does not count
        // in those rows.
        qint32 n = -1;
        QCOMPARE(TryStrToIntStrict(text, n), ok);
        QCOMPARE(n, ok ? value : -1);
        QCOMPARE(IsStrictInteger(text), ok);
    }

    void andCondition_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("joined");
        QTest::newRow("both") << "(id in (1))"
                              << "x = 1"
                              << "(id in (1)) and x = 1";
        QTest::newRow("left only") << "x = 1"
                                   << ""
                                   << "x = 1";
        QTest::newRow("right only") << ""
                                    << "(id in (1))"
                                    << "(id in (1))";
        QTest::newRow("none") << ""
                              << ""
                              << "";
        // Joining with chained QString::arg calls would fail here: the %1 inside the first
        // condition would be taken for the place of the second.
        QTest::newRow("percent signs kept") << "a like '%1%'"
                                            << "b like '%2%'"
                                            << "a like '%1%' and b like '%2%'";
    }
    void andCondition() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, joined);
        QCOMPARE(AndCondition(a, b), joined);
    }

    void literals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("like");
        QTest::newRow("plain") << "北京"
                               << "country_name like '%北京%'";
        QTest::newRow("quote") << "O'Neil"
                               << "country_name like '%O''Neil%'";
        QTest::newRow("backslash") << "a\\b"
                                   << "country_name like '%a\\\\b%'";
        // The input is \' and both characters are doubled. Doubling the quote alone would give \''
        // where the backslash pairs with the first quote and the second one closes the literal
        // early.
        QTest::newRow("backslash before quote") << "\\'"
                                                << "country_name like '%\\\\''%'";
        QTest::newRow("empty") << ""
                               << "country_name like '%%'";
    }
    void literals() {
        QFETCH(QString, text);
        QFETCH(QString, like);
        QCOMPARE(LikeCondition(QStringLiteral("country_name"), text), like);
    }

    void templateFilledEverywhere() {
        QString tmpl = QStringLiteral("(domain_name like '%[v]%' or user_name like  '%[v]%')");
        // The template brings its own quotes, so the replacement must escape the text without
        // adding quotes around it, and must do so at both places.
        ReplaceLiteralInPlace(tmpl, QStringLiteral("[v]"), QStringLiteral("a'b"));
        QCOMPARE(tmpl, QStringLiteral("(domain_name like '%a''b%' or user_name like  '%a''b%')"));
        QString plain = QStringLiteral("AbAb");
        ReplaceInPlace(plain, QStringLiteral("b"), QStringLiteral("x"));
        QCOMPARE(plain, QStringLiteral("AxAx"));
    }

    // Whatever is typed, the quoted literal closes exactly at its own closing quote and reads
    // back as the typed text.
    void typedTextCannotEndLiteral_data() {
        QTest::addColumn<QString>("typed");
        const QStringList nasty = {"'",
                                   "''",
                                   "\\",
                                   "\\'",
                                   "'\\",
                                   "\\\\'",
                                   "' or '1'='1",
                                   "x\\' or 1=1 -- ",
                                   "'); drop table t; --",
                                   "\\\\\\",
                                   "'''",
                                   "%'_",
                                   "\n'\r",
                                   QString(QChar(0)) + "'",
                                   "中文'\\",
                                   "\\\\''\\\\''"};
        // The rows are named by the hex of their UTF-8 bytes, since the raw texts hold line breaks
        // and a zero character, which would end a C string.
        for (const QString& s : nasty)
            QTest::newRow(qPrintable(s.toUtf8().toHex())) << s;
    }
    void typedTextCannotEndLiteral() {
        QFETCH(QString, typed);
        const QString quoted = QuoteLiteral(typed);
        // One typed quote becomes four quotes: the scan steps over the pair at 1 and 2 and returns
        // 3, the last index.
        QCOMPARE(LiteralEnd(quoted, 0), quoted.size() - 1);
        QCOMPARE(LiteralValue(quoted, 0, quoted.size() - 1), typed);

        // The same text inside a longer condition. If the literal closed early, typed characters
        // would show up in the remainder compared below.
        const QString like = QStringLiteral("f like ") + QuoteLiteral(QStringLiteral("%") + typed + "%") + " and g = 1";
        const qsizetype open = like.indexOf(u'\'');
        QCOMPARE(like.mid(LiteralEnd(like, open)), QStringLiteral("' and g = 1"));
    }

    void clearMemTableKeepsFields() {
        platform::TMemTableEh table;
        const int field = table.AddField(QStringLiteral("id"), platform::ftInteger);
        const int name = table.AddField(QStringLiteral("name"), platform::ftString);
        for (int i = 0; i < 3000; ++i) {
            const int row = table.AppendRow();
            table.SetInteger(row, field, i);
            table.SetText(row, name, QStringLiteral("名称%1").arg(i));
        }
        // The spies are attached after the filling, so signals raised by AppendRow are not
        // counted.
        QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&table, &QAbstractItemModel::rowsRemoved);
        ClearMemTable(table);
        QVERIFY(table.IsEmpty());
        QCOMPARE(table.FieldCount(), 2);
        // One reset for the views, and the storage itself is gone.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(table.HeldCells(), std::size_t(0));
        QVERIFY2(table.HeldBytes() < 256, qPrintable(QString::number(table.HeldBytes())));
        ClearMemTable(table);
        QVERIFY(table.IsEmpty());
        // The field number taken before the clear must still be good, and looking up NAME finds
        // the field called name.
        table.SetText(table.AppendRow(), name, QStringLiteral("再"));
        QCOMPARE(table.AsString(0, QStringLiteral("NAME")), QStringLiteral("再"));
    }

    // Inside a caller's update bracket the clear adds no reset of its own.
    void clearMemTableInsideUpdate() {
        platform::TMemTableEh table;
        table.AddField(QStringLiteral("id"), platform::ftInteger);
        table.AppendRow();
        QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
        table.BeginUpdate();
        ClearMemTable(table);
        // The reset is held back until EndUpdate, which then sends one for the clear and the
        // append together.
        QCOMPARE(reset.count(), 0);
        table.AppendRow();
        table.EndUpdate();
        QCOMPARE(reset.count(), 1);
        // The row from before the clear is gone; what is counted is the one appended inside the
        // bracket.
        QCOMPARE(table.RecordCount(), 1);
    }

    void queryDate() {
        // One second before midnight, to show that the time is cut off and not rounded up to the
        // next day.
        QCOMPARE(FormatQueryDate(platform::TDateTime::FromDateTime(2024, 3, 7, 23, 59, 59)),
                 QStringLiteral("2024-03-07"));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestLumoQueryUtils)
#include "tst_LumoQueryUtils.moc"
