#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Field types of an in-memory table, named after the runtime library's dataset field types so
// that code filling a table by type reads the same as before.
enum TFieldType {
    ftUnknown,
    ftString,
    ftFixedChar,
    ftMemo,
    ftWideString,
    ftFixedWideChar,
    ftWideMemo,
    ftSmallint,
    ftInteger,
    ftWord,
    ftAutoInc,
    ftLongWord,
    ftShortint,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftSingle,
    ftCurrency,
    ftBCD,
    ftFMTBcd,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp,
    ftBlob,
    ftGraphic,
    ftStream,
    ftBytes,
    ftVarBytes,
};

// How a field type keeps its values.
enum class TFieldStorage { Text, Integer, Float, Boolean, DateTime, Bytes };

TFieldStorage FieldStorageOf(TFieldType type);

class EMemTableError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EMemTableError"); }
};

// The in-memory table that query results and reply tables are loaded into, and that grids show
// directly as a table model. Cells are kept column by column (8 bytes a cell, texts in one
// UTF-8 block per column), so `data()` is O(1) and a table of a hundred thousand rows stays small.
// Rows are addressed by their visible position; `Sort` reorders positions without moving cells.
// Storage shrinks with the table: emptying drops it at once, deleted rows are compacted away once
// they outnumber the live ones, and a column's replaced texts once they fill half its text block.
class TMemTableEh : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TMemTableEh(QObject* parent = nullptr);
    ~TMemTableEh() override;

    // Fields. A field added while rows exist is null in all of them.
    int AddField(const QString& name, TFieldType type, int size = 0);
    int FieldCount() const { return static_cast<int>(FColumns.size()); }
    QString FieldName(int field) const;
    // The field's name as UTF-8, as JSON keys are compared.
    const QByteArray& FieldNameUtf8(int field) const;
    TFieldType FieldType(int field) const;
    int FieldSize(int field) const;
    QString DisplayLabel(int field) const;
    void SetDisplayLabel(int field, const QString& label);
    // Index of the field with this name, compared without regard to case; -1 when there is none.
    int FindField(const QString& name) const;
    // As FindField, but a missing field raises EMemTableError "Field '<name>' not found".
    int FieldByName(const QString& name) const;
    // Drops every row and every field.
    void ClearFields();

    // Rows.
    int RecordCount() const { return static_cast<int>(FOrder.size()) - FPendingDeletes; }
    bool IsEmpty() const { return RecordCount() == 0; }
    // Appends a row whose cells are all null and returns its position.
    int AppendRow();
    // Drops the row at this position. Inside an update bracket the row positions are closed up
    // once, at EndUpdate, so a run of deletes costs one pass however many rows it drops.
    void DeleteRow(int row);
    // Drops every row at once, storage included; the fields stay (the dataset's EmptyTable).
    void EmptyTable();
    // What the storage holds: cells of live and not yet compacted rows, and the bytes reserved
    // for cells, null marks, texts and row positions.
    std::size_t HeldCells() const { return static_cast<std::size_t>(FStorageRows) * FColumns.size(); }
    std::size_t HeldBytes() const;
    // Bulk changes between BeginUpdate and EndUpdate reach views as one reset (counted nesting).
    void BeginUpdate();
    void EndUpdate();
    // Stable sort of the row positions by one field; nulls first when ascending.
    void Sort(int field, Qt::SortOrder order = Qt::AscendingOrder);

    // Cells. Setters convert where the field type allows it.
    bool IsNull(int row, int field) const;
    void SetNull(int row, int field);
    void SetText(int row, int field, const QString& value);
    void SetTextUtf8(int row, int field, const char* data, std::size_t size);
    void SetInteger(int row, int field, qint64 value);
    void SetFloat(int row, int field, double value);
    void SetBoolean(int row, int field, bool value);
    void SetDateTime(int row, int field, TDateTime value);
    void SetBytes(int row, int field, const QByteArray& value);
    void SetValue(int row, int field, const QVariant& value);

    // Getters give the type's empty value for a null cell (like a field's AsString of null).
    QString AsString(int row, int field) const;
    // The stored UTF-8 of a text field's cell, without a copy (empty for null); false for a field
    // of another kind. Valid until the table changes.
    bool TextUtf8(int row, int field, std::string_view& text) const;
    qint64 AsInteger(int row, int field) const;
    double AsFloat(int row, int field) const;
    bool AsBoolean(int row, int field) const;
    TDateTime AsDateTime(int row, int field) const;
    QByteArray AsBytes(int row, int field) const;
    // The typed value, or an invalid QVariant for null.
    QVariant Value(int row, int field) const;

    // Name-based shortcuts (lookup ignores case, missing field raises).
    QString AsString(int row, const QString& field) const { return AsString(row, FieldByName(field)); }
    qint64 AsInteger(int row, const QString& field) const { return AsInteger(row, FieldByName(field)); }

    // QAbstractTableModel.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool ReadOnly() const { return FReadOnly; }

