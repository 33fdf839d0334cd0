#pragma once

#include "core/model/LumoDataEntityInfo.h"

#include <QList>
#include <QStringList>

class QTableWidget;

// The merged-cell sheet of the card statistics and the card inventory: a title row, then per
// state group, card-use group and card type the card numbers fifteen to a row, with the group,
// use and type names merged down over the rows they cover.
namespace LumoStatisticsGrid {

inline constexpr int ColCount = 18;
inline constexpr int NumbersPerRow = 15;
inline constexpr int FirstNumberCol = 3;

// The numbers of one type's comma-separated text, empty pieces left out.
QStringList SplitDeviceNums(const QString& ACardDeviceNums);
// Rows one type takes: its numbers fifteen to a row, at least one.
int RowsUsed(int ANumberCount);

// Rebuilds AGrid: cleared, 1 + groups x 4 uses x 2 types rows at the start (the title row alone
// without data), more inserted where a type needs them. The group names are taken by position in the data; a group beyond the names
// gets an empty name.
void Build(QTableWidget* AGrid, const QStringList& AGroupNames, const QList<TLumoCardDataFormInfo>& AData);

} // namespace LumoStatisticsGrid
