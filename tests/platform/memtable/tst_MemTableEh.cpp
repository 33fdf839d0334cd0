#include "platform/memtable/MemTableEh.h"

#include <QSignalSpy>
#include <QtTest>

using platform::TDateTime;
using platform::TMemTableEh;

class TestMemTableEh : public QObject {
    Q_OBJECT
private slots:
    void fieldLookupIgnoresCase() {
        TMemTableEh t;
        t.AddField(u"CardId"_qs, platform::ftInteger);
        t.AddField(u"DeviceNum"_qs, platform::ftString);
        QCOMPARE(t.FindField(u"devicenum"_qs), 1);
        QCOMPARE(t.FieldByName(u"CARDID"_qs), 0);
        QCOMPARE(t.FindField(u"Missing"_qs), -1);
        QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, t.FieldByName(u"Missing"_qs));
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
        t.SetDateTime(row, 3, TDateTime(43830.5));
        t.SetText(row, 4, u"2.5"_qs);
        QCOMPARE(t.AsString(row, 0), u"中文"_qs);
        QCOMPARE(t.AsInteger(row, u"i"_qs), -5);
        QCOMPARE(t.AsString(row, 1), u"-5"_qs);
        QVERIFY(t.AsBoolean(row, 2));
        QCOMPARE(t.AsDateTime(row, 3).Value(), 43830.5);
        QCOMPARE(t.AsString(row, 3), u"2019-12-31 12:00:00"_qs);
        QCOMPARE(t.AsFloat(row, 4), 2.5);
        QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, t.SetText(row, 1, u"x"_qs));
        t.SetNull(row, 0);
        QVERIFY(t.IsNull(row, 0));
        QCOMPARE(t.AsString(row, 0), QString());
        QVERIFY(!t.Value(row, 0).isValid());
        // Overwriting a text keeps the other rows' texts.
        const int second = t.AppendRow();
        t.SetText(second, 0, u"b"_qs);
        t.SetText(row, 0, u"a-longer"_qs);
        QCOMPARE(t.AsString(second, 0), u"b"_qs);
        QCOMPARE(t.AsString(row, 0), u"a-longer"_qs);
    }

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
        QSignalSpy reset(&t, &QAbstractItemModel::modelReset);
        t.EmptyTable();
        QCOMPARE(t.RecordCount(), 0);
        QCOMPARE(t.FieldCount(), 1);
        QCOMPARE(reset.count(), 1);
        t.SetText(t.AppendRow(), 0, u"y"_qs);
        QCOMPARE(t.AsString(0, 0), u"y"_qs);
        t.ClearFields();
        QCOMPARE(t.FieldCount(), 0);
        QCOMPARE(t.RecordCount(), 0);
    }

    void rowsOutOfRangeRaise() {
        TMemTableEh t;
        t.AddField(u"A"_qs, platform::ftString);
        QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, t.AsString(0, 0));
        t.AppendRow();
        QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, t.AsString(0, 1));
        QVERIFY_THROWS_EXCEPTION(platform::EMemTableError, t.DeleteRow(1));
    }

    void modelShowsCells() {
        TMemTableEh t;
        t.AddField(u"Name"_qs, platform::ftString);
        t.AddField(u"Ok"_qs, platform::ftBoolean);
        t.SetDisplayLabel(0, u"名称"_qs);
        QSignalSpy inserted(&t, &QAbstractItemModel::rowsInserted);
        const int row = t.AppendRow();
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
        t.SetReadOnly(true);
        QVERIFY(!t.setData(t.index(0, 0), u"z"_qs));
        QVERIFY(!(t.flags(t.index(0, 0)) & Qt::ItemIsEditable));
        // Bulk loads reach views as one reset.
        QSignalSpy reset(&t, &QAbstractItemModel::modelReset);
        t.BeginUpdate();
        t.AppendRow();
        t.AppendRow();
        t.EndUpdate();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(reset.count(), 1);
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
        t.Sort(0);
        QVERIFY(t.IsNull(0, 0));
        QCOMPARE(t.AsString(1, 1), u"1"_qs);
        QCOMPARE(t.AsInteger(3, 0), 3);
        t.Sort(1, Qt::DescendingOrder);
        QCOMPARE(t.AsInteger(0, 0), 3);
        QVERIFY(t.IsNull(3, 0));
        t.DeleteRow(0);
        QCOMPARE(t.RecordCount(), 3);
        QCOMPARE(t.AsInteger(0, 0), 2);
    }
};

QTEST_GUILESS_MAIN(TestMemTableEh)
#include "tst_MemTableEh.moc"
