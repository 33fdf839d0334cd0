#pragma once

#include "core/model/LumoDataEntityInfo.h"

#include <QList>

// Merging products picked in one batch into the product list of one card line.
class TLumoProductUtils {
public:
    TLumoProductUtils() = delete;

    // For each batch product in order, matched by ProductCode against the list as changed so far:
    // a new code is appended; a code held as a package part is left alone (the batch product is
    // dropped); a top-level product is replaced in place by a top-level batch product, or removed
    // (the last product takes its place) and the batch product appended when that is a package part.
    static void MergeProductInfos(QList<TLumoProductInfo>& AExistProducts,
                                  const QList<TLumoProductInfo>& ABatchProducts);
};
