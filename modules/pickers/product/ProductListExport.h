#pragma once

#include "core/vocabulary/LumoTypes.h"

namespace platform {
class TMemTableEh;
}

// Writes a product export table to an .xlsx file the user names: the save dialog (no owner
// window), the busy indicator around the write, and "导出完成，共 %d 条记录！" afterwards, also when
// the write fails (the failure then goes on to the caller). Nothing happens when the dialog is
// cancelled.
void ExportProductTable(const platform::TMemTableEh& ATable, TLumoProductTrialType ATrialType, bool AWithFloatCount);
