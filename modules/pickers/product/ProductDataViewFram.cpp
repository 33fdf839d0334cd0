/*
 * Shows a product list in a modal frame and lets the user copy or export it. Execute packs its
 * arguments into a context, DoCreate takes that context, and InitUI fills mtProduct from it; the
 * grid shows this table through a TProductGridModel. Ticks are written into mtProduct, where
 * copying finds them. Exporting ignores the ticks and rebuilds mtOnlyProduct from the whole list.
 * Both tables are filled from ShownProducts, so grid and sheet agree on the end date of a product
 * that has none.
 */
#include "modules/pickers/product/ProductDataViewFram.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/pickers/product/LumoProductTable.h"
#include "modules/pickers/product/ProductGridModel.h"
#include "modules/pickers/product/ProductListExport.h"
#include "modules/pickers/product/ProductSessionManager.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using namespace LumoProductTable;

namespace {
// An export of exactly 200 rows starts at once; 201 rows bring up the question first.
constexpr int LargeExportRows = 200;
} // namespace

void TProductDataViewFrame::Execute(const QList<TLumoProductInfo>& AProducts, TLumoProductTrialType ATrialType,
                                    bool AWithFloatCount) {
    // The context is a local, and the frame keeps a plain pointer to it, so it has to outlive the
    // modal call below.
    TProductDataViewContext context;
    context.SetProducts(AProducts);
    context.SetTrialType(ATrialType);
    context.SetWithFloatCount(AWithFloatCount);
    GetFormService()->ShowModalFrame<TProductDataViewFrame>(QStringLiteral("查看产品"), &context);
}

TProductDataViewFrame::TProductDataViewFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacConfirm = NewAction(FacMain, "acConfirm", QStringLiteral("确定"));
    FacCancel = NewAction(FacMain, "acCancel", QStringLiteral("取消"));
    FactCopyProducts = NewAction(FacMain, "actCopyProducts", QStringLiteral("复制"));
    FactExport = NewAction(FacMain, "actExport", QStringLiteral("导出"));

    FmtProduct = new platform::TMemTableEh(this);
    FmtProduct->setObjectName(QStringLiteral("mtProduct"));
    AddChosenFields(*FmtProduct);
    FmtOnlyProduct = new platform::TMemTableEh(this);
    FmtOnlyProduct->setObjectName(QStringLiteral("mtOnlyProduct"));
    // The product list sheet reads "trial_day" too, so the export table carries it.
    AddExportFields(*FmtOnlyProduct);

    FProductView = new TProductGridModel(FmtProduct, this);
    // A package row shows the name of ptGroup whatever type it stores. For other rows the stored
    // number is used directly as an index into ProductTypeNames(), so it must lie within that
    // list.
    FProductView->SetColumnText(FmtProduct->FieldByName(fProductType), [this](const QModelIndex& i) {
        const bool group = FmtProduct->AsBoolean(i.row(), FmtProduct->FieldByName(fIsGroup));
        return ProductTypeNames()[group ? int(ptGroup) : int(FmtProduct->AsInteger(i.row(), i.column()))];
    });
    FProductView->SetMemberRow([this](int row) { return IsMemberRow(*FmtProduct, row); });
    QList<int> shaded;
    // The shading applies to member rows alone; in other rows these columns keep their normal
    // background.
    for (const QString& name : {fUserCount, fTrialStartDate, fTrialEndDate, fFloatCount})
        shaded << FmtProduct->FieldByName(name);
    FProductView->SetShadedColumns(shaded);
    FdgProduct = new TLumoDBGrid(this);
    FdgProduct->setObjectName(QStringLiteral("dgProduct"));
    FdgProduct->setModel(FProductView);
    // These columns are hidden but must stay in the table: the callbacks above read "is_group" and
    // the parent code from it.
    for (const QString& hidden : {fId, fParentCode, fProductCode, fIsGroup})
        FdgProduct->setColumnHidden(FmtProduct->FieldByName(hidden), true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FdgProduct, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NewToolButton(this, "btnCopyProducts", FactCopyProducts));
    buttons->addWidget(NewToolButton(this, "btnExport", FactExport));
    buttons->addStretch(1);
    buttons->addWidget(NewToolButton(this, "btnConfirm", FacConfirm));
    buttons->addWidget(NewToolButton(this, "btnCancel", FacCancel));
    layout->addLayout(buttons);

    LumoConnect(FacConfirm, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrOk); });
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });
    LumoConnect(FactCopyProducts, &QAction::triggered, this, &TProductDataViewFrame::CopyProducts);
    LumoConnect(FactExport, &QAction::triggered, this, &TProductDataViewFrame::ExportProducts);
    LumoConnect(FdgProduct, &TLumoDBGrid::TitleBtnClick, this, [this](int column) {
        if (column == 0)
            TitleClick();
    });
}

