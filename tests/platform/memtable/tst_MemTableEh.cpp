/*
 * Checks TMemTableEh as a store of typed, nullable cells, as a Qt item model and as a sorter,
 * through its public calls. Each test builds its own table, adds fields first and then rows, since
 * cells are addressed by row position and field index. Sort results are checked against a
 * reference order made by the helpers below, which number the rows so that the order of equal
 * texts can be seen too. Other tests count model signals, or read the held cells and bytes to see
 * that deleted rows and replaced texts give their storage back.
 */
#include "platform/memtable/MemTableEh.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using platform::TDateTime;
using platform::TMemTableEh;

namespace {
// Rows of a text (a null QString for a null cell) and a number in the order of a stable sort
// comparing with QString::localeAwareCompare, nulls first when ascending, last when descending.
void SortAsLocaleAwareCompare(QList<std::pair<QString, int>>& rows, bool ascending) {
    // The sort has to be stable: rows with equal texts must stay in their appended order, because
    // the tests compare row numbers and not just texts.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        // isNull tells a null cell from an empty text, which is not null and takes part in the
        // collation like other texts.
        const bool na = a.first.isNull(), nb = b.first.isNull();
        // Two nulls give false whichever way round they are asked, so they count as equal and keep
        // their order. A null against a text is decided here, before the collation could treat it
        // as an empty text.
        if (na || nb)
            return ascending ? na && !nb : nb && !na;
        const int c = QString::localeAwareCompare(a.first, b.first);
        // Descending turns the comparison round instead of reversing the sorted list; a reversal
        // would also turn round the rows that tie.
        return ascending ? c < 0 : c > 0;
    });
}

// Makes the locale the default one until the guard goes.
[[nodiscard]] auto DefaultLocaleFor(const QString& locale) {
    // Without arguments QLocale is the current default, so this has to be read before the default
    // is replaced.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    // The old locale is captured by value because the local is gone once this returns. A failing
    // QCOMPARE returns from the test, which destroys the guard, so the next test gets the old
    // default back in that case as well.
    return qScopeGuard([before] { QLocale::setDefault(before); });
}

