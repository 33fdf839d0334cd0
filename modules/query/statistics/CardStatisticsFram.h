#pragma once

#include "modules/query/statistics/CardSheetFram.h"

class QDateTimeEdit;

// "统计表": for one region and one month, the card numbers of each statistics group (balances,
// cards in and out, transfers, reusable, returned) by card-use group and card type.
class TCardStatisticsFrame : public TCardSheetFrame {
    Q_OBJECT

public:
    QDateTimeEdit* dtpMonth() const { return FdtpMonth; }
    const QList<TLumoCardDataFormInfo>& CardStatistics() const { return FCardStatistics; }
    // The month of the last search, "yyyyMM".
    const QString& Month() const { return FMonth; }

protected:
    TCardStatisticsFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;

    QList<TLumoCardDataFormInfo>& CardDatas() override { return FCardStatistics; }
    QStringList GroupNames() const override;
    TLumoStatisticsType StatisticsType() const override { return stStatistics; }
    bool PrepareSearch() override;
    void QueryCardDatas(TLumoDataQueryManager& AManager, int ACountryID,
                        QList<TLumoCardDataFormInfo>& ACardDatas) override;
    QString DefaultFileName() const override { return CountryName() + FMonth; }

private:
    QList<TLumoCardDataFormInfo> FCardStatistics;
    QString FMonth;
    platform::TDateTime FSearchMonth;
    QDateTimeEdit* FdtpMonth;
};
