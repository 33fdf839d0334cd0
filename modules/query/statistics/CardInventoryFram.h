#pragma once

#include "modules/query/statistics/CardSheetFram.h"

// "盘点表": the current card inventory of one region, the card numbers of each inventory state
// by card-use group and card type.
class TCardInventoryFrame : public TCardSheetFrame {
    Q_OBJECT

public:
    const QList<TLumoCardDataFormInfo>& CardInventorys() const { return FCardInventorys; }

protected:
    TCardInventoryFrame(QWidget* owner, TBaseFrameContext* context);

    QList<TLumoCardDataFormInfo>& CardDatas() override { return FCardInventorys; }
    QStringList GroupNames() const override;
    TLumoStatisticsType StatisticsType() const override { return stInventory; }
    void QueryCardDatas(TLumoDataQueryManager& AManager, int ACountryID,
                        QList<TLumoCardDataFormInfo>& ACardDatas) override;

private:
    QList<TLumoCardDataFormInfo> FCardInventorys;
};
