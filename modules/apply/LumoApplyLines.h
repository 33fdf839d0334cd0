#pragma once

#include "platform/memtable/MemTableEh.h"

#include <initializer_list>

class QObject;
class TLumoDBGrid;

// The lines grid of the application kinds that list cards or accounts: a check column on the
// Boolean field "selected" with the grid's select-all box, deletion of the checked rows after
// "确认删除？", and row numbers in "num" from 1.
namespace LumoApplyLines {

// One field of a lines table, declared once: its name, type and column title (none: the field's
// own name stays the title).
struct TLumoLineColumn {
    const char* Field;
    platform::TFieldType Type;
    const char* Title = nullptr;
};
// A new empty lines table with the fields in this order (the grid's columns).
platform::TMemTableEh* NewLineTable(QObject* AOwner, const char* AName,
                                    std::initializer_list<TLumoLineColumn> AColumns);

// Shows and clears the select-all box, empties the check column's title, and lets a click on
// that title set every row's "selected" to the box's state.
void BindCheckColumn(TLumoDBGrid* AGrid, platform::TMemTableEh* ATable);
// Asks "确认删除？"; on Yes deletes every checked row and renumbers. True when it deleted.
bool DeleteCheckedRows(platform::TMemTableEh& ATable);
void Renumber(platform::TMemTableEh& ATable);

} // namespace LumoApplyLines
