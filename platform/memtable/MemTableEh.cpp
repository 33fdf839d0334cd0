/*
 * Keeps a table in memory column by column and serves it to Qt views as an item model. A column
 * holds 64-bit cells, null flags and, for text and bytes, one shared block that cells point into.
 * Visible row numbers go through FOrder to a storage row, so sorting and deleting change that list
 * while the cells stay put until compaction. Setters convert to the column's storage and announce
 * the change; getters convert back. Between BeginUpdate and EndUpdate one model reset stands in
 * for row and cell signals, and deleted entries are marked and closed up later.
 */
#include "platform/memtable/MemTableEh.h"

#include "platform/memtable/CollationRank.h"

#include <QCollator>
#include <QDateTime>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <string_view>
#include <utility>

namespace platform {

namespace {

// A cell keeps a double as its raw bit pattern, not as a rounded integer: 1.0 is stored as
// 0x3FF0000000000000.
std::uint64_t DoubleBits(double v) { return std::bit_cast<std::uint64_t>(v); }

QString DateTimeText(TFieldType type, TDateTime value) {
    if (type == ftDate) {
        return value.Format(QStringLiteral("yyyy-mm-dd"));
    }
    if (type == ftTime) {
        // In these patterns mm is the month and nn the minutes.
        return value.Format(QStringLiteral("hh:nn:ss"));
    }
    // Like the runtime's date-time text: the time is left out when it is midnight.
    if (value.Value() == std::trunc(value.Value())) {
        return value.Format(QStringLiteral("yyyy-mm-dd"));
    }
    return value.Format(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
}

// Gives the container's memory back: assigning {} would only empty it and keep its capacity.
template <typename TContainer> void Release(TContainer& container) { TContainer().swap(container); }

// A column's text block is rewritten once replaced texts fill half of it; below a few kilobytes
// the waste is not worth a pass.
constexpr std::size_t kMinCompactBytes = 4096;

} // namespace

// Picks how a field type is kept in its cells; setters and getters switch on this result rather
// than on the type. A type not listed falls to Text, so a new numeric type has to be added to a
// case here or its values are stored as strings. Currency and BCD types share the double storage.
TFieldStorage FieldStorageOf(TFieldType type) {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLongWord:
    case ftShortint:
    case ftLargeint:
        return TFieldStorage::Integer;
    case ftBoolean:
        return TFieldStorage::Boolean;
    case ftFloat:
    case ftSingle:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return TFieldStorage::Float;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return TFieldStorage::DateTime;
    case ftBlob:
    case ftGraphic:
    case ftStream:
    case ftBytes:
    case ftVarBytes:
        return TFieldStorage::Bytes;
    default:
        return TFieldStorage::Text;
    }
}

TMemTableEh::TMemTableEh(QObject* parent) : QAbstractTableModel(parent) {}

TMemTableEh::~TMemTableEh() = default;

// Names are compared without case, so adding 'ID' after 'id' throws, and it does so before views
// are told of a new column.
int TMemTableEh::AddField(const QString& name, TFieldType type, int size) {
    if (FindField(name) >= 0) {
        throw EMemTableError(QStringLiteral("Duplicate field name '%1'").arg(name));
    }
    const int index = FieldCount();
    beginInsertColumns(QModelIndex(), index, index);
    TColumn column;
    column.Name = name;
    column.NameUtf8 = name.toUtf8();
    column.Label = name;
    column.Type = type;
    column.Storage = FieldStorageOf(type);
    column.Size = size;
    // Sized by storage rows, not visible rows, because slots index these arrays and deleted rows
    // can still occupy a slot. With 5 storage rows of which 3 are live, 5 cells are needed. The
    // null flags start at 1, so existing rows read as null in the new field.
    column.Cells.assign(static_cast<std::size_t>(FStorageRows), 0);
    column.Nulls.assign(static_cast<std::size_t>(FStorageRows), 1);
    FColumns.push_back(std::move(column));
    endInsertColumns();
    return index;
}

// The range check for field numbers; the accessors below rely on it to throw instead of indexing
// past the columns.
const TMemTableEh::TColumn& TMemTableEh::Column(int field) const {
    if (field < 0 || field >= FieldCount()) {
        throw EMemTableError(QStringLiteral("Field index out of range: %1").arg(field));
    }
    return FColumns[static_cast<std::size_t>(field)];
}

// Shares the check of the const overload. Casting const away is valid here because this overload
// runs on a non-const object.
TMemTableEh::TColumn& TMemTableEh::Column(int field) {
    return const_cast<TColumn&>(static_cast<const TMemTableEh*>(this)->Column(field));
}

QString TMemTableEh::FieldName(int field) const { return Column(field).Name; }
// The reference points into the column itself, so it must not be kept across AddField or
// ClearFields.
const QByteArray& TMemTableEh::FieldNameUtf8(int field) const { return Column(field).NameUtf8; }
TFieldType TMemTableEh::FieldType(int field) const { return Column(field).Type; }
int TMemTableEh::FieldSize(int field) const { return Column(field).Size; }
QString TMemTableEh::DisplayLabel(int field) const { return Column(field).Label; }

// The label is for display: FindField looks at the name, so changing a label does not affect
// lookups.
void TMemTableEh::SetDisplayLabel(int field, const QString& label) {
    Column(field).Label = label;
    emit headerDataChanged(Qt::Horizontal, field, field);
}

// Linear search without regard to case; -1 means not found. FieldByName is the variant that
// throws.
int TMemTableEh::FindField(const QString& name) const {
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        if (FColumns[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int TMemTableEh::FieldByName(const QString& name) const {
    const int index = FindField(name);
    if (index < 0) {
        throw EMemTableError(QStringLiteral("Field '%1' not found").arg(name));
    }
    return index;
}

// Drops the fields together with the rows. The order list and the delete bookkeeping go too, since
// they describe storage that no longer exists.
void TMemTableEh::ClearFields() {
    beginResetModel();
    Release(FColumns);
    Release(FOrder);
    Release(FLiveBits);
    Release(FLive);
    FPendingDeletes = 0;
    FStorageRows = 0;
    endResetModel();
}

// Adds a row of nulls at the end and returns its visible number. RecordCount is read before
// anything grows, because it is also the row announced to views.
int TMemTableEh::AppendRow() {
    const int row = RecordCount();
    if (FUpdateCount == 0) {
        beginInsertRows(QModelIndex(), row, row);
    }
    for (auto& column : FColumns) {
        column.Cells.push_back(0);
        column.Nulls.push_back(1);
    }
    // The new row takes the next storage slot, matching the cells just pushed, whatever order
    // FOrder is in after a sort.
    FOrder.push_back(FStorageRows++);
    // While deletes are pending, the live bits and the tree must grow with FOrder, or OrderIndex
    // could not find the new row.
    if (FPendingDeletes > 0) {
        const std::size_t entry = FOrder.size() - 1;
        const std::size_t word = entry / 64;
        // A new word starts when the entry number is a multiple of 64: 128 entries fill 2 words,
        // and entry 128 belongs to word 2.
        if (word == FLiveBits.size()) {
            // The new tree node covers the words (i - lowbit(i), i], 1-based: the live entries
            // before it plus its own.
            FLiveBits.push_back(1);
            const std::size_t i = FLiveBits.size();
            // i & (~i + 1) is the lowest set bit of i. For i = 4 it is 4, so the loop adds the
            // nodes at j = 3 and j = 2 and stops at 0; for i = 3 it is 1 and the loop does not
            // run.
            const std::size_t low = i & (~i + 1);
            int live = 1;
            for (std::size_t j = i - 1; j > i - low; j -= j & (~j + 1)) {
                live += FLive[j - 1];
            }
            FLive.push_back(live);
        } else {
            FLiveBits[word] |= std::uint64_t(1) << (entry % 64);
            AddLive(word, 1);
        }
    }
    if (FUpdateCount == 0) {
        endInsertRows();
    }
    return row;
}

// Turns a visible row into its position in FOrder. With deletes pending it has to count live
// entries, since marked ones still take up places. The row must be in range, which Slot and
// DeleteRow check first: the last loop has no other end than finding the entry.
std::size_t TMemTableEh::OrderIndex(int row) const {
    if (FPendingDeletes == 0) {
        return static_cast<std::size_t>(row);
    }
    // The word holding the (row + 1)-th live entry, by descending the tree, then the entry
    // within its word.
    std::size_t word = 0;
    int left = row + 1;
    // left is the rank still to be found. Take 130 entries with entry 0 deleted: the words hold
    // 63, 64 and 2 live entries, and FLive is 63, 127, 2. For row 63, left is 64; step 2 is
    // refused because 127 is not below 64, step 1 is taken and leaves left = 1 in word 1. The
    // result is entry 64.
    for (std::size_t step = std::bit_floor(FLive.size()); step > 0; step >>= 1) {
        const std::size_t next = word + step;
        if (next <= FLive.size() && FLive[next - 1] < left) {
            word = next;
            left -= FLive[next - 1];
        }
    }
    std::uint64_t bits = FLiveBits[word];
    std::size_t bit = 0;
    // Skips the lower half, then whole bytes, while they hold too few live entries. In a full word
    // with left = 50, the half is skipped (left 18), then two bytes (left 2, bit 48), and the bit
    // loop stops at bit 49.
    for (int count = std::popcount(bits & 0xFFFFFFFFu); count < left; count = std::popcount(bits & 0xFFFFFFFFu)) {
        left -= count;
        bits >>= 32;
        bit += 32;
    }
    for (int count = std::popcount(bits & 0xFFu); count < left; count = std::popcount(bits & 0xFFu)) {
        left -= count;
        bits >>= 8;
        bit += 8;
    }
    for (;; bits >>= 1, ++bit) {
        if ((bits & 1) != 0 && --left == 0) {
            return word * 64 + bit;
        }
    }
}

// Applies a change to the nodes whose range covers the word, climbing by the lowest set bit. For
// word 2 in a tree of 8 words these are nodes 3, 4 and 8, counted from 1.
void TMemTableEh::AddLive(std::size_t word, int delta) {
    for (std::size_t i = word + 1; i <= FLive.size(); i += i & (~i + 1)) {
        FLive[i - 1] += delta;
    }
}

// Closes the gaps left by deletes during an update. The bits and the tree describe FOrder with its
// gaps, so they are dropped along with them. No signal is sent from here; EndUpdate and Sort see
// to that.
void TMemTableEh::SettleDeletes() {
    if (FPendingDeletes == 0) {
        return;
    }
    std::erase(FOrder, -1);
    Release(FLiveBits);
    Release(FLive);
    FPendingDeletes = 0;
    if (FOrder.empty()) {
        DropStorage();
    } else if (static_cast<std::size_t>(FStorageRows) - FOrder.size() > FOrder.size()) {
        // With 10 storage rows and 4 live ones, 6 are dead and the rows are compacted; at 5 and 5
        // they are left alone.
        CompactRows();
    }
}

// Outside an update the entry is erased from FOrder at once. Inside one it is marked -1, so a long
// run of deletes does not shift the list every time. Either way the cells stay in their slot until
// the rows are compacted or dropped.
void TMemTableEh::DeleteRow(int row) {
    if (row < 0 || row >= RecordCount()) {
        throw EMemTableError(QStringLiteral("Row out of range: %1").arg(row));
    }
    if (FUpdateCount == 0) {
        beginRemoveRows(QModelIndex(), row, row);
    }
    const std::size_t index = OrderIndex(row);
    const std::size_t slot = static_cast<std::size_t>(FOrder[index]);
    for (auto& column : FColumns) {
        // ReleaseText reads the text's size from a cell that is not yet null, so the flag is set
        // after it. The flag then keeps CompactArena from copying the deleted text.
        ReleaseText(column, slot);
        column.Nulls[slot] = 1;
    }
    if (FUpdateCount > 0) {
        // Marked now, closed up at EndUpdate.
        if (FPendingDeletes == 0) {
            // On the first pending delete every entry starts as live. Bits past the end of FOrder
            // must be zero, or they would be counted as rows: 70 entries need 2 words, the second
            // being 0x3F.
            const std::size_t words = (FOrder.size() + 63) / 64;
            FLiveBits.assign(words, ~std::uint64_t(0));
            if (FOrder.size() % 64 != 0) {
                FLiveBits.back() = (std::uint64_t(1) << (FOrder.size() % 64)) - 1;
            }
            FLive.assign(words, 0);
            // Builds the tree in one pass. A node is complete when the loop reaches it, because
            // its children come earlier, and it then adds its total to its parent: node 1 to 2,
            // nodes 2 and 3 to 4.
            for (std::size_t i = 1; i <= words; ++i) {
                FLive[i - 1] += std::popcount(FLiveBits[i - 1]);
                const std::size_t parent = i + (i & (~i + 1));
                if (parent <= words) {
                    FLive[parent - 1] += FLive[i - 1];
                }
            }
        }
        // The mark, the bit, the tree and the count change together: OrderIndex reads the bits and
        // the tree, while SettleDeletes erases the marks and goes by the count.
        FOrder[index] = -1;
        FLiveBits[index / 64] &= ~(std::uint64_t(1) << (index % 64));
        AddLive(index / 64, -1);
        ++FPendingDeletes;
        return;
    }
    FOrder.erase(FOrder.begin() + static_cast<std::ptrdiff_t>(index));
    // Compacting once the dead rows outnumber the live ones keeps a run of deletes linear overall.
    if (FOrder.empty()) {
        DropStorage();
    } else if (static_cast<std::size_t>(FStorageRows) - FOrder.size() > FOrder.size()) {
        CompactRows();
    }
    if (FUpdateCount == 0) {
        endRemoveRows();
    }
}

// Removes the rows and keeps the fields. Inside an update the reset is already open, so it is
// neither opened nor closed here.
void TMemTableEh::EmptyTable() {
    if (FUpdateCount == 0) {
        beginResetModel();
    }
    DropStorage();
    if (FUpdateCount == 0) {
        endResetModel();
    }
}

// Frees the memory of the rows and restarts storage numbering at 0, so the next AppendRow uses
// slot 0. Pending deletes vanish with the entries they marked. Signals are the caller's task.
void TMemTableEh::DropStorage() {
    for (auto& column : FColumns) {
        Release(column.Cells);
        Release(column.Nulls);
        Release(column.Arena);
        column.DeadBytes = 0;
    }
    Release(FOrder);
    Release(FLiveBits);
    Release(FLive);
    FPendingDeletes = 0;
    FStorageRows = 0;
}

// Rewrites the columns with just the live rows, in visible order. FOrder must not contain -1 at
// this point, because its values are used as indexes; SettleDeletes erases the marks before it
// calls this.
void TMemTableEh::CompactRows() {
    const std::size_t rows = FOrder.size();
    for (auto& column : FColumns) {
        std::vector<std::uint64_t> cells;
        std::vector<std::uint8_t> nulls;
        cells.reserve(rows);
        nulls.reserve(rows);
        for (const int storageRow : FOrder) {
            const std::size_t slot = static_cast<std::size_t>(storageRow);
            const std::uint8_t null = column.Nulls[slot];
            nulls.push_back(null);
            // A null cell can still carry an old offset and size, which is cleared here.
            cells.push_back(null ? 0 : column.Cells[slot]);
        }
        column.Cells = std::move(cells);
        column.Nulls = std::move(nulls);
        // The deleted rows' texts are counted dead already: rewriting the block keeps the live ones.
        if (column.Storage == TFieldStorage::Text || column.Storage == TFieldStorage::Bytes) {
            CompactArena(column);
        }
    }
    // Storage order now equals visible order, so FOrder becomes the identity: 4, 0, 2 turns into
    // 0, 1, 2, and the next appended row gets slot 3.
    std::vector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    FOrder = std::move(order);
    FStorageRows = static_cast<int>(rows);
}

// Calls may be nested: the outermost pair opens and closes the reset, and inner ones just change
// the count.
void TMemTableEh::BeginUpdate() {
    if (FUpdateCount++ == 0) {
        beginResetModel();
    }
}

void TMemTableEh::EndUpdate() {
    // A call without a matching BeginUpdate does nothing. Deletes are settled before the reset
    // ends, so views that read the table on that signal find FOrder without gaps.
    if (FUpdateCount > 0 && --FUpdateCount == 0) {
        SettleDeletes();
        endResetModel();
    }
}

// Translates a visible row into an index for Cells and Nulls. The slot holds until the rows are
// compacted or dropped; rewriting a column's text block does not move it.
std::size_t TMemTableEh::Slot(int row, int field) const {
    // Called for its range check; the result is not needed.
    Column(field);
    if (row < 0 || row >= RecordCount()) {
        throw EMemTableError(QStringLiteral("Row out of range: %1").arg(row));
    }
    return static_cast<std::size_t>(FOrder[OrderIndex(row)]);
}

// Silent during an update, where the closing reset makes views read everything again.
void TMemTableEh::Changed(int row, int field) {
    if (FUpdateCount == 0) {
        const QModelIndex i = index(row, field);
        emit dataChanged(i, i);
    }
}

// Appends the text to the column's block and points the cell at it; the replaced text stays behind
// as dead bytes until the block is rewritten.
void TMemTableEh::StoreText(TColumn& column, std::size_t slot, const char* data, std::size_t size) {
    // Offset and size get 32 bits each in a cell. Dead bytes are left out of the sum because a
    // rewrite can reclaim them. The throw comes before anything is changed, so the old value
    // survives.
    if (size > 0xFFFFFFFFu || column.Arena.size() - column.DeadBytes > 0xFFFFFFFFu - size) {
        throw EMemTableError(QStringLiteral("Field '%1' holds too much text").arg(column.Name));
    }
    ReleaseText(column, slot);
    if (column.Arena.size() > 0xFFFFFFFFu - size) {
        CompactArena(column);
    }
    const std::size_t offset = column.Arena.size();
    column.Arena.append(data, size);
    // Offset in the upper half, size in the lower: 3 bytes at offset 5 give 0x500000003. Empty
    // text has size 0 and is still not null.
    column.Cells[slot] = (static_cast<std::uint64_t>(offset) << 32) | static_cast<std::uint64_t>(size);
    column.Nulls[slot] = 0;
    // Has to come after the cell and its flag are set, since CompactArena finds the texts to keep
    // by walking the cells.
    if (Wasteful(column)) {
        CompactArena(column);
    }
}

// The view points into the column's block, so it must not be used after a store or a rewrite in
// that column.
std::string_view TMemTableEh::TextAt(const TColumn& column, std::size_t slot) const {
    return CellText(column.Arena.data(), column.Cells[slot]);
}

// Counts the slot's text as dead without touching the block. Null slots are skipped, so a text
// already released by SetNull or DeleteRow is not counted twice; callers must therefore set the
// flag or replace the cell afterwards.
void TMemTableEh::ReleaseText(TColumn& column, std::size_t slot) {
    if ((column.Storage == TFieldStorage::Text || column.Storage == TFieldStorage::Bytes) && !column.Nulls[slot]) {
        column.DeadBytes += static_cast<std::size_t>(column.Cells[slot] & 0xFFFFFFFFu);
    }
}

// Both limits must be met. In a block of 8192 bytes, 4096 dead ones are exactly half and not
// enough; 4097 are.
bool TMemTableEh::Wasteful(const TColumn& column) {
    return column.DeadBytes >= kMinCompactBytes && column.DeadBytes * 2 > column.Arena.size();
}

// Copies the texts of non-null slots into a new block, in slot order, and repoints their cells.
// Slots of deleted rows were flagged null, so their texts are left behind.
void TMemTableEh::CompactArena(TColumn& column) {
    std::string arena;
    arena.reserve(column.Arena.size() - column.DeadBytes);
    for (std::size_t slot = 0; slot < column.Cells.size(); ++slot) {
        if (column.Nulls[slot]) {
            continue;
        }
        const std::string_view t = TextAt(column, slot);
        column.Cells[slot] = (static_cast<std::uint64_t>(arena.size()) << 32) | static_cast<std::uint64_t>(t.size());
        arena.append(t);
    }
    // The old block is replaced after the loop, because TextAt reads from it until the last text
    // is copied.
    column.Arena = std::move(arena);
    column.DeadBytes = 0;
}

// Counts reserved capacity, not the part in use, so it shows what Release and compaction give
// back. Field names and labels are not included.
std::size_t TMemTableEh::HeldBytes() const {
    std::size_t bytes =
        (FOrder.capacity() + FLive.capacity()) * sizeof(int) + FLiveBits.capacity() * sizeof(std::uint64_t);
    for (const auto& column : FColumns) {
        bytes += column.Cells.capacity() * sizeof(std::uint64_t) + column.Nulls.capacity() + column.Arena.capacity();
    }
    return bytes;
}

bool TMemTableEh::IsNull(int row, int field) const { return Column(field).Nulls[Slot(row, field)] != 0; }

// The cell's old contents may remain; readers check the flag first. The text is released before
// the flag is set, as ReleaseText ignores null slots.
void TMemTableEh::SetNull(int row, int field) {
    TColumn& column = Column(field);
    const std::size_t slot = Slot(row, field);
    ReleaseText(column, slot);
    column.Nulls[slot] = 1;
    if (Wasteful(column)) {
        CompactArena(column);
    }
    Changed(row, field);
}

// Parses the text according to the column's storage and hands the result to the matching setter.
// Text that does not parse throws before the cell is touched; that includes empty text in a number
// column, which is not taken as null.
void TMemTableEh::SetText(int row, int field, const QString& value) {
    TColumn& column = Column(field);
    switch (column.Storage) {
    case TFieldStorage::Text: {
        const QByteArray utf8 = value.toUtf8();
        StoreText(column, Slot(row, field), utf8.constData(), static_cast<std::size_t>(utf8.size()));
        Changed(row, field);
        return;
    }
    case TFieldStorage::Bytes: {
        const QByteArray bytes = value.toUtf8();
        SetBytes(row, field, bytes);
        return;
    }
    case TFieldStorage::Integer: {
        bool ok = false;
        const qint64 v = value.trimmed().toLongLong(&ok);
        if (!ok) {
            throw EMemTableError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        }
        SetInteger(row, field, v);
        return;
    }
    case TFieldStorage::Float: {
        bool ok = false;
        const double v = value.trimmed().toDouble(&ok);
        if (!ok) {
            throw EMemTableError(QStringLiteral("'%1' is not a valid floating point value").arg(value));
        }
        SetFloat(row, field, v);
        return;
    }
    case TFieldStorage::Boolean: {
        const QString t = value.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            SetBoolean(row, field, true);
        } else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            SetBoolean(row, field, false);
        } else {
            throw EMemTableError(QStringLiteral("'%1' is not a valid boolean value").arg(value));
        }
        return;
    }
    case TFieldStorage::DateTime: {
        TDateTime dt;
        if (!TDateTime::TryParseWireText(value, dt)) {
            throw EMemTableError(QStringLiteral("'%1' is not a valid date and time").arg(value));
        }
        SetDateTime(row, field, dt);
        return;
    }
    }
}

// Text and bytes columns take the UTF-8 as it is, without a round trip through QString. Other
// columns go through SetText and its parsing.
void TMemTableEh::SetTextUtf8(int row, int field, const char* data, std::size_t size) {
    TColumn& column = Column(field);
    if (column.Storage == TFieldStorage::Text || column.Storage == TFieldStorage::Bytes) {
        StoreText(column, Slot(row, field), data, size);
        Changed(row, field);
    } else {
        SetText(row, field, QString::fromUtf8(data, static_cast<qsizetype>(size)));
    }
}

// Stores an integer in whatever form the column keeps: a text column gets its decimal digits, a
// Boolean column gets 0 or 1.
void TMemTableEh::SetInteger(int row, int field, qint64 value) {
    TColumn& column = Column(field);
    const std::size_t slot = Slot(row, field);
    switch (column.Storage) {
    case TFieldStorage::Integer:
        // Negative values keep their two's complement bits, so -1 becomes 64 one bits, and
        // AsInteger casts them back to signed.
        column.Cells[slot] = static_cast<std::uint64_t>(value);
        break;
    case TFieldStorage::Float:
    case TFieldStorage::DateTime:
        column.Cells[slot] = DoubleBits(static_cast<double>(value));
        break;
    case TFieldStorage::Boolean:
        column.Cells[slot] = value != 0;
        break;
    case TFieldStorage::Text:
    case TFieldStorage::Bytes: {
        const std::string text = std::to_string(value);
        StoreText(column, slot, text.data(), text.size());
        break;
    }
    }
    column.Nulls[slot] = 0;
    Changed(row, field);
}

void TMemTableEh::SetFloat(int row, int field, double value) {
    TColumn& column = Column(field);
    const std::size_t slot = Slot(row, field);
    switch (column.Storage) {
    case TFieldStorage::Float:
    case TFieldStorage::DateTime:
        column.Cells[slot] = DoubleBits(value);
        break;
    case TFieldStorage::Integer:
        // Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        column.Cells[slot] = static_cast<std::uint64_t>(static_cast<qint64>(std::llround(value)));
        break;
    case TFieldStorage::Boolean:
        column.Cells[slot] = value != 0.0;
        break;
    case TFieldStorage::Text:
    case TFieldStorage::Bytes: {
        // At most 15 significant digits, so 0.1 is written as 0.1 and not with the tail of its
        // binary form.
        const QByteArray text = QByteArray::number(value, 'g', 15);
        StoreText(column, slot, text.constData(), static_cast<std::size_t>(text.size()));
        break;
    }
    }
    column.Nulls[slot] = 0;
    Changed(row, field);
}

// A text column gets the words True or False, which AsBoolean reads back. Numeric and bytes
// columns go through SetInteger and get 1 or 0.
void TMemTableEh::SetBoolean(int row, int field, bool value) {
    TColumn& column = Column(field);
    if (column.Storage == TFieldStorage::Text) {
        SetText(row, field, value ? QStringLiteral("True") : QStringLiteral("False"));
        return;
    }
    if (column.Storage != TFieldStorage::Boolean) {
        SetInteger(row, field, value ? 1 : 0);
        return;
    }
    const std::size_t slot = Slot(row, field);
    column.Cells[slot] = value;
    column.Nulls[slot] = 0;
    Changed(row, field);
}

void TMemTableEh::SetDateTime(int row, int field, TDateTime value) {
    TColumn& column = Column(field);
    if (column.Storage == TFieldStorage::Text) {
        // The field's own type is a text type here, so the full date-time form is asked for;
        // AsDateTime parses this text again.
        SetText(row, field, DateTimeText(ftDateTime, value));
        return;
    }
    SetFloat(row, field, value.Value());
}

// Text columns accept raw bytes too, without a check that they are UTF-8. Columns of other storage
// throw, as there is no conversion from bytes.
void TMemTableEh::SetBytes(int row, int field, const QByteArray& value) {
    TColumn& column = Column(field);
    if (column.Storage != TFieldStorage::Bytes && column.Storage != TFieldStorage::Text) {
        throw EMemTableError(QStringLiteral("Field '%1' does not hold bytes").arg(column.Name));
    }
    StoreText(column, Slot(row, field), value.constData(), static_cast<std::size_t>(value.size()));
    Changed(row, field);
}

// Chooses the setter by the variant's type, and the setter then converts to the column's storage.
// A variant holding an empty string is not null, so it goes to SetText: a text column stores it, a
// number column throws.
void TMemTableEh::SetValue(int row, int field, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        SetNull(row, field);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        SetBoolean(row, field, value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        SetInteger(row, field, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        SetFloat(row, field, value.toDouble());
        return;
    case QMetaType::QDateTime:
        SetDateTime(row, field, TDateTime::FromQDateTime(value.toDateTime()));
        return;
    case QMetaType::QDate:
        // A date without a time is stored as the start of that day.
        SetDateTime(row, field, TDateTime::FromQDateTime(value.toDate().startOfDay()));
        return;
    case QMetaType::QByteArray:
        SetBytes(row, field, value.toByteArray());
        return;
    default:
        SetText(row, field, value.toString());
        return;
    }
}

// Null gives an empty string, so a caller that must tell null from empty text has to ask IsNull.
QString TMemTableEh::AsString(int row, int field) const {
    const TColumn& column = Column(field);
    const std::size_t slot = Slot(row, field);
    if (column.Nulls[slot]) {
        return QString();
    }
    const std::uint64_t cell = column.Cells[slot];
    switch (column.Storage) {
    case TFieldStorage::Text: {
        const std::string_view t = TextAt(column, slot);
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }
    case TFieldStorage::Integer:
        return QString::number(static_cast<qint64>(cell));
    case TFieldStorage::Float:
        return QString::number(CellDouble(cell), 'g', 15);
    case TFieldStorage::Boolean:
        return cell ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldStorage::DateTime:
        return DateTimeText(column.Type, TDateTime(CellDouble(cell)));
    case TFieldStorage::Bytes: {
        const std::string_view t = TextAt(column, slot);
        // Latin-1 maps one byte to one character, so arbitrary bytes can be shown without decoding
        // errors.
        return QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
    }
    }
    return QString();
}

// Gives the stored text without a copy. False means the column is not a text column and text is
// left untouched; a null returns true with an empty view. The view lasts until the column's texts
// change.
bool TMemTableEh::TextUtf8(int row, int field, std::string_view& text) const {
    const TColumn& column = Column(field);
    if (column.Storage != TFieldStorage::Text) {
        return false;
    }
    const std::size_t slot = Slot(row, field);
    text = column.Nulls[slot] ? std::string_view() : TextAt(column, slot);
    return true;
}

// Null reads as 0. Doubles are rounded as in SetFloat, so 2.5 reads as 3, while text and bytes
// must parse as a whole number or the call throws.
qint64 TMemTableEh::AsInteger(int row, int field) const {
    const TColumn& column = Column(field);
    const std::size_t slot = Slot(row, field);
    if (column.Nulls[slot]) {
        return 0;
    }
    switch (column.Storage) {
    case TFieldStorage::Integer:
    case TFieldStorage::Boolean:
        return static_cast<qint64>(column.Cells[slot]);
    case TFieldStorage::Float:
    case TFieldStorage::DateTime:
        return static_cast<qint64>(std::llround(CellDouble(column.Cells[slot])));
    default: {
        bool ok = false;
        const qint64 v = AsString(row, field).trimmed().toLongLong(&ok);
        if (!ok) {
            throw EMemTableError(QStringLiteral("'%1' is not a valid integer value").arg(AsString(row, field)));
        }
        return v;
    }
    }
}

// Null reads as 0.0. Text and bytes are parsed and throw when they are not a number.
double TMemTableEh::AsFloat(int row, int field) const {
    const TColumn& column = Column(field);
    const std::size_t slot = Slot(row, field);
    if (column.Nulls[slot]) {
        return 0.0;
    }
    switch (column.Storage) {
    case TFieldStorage::Float:
    case TFieldStorage::DateTime:
        return CellDouble(column.Cells[slot]);
    case TFieldStorage::Integer:
    case TFieldStorage::Boolean:
        return static_cast<double>(static_cast<qint64>(column.Cells[slot]));
    default: {
        bool ok = false;
        const double v = AsString(row, field).trimmed().toDouble(&ok);
        if (!ok) {
            throw EMemTableError(QStringLiteral("'%1' is not a valid floating point value").arg(AsString(row, field)));
        }
        return v;
    }
    }
}

bool TMemTableEh::AsBoolean(int row, int field) const {
    const TColumn& column = Column(field);
    const std::size_t slot = Slot(row, field);
    if (column.Nulls[slot]) {
        return false;
    }
    // A text column is true for "true" in any case or for "1"; other text counts as false and does
    // not throw. Bytes columns take the path below, where AsFloat parses them and can throw.
    if (column.Storage == TFieldStorage::Text) {
        const QString t = AsString(row, field).trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
    }
    return AsFloat(row, field) != 0.0;
}

// Text is parsed, and throws if it is not a date. A null text skips the parsing and, like other
// nulls, comes out as the date-time of value 0.
TDateTime TMemTableEh::AsDateTime(int row, int field) const {
    const TColumn& column = Column(field);
    if (column.Storage == TFieldStorage::Text && !IsNull(row, field)) {
        TDateTime dt;
        if (!TDateTime::TryParseWireText(AsString(row, field), dt)) {
            throw EMemTableError(QStringLiteral("'%1' is not a valid date and time").arg(AsString(row, field)));
        }
        return dt;
    }
    return TDateTime(AsFloat(row, field));
}

// Text and bytes are copied out unchanged; other values are given as their text, so the integer 42
// becomes the two bytes of "42".
QByteArray TMemTableEh::AsBytes(int row, int field) const {
    const TColumn& column = Column(field);
    const std::size_t slot = Slot(row, field);
    if (column.Nulls[slot]) {
        return QByteArray();
    }
    if (column.Storage == TFieldStorage::Text || column.Storage == TFieldStorage::Bytes) {
        const std::string_view t = TextAt(column, slot);
        return QByteArray(t.data(), static_cast<qsizetype>(t.size()));
    }
    return AsString(row, field).toUtf8();
}

// Gives the value in a type that matches the storage, with an invalid variant for null. SetValue
// takes these same types, so a value read here can be written back.
QVariant TMemTableEh::Value(int row, int field) const {
    const TColumn& column = Column(field);
    const std::size_t slot = Slot(row, field);
    if (column.Nulls[slot]) {
        return QVariant();
    }
    const std::uint64_t cell = column.Cells[slot];
    switch (column.Storage) {
    case TFieldStorage::Text:
        return AsString(row, field);
    case TFieldStorage::Integer:
        return QVariant(static_cast<qint64>(cell));
    case TFieldStorage::Float:
        return QVariant(CellDouble(cell));
    case TFieldStorage::Boolean:
        return QVariant(cell != 0);
    case TFieldStorage::DateTime:
        return TDateTime(CellDouble(cell)).ToQDateTime();
    case TFieldStorage::Bytes:
        return AsBytes(row, field);
    }
    return QVariant();
}

// Sorts the visible order by one field: idx is filled with positions in FOrder, and Reorder
// applies it. Rows that compare equal keep their order in both directions.
void TMemTableEh::Sort(int field, Qt::SortOrder order) {
    const TColumn& column = Column(field);
    // Must come first: the code below uses the entries of FOrder as slots, and a -1 mark is not
    // one.
    SettleDeletes();
    // Keys are taken once per row so the comparisons stay cheap.
    const std::size_t n = FOrder.size();
    std::vector<std::size_t> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    const bool asc = order == Qt::AscendingOrder;
    // Settles comparisons that involve a null: ahead of values when ascending, behind them when
    // descending. Two nulls are decided as equal, which keeps their order.
    auto nullFirst = [&](std::size_t a, std::size_t b, bool& decided) {
        const bool na = column.Nulls[static_cast<std::size_t>(FOrder[a])] != 0;
        const bool nb = column.Nulls[static_cast<std::size_t>(FOrder[b])] != 0;
        decided = na || nb;
        return asc ? (na && !nb) : (nb && !na);
    };
    if (column.Storage == TFieldStorage::Text) {
        // The rows' texts go to the collation straight from the column's storage; it gives their
        // order and the groups of texts that collate equal, which keep their order. Nulls come
        // first when ascending, last when descending.
        std::vector<std::string_view> texts;
        std::vector<std::size_t> at; // the position of each text
        std::vector<std::size_t> nulls;
        texts.reserve(n);
        at.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t slot = static_cast<std::size_t>(FOrder[i]);
            if (column.Nulls[slot]) {
                nulls.push_back(i);
            } else {
                texts.push_back(TextAt(column, slot));
                at.push_back(i);
            }
        }
        // One collator for the whole sort, of the default locale as QString::localeAwareCompare
        // uses.
        const QCollator collator;
        std::vector<int> groups;
        const std::vector<int> sorted = OrderByCollation(texts, collator, groups);
        std::size_t out = 0;
        if (asc) {
            for (const std::size_t i : nulls) {
                idx[out++] = i;
            }
            for (const int k : sorted) {
                idx[out++] = at[static_cast<std::size_t>(k)];
            }
        } else {
            // The groups from the last, the texts of each in their order.
            for (std::size_t end = sorted.size(); end > 0;) {
                std::size_t begin = end - 1;
                while (begin > 0 && groups[begin - 1] == groups[end - 1]) {
                    --begin;
                }
                for (std::size_t k = begin; k < end; ++k) {
                    idx[out++] = at[static_cast<std::size_t>(sorted[k])];
                }
                end = begin;
            }
            for (const std::size_t i : nulls) {
                idx[out++] = i;
            }
        }
    } else {
        // The cell's bits mean a double or a signed integer depending on the storage, so they must
        // be decoded before they are compared.
        const bool isDouble = column.Storage == TFieldStorage::Float || column.Storage == TFieldStorage::DateTime;
        auto key = [&](std::size_t i) {
            const std::uint64_t cell = column.Cells[static_cast<std::size_t>(FOrder[i])];
            return isDouble ? CellDouble(cell) : static_cast<double>(static_cast<qint64>(cell));
        };
        std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
            bool decided = false;
            const bool r = nullFirst(a, b, decided);
            if (decided) {
                return r;
            }
            return asc ? key(a) < key(b) : key(b) < key(a);
        });
    }
    emit layoutAboutToBeChanged();
    Reorder(idx);
    emit layoutChanged();
}

