/*
 * Searches, edits and counts flat product lists in which packages and their members are tied
 * together only by ProductCode and ParentCode. The functions keep no state and scan the list from
 * the start on each call. Removal reaches one level of members, while ApplyToCodeAndMembers
 * follows the codes down through nested packages.
 */
#include "modules/pickers/product/LumoProductList.h"

#include <QSet>

namespace LumoProductList {

QString ProductKey(const TLumoProductInfo& AProduct) {
    return QString::number(int(AProduct.ProductType)) + QString::number(AProduct.ProductId);
}

// Gives the first match when a code occurs twice, and -1 when there is none. The comparison is
// case-sensitive.
int IndexOfCode(const QList<TLumoProductInfo>& AProducts, const QString& ACode) {
    for (int i = 0; i < AProducts.size(); ++i)
        if (AProducts.at(i).ProductCode == ACode)
            return i;
    return -1;
}

bool HasCode(const QList<TLumoProductInfo>& AProducts, const QString& ACode) {
    return IndexOfCode(AProducts, ACode) >= 0;
}

bool IsPackageOfAnother(const QList<TLumoProductInfo>& AProducts, const TLumoProductInfo& AProduct) {
    // The empty check keeps a product without a code from matching each top-level entry, whose
    // ParentCode is empty too.
    for (const TLumoProductInfo& other : AProducts)
        if (!other.ParentCode.isEmpty() && other.ParentCode == AProduct.ProductCode)
            return true;
    return false;
}

// Order is not kept. Removing P from [P, a, X, b], with a and b members of P, first gives [b, a,
// X], then [X, a], then [X]. Members of a removed member stay in the list.
void RemoveWithMembers(QList<TLumoProductInfo>& AProducts, const QString& ACode) {
    int i = 0;
    while (i < AProducts.size()) {
        const TLumoProductInfo& entry = AProducts.at(i);
        if (entry.ProductCode == ACode || entry.ParentCode == ACode) {
            AProducts.swapItemsAt(i, AProducts.size() - 1);
            AProducts.removeLast();
            continue; // the entry moved here is examined next
        }
        ++i;
    }
}

// Walks level by level: codes is the queue and listed keeps a code from being queued twice. With P
// holding package Q and Q holding r, the first pass changes P and Q and queues Q, the second
// changes r. AChange must not add or remove entries, because changed is matched to them by index.
void ApplyToCodeAndMembers(QList<TLumoProductInfo>& AProducts, const QString& ACode,
                           const std::function<void(TLumoProductInfo&)>& AChange) {
    QStringList codes{ACode};
    QSet<QString> listed{ACode};
    QList<bool> changed(AProducts.size(), false);
    for (int c = 0; c < codes.size(); ++c) {
        // A copy, because the append below may reallocate codes while this code is still being
        // compared.
        const QString code = codes.at(c);
        for (int i = 0; i < AProducts.size(); ++i) {
            TLumoProductInfo& entry = AProducts[i];
            if (entry.ProductCode != code && entry.ParentCode != code)
                continue;
            if (!changed[i]) {
                changed[i] = true;
                AChange(entry);
            }
            if (entry.ParentCode == code && !listed.contains(entry.ProductCode)) {
                listed.insert(entry.ProductCode);
                codes.append(entry.ProductCode);
            }
        }
    }
}

// Members are skipped and a package counts once, whatever its type: a package with two members
// plus a single ptApp entry gives one group and one app, Total 2. Types outside the four cases are
// not counted, so Total can be lower than the number of top-level entries.
TSelectionCounts CountSelection(const QList<TLumoProductInfo>& AProducts) {
    TSelectionCounts counts;
    for (const TLumoProductInfo& entry : AProducts) {
        if (!entry.ParentCode.isEmpty())
            continue;
        if (entry.IsGroup) {
            ++counts.Groups;
            continue;
        }
        switch (entry.ProductType) {
        case ptApp:
            ++counts.Apps;
            break;
        case ptDek:
            ++counts.Deks;
            break;
        case ptJsgz:
            ++counts.Jsgzs;
            break;
        case ptYun:
            ++counts.Yuns;
            break;
        default:
            break;
        }
    }
    return counts;
}

} // namespace LumoProductList