TProductDataViewFrame::~TProductDataViewFrame() = default;

void TProductDataViewFrame::DoCreate() {
    FContext = ContextAs<TProductDataViewContext>();
    FDataManager = std::make_unique<TLumoDataQueryManager>();
}

void TProductDataViewFrame::DoDestroy() { FDataManager.reset(); }

// Works on a copy, so the context's own list keeps its unset dates. An end date below 0.1 counts
// as none: 0.0 becomes 43830.99999 and is shown as 2019-12-31 23:59:59, while a real date passes
// unchanged.
QList<TLumoProductInfo> TProductDataViewFrame::ShownProducts() const {
    QList<TLumoProductInfo> products = FContext ? FContext->Products() : QList<TLumoProductInfo>();
    for (TLumoProductInfo& product : products)
        if (product.TrialEndDate.Value() < 0.1)
            product.TrialEndDate = UnsetEndDate;
    return products;
}

void TProductDataViewFrame::InitUI() {
    const TLumoProductTrialType trialType = FContext ? FContext->TrialType() : pttDate;
    // Columns follow the trial type: pttDay shows the day count and hides both dates, pttDate does
    // the reverse. Without a context the frame behaves as for pttDate with no float count.
    FdgProduct->setColumnHidden(FmtProduct->FieldByName(fFloatCount), !(FContext && FContext->WithFloatCount()));
    FdgProduct->setColumnHidden(FmtProduct->FieldByName(fTrialDay), trialType != pttDay);
    FdgProduct->setColumnHidden(FmtProduct->FieldByName(fTrialStartDate), trialType != pttDate);
    FdgProduct->setColumnHidden(FmtProduct->FieldByName(fTrialEndDate), trialType != pttDate);
    FdgProduct->SetShowChecked(true);
    FdgProduct->SetChecked(false);
    FillChosen(*FmtProduct, ShownProducts());
}

// Copies the state of the title's check box to the rows. The values go straight into the table,
// past the grid model's refusal to tick member rows, so those rows have to be skipped here as
// well.
void TProductDataViewFrame::TitleClick() {
    const bool checked = FdgProduct->Checked();
    for (int row = 0; row < FmtProduct->RecordCount(); ++row)
        if (!IsMemberRow(*FmtProduct, row))
            FmtProduct->SetBoolean(row, 0, checked);
}

void TProductDataViewFrame::CopyProducts() {
    FactCopyProducts->setEnabled(false);
    // The list passed is the context's own, not ShownProducts, so the substitute end date does not
    // get into it. The button stays disabled during the call to keep a second click from starting
    // another copy.
    TProductSessionManager::Instance()->LoadProducts(*FmtProduct,
                                                     FContext ? FContext->Products() : QList<TLumoProductInfo>());
    FactCopyProducts->setEnabled(true);
}

void TProductDataViewFrame::ExportProducts() {
    const TLumoProductTrialType trialType = FContext ? FContext->TrialType() : pttDate;
    // The table is filled before the size test because FillExport drops package entries: the count
    // compared and shown is that of the exported rows, which can be lower than the number of
    // products.
    FillExport(*FmtOnlyProduct, ShownProducts(), trialType);
    const int rows = FmtOnlyProduct->RecordCount();
    if (rows > LargeExportRows &&
        LumoPromptUtils::ShowConfirm(QStringLiteral("当前记录高达 %1 条，处理速度可能较慢，是否继续？").arg(rows)) !=
            IDYES)
        return;
    ExportProductTable(*FmtOnlyProduct, trialType, FContext && FContext->WithFloatCount());
}