// Applies a permutation to FOrder without moving cells: entries 4, 7, 9 with positions 2, 0, 1
// become 9, 4, 7. Positions must name each entry once, or rows would be lost or doubled.
void TMemTableEh::Reorder(const std::vector<std::size_t>& positions) {
    std::vector<int> sorted(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        sorted[i] = FOrder[positions[i]];
    }
    FOrder = std::move(sorted);
}

// Qt expects a table model to report no children under a valid index, hence 0 here and in
// columnCount.
int TMemTableEh::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RecordCount(); }

int TMemTableEh::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FieldCount(); }

QVariant TMemTableEh::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= RecordCount() || index.column() >= FieldCount()) {
        return QVariant();
    }
    const TColumn& column = FColumns[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // Booleans have no display text because the check box shows them. Bytes show a fixed
        // placeholder in place of their contents.
        if (column.Storage == TFieldStorage::Boolean || column.Storage == TFieldStorage::Bytes) {
            return column.Storage == TFieldStorage::Bytes && !IsNull(index.row(), index.column())
                       ? QVariant(QStringLiteral("(BLOB)"))
                       : QVariant();
        }
        return IsNull(index.row(), index.column()) ? QVariant() : QVariant(AsString(index.row(), index.column()));
    case Qt::EditRole:
        return Value(index.row(), index.column());
    case Qt::CheckStateRole:
        if (column.Storage == TFieldStorage::Boolean) {
            // A null Boolean appears unchecked, since AsBoolean reads null as false.
            return AsBoolean(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        if (column.Storage == TFieldStorage::Integer || column.Storage == TFieldStorage::Float) {
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
        return QVariant();
    default:
        return QVariant();
    }
}

// The entry point for edits made in a view. The setters called here send dataChanged themselves.
// FReadOnly is tested here and in flags; the setters do not look at it, so program code can still
// write to the table.
bool TMemTableEh::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (FReadOnly || !index.isValid() || index.row() >= RecordCount() || index.column() >= FieldCount()) {
        return false;
    }
    try {
        if (role == Qt::CheckStateRole) {
            // A partially checked state counts as false.
            SetBoolean(index.row(), index.column(), value.toInt() == Qt::Checked);
            return true;
        }
        if (role == Qt::EditRole) {
            SetValue(index.row(), index.column(), value);
            return true;
        }
    } catch (const EMemTableError&) {
        // Input the column cannot convert is reported to the view as a refused edit, so the
        // exception does not pass into Qt's event handling.
        return false;
    }
    return false;
}

QVariant TMemTableEh::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FieldCount()) {
        return FColumns[static_cast<std::size_t>(section)].Label;
    }
    // Row headers and other roles are left to Qt's defaults.
    return QAbstractTableModel::headerData(section, orientation, role);
}

// A read-only table keeps the base flags, so views offer neither editing nor check boxes to click.
// Otherwise cells are editable, and Boolean ones can be checked as well.
Qt::ItemFlags TMemTableEh::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || FReadOnly) {
        return f;
    }
    if (FColumns[static_cast<std::size_t>(index.column())].Storage == TFieldStorage::Boolean) {
        f |= Qt::ItemIsUserCheckable;
    }
    return f | Qt::ItemIsEditable;
}

} // namespace platform
