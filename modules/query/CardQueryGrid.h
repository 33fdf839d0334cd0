#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TLumoDBGrid;
namespace platform {
class TMemTableEh;
}

// The card list of the card query: its table, the display texts of its columns and the in-grid
// choice of a card's state or region.
namespace CardQueryGrid {

enum {
    colSelected,
    colId,
    colDeviceNum,
    colCardStateId,
    colCardUse,
    colCardType,
    colCountryName,
    colUserName,
    colDepartment,
    colInitTime,
    colCompleteTime,
    colEstimateReturnTime,
    colSellDate,
    colProductCount,
    colCardStatuses,
    colReturnCardFlag,
    colApplyRemark
};

// A table with the columns of "data/owner/card" that the frame shows and exports.
platform::TMemTableEh* NewCardTable(QObject* AOwner, const char* AName);

struct TCardGridHooks {
    std::function<QString(int AIndex)> CountryText;
    std::function<QStringList()> CountryTexts;
    // The list index of the region a card names by its bare name (-1: none listed).
    std::function<int(const QString& AName)> CountryIndexOf;
    // A value chosen in the state (ordinal) or region (list index) column of a row.
    std::function<void(int ARow, int AState)> ChangeState;
    std::function<void(int ARow, int ACountryIndex)> ChangeCountry;
};

// Display texts, the hidden "selected" column, the title check box, and editors for the state and
// region columns when AEditable (otherwise both stay read-only).
void SetUpCardGrid(TLumoDBGrid& AGrid, platform::TMemTableEh& ACards, bool AEditable, const TCardGridHooks& AHooks);

// The display text of a cell as the grid shows it.
QString CellText(const platform::TMemTableEh& ACards, int ARow, int AColumn);

} // namespace CardQueryGrid
