#pragma once

class TLumoDBGrid;
namespace platform {
class TMemTableEh;
}

// The lines grid of the application kinds that list cards or accounts: a check column on the
// Boolean field "selected" with the grid's select-all box, deletion of the checked rows after
// "确认删除？", and row numbers in "num" from 1.
namespace LumoApplyLines {

// Shows and clears the select-all box, empties the check column's title, and lets a click on
// that title set every row's "selected" to the box's state.
void BindCheckColumn(TLumoDBGrid* AGrid, platform::TMemTableEh* ATable);
// Asks "确认删除？"; on Yes deletes every checked row and renumbers. True when it deleted.
bool DeleteCheckedRows(platform::TMemTableEh& ATable);
void Renumber(platform::TMemTableEh& ATable);

} // namespace LumoApplyLines
