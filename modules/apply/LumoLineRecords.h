#pragma once

#include "modules/apply/LumoApplyLines.h"
#include "platform/memtable/MemTableEh.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>

// The copies between the rows of a lines table and the records the kinds file and load: each
// column names the member of the record it holds, as a pointer to a data member or as a getter and
// setter pair, so a row becomes its record and a record its row without a line per field.
namespace LumoApplyLines {

template <class TValue> void StoreCell(platform::TMemTableEh& ATable, int ARow, int AField, const TValue& AValue) {
    if constexpr (std::is_same_v<TValue, QString>)
        ATable.SetText(ARow, AField, AValue);
    else if constexpr (std::is_same_v<TValue, bool>)
        ATable.SetBoolean(ARow, AField, AValue);
    else if constexpr (std::is_same_v<TValue, platform::TDateTime>)
        ATable.SetDateTime(ARow, AField, AValue);
    else {
        static_assert(std::is_integral_v<TValue> || std::is_enum_v<TValue>, "a line member of no cell type");
        ATable.SetInteger(ARow, AField, qint64(AValue));
    }
}

template <class TValue> TValue ReadCell(const platform::TMemTableEh& ATable, int ARow, int AField) {
    if constexpr (std::is_same_v<TValue, QString>)
        return ATable.AsString(ARow, AField);
    else if constexpr (std::is_same_v<TValue, bool>)
        return ATable.AsBoolean(ARow, AField);
    else if constexpr (std::is_same_v<TValue, platform::TDateTime>)
        return ATable.AsDateTime(ARow, AField);
    else
        return TValue(ATable.AsInteger(ARow, AField));
}

// The member of TRecord one column holds (none: the column belongs to the grid alone).
template <class TRecord> class TLumoLineMember {
public:
    TLumoLineMember() = default;
    template <class TValue>
    TLumoLineMember(TValue TRecord::*AMember)
        : FToRow([AMember](platform::TMemTableEh& table, int row, int field, const TRecord& record) {
              StoreCell(table, row, field, record.*AMember);
          }),
          FFromRow([AMember](const platform::TMemTableEh& table, int row, int field, TRecord& record) {
              record.*AMember = ReadCell<TValue>(table, row, field);
          }) {}
    template <class TGot, class TSet>
    TLumoLineMember(TGot (TRecord::*AGetter)() const, void (TRecord::*ASetter)(TSet))
        : FToRow([AGetter](platform::TMemTableEh& table, int row, int field, const TRecord& record) {
              StoreCell(table, row, field, std::decay_t<TGot>((record.*AGetter)()));
          }),
          FFromRow([ASetter](const platform::TMemTableEh& table, int row, int field, TRecord& record) {
              (record.*ASetter)(ReadCell<std::decay_t<TSet>>(table, row, field));
          }) {}

    explicit operator bool() const { return bool(FToRow); }
    void ToRow(platform::TMemTableEh& ATable, int ARow, int AField, const TRecord& ARecord) const {
        FToRow(ATable, ARow, AField, ARecord);
    }
    void FromRow(const platform::TMemTableEh& ATable, int ARow, int AField, TRecord& ARecord) const {
        FFromRow(ATable, ARow, AField, ARecord);
    }

private:
    std::function<void(platform::TMemTableEh&, int, int, const TRecord&)> FToRow;
    std::function<void(const platform::TMemTableEh&, int, int, TRecord&)> FFromRow;
};

// A column with the member of the record it holds.
template <class TRecord> struct TLumoRecordColumn {
    TLumoRecordColumn(TLumoLineColumn AColumn, TLumoLineMember<TRecord> AMember = TLumoLineMember<TRecord>())
        : Column(std::move(AColumn)), Member(std::move(AMember)) {}

    TLumoLineColumn Column;
    TLumoLineMember<TRecord> Member;
};

// The columns of a lines grid whose rows are records of TRecord: the table's fields in this order,
// and the copies between a row and its record over the columns that name a member.
template <class TRecord> class TLumoLineColumns {
public:
    TLumoLineColumns(std::initializer_list<TLumoRecordColumn<TRecord>> AColumns) : FColumns(AColumns) {}

    QList<TLumoLineColumn> Columns() const {
        QList<TLumoLineColumn> columns;
        for (const TLumoRecordColumn<TRecord>& column : FColumns)
            columns << column.Column;
        return columns;
    }
    void ToRow(platform::TMemTableEh& ATable, int ARow, const TRecord& ARecord) const {
        for (int field = 0; field < FColumns.size(); ++field)
            if (FColumns.at(field).Member)
                FColumns.at(field).Member.ToRow(ATable, ARow, field, ARecord);
    }
    void FromRow(const platform::TMemTableEh& ATable, int ARow, TRecord& ARecord) const {
        for (int field = 0; field < FColumns.size(); ++field)
            if (FColumns.at(field).Member)
                FColumns.at(field).Member.FromRow(ATable, ARow, field, ARecord);
    }
    TRecord Record(const platform::TMemTableEh& ATable, int ARow) const {
        TRecord record;
        FromRow(ATable, ARow, record);
        return record;
    }
    QList<TRecord> Records(const platform::TMemTableEh& ATable) const {
        QList<TRecord> records;
        for (int row = 0; row < ATable.RecordCount(); ++row)
            records << Record(ATable, row);
        return records;
    }
    // A new unchecked row holding the record; answers the row.
    int Append(platform::TMemTableEh& ATable, const TRecord& ARecord) const {
        const int row = ATable.AppendRow();
        const int selected = ATable.FindField(QStringLiteral("selected"));
        if (selected >= 0)
            ATable.SetBoolean(row, selected, false);
        ToRow(ATable, row, ARecord);
        return row;
    }
    // The table emptied and filled with the records in their order.
    void Fill(platform::TMemTableEh& ATable, const QList<TRecord>& ARecords) const {
        ATable.BeginUpdate();
        ATable.EmptyTable();
        for (const TRecord& record : ARecords)
            Append(ATable, record);
        ATable.EndUpdate();
    }

private:
    QList<TLumoRecordColumn<TRecord>> FColumns;
};

// Members of a record of another kind (a picked card) copied into the fields of those names that
// a lines table has; a field the table lacks is passed over.
template <class TRecord> class TLumoLineBinding {
public:
    struct TField {
        const char* Name;
        TLumoLineMember<TRecord> Member;
    };
    TLumoLineBinding(std::initializer_list<TField> AFields) : FFields(AFields) {}

    void ToRow(platform::TMemTableEh& ATable, int ARow, const TRecord& ARecord) const {
        for (const TField& field : FFields) {
            const int index = ATable.FindField(QString::fromLatin1(field.Name));
            if (index >= 0)
                field.Member.ToRow(ATable, ARow, index, ARecord);
        }
    }

private:
    QList<TField> FFields;
};

} // namespace LumoApplyLines
