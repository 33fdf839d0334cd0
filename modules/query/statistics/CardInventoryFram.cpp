/*
 * Supplies the base sheet frame with inventory state names as groups and one region's inventory as
 * data.
 */
#include "modules/query/statistics/CardInventoryFram.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoConsts.h"

#include <QHBoxLayout>

TCardInventoryFrame::TCardInventoryFrame(QWidget* owner, TBaseFrameContext* context)
    : TCardSheetFrame(owner, context, "advstrngrd1", "acMain") {
    // The base class leaves this row open at its end; the stretch keeps the region combo left.
    FilterLayout()->addStretch(1);
}

QStringList TCardInventoryFrame::GroupNames() const { return InventoryStateNames().ToStringList(); }

void TCardInventoryFrame::QueryCardDatas(TLumoDataQueryManager& AManager, int ACountryID,
                                         QList<TLumoCardDataFormInfo>& ACardDatas) {
    AManager.QueryCardInventory(ACountryID, ACardDatas);
}
