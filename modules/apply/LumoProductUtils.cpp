/*
 * Merges a batch of picked products into an existing list one at a time, each search seeing the
 * list as the earlier products left it.
 */
#include "modules/apply/LumoProductUtils.h"

void TLumoProductUtils::MergeProductInfos(QList<TLumoProductInfo>& AExistProducts,
                                          const QList<TLumoProductInfo>& ABatchProducts) {
    for (const TLumoProductInfo& batch : ABatchProducts) {
        qsizetype found = -1;
        for (qsizetype i = 0; i < AExistProducts.size(); ++i) {
            if (AExistProducts.at(i).ProductCode == batch.ProductCode) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            AExistProducts.append(batch);
            continue;
        }
        if (!AExistProducts.at(found).ParentCode.isEmpty())
            continue;
        if (batch.ParentCode.isEmpty()) {
            AExistProducts[found] = batch;
            continue;
        }
        // Order is not kept here: with A, B and C held, a package part with code A leaves C, B and
        // the new A.
        AExistProducts[found] = AExistProducts.last();
        AExistProducts.removeLast();
        AExistProducts.append(batch);
    }
}
