/*
 * Searches the card data of one region, shows it as a grid and writes it to a workbook; derived
 * frames supply the groups, the query and the list that holds the result. DoCreate loads the
 * regions and draws the first grid. Search replaces the contents of CardDatas() and Export writes
 * that same list, so screen and file agree.
 */
#include "modules/query/statistics/CardSheetFram.h"

#include "core/office/LumoExcelOperation.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "modules/query/statistics/LumoStatisticsGrid.h"
#include "modules/query/statistics/LumoStatisticsUtils.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoFileDialogUtils.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using LumoStatisticsUtils::RunThen;
using LumoStatisticsUtils::ShowMessage;

namespace {

const QString ExcelFilter = QStringLiteral("Excel files (*.xlsx)|*.xlsx");

} // namespace

// Virtual calls do not reach the derived class while this constructor runs, so the grid is only
// created here and gets its groups and data in DoCreate.
TCardSheetFrame::TCardSheetFrame(QWidget* owner, TBaseFrameContext* context, const char* gridName,
                                 const char* actionListName)
    : TBaseFrame(owner, context) {
    FalMain = NewActionList(this);
    FalMain->setObjectName(QString::fromLatin1(actionListName));
    FacSearch = NewAction(FalMain, "acSearch", QStringLiteral("搜索"));
    FacExport = NewAction(FalMain, "acExport", QStringLiteral("导出"));
    // Nothing to export before the first search.
    FacExport->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    FFilterLayout = new QHBoxLayout;
    FcbCountry = NewCombo(this, "cbCountry");
    FcbCountry->setMinimumWidth(180);
    FFilterLayout->addWidget(NewLabel(this, QStringLiteral("归属地区：")));
    FFilterLayout->addWidget(FcbCountry);
    layout->addLayout(FFilterLayout);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(NewToolButton(this, "btnSearch", FacSearch));
    buttons->addWidget(NewToolButton(this, "btnExport", FacExport));
    layout->addLayout(buttons);

    FGrid = new QTableWidget(this);
    FGrid->setObjectName(QString::fromLatin1(gridName));
    FGrid->horizontalHeader()->setVisible(false);
    FGrid->verticalHeader()->setVisible(false);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setWordWrap(false);
    layout->addWidget(FGrid, 1);

    LumoConnect(FacSearch, &QAction::triggered, this, &TCardSheetFrame::Search);
    LumoConnect(FacExport, &QAction::triggered, this, &TCardSheetFrame::Export);
}

TCardSheetFrame::~TCardSheetFrame() = default;

void TCardSheetFrame::DoCreate() {
    FDataQueryManager = std::make_unique<TLumoDataQueryManager>();
    TComboBoxHelper::Bind(FcbCountry);
    // The regions must be loaded before the combo is filled, because its entries carry positions
    // in FCountyList, which Search reads back.
    FDataQueryManager->GetCountyInfo(FCountyList);
    LumoStatisticsUtils::FillRegionCombo(FcbCountry, FCountyList);
    RebuildGrid();
}

void TCardSheetFrame::DoDestroy() { FDataQueryManager.reset(); }

void TCardSheetFrame::RebuildGrid() {
    // Draws what CardDatas() holds at this moment, so a change to that list shows only after
    // another call.
    LumoStatisticsGrid::Build(FGrid, GroupNames(), CardDatas());
    // Columns left of FirstNumberCol get 100 pixels, the number columns 72.
    for (int col = 0; col < LumoStatisticsGrid::ColCount; ++col)
        FGrid->setColumnWidth(col, col < LumoStatisticsGrid::FirstNumberCol ? 100 : 72);
}

void TCardSheetFrame::Search() {
    // The entry's data, not its row in the combo, is the position in FCountyList. Without a
    // selection the index becomes -1 and fails the range check below.
    const int index = FcbCountry->currentIndex() < 0 ? -1 : FcbCountry->currentData().toInt();
    if (index < 0 || index >= FCountyList.size()) {
        ShowMessage(QStringLiteral("归属地区不能为空!"));
        return;
    }
    // A false result ends the search while the list, the grid and both actions are still
    // untouched.
    if (!PrepareSearch())
        return;
    FacSearch->setEnabled(false);
    const TLumoCountryInfo country = FCountyList.at(index);
    FCountryName = country.CountryName;
    RunThen(
        [&] {
            try {
                CardDatas().clear();
                QueryCardDatas(*FDataQueryManager, country.CountryID, CardDatas());
            } catch (...) {
                // The grid shows what an export would write, also after a failed query.
                CardDatas().clear();
                RebuildGrid();
                throw;
            }
            RebuildGrid();
            ShowMessage(QStringLiteral("搜索完成!"));
            FacExport->setEnabled(true);
        },
        [this] { FacSearch->setEnabled(true); });
}

void TCardSheetFrame::Export() {
    // Carries the suggested name into the dialog and the chosen one out of it.
    QString fileName = DefaultFileName();
    if (!ExecuteSaveDialog(this, QStringLiteral(".xlsx"), ExcelFilter, fileName) || fileName.isEmpty())
        return;
    // Switched off only after the dialog, so a cancelled export leaves the action enabled; the
    // second function passed to RunThen switches it on again.
    FacExport->setEnabled(false);
    ILumoFormService* service = GetFormService();
    service->BeginProgress(QStringLiteral("导出过程可能需要一些时间，请稍等..."));
    RunThen([&] { TLumoExcelOperation::Execute(StatisticsType(), CardDatas(), fileName); },
            [&] {
                service->EndProgress();
                FacExport->setEnabled(true);
            });
    // Reached only when the file was written; a failure reports only its error.
    ShowMessage(QStringLiteral("导出完成!"));
}
