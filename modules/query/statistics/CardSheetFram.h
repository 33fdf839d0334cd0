#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/vocabulary/LumoTypes.h"
#include "shell/frames/BaseFram.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QHBoxLayout;
class QTableWidget;
class TLumoDataQueryManager;

// The card statistics and the card inventory: a region, a search that loads the region's tree of
// card numbers into the merged sheet grid, and an export of the same tree to .xlsx. Subclasses name
// their components, the state groups, the query and the export's file name.
class TCardSheetFrame : public TBaseFrame {
    Q_OBJECT

public:
    ~TCardSheetFrame() override;

    QComboBox* cbCountry() const { return FcbCountry; }
    QTableWidget* Grid() const { return FGrid; }
    QAction* acSearch() const { return FacSearch; }
    QAction* acExport() const { return FacExport; }
    const QList<TLumoCountryInfo>& CountyList() const { return FCountyList; }
    const QString& CountryName() const { return FCountryName; }

protected:
    // gridName and actionListName are the components' object names.
    TCardSheetFrame(QWidget* owner, TBaseFrameContext* context, const char* gridName, const char* actionListName);

    void DoCreate() override;
    void DoDestroy() override;

    // The filter row, for the controls a subclass adds after the region.
    QHBoxLayout* FilterLayout() const { return FFilterLayout; }
    // The fields a subclass shows; the tree is its own field under its own name.
    virtual QList<TLumoCardDataFormInfo>& CardDatas() = 0;
    virtual QStringList GroupNames() const = 0;
    virtual TLumoStatisticsType StatisticsType() const = 0;
    // Refuses the search with its message (false), or takes what the query needs (true).
    virtual bool PrepareSearch() { return true; }
    virtual void QueryCardDatas(TLumoDataQueryManager& AManager, int ACountryID,
                                QList<TLumoCardDataFormInfo>& ACardDatas) = 0;
    virtual QString DefaultFileName() const { return FCountryName; }

    void RebuildGrid();

private:
    void Search();
    void Export();

    std::unique_ptr<TLumoDataQueryManager> FDataQueryManager;
    QList<TLumoCountryInfo> FCountyList;
    QString FCountryName;

    QActionGroup* FalMain;
    QAction* FacSearch;
    QAction* FacExport;
    QComboBox* FcbCountry;
    QHBoxLayout* FFilterLayout;
    QTableWidget* FGrid;
};
