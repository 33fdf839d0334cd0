#pragma once

#include "platform/memtable/MemTableEh.h"
#include "platform/rtl/DateTime.h"

#include <QString>

#include <initializer_list>
#include <vector>

// Refills a caller's table with the rows of a complete reply. Every column is looked up on
// construction, so a table without one of them raises before anything changes; Begin() then
// empties the table, and views see the whole refill as one reset.
//
//     TLumoReplyTable rows(table, {"code", "topic"});
//     rows.Begin();
//     for (...) { rows.Append(); rows.Text("code", ...); }
//     rows.End();
class TLumoReplyTable {
public:
    TLumoReplyTable(platform::TMemTableEh& ATable, std::initializer_list<const char*> AColumns);
    ~TLumoReplyTable();
    TLumoReplyTable(const TLumoReplyTable&) = delete;
    TLumoReplyTable& operator=(const TLumoReplyTable&) = delete;

    void Begin();
    void Append();
    void End();

    void Text(const char* AColumn, const QString& AValue);
    void Integer(const char* AColumn, qint64 AValue);
    void DateTime(const char* AColumn, platform::TDateTime AValue);

private:
    int Field(const char* AColumn) const;

    platform::TMemTableEh& FTable;
    std::vector<std::pair<const char*, int>> FFields;
    int FRow = -1;
    bool FUpdating = false;
};