// Fills the table's text column S (of the type given; a null QString leaves the cell null) and
// its column N with the rows' numbers; the rows as (text, number).
QList<std::pair<QString, int>> FillNumberedTexts(TMemTableEh& t, platform::TFieldType type, const QStringList& cells) {
    // The table must have no fields yet: the writes below, and the sorts in the tests, count on S
    // being field 0 and N being field 1.
    t.AddField(u"S"_qs, type);
    t.AddField(u"N"_qs, platform::ftInteger);
    QList<std::pair<QString, int>> rows;
    for (int i = 0; i < cells.size(); ++i) {
        const int row = t.AppendRow();
        t.SetInteger(row, 1, i);
        // A new row starts with null cells, so a null text is made by not writing it. An empty
        // text is written and stays distinct from null.
        if (!cells[i].isNull())
            t.SetText(row, 0, cells[i]);
        rows.append({cells[i], i});
    }
    // The rows come back in appended order, with N equal to the index in the list; the caller
    // sorts them to get the expected order.
    return rows;
}
} // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to fetch the
// rows for the test of the same name. No table is kept between tests, so they do not depend on
// their order.
class TestMemTableEh : public QObject {
    Q_OBJECT
private slots:
    void fieldLookupIgnoresCase() {
        TMemTableEh t;
        t.AddField(u"CardId"_qs, platform::ftInteger);
        t.AddField(u"DeviceNum"_qs, platform::ftString);
        QCOMPARE(t.FindField(u"devicenum"_qs), 1);
        QCOMPARE(t.FieldByName(u"CARDID"_qs), 0);
        // A missing name is an ordinary answer of -1 from FindField but an exception from
        // FieldByName, so only the first suits asking whether a field exists.
        QCOMPARE(t.FindField(u"Missing"_qs), -1);
        QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, t.FieldByName(u"Missing"_qs));
        // Since lookup ignores case, a second name differing only in case could not be told from
        // the first, and adding it raises.
        QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, t.AddField(u"cardid"_qs, platform::ftString));
    }

    void cellsAreTypedAndNullable() {
        TMemTableEh t;
        t.AddField(u"S"_qs, platform::ftString);
        t.AddField(u"I"_qs, platform::ftInteger);
        t.AddField(u"B"_qs, platform::ftBoolean);
        t.AddField(u"D"_qs, platform::ftDateTime);
        t.AddField(u"F"_qs, platform::ftFloat);
        const int row = t.AppendRow();
        for (int f = 0; f < t.FieldCount(); ++f) {
            QVERIFY(t.IsNull(row, f));
        }
        t.SetText(row, 0, u"中文"_qs);
        t.SetInteger(row, 1, -5);
        t.SetBoolean(row, 2, true);
        // The value counts days, with the time as the fraction: 43830 is 2019-12-31 and .5 is
        // noon, as the text form below shows.
        t.SetDateTime(row, 3, TDateTime(43830.5));
        // Text written to a number field is converted on the way in: "2.5" is read back as the
        // float 2.5.
        t.SetText(row, 4, u"2.5"_qs);
        QCOMPARE(t.AsString(row, 0), u"中文"_qs);
        QCOMPARE(t.AsInteger(row, u"i"_qs), -5);
        QCOMPARE(t.AsString(row, 1), u"-5"_qs);
        QVERIFY(t.AsBoolean(row, 2));
        QCOMPARE(t.AsDateTime(row, 3).Value(), 43830.5);
        QCOMPARE(t.AsString(row, 3), u"2019-12-31 12:00:00"_qs);
        QCOMPARE(t.AsFloat(row, 4), 2.5);
        // Text that is no number raises in an integer field.
        QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, t.SetText(row, 1, u"x"_qs));
        t.SetNull(row, 0);
        QVERIFY(t.IsNull(row, 0));
        // QString's comparison takes null and empty as equal, so this line alone would pass for an
        // empty text. IsNull above and the invalid Value below are what show the cell to be null.
        QCOMPARE(t.AsString(row, 0), QString());
        QVERIFY(!t.Value(row, 0).isValid());
        // Overwriting a text keeps the other rows' texts.
        const int second = t.AppendRow();
        t.SetText(second, 0, u"b"_qs);
        t.SetText(row, 0, u"a-longer"_qs);
        QCOMPARE(t.AsString(second, 0), u"b"_qs);
        QCOMPARE(t.AsString(row, 0), u"a-longer"_qs);
    }

    // A field added when rows already exist must give those rows a null cell that can be written
    // like any other.
    void fieldAddedLaterIsNull() {
        TMemTableEh t;
        t.AddField(u"A"_qs, platform::ftInteger);
        t.SetInteger(t.AppendRow(), 0, 1);
        t.AddField(u"B"_qs, platform::ftString);
        QVERIFY(t.IsNull(0, 1));
        t.SetText(0, 1, u"x"_qs);
        QCOMPARE(t.AsString(0, 1), u"x"_qs);
    }

    void emptyTableKeepsFields() {
        TMemTableEh t;
        t.AddField(u"A"_qs, platform::ftString);
        t.SetText(t.AppendRow(), 0, u"x"_qs);
        // The spy is made after the first row is in, so it counts only what EmptyTable emits.
        QSignalSpy reset(&t, &QAbstractItemModel::modelReset);
        t.EmptyTable();
        QCOMPARE(t.RecordCount(), 0);
        QCOMPARE(t.FieldCount(), 1);
        QCOMPARE(reset.count(), 1);
        t.SetText(t.AppendRow(), 0, u"y"_qs);
        QCOMPARE(t.AsString(0, 0), u"y"_qs);
        // EmptyTable drops the rows and keeps the fields; ClearFields drops both, here including
        // the row just appended.
        t.ClearFields();
        QCOMPARE(t.FieldCount(), 0);
        QCOMPARE(t.RecordCount(), 0);
    }

    void rowsOutOfRangeRaise() {
        TMemTableEh t;
        t.AddField(u"A"_qs, platform::ftString);
        QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, t.AsString(0, 0));
        t.AppendRow();
        // The row exists now, so it is the field index that is out of range: one field means index
        // 0 only.
        QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, t.AsString(0, 1));
        // With one row the count itself, 1, is already past the last position.
        QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, t.DeleteRow(1));
    }

    void modelShowsCells() {
        TMemTableEh t;
        t.AddField(u"Name"_qs, platform::ftString);
        t.AddField(u"Ok"_qs, platform::ftBoolean);
        t.SetDisplayLabel(0, u"名称"_qs);
        QSignalSpy inserted(&t, &QAbstractItemModel::rowsInserted);
        const int row = t.AppendRow();
        // Outside an update bracket an appended row is announced at once by rowsInserted.
        QCOMPARE(inserted.count(), 1);
        t.SetText(row, 0, u"n"_qs);
        t.SetBoolean(row, 1, true);
        QCOMPARE(t.rowCount(), 1);
        QCOMPARE(t.columnCount(), 2);
        QCOMPARE(t.headerData(0, Qt::Horizontal).toString(), u"名称"_qs);
        QCOMPARE(t.data(t.index(0, 0)).toString(), u"n"_qs);
        QCOMPARE(t.data(t.index(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(t.setData(t.index(0, 0), u"m"_qs));
        QCOMPARE(t.AsString(0, 0), u"m"_qs);
        QVERIFY(t.setData(t.index(0, 1), int(Qt::Unchecked), Qt::CheckStateRole));
        QVERIFY(!t.AsBoolean(0, 1));
        // Read-only binds edits coming through the model: setData answers false and the cell loses
        // its editable flag, so a view does not open an editor.
        t.SetReadOnly(true);
        QVERIFY(!t.setData(t.index(0, 0), u"z"_qs));
        QVERIFY(!(t.flags(t.index(0, 0)) & Qt::ItemIsEditable));
        // Bulk loads reach views as one reset.
        QSignalSpy reset(&t, &QAbstractItemModel::modelReset);
        t.BeginUpdate();
        t.AppendRow();
        t.AppendRow();
        t.EndUpdate();
        // Still the one insertion from before the bracket; the two rows appended inside it show
        // only in the reset counted next.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(reset.count(), 1);
    }

    // A field's view answers every getter as the table does, for each kind of field and however
    // the rows are ordered: as appended, sorted, or with deletes pending inside an update bracket.
    void fieldCellsAnswerAsTheGetters_data() {
        QTest::addColumn<int>("arrangement");
        QTest::newRow("as appended") << 0;
        QTest::newRow("sorted") << 1;
        QTest::newRow("deletes pending") << 2;
    }
    void fieldCellsAnswerAsTheGetters() {
        QFETCH(int, arrangement);
        TMemTableEh t;
        const platform::TFieldType types[] = {platform::ftString, platform::ftInteger,  platform::ftBoolean,
                                              platform::ftFloat,  platform::ftDateTime, platform::ftBytes};
        // FieldCount is read before the field is added, so the names run from F0 to F5 and match
        // the field indexes.
        for (const auto type : types)
            t.AddField(QStringLiteral("F%1").arg(t.FieldCount()), type);
        // The mix gives the number and date getters texts that look like numbers, one with spaces
        // around it, texts that look like dates, and texts that are neither.
        const QString texts[] = {u"锁号"_qs, u"42"_qs, u" 7 "_qs, u"2024-01-02 03:04:05"_qs, u"1.5"_qs, QString()};
        for (int i = 0; i < 60; ++i) {
            const int row = t.AppendRow();
            if (i % 7 == 3)
                continue; // a row of nulls
            t.SetText(row, 0, texts[i % 6]);
            // The multiplication scatters the values over -500 to 499 without repeats for these
            // rows: 0 gives -500, 1 gives 419, 2 gives 338. The sort on this column therefore
            // really moves rows.
            t.SetInteger(row, 1, (i * 7919) % 1000 - 500);
            t.SetBoolean(row, 2, i % 3 == 0);
            t.SetFloat(row, 3, i * 1.25 - 20);
            t.SetDateTime(row, 4, TDateTime(45000 + i * 0.75));
            // Only odd rows get bytes, so this field has nulls beyond the rows skipped above.
            if (i % 2)
                t.SetBytes(row, 5, QByteArray("b") + QByteArray::number(i));
        }
        if (arrangement == 1)
            t.Sort(1);
        if (arrangement == 2) {
            t.BeginUpdate();
            // Deletes positions 59, 56 and so on down to 2, leaving 40 of 60 rows. Going from the
            // back, a delete does not shift the positions still to be visited. The bracket stays
            // open until the comparisons are done, as this case is about reading before the
            // deletes are closed up.
            for (int row = t.RecordCount() - 1; row >= 0; row -= 3)
                t.DeleteRow(row);
        }
        // What a getter gives, or that it raised.
        const auto outcome = [](const auto& get) -> QVariant {
            // An exception becomes a value here, so that a getter raising on both sides counts as
            // agreement and raising on one side only as a difference.
            try {
                return get();
            } catch (const platform::EMemTableError&) {
                return u"raised"_qs;
            }
        };
        for (int field = 0; field < t.FieldCount(); ++field) {
            // The view is taken after the rows have been arranged, and is then asked by the same
            // row positions as the table.
            const TMemTableEh::TFieldCells cells = t.FieldCells(field);
            for (int row = 0; row < t.RecordCount(); ++row) {
                const QString where = QStringLiteral("field %1, row %2").arg(field).arg(row);
                QVERIFY2(cells.IsNull(row) == t.IsNull(row, field), qPrintable(where));
                QVERIFY2(outcome([&] { return cells.AsInteger(row); }) ==
                             outcome([&] { return t.AsInteger(row, field); }),
                         qPrintable(where));
                QVERIFY2(outcome([&] { return cells.AsDateTime(row).Value(); }) ==
                             outcome([&] { return t.AsDateTime(row, field).Value(); }),
                         qPrintable(where));
                QVERIFY2(cells.AsString(row) == t.AsString(row, field), qPrintable(where));
                std::string_view seen, expected;
                // Both the returned flag and the text must agree. The two string views start out
                // empty.
                QVERIFY2(cells.TextUtf8(row, seen) == t.TextUtf8(row, field, expected) && seen == expected,
                         qPrintable(where));
            }
            // The limit is the number of live rows: with deletes pending, position 40 raises
            // although the table had 60 rows before.
            QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, cells.IsNull(t.RecordCount()));
            QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, cells.AsInteger(-1));
        }
        QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, t.FieldCells(t.FieldCount()));
        if (arrangement == 2)
            t.EndUpdate();
    }

    void sortAndDelete() {
        TMemTableEh t;
        t.AddField(u"N"_qs, platform::ftInteger);
        t.AddField(u"S"_qs, platform::ftString);
        const int values[] = {3, 1, 2};
        for (int v : values) {
            const int row = t.AppendRow();
            t.SetInteger(row, 0, v);
            t.SetText(row, 1, QString::number(v));
        }
        t.AppendRow(); // nulls
        // Ascending puts the null row first, giving null, 1, 2, 3.
        t.Sort(0);
        QVERIFY(t.IsNull(0, 0));
        QCOMPARE(t.AsString(1, 1), u"1"_qs);
        QCOMPARE(t.AsInteger(3, 0), 3);
        // Sorting by the text descending gives 3, 2, 1 and then the null row; deleting position 0
        // afterwards leaves 2 in front.
        t.Sort(1, Qt::DescendingOrder);
        QCOMPARE(t.AsInteger(0, 0), 3);
        QVERIFY(t.IsNull(3, 0));
        t.DeleteRow(0);
        QCOMPARE(t.RecordCount(), 3);
        QCOMPARE(t.AsInteger(0, 0), 2);
    }

    // Inside an update bracket deletes are closed up at the end; meanwhile every position still
    // names the row it names for a table that closes up at once (checked against a plain list,
    // with reads, writes and appends between the deletes, and one reset for the whole bracket).
    void deletesInsideAnUpdateBracket() {
        TMemTableEh t;
        t.AddField(u"N"_qs, platform::ftInteger);
        t.AddField(u"S"_qs, platform::ftString);
        std::vector<int> model;
        for (int i = 0; i < 3000; ++i) {
            const int row = t.AppendRow();
            t.SetInteger(row, 0, i);
            t.SetText(row, 1, QString::number(i));
            model.push_back(i);
        }
        QSignalSpy reset(&t, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&t, &QAbstractItemModel::rowsRemoved);
        // The fixed seed makes each run take the same steps, so a failure can be repeated.
        QRandomGenerator random(7);
        // Two nested brackets: only the end of the outer one may send the reset.
        t.BeginUpdate();
        t.BeginUpdate();
        // Of the 2500 steps, 50 append, 350 overwrite and 2100 delete, which leaves 3000 + 50 -
        // 2100 = 950 rows. The plain list therefore never runs empty and the random position
        // always has a row to name.
        for (int step = 0; step < 2500; ++step) {
            const int row = int(random.bounded(quint32(model.size())));
            QCOMPARE(t.AsInteger(row, 0), model[std::size_t(row)]);
            if (step % 50 == 0) {
                const int added = t.AppendRow();
                t.SetInteger(added, 0, 10000 + step);
                model.push_back(10000 + step);
            } else if (step % 7 == 0) {
                // Overwritten rows get negative numbers and appended ones numbers from 10000 up,
                // while the first rows hold 0 to 2999. No number occurs twice, so reading a wrong
                // row cannot go unnoticed.
                t.SetInteger(row, 0, -step);
                model[std::size_t(row)] = -step;
            } else {
                t.DeleteRow(row);
                model.erase(model.begin() + row);
            }
            QCOMPARE(t.RecordCount(), int(model.size()));
        }
        t.EndUpdate();
        QCOMPARE(reset.count(), 0);
        t.EndUpdate();
        QCOMPARE(reset.count(), 1);
        // None of the 2100 deletes may be announced on its own; a view learns of them through the
        // single reset.
        QCOMPARE(removed.count(), 0);
        // For the storage check below, 950 live rows of two fields allow at most 3800 held cells,
        // while all 3050 rows ever appended would hold 6100.
        QCOMPARE(t.RecordCount(), int(model.size()));
        for (int row = 0; row < t.RecordCount(); ++row)
            QCOMPARE(t.AsInteger(row, 0), model[std::size_t(row)]);
        // The dead rows outnumbered the live ones: the storage was compacted at the end.
        QVERIFY2(t.HeldCells() <= model.size() * 2 * 2, qPrintable(QString::number(t.HeldCells())));
        // Sorting after the bracket shows that the rows can still be reordered once the storage
        // has been compacted.
        t.Sort(0);
        std::sort(model.begin(), model.end());
        for (int row = 0; row < t.RecordCount(); ++row)
            QCOMPARE(t.AsInteger(row, 0), model[std::size_t(row)]);
    }

    // A text column sorts in the locale's collation order, equal texts and nulls keeping their
    // order, as a sort comparing with QString::localeAwareCompare does.
    void sortsTextsByTheLocalesCollation_data() {
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<bool>("mostlyDistinct");
        QTest::newRow("ascending") << true << false;
        QTest::newRow("descending") << false << false;
        QTest::newRow("ascending, texts mostly of their own") << true << true;
        QTest::newRow("descending, texts mostly of their own") << false << true;
    }
    void sortsTextsByTheLocalesCollation() {
        QFETCH(bool, ascending);
        QFETCH(bool, mostlyDistinct);
        // One text stands in the list twice, and the list repeats over the 60 rows, so there are
        // ties within a round as well as between rounds.
        const QStringList texts = {u"张三"_qs, u"李四"_qs, u"apple"_qs, u"Apple"_qs, u"王五"_qs,  u"10"_qs, u"9"_qs,
                                   u"阿"_qs,   u"张三"_qs, u"zebra"_qs, u""_qs,      u"Ärger"_qs, u"李"_qs, u"b"_qs};
        QStringList cells;
        // Rows 4, 13, 22 and so on are null. The suffix, when asked for, runs from 0 to 39 and
        // makes most texts differ; without it the texts repeat every 14 rows.
        for (int i = 0; i < 60; ++i)
            cells << (i % 9 == 4 ? QString() // null
                                 : texts[i % texts.size()] + (mostlyDistinct ? QString::number(i % 40) : u""_qs));
        TMemTableEh t;
        QList<std::pair<QString, int>> rows = FillNumberedTexts(t, platform::ftWideString, cells);
        SortAsLocaleAwareCompare(rows, ascending);
        t.Sort(0, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        // Compares the appended numbers, not the texts: two equal texts in the wrong order would
        // look right in the text column.
        for (int row = 0; row < t.RecordCount(); ++row)
            QCOMPARE(t.AsInteger(row, 1), rows[row].second);
    }

    // Texts whose characters do not collate one by one (case, accents, width, combining and
    // ignorable marks, characters beyond 16 bits) sort as the collation says, in each locale.
    void sortsEveryKindOfTextAsTheCollation_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("texts");
        const QStringList names = {u"张伟1"_qs, u"张伟10"_qs, u"张伟2"_qs, u"王芳"_qs, u"李娜"_qs, u"阿"_qs, u""_qs};
        const QStringList latinCase = {u"Aa"_qs, u"ab"_qs, u"AB"_qs, u"aA"_qs, u"a"_qs, u"A"_qs, u"b"_qs, u"Ba"_qs};
        const QStringList accents = {u"áa"_qs, u"ab"_qs, u"aa"_qs, u"Ärger"_qs, u"Arzt"_qs, u"e\u0301a"_qs, u"éb"_qs};
        const QStringList widths = {u"１2"_qs, u"13"_qs, u"１3"_qs, u"12"_qs, u"Ａb"_qs, u"Ac"_qs};
        // The marks are a soft hyphen, a zero-width space and a control character, next to texts
        // with a visible hyphen and a trailing space.
        const QStringList marks = {u"a\u00ADc"_qs, u"ab"_qs,  u"ac"_qs, u"a\u200Bd"_qs,
                                   u"a\u0001b"_qs, u"a-b"_qs, u"ab "_qs};
        const QStringList wide = {u"\U0001F600a"_qs, u"𠀀"_qs, u"丁"_qs, u"a"_qs, u"\U0001F600"_qs};
        // Card numbers, some longer than the ranks of one machine word hold.
        const QStringList cards = {u"HX100000123"_qs,         u"HX99"_qs, u"HX100000122"_qs, u"HX10000012345678901"_qs,
                                   u"HX10000012345678900"_qs, u"HX1"_qs,  u"0"_qs,           u"HX10000012345678900"_qs};
        for (const char* locale : {"zh_CN", "en_US", "C"}) {
            QTest::addRow("%s, Chinese names", locale) << QString::fromLatin1(locale) << names;
            QTest::addRow("%s, Latin letters of both cases", locale) << QString::fromLatin1(locale) << latinCase;
            QTest::addRow("%s, accents", locale) << QString::fromLatin1(locale) << accents;
            QTest::addRow("%s, full and half width", locale) << QString::fromLatin1(locale) << widths;
            QTest::addRow("%s, ignorable marks", locale) << QString::fromLatin1(locale) << marks;
            QTest::addRow("%s, beyond 16 bits", locale) << QString::fromLatin1(locale) << wide;
            QTest::addRow("%s, card numbers", locale) << QString::fromLatin1(locale) << cards;
            // Putting the lists into one column makes texts of different kinds meet in a
            // comparison, which the separate rows do not do.
            QTest::addRow("%s, all of them", locale)
                << QString::fromLatin1(locale) << names + latinCase + accents + widths + marks + wide + cards;
        }
    }
    void sortsEveryKindOfTextAsTheCollation() {
        QFETCH(QString, locale);
        QFETCH(QStringList, texts);
        // The guard has to live to the end of the test, since the reference sort and the table's
        // sort must both run under this locale.
        const auto restore = DefaultLocaleFor(locale);
        for (const bool ascending : {true, false}) {
            TMemTableEh t;
            t.AddField(u"S"_qs, platform::ftWideString);
            t.AddField(u"N"_qs, platform::ftInteger);
            QList<std::pair<QString, int>> rows;
            // Each text twice, far apart, and some rows of their own, in a scrambled order.
            for (int i = 0; i < 2 * texts.size(); ++i) {
                const QString& text = texts[(i * 5 + 3) % texts.size()];
                const int row = t.AppendRow();
                t.SetText(row, 0, text);
                t.SetInteger(row, 1, i);
                rows.append({text, i});
            }
            SortAsLocaleAwareCompare(rows, ascending);
            t.Sort(0, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
            QStringList got, expected;
            for (int row = 0; row < t.RecordCount(); ++row) {
                // Text and number together show the whole order in one comparison, so a difference
                // tells both which text and which of its rows is out of place.
                got << u"%1:%2"_qs.arg(t.AsString(row, 0)).arg(t.AsInteger(row, 1));
                expected << u"%1:%2"_qs.arg(rows[row].first).arg(rows[row].second);
            }
            QCOMPARE(got, expected);
        }
    }

    // A column of card numbers as the grids hold them: many rows of one text, empty cells and
    // nulls between them, numbers of digits alone, of letters and digits mixed, some longer
    // than the ranks of one machine word hold; equal texts and nulls keep their order, in each
    // locale and both directions.
    void sortsCardNumbersWithTiesAndEmptyCells_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("anyCase");
        for (const char* locale : {"zh_CN", "en_US", "C"}) {
            QTest::addRow("%s, upper-case letters", locale) << QString::fromLatin1(locale) << false;
            QTest::addRow("%s, letters of both cases", locale) << QString::fromLatin1(locale) << true;
        }
    }
    void sortsCardNumbersWithTiesAndEmptyCells() {
        QFETCH(QString, locale);
        QFETCH(bool, anyCase);
        const auto restore = DefaultLocaleFor(locale);
        // As 7 leaves 1 when divided by 6, the kind of text simply goes round with the row number,
        // and neighbouring rows are of different kinds.
        auto text = [&](int i) {
            switch ((i * 7) % 6) {
            case 0:
                // At most 200 different numbers for several hundred rows, so many rows tie on one
                // text.
                return u"HX%1"_qs.arg(105000 + (i * 31) % 200);
            case 1:
                return u"SK%1"_qs.arg(300000 + (i * 17) % 150);
            case 2:
                return QString::number(105000 + (i * 13) % 100);
            case 3:
                return u"HX-%1"_qs.arg(1000000 + i % 50);
            case 4:
                // These texts have 21 characters and differ only in the tenth and eleventh: the
                // start HX1000000 and the last ten digits are the same in all of them.
                return u"HX%1"_qs.arg(100000000 + i % 70) + u"0123456789"_qs;
            default:
                return anyCase ? (i % 2 ? u"hx%1"_qs.arg(105000 + i % 30) : u"a%1B%2"_qs.arg(i % 9).arg(i % 4))
                               : u"A%1B%2"_qs.arg(i % 9).arg(i % 4);
            }
        };
        for (const bool ascending : {true, false}) {
            QStringList cells;
            // Multiples of 17 are null and the remaining multiples of 13 are empty, so row 0,
            // which is both, is null. That makes 236 nulls and 289 empty cells among the 4000.
            for (int i = 0; i < 4000; ++i)
                cells << (i % 17 == 0 ? QString() : i % 13 == 0 ? u""_qs : text(i)); // nulls, empty cells
            TMemTableEh t;
            QList<std::pair<QString, int>> rows = FillNumberedTexts(t, platform::ftString, cells);
            SortAsLocaleAwareCompare(rows, ascending);
            t.Sort(0, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
            QStringList got, expected;
            for (int row = 0; row < t.RecordCount(); ++row) {
                // A null cell is spelled out as a word, because null and empty would otherwise
                // both print as nothing and swapping them would pass.
                got << u"%1:%2"_qs.arg(t.IsNull(row, 0) ? u"null"_qs : t.AsString(row, 0)).arg(t.AsInteger(row, 1));
                expected
                    << u"%1:%2"_qs.arg(rows[row].first.isNull() ? u"null"_qs : rows[row].first).arg(rows[row].second);
            }
            QCOMPARE(got, expected);
        }
    }

    // Rows kept by a delete pattern keep their cells; storage follows the live rows.
    void deletingReclaimsStorage_data() {
        QTest::addColumn<int>("keepEvery");
        QTest::addColumn<bool>("fromFront");
        QTest::addColumn<bool>("sortedFirst");
        QTest::newRow("keep every 10th, back to front") << 10 << false << false;
        QTest::newRow("keep every 3rd, front to back") << 3 << true << false;
        QTest::newRow("keep every 7th of a sorted table") << 7 << true << true;
        QTest::newRow("delete all, front to back") << 0 << true << false;
    }
    void deletingReclaimsStorage() {
        QFETCH(int, keepEvery);
        QFETCH(bool, fromFront);
        QFETCH(bool, sortedFirst);
        constexpr int rows = 2000;
        TMemTableEh t;
        t.AddField(u"N"_qs, platform::ftInteger);
        t.AddField(u"S"_qs, platform::ftString);
        t.AddField(u"B"_qs, platform::ftBoolean);
        for (int i = 0; i < rows; ++i) {
            const int row = t.AppendRow();
            t.SetInteger(row, 0, i);
            // Every fifth row keeps a null text, so the checks after deleting can tell whether
            // nulls stay with their rows.
            if (i % 5 != 0) {
                t.SetText(row, 1, u"卡号-%1"_qs.arg(i));
            }
            t.SetBoolean(row, 2, i % 2 == 0);
        }
        if (sortedFirst) {
            // After the sort, positions run against the order in which the rows were appended, so
            // deleting by position must follow the sorted order.
            t.Sort(0, Qt::DescendingOrder);
        }
        const std::size_t fullBytes = t.HeldBytes();
        // Null cells count as held: 2000 rows of three fields are 6000 cells, although 400 of the
        // texts were never written.
        QCOMPARE(t.HeldCells(), std::size_t(rows) * 3);
        QSignalSpy removed(&t, &QAbstractItemModel::rowsRemoved);
        // Asks about the number in the row, not its position, as positions shift while rows go.
        // The test for a positive keepEvery comes first, so that 0 means keep nothing and never
        // reaches the remainder.
        auto kept = [&](qint64 n) { return keepEvery > 0 && n % keepEvery == 0; };
        int deleted = 0;
        if (fromFront) {
            // The position moves on only past a kept row; after a delete the next row has slid
            // into the same position and would otherwise be skipped.
            for (int row = 0; row < t.RecordCount();) {
                if (kept(t.AsInteger(row, 0))) {
                    ++row;
                } else {
                    t.DeleteRow(row);
                    ++deleted;
                }
            }
        } else {
            for (int row = t.RecordCount() - 1; row >= 0; --row) {
                if (!kept(t.AsInteger(row, 0))) {
                    t.DeleteRow(row);
                    ++deleted;
                }
            }
        }
        // Outside a bracket each delete is announced by its own rowsRemoved.
        QCOMPARE(removed.count(), deleted);
        // Rounds up because row 0 is kept too: every 3rd of 2000 gives (2000 + 2) / 3 = 667 rows,
        // numbered 0 to 1998.
        const int live = keepEvery > 0 ? (rows + keepEvery - 1) / keepEvery : 0;
        QCOMPARE(t.RecordCount(), live);
        // Held cells may be at most twice the live ones: keeping every 10th leaves 200 rows and
        // allows 1200 cells of the former 6000. With all rows deleted the limit is 0.
        QVERIFY2(t.HeldCells() <= std::size_t(live) * 2 * 3, qPrintable(QString::number(t.HeldCells())));
        QVERIFY(t.HeldBytes() * 2 < fullBytes);
        for (int row = 0; row < live; ++row) {
            // A table sorted descending holds its kept numbers from the top: with every 7th kept,
            // 286 rows run from 285 * 7 = 1995 down to 0.
            const int n = sortedFirst ? (live - 1 - row) * keepEvery : row * keepEvery;
            QCOMPARE(t.AsInteger(row, 0), n);
            QCOMPARE(t.IsNull(row, 1), n % 5 == 0);
            QCOMPARE(t.AsString(row, 1), n % 5 == 0 ? QString() : u"卡号-%1"_qs.arg(n));
            QCOMPARE(t.AsBoolean(row, 2), n % 2 == 0);
        }
        // The table goes on working after compacting: new rows, sort and lookup.
        const int row = t.AppendRow();
        // The number of the new row stays null, so the ascending sort on that field brings the row
        // to position 0, where the next check looks for it.
        t.SetText(row, 1, u"新"_qs);
        t.Sort(0);
        QCOMPARE(t.AsString(0, u"s"_qs), u"新"_qs);
        QCOMPARE(t.RecordCount(), live + 1);
    }

    void emptyingDropsStorage() {
        TMemTableEh t;
        t.AddField(u"N"_qs, platform::ftInteger);
        t.AddField(u"S"_qs, platform::ftString);
        for (int i = 0; i < 10000; ++i) {
            const int row = t.AppendRow();
            t.SetInteger(row, 0, i);
            t.SetText(row, 1, u"客户名称 %1"_qs.arg(i));
        }
        // Makes sure the table held a good deal before it is emptied; otherwise the small limit
        // below would prove nothing.
        QVERIFY(t.HeldBytes() > 10000 * 9);
        QSignalSpy reset(&t, &QAbstractItemModel::modelReset);
        t.EmptyTable();
        QCOMPARE(reset.count(), 1);
        // No cells remain although both fields do.
        QCOMPARE(t.HeldCells(), std::size_t(0));
        QVERIFY2(t.HeldBytes() < 256, qPrintable(QString::number(t.HeldBytes())));
        QCOMPARE(t.FieldCount(), 2);
    }

    // Overwritten and nulled texts do not pile up in the column's text block.
    void replacedTextsAreReclaimed() {
        TMemTableEh t;
        t.AddField(u"S"_qs, platform::ftString);
        for (int i = 0; i < 100; ++i) {
            t.SetText(t.AppendRow(), 0, u"行%1"_qs.arg(i));
        }
        const std::size_t before = t.HeldBytes();
        const QString longText(200, u'长');
        // The long text takes 600 bytes in UTF-8, so if the replaced ones stayed, 5000 writes to
        // row 7 and 2500 to row 8 would add up to about 4.5 million bytes, against the 64 KiB
        // allowed below.
        for (int i = 0; i < 5000; ++i) {
            t.SetText(7, 0, longText + QString::number(i));
            // Row 8 changes between null and text so that nulling has to give up the text as well.
            // The last round, 4999, is odd and leaves the cell null.
            if (i % 2) {
                t.SetNull(8, 0);
            } else {
                t.SetText(8, 0, longText);
            }
        }
        QVERIFY2(t.HeldBytes() < before + 64 * 1024, qPrintable(QString::number(t.HeldBytes())));
        QCOMPARE(t.AsString(7, 0), longText + u"4999"_qs);
        QVERIFY(t.IsNull(8, 0));
        // Reclaiming must not disturb the neighbours: each untouched row still has its own text.
        for (int i = 0; i < 100; ++i) {
            if (i != 7 && i != 8) {
                QCOMPARE(t.AsString(i, 0), u"行%1"_qs.arg(i));
            }
        }
    }
};

// An item model belongs to Qt Core and no widget is shown, so the tests run without a GUI
// application.
QTEST_GUILESS_MAIN(TestMemTableEh)
#include "tst_MemTableEh.moc"
