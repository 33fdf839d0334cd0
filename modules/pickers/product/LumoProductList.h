#pragma once

#include "core/model/LumoDataEntityInfo.h"

#include <QList>
#include <QString>

#include <functional>

// Rules of a product list (an array of TLumoProductInfo): a member of a package carries the
// package's ProductCode in ParentCode, a top-level entry an empty ParentCode; within a list an
// entry is identified by its ProductCode.
namespace LumoProductList {

// The decimal product type followed directly by the decimal product id ("1234" for 1 and 234).
QString ProductKey(const TLumoProductInfo& AProduct);

int IndexOfCode(const QList<TLumoProductInfo>& AProducts, const QString& ACode);
bool HasCode(const QList<TLumoProductInfo>& AProducts, const QString& ACode);
// Whether some entry of the list names AProduct's code as its package.
bool IsPackageOfAnother(const QList<TLumoProductInfo>& AProducts, const TLumoProductInfo& AProduct);

// Takes the entry with this code out of the list together with every entry whose ParentCode is
// that code; a removed entry's place is taken by the list's last entry.
void RemoveWithMembers(QList<TLumoProductInfo>& AProducts, const QString& ACode);

// Applies the change to the entry with this code and to every entry below it: members of the
// package, members of members and so on, each entry changed once. Each code is visited once, so an entry that
// names itself as its package (or a cycle of packages) ends the walk.
void ApplyToCodeAndMembers(QList<TLumoProductInfo>& AProducts, const QString& ACode,
                           const std::function<void(TLumoProductInfo&)>& AChange);

// Counts over the top-level entries: packages and the non-package entries of each type.
struct TSelectionCounts {
    int Groups = 0, Apps = 0, Deks = 0, Jsgzs = 0, Yuns = 0;
    int Total() const { return Groups + Apps + Deks + Jsgzs + Yuns; }
};
TSelectionCounts CountSelection(const QList<TLumoProductInfo>& AProducts);

} // namespace LumoProductList