private:
    struct TColumn {
        QString Name;
        QByteArray NameUtf8;
        QString Label;
        TFieldType Type = ftUnknown;
        TFieldStorage Storage = TFieldStorage::Text;
        int Size = 0;
        std::vector<std::uint64_t> Cells; // integer, double bits, Boolean, or text offset<<32 | length
        std::vector<std::uint8_t> Nulls;  // 1 = null
        std::string Arena;                // texts and bytes of this column
        std::size_t DeadBytes = 0;        // arena bytes no cell refers to any more
    };

    std::size_t Slot(int row, int field) const;
    const TColumn& Column(int field) const;
    TColumn& Column(int field);
    void StoreText(TColumn& column, std::size_t slot, const char* data, std::size_t size);
    std::string_view TextAt(const TColumn& column, std::size_t slot) const;
    // A text cell's text in its column's arena, and a float or date-time cell's value.
    static std::string_view CellText(const char* arena, std::uint64_t cell) {
        return std::string_view(arena + (cell >> 32), static_cast<std::size_t>(cell & 0xFFFFFFFFu));
    }
    static double CellDouble(std::uint64_t cell) { return std::bit_cast<double>(cell); }
    void ReleaseText(TColumn& column, std::size_t slot);
    void CompactArena(TColumn& column);
    static bool Wasteful(const TColumn& column);
    void CompactRows();
    void DropStorage();
    void Changed(int row, int field);
    // The FOrder index of a visible position while deletes are pending, and the closing up.
    std::size_t OrderIndex(int row) const;
    void AddLive(std::size_t word, int delta);
    void SettleDeletes();
    // The rows in the order of these positions.
    void Reorder(const std::vector<std::size_t>& positions);

    std::vector<TColumn> FColumns;
    std::vector<int> FOrder; // visible position -> storage row (-1: deleted, not yet closed up)
    // While deletes are pending, for position lookups: a bit per FOrder entry (set while live)
    // and a Fenwick tree of the live entries of each 64-entry word, small enough to stay in cache.
    std::vector<std::uint64_t> FLiveBits;
    std::vector<int> FLive;
    int FPendingDeletes = 0;
    int FStorageRows = 0;
    int FUpdateCount = 0;
    bool FReadOnly = false;

public:
    // One field's cells for a pass over many rows (an export): the field, its kind and the row
    // order are looked up once, not for every cell. The getters answer as the table's getters of
    // the same names. Valid until the table changes.
    class TFieldCells {
    public:
        bool IsNull(int row) const { return FNulls[Slot(row)] != 0; }
        qint64 AsInteger(int row) const;
        TDateTime AsDateTime(int row) const;
        bool TextUtf8(int row, std::string_view& text) const;
        QString AsString(int row) const { return FTable->AsString(row, FField); }

    private:
        friend class TMemTableEh;
        TFieldCells(const TMemTableEh& table, int field);
        std::size_t Slot(int row) const;

        const TMemTableEh* FTable;
        int FField;
        TFieldStorage FStorage = TFieldStorage::Text;
        const std::uint64_t* FCells = nullptr;
        const std::uint8_t* FNulls = nullptr;
        const char* FArena = nullptr;
        const int* FOrder = nullptr; // null while deletes are pending: positions then go through the table
        int FRows = 0;
    };
    // Raises EMemTableError for a field out of range.
    TFieldCells FieldCells(int field) const { return TFieldCells(*this, field); }
};

// A BeginUpdate/EndUpdate bracket over a scope: the update ends also when the scope is left by
// an exception.
class TUpdateGuard {
public:
    explicit TUpdateGuard(TMemTableEh& table) : FTable(table) { FTable.BeginUpdate(); }
    ~TUpdateGuard() { FTable.EndUpdate(); }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
    TMemTableEh& FTable;
};

inline TMemTableEh::TFieldCells::TFieldCells(const TMemTableEh& table, int field) : FTable(&table), FField(field) {
    const TColumn& column = table.Column(field);
    FStorage = column.Storage;
    FCells = column.Cells.data();
    FNulls = column.Nulls.data();
    FArena = column.Arena.data();
    FOrder = table.FPendingDeletes == 0 ? table.FOrder.data() : nullptr;
    FRows = table.RecordCount();
}

inline std::size_t TMemTableEh::TFieldCells::Slot(int row) const {
    if (FOrder && static_cast<unsigned>(row) < static_cast<unsigned>(FRows)) {
        return static_cast<std::size_t>(FOrder[row]);
    }
    return FTable->Slot(row, FField); // raises for a row out of range
}

inline qint64 TMemTableEh::TFieldCells::AsInteger(int row) const {
    if (FStorage != TFieldStorage::Integer && FStorage != TFieldStorage::Boolean) {
        return FTable->AsInteger(row, FField);
    }
    const std::size_t slot = Slot(row);
    return FNulls[slot] ? 0 : static_cast<qint64>(FCells[slot]);
}

inline TDateTime TMemTableEh::TFieldCells::AsDateTime(int row) const {
    if (FStorage != TFieldStorage::Float && FStorage != TFieldStorage::DateTime) {
        return FTable->AsDateTime(row, FField);
    }
    const std::size_t slot = Slot(row);
    return TDateTime(FNulls[slot] ? 0.0 : CellDouble(FCells[slot]));
}

inline bool TMemTableEh::TFieldCells::TextUtf8(int row, std::string_view& text) const {
    if (FStorage != TFieldStorage::Text) {
        return false;
    }
    const std::size_t slot = Slot(row);
    text = FNulls[slot] ? std::string_view() : CellText(FArena, FCells[slot]);
    return true;
}

} // namespace platform
