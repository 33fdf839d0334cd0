#pragma once

#include "core/vocabulary/LumoTypes.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

// A text of the exports, in the one translation context all their sheets share.
inline QString LumoExcelText(const char* AText) { return QCoreApplication::translate("TLumoExcelOperation", AText); }

// How one column of an export takes its value from a table row.
enum class TLumoExcelCellRule {
    Text,              // the field's text as stored
    Integer,           // the field as an integer
    Name,              // the display name at the field's integer value; outside the table, empty
    DateTimeOrEmpty,   // date-time; empty when null
    DateTimeIfSet,     // date-time; empty when null or below 0.1 (unset)
    DateTimeOrDefault, // date-time; when null the default return time 43830.99999
    Date,              // date-time with the time of day removed
    ReplenishFlag,     // "可补锁" when bit 0 is set, "不可补锁" otherwise (also when null)
    ReturnFlag,        // "已退锁" for a non-zero flag, empty otherwise
    Joined,            // the texts of Field and Field2 joined with nothing between them
};

using TLumoNameLookup = QString (*)(qint64 AValue);

struct TLumoExcelColumn {
    QString Heading;
    const char* Field;
    TLumoExcelCellRule Rule;
    double Width;
    TLumoNameLookup Names = nullptr; // for Name
    const char* Field2 = nullptr;    // for Joined
};

// The columns of a table export; etCardInventoryExport has none (its sheet stays empty).
const std::vector<TLumoExcelColumn>& LumoExcelDataSetLayout(TLumoExportType AExportType);
// The product list and import template.
const std::vector<TLumoExcelColumn>& LumoExcelProductLayout();
