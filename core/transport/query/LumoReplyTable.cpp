/*
 * Fills a table between Begin and End, with the declared column names resolved to field indexes
 * once, in the constructor. Append must precede a row's values, because the setters write to the
 * row it last returned.
 */
#include "core/transport/query/LumoReplyTable.h"

#include "core/transport/query/LumoQueryUtils.h"

#include <cstring>

TLumoReplyTable::TLumoReplyTable(platform::TMemTableEh& ATable, std::initializer_list<const char*> AColumns)
    : FTable(ATable) {
    FFields.reserve(AColumns.size());
    for (const char* column : AColumns)
        FFields.emplace_back(column, FTable.FieldByName(QString::fromLatin1(column)));
}

// Closes an update left open when an exception skips End; after a normal End it does nothing.
TLumoReplyTable::~TLumoReplyTable() { End(); }

void TLumoReplyTable::Begin() {
    // A repeated Begin empties the table again without opening a second update, since End closes
    // just one.
    if (!FUpdating) {
        FTable.BeginUpdate();
        FUpdating = true;
    }
    LumoQueryUtils::ClearMemTable(FTable);
    FRow = -1;
}

void TLumoReplyTable::Append() { FRow = FTable.AppendRow(); }

void TLumoReplyTable::End() {
    if (FUpdating) {
        // Cleared first, so if EndUpdate throws, the destructor does not call it again.
        FUpdating = false;
        FTable.EndUpdate();
    }
}

int TLumoReplyTable::Field(const char* AColumn) const {
    for (const auto& [name, field] : FFields) {
        // Equal pointers settle the match without reading the text; strcmp finds the same name at
        // another address.
        if (name == AColumn || std::strcmp(name, AColumn) == 0)
            return field;
    }
    // A column that was not declared up front: look it up now (raises when missing).
    return FTable.FieldByName(QString::fromLatin1(AColumn));
}

void TLumoReplyTable::Text(const char* AColumn, const QString& AValue) { FTable.SetText(FRow, Field(AColumn), AValue); }

void TLumoReplyTable::Integer(const char* AColumn, qint64 AValue) { FTable.SetInteger(FRow, Field(AColumn), AValue); }

void TLumoReplyTable::DateTime(const char* AColumn, platform::TDateTime AValue) {
    FTable.SetDateTime(FRow, Field(AColumn), AValue);
}
