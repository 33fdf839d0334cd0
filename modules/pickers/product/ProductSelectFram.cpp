/*
 * Builds the product picker, runs it as a modal frame and handles its searching and ticking. The
 * Execute overloads pack the caller's arguments into a context and read the products back after a
 * confirm. The constructor makes and connects the widgets, DoCreate takes the context and creates
 * the query managers and pager, and InitUI, which needs both, sets the mode and loads the first
 * page. Ticks on the left gather in FLeftSelectProducts, which outlives paging; FAllRightProducts
 * is the chosen list, and the right table is filled from it. FMarkingRows silences the tick
 * handler while code changes the rows.
 */
#include "modules/pickers/product/ProductSelectFram.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/pickers/LumoConditionTemplate.h"
#include "modules/pickers/product/LumoProductList.h"
#include "modules/pickers/product/LumoProductTable.h"
#include "modules/pickers/product/ProductGridModel.h"
#include "modules/pickers/product/ProductWidgets.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using namespace LumoProductTable;
using platform::TDateTime;
using platform::TMemTableEh;

namespace {

// Fill replaces the token in square brackets; the percent signs around it let the text match
// anywhere in the name.
const QString NameTemplate = QStringLiteral(" product_name LIKE '%[product_name]%'");

QWidget* NewPanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

// The client area of the picker: the chosen list takes the right half of the width, the offered
// products the left half less the middle buttons, which stand between them.
class TClientHalvesLayout : public QLayout {
public:
    // The order of adding fixes the positions the rest of the class relies on: item 0 is the left
    // panel, 1 the middle, 2 the right.
    TClientHalvesLayout(QWidget* AParent, QWidget* ALeft, QWidget* AMid, QWidget* ARight) : QLayout(AParent) {
        setContentsMargins(0, 0, 0, 0);
        for (QWidget* widget : {ALeft, AMid, ARight})
            addWidget(widget);
    }
    // The layout owns its items, and QLayout leaves deleting them to the subclass. The widgets
    // behind them belong to their parent and survive this loop.
    ~TClientHalvesLayout() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* AItem) override { FItems.append(AItem); }
    int count() const override { return int(FItems.size()); }
    // value() gives null for an index out of range, which is how Qt recognises the end when it
    // walks a layout's items.
    QLayoutItem* itemAt(int AIndex) const override { return FItems.value(AIndex); }
    QLayoutItem* takeAt(int AIndex) override {
        // QList::takeAt requires a valid index, so the range is tested first and null returned
        // outside it, as the loop in the destructor expects.
        return AIndex >= 0 && AIndex < FItems.size() ? FItems.takeAt(AIndex) : nullptr;
    }
    QSize sizeHint() const override { return Halves(&QLayoutItem::sizeHint); }
    QSize minimumSize() const override { return Halves(&QLayoutItem::minimumSize); }
    void setGeometry(const QRect& ARect) override {
        QLayout::setGeometry(ARect);
        // The split needs all three panels. If one has been taken out, the rectangle is stored by
        // the base call and the others stay where they are.
        if (FItems.size() != 3)
            return;
        // With a width of 1001 and a middle of 90, half is 500: the left panel gets 410, the
        // middle 90 and the right 501, so the odd pixel goes to the right. At a width of 100, half
        // is 50, the left shrinks to 0 and the middle to 50.
        const int half = ARect.width() / 2;
        const int mid = FItems.at(1)->sizeHint().width();
        const int left = qMax(0, half - mid);
        FItems.at(0)->setGeometry(QRect(ARect.left(), ARect.top(), left, ARect.height()));
        FItems.at(1)->setGeometry(QRect(ARect.left() + left, ARect.top(), half - left, ARect.height()));
        FItems.at(2)->setGeometry(QRect(ARect.left() + half, ARect.top(), ARect.width() - half, ARect.height()));
    }

private:
    // The size at which each side gets at least the given size under the split above.
    QSize Halves(QSize (QLayoutItem::*ASize)() const) const {
        // ASize picks sizeHint or minimumSize, so both questions share one calculation.
        if (FItems.size() != 3)
            return {};
        const QSize left = (FItems.at(0)->*ASize)();
        // The width of the middle comes from sizeHint even when minimum sizes are asked for,
        // because setGeometry reserves that width.
        const int mid = FItems.at(1)->sizeHint().width();
        const QSize right = (FItems.at(2)->*ASize)();
        const int height = qMax(qMax(left.height(), right.height()), (FItems.at(1)->*ASize)().height());
        // Both halves are equally wide, so the larger need is doubled. With left 300, middle 90
        // and right 350 the needs are 390 and 350, giving a width of 780; a smaller total would
        // leave the left panel under 300.
        return {2 * qMax(left.width() + mid, right.width()), height};
    }

    QList<QLayoutItem*> FItems;
};

// The type name a grid shows: the package name for packages, else the product type's.
QString TypeName(bool AIsPackage, qint64 AProductType) {
    // The type from the table is used directly as an index into the names, so it has to be a valid
    // TLumoProductType value. For a package it is ignored.
    return ProductTypeNames()[AIsPackage ? int(ptGroup) : int(AProductType)];
}

} // namespace

// Opens the picker in date mode. AProductInfos is written after a confirm; on a cancel the
// caller's list stays as it was and the result is false.
bool TProductSelectFrame::Execute(const QList<TLumoProductInfo>& AExistProducts, QList<TLumoProductInfo>& AProductInfos,
                                  TDateTime AStartDate, TDateTime AEndDate, TLumoLicenseType ADeviceType) {
    TProductSelectContext context;
    context.SetCommonTrialType(pttDate);
    context.SetCommonTrialStartDate(AStartDate);
    // A day value below 0.1, such as that of an empty date, counts as no end date, and
    // UnsetEndDate takes its place.
    context.SetCommonTrialEndDate(AEndDate.Value() < 0.1 ? TDateTime(UnsetEndDate) : AEndDate);
    context.SetDeviceType(ADeviceType);
    context.SetExistProducts(AExistProducts);
    // These four licence types are limited to exactly one user, since low and high are both 1; the
    // others accept 1 to 9999. The floating count is switched on for ltGlobalCustomer alone.
    const bool singleUser = ADeviceType == ltLocal || ADeviceType == ltGlobalPersonal ||
                            ADeviceType == ltLocalCustomer || ADeviceType == ltLocalPersonal;
    context.SetCommonUserCountLow(1);
    context.SetCommonUserCountHigh(singleUser ? 1 : 9999);
    context.SetWithFloatCount(ADeviceType == ltGlobalCustomer);
    if (!Execute(&context))
        return false;
    AProductInfos = context.ProductInfos();
    return true;
}

// The other two overloads end here. The frame works on the caller's context object and writes the
// result into it, so the object has to live until the modal frame has closed.
bool TProductSelectFrame::Execute(TProductSelectContext* AContext) {
    return GetFormService()->ShowModalFrame<TProductSelectFrame>(QStringLiteral("选择产品"), AContext) == mrOk;
}

// Opens the picker in day mode. The user count is fixed at 1 and the floating count is off
// whatever the licence type; the type itself is still passed on for the value checks.
bool TProductSelectFrame::Execute(const QList<TLumoProductInfo>& AExistProducts, QList<TLumoProductInfo>& AProductInfos,
                                  int ATrialDays, TLumoLicenseType ADeviceType) {
    TProductSelectContext context;
    context.SetCommonTrialType(pttDay);
    context.SetCommonTrialDay(ATrialDays);
    context.SetDeviceType(ADeviceType);
    context.SetExistProducts(AExistProducts);
    context.SetCommonUserCountLow(1);
    context.SetCommonUserCountHigh(1);
    context.SetWithFloatCount(false);
    if (!Execute(&context))
        return false;
    AProductInfos = context.ProductInfos();
    return true;
}

// Creates the widgets without reading the context, which is left to DoCreate and InitUI. The
// actions come first because the tool buttons are built around them.
TProductSelectFrame::TProductSelectFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacSearch = NewAction(FacMain, "acSearch", QStringLiteral("查询"));
    FacClear = NewAction(FacMain, "acClear", QStringLiteral("清空"));
    FacAdd = NewAction(FacMain, "acAdd", QStringLiteral("添加 >>"));
    FacRemove = NewAction(FacMain, "acRemove", QStringLiteral("<< 移除"));
    FacSetUserCount = NewAction(FacMain, "acSetUserCount", QStringLiteral("设置"));
    FactImport = NewAction(FacMain, "actImport", QStringLiteral("导入"));
    FacImportTemplate = NewAction(FacMain, "acImportTemplate", QStringLiteral("下载模板"));
    FactExport = NewAction(FacMain, "actExport", QStringLiteral("导出"));
    FactCopyProducts = NewAction(FacMain, "actCopyProducts", QStringLiteral("复制"));
    FactParseProducts = NewAction(FacMain, "actParseProducts", QStringLiteral("粘贴"));
    FacConfirm = NewAction(FacMain, "acConfirm", QStringLiteral("确定"));
    FacCancel = NewAction(FacMain, "acCancel", QStringLiteral("取消"));
    // Whatever runs an action, it reads the chosen list: a value still in a cell editor goes in
    // first. The group hears each trigger before the handlers connected below.
    LumoConnect(FacMain, &QActionGroup::triggered, this, [this] { LumoGridEditors::CommitOpenEditors(this); });

    auto* layout = new QVBoxLayout(this);
    FpnlClient = NewPanel(this, "pnlClient");
    FpnlLeft = NewPanel(FpnlClient, "pnlLeft");
    FpnlMid = NewPanel(FpnlClient, "pnlMid");
    FpnlRigth = NewPanel(FpnlClient, "pnlRigth");
    FpnlMid->setFixedWidth(90);
    // The pointer need not be kept: a layout constructed with a parent widget installs itself
    // there and is owned by it.
    new TClientHalvesLayout(FpnlClient, FpnlLeft, FpnlMid, FpnlRigth);
    layout->addWidget(FpnlClient, 1);

    // The grids must exist before the two areas are built, since each area moves one of them into
    // its own panel.
    BuildGrids();
    BuildFilterArea(FpnlLeft);
    BuildSettingsArea(FpnlRigth);

    auto* mid = new QVBoxLayout(FpnlMid);
    mid->addStretch(1);
    mid->addWidget(NewToolButton(FpnlMid, "btnAdd", FacAdd));
    mid->addWidget(NewToolButton(FpnlMid, "btnRemove", FacRemove));
    mid->addStretch(1);

    auto* buttons = new QHBoxLayout;
    // The first pair spells out its type so that the plain braces after it can be converted to the
    // same type.
    for (auto [name, action] : {std::pair{"btnImport", FactImport},
                                {"btnImportTemplate", FacImportTemplate},
                                {"btnExport", FactExport},
                                {"btnCopyProducts", FactCopyProducts},
                                {"btnParseProducts", FactParseProducts}})
        buttons->addWidget(NewToolButton(this, name, action));
    buttons->addStretch(1);
    buttons->addWidget(NewToolButton(this, "btnConfirm", FacConfirm));
    buttons->addWidget(NewToolButton(this, "btnCancel", FacCancel));
    layout->addLayout(buttons);

    // Comes last because it connects signals of the actions, combo boxes, grids and tables created
    // above.
    ConnectActions();
}

// Defaulted in this source, where both query manager headers are included, because a unique_ptr
// needs the complete type to delete its object.
TProductSelectFrame::~TProductSelectFrame() = default;

void TProductSelectFrame::BuildFilterArea(QWidget* parent) {
    auto* left = new QVBoxLayout(parent);
    left->setContentsMargins(0, 0, 0, 0);
    auto* filter = new QGridLayout;
    FcbProductType = NewCombo(parent, "cbProductType");
    FcbPackageType = NewCombo(parent, "cbPackageType");
    FedtProductId = NewEdit(parent, "edtProductId", QStringLiteral("产品ID"));
    FedtProductName = NewEdit(parent, "edtProductName", QStringLiteral("产品名称"));
    // The placeholders show while the current index is -1, which the search treats as no
    // restriction.
    FcbProductType->setPlaceholderText(QStringLiteral("产品类型"));
    FcbPackageType->setPlaceholderText(QStringLiteral("产品包类型"));
    filter->addWidget(FcbProductType, 0, 0);
    filter->addWidget(FcbPackageType, 0, 1);
    filter->addWidget(NewToolButton(parent, "btnSearch", FacSearch), 0, 2);
    filter->addWidget(FedtProductId, 1, 0);
    filter->addWidget(FedtProductName, 1, 1);
    filter->addWidget(NewToolButton(parent, "btnClear", FacClear), 1, 2);
    left->addLayout(filter);
    // BuildGrids created the grid with the frame as its parent; here it moves into the left panel.
    FdgProduct->setParent(parent);
    left->addWidget(FdgProduct, 1);
    // The panel stays empty until DoCreate puts the pager frame into it.
    FpnlPageControl = AddPagerPanel(parent, left);
}

void TProductSelectFrame::BuildSettingsArea(QWidget* parent) {
    auto* right = new QVBoxLayout(parent);
    right->setContentsMargins(0, 0, 0, 0);
    auto* settings = new QHBoxLayout;
    settings->addWidget(NewLabel(parent, QStringLiteral("节点数：")));
    FedtUserCount = NewEdit(parent, "edtUserCount");
    // The start texts are plain numbers so that the settings can be validated untouched. The
    // floating count is passed to its check even while its field is hidden.
    FedtUserCount->setText(QStringLiteral("1"));
    settings->addWidget(FedtUserCount);
    FlbFloatCount = NewLabel(parent, QStringLiteral("浮动数："));
    FlbFloatCount->setObjectName(QStringLiteral("lbFloatCount"));
    FedtFloatCount = NewEdit(parent, "edtFloatCount");
    FedtFloatCount->setText(QStringLiteral("0"));
    settings->addWidget(FlbFloatCount);
    settings->addWidget(FedtFloatCount);

    settings->addStretch(1);
    right->addLayout(settings);

    // The licence period on a line of its own: beside the counts the two date fields would not
    // have room for their text when the picker has half a small screen.
    auto* period = new QHBoxLayout;
    // Both period panels are built here, and the helpers hand back the edit fields through their
    // last parameters. InitUI then shows the panel that fits the mode.
    FpnlTrialDate = ProductWidgets::NewTrialDatePanel(parent, "pnlTrialDate", FedtStartTime, FedtEndTime);
    period->addWidget(FpnlTrialDate);
    FpnlTrialDay = ProductWidgets::NewTrialDayPanel(parent, "pnlTrialDay", "edtTrialDay", FedtTrialDay);
    period->addWidget(FpnlTrialDay);
    period->addWidget(NewToolButton(parent, "btnSetUserCount", FacSetUserCount));
    period->addStretch(1);
    right->addLayout(period);

    FdgProductSelect->setParent(parent);
    right->addWidget(FdgProductSelect, 1);
    // Empty until InitUI calls UpdateSelectionHint.
    FlblProductSelectHint = NewLabel(parent, QString());
    FlblProductSelectHint->setObjectName(QStringLiteral("lblProductSelectHint"));
    right->addWidget(FlblProductSelectHint);
}

// Creates the three tables and the two grids. The offered and the chosen table each get a
// TProductGridModel between them and their grid.
void TProductSelectFrame::BuildGrids() {
    FmtProduct = new TMemTableEh(this);
    FmtProduct->setObjectName(QStringLiteral("mtProduct"));
    // The tick field has to stay first: the rest of the class addresses it as column 0, in the
    // handlers, the title clicks and the loops over the rows.
    AddFields(*FmtProduct, {{fSelected, platform::ftBoolean},
                            {fId, platform::ftInteger},
                            {fProductId, platform::ftInteger},
                            {fProductType, platform::ftInteger},
                            {fProductName, platform::ftString},
                            {fProductCode, platform::ftString},
                            {fProductPackageType, platform::ftInteger}});
    // The labels are matched to the fields by position, so a field added or moved above needs the
    // same change here. The tick column has an empty label.
    const QStringList labels = {QString(),
                                QStringLiteral("编号"),
                                QStringLiteral("产品ID"),
                                QStringLiteral("产品类型"),
                                QStringLiteral("产品名称"),
                                QStringLiteral("产品编码"),
                                QStringLiteral("产品包类型")};
    for (int i = 0; i < labels.size(); ++i)
        FmtProduct->SetDisplayLabel(i, labels.at(i));
    FProductView = new TProductGridModel(FmtProduct, this);
    // The column stores a number and shows a name. The package type of the same row is read too,
    // because a package is named as such whatever its product type.
    FProductView->SetColumnText(FmtProduct->FieldByName(fProductType), [this](const QModelIndex& i) {
        const bool package = FmtProduct->AsInteger(i.row(), fProductPackageType) == pptGroup;
        return TypeName(package, FmtProduct->AsInteger(i.row(), i.column()));
    });
    FdgProduct = new TLumoDBGrid(this);
    FdgProduct->setObjectName(QStringLiteral("dgProduct"));
    FdgProduct->setModel(FProductView);
    // The columns are hidden but must stay in the table: NewProductRecord reads the ID, code and
    // package type from them.
    for (const QString& hidden : {fId, fProductCode, fProductPackageType})
        FdgProduct->setColumnHidden(FmtProduct->FieldByName(hidden), true);

    FmtProductSelect = new TMemTableEh(this);
    FmtProductSelect->setObjectName(QStringLiteral("mtProductSelect"));
    AddChosenFields(*FmtProductSelect);
    FProductSelectView = new TProductGridModel(FmtProductSelect, this);
    // The chosen table marks packages with fIsGroup, where the offered table compares
    // fProductPackageType with pptGroup.
    FProductSelectView->SetColumnText(FmtProductSelect->FieldByName(fProductType), [this](const QModelIndex& i) {
        const bool group = FmtProductSelect->AsBoolean(i.row(), FmtProductSelect->FieldByName(fIsGroup));
        return TypeName(group, FmtProductSelect->AsInteger(i.row(), i.column()));
    });
    FProductSelectView->SetMemberRow([this](int row) { return IsMemberRow(*FmtProductSelect, row); });
    // These five columns are both shaded and editable; InitUI later hides those that do not fit
    // the mode.
    QList<int> valueColumns;
    for (const QString& name : {fUserCount, fTrialStartDate, fTrialEndDate, fFloatCount, fTrialDay})
        valueColumns << FmtProductSelect->FieldByName(name);
    FProductSelectView->SetShadedColumns(valueColumns);
    // Committed text goes to EditChosenCell, and its result tells the model whether the value was
    // accepted.
    FProductSelectView->SetEditableColumns(
        valueColumns, [this](int row, int column, const QString& text) { return EditChosenCell(row, column, text); });
    FdgProductSelect = new TLumoDBGrid(this);
    FdgProductSelect->setObjectName(QStringLiteral("dgProductSelect"));
    FdgProductSelect->setModel(FProductSelectView);
    // Hidden but still in use: the product code identifies the row for editing, removing and
    // setting values.
    for (const QString& hidden : {fId, fParentCode, fProductCode, fIsGroup})
        FdgProductSelect->setColumnHidden(FmtProductSelect->FieldByName(hidden), true);

    // Has no view and is not shown; ExportProducts fills it and hands it to the export.
    FmtProductOnly = new TMemTableEh(this);
    FmtProductOnly->setObjectName(QStringLiteral("mtProductOnly"));
    AddExportFields(*FmtProductOnly);
}

// Connects the actions to their methods and keeps ticks, pending list and title check boxes in
// step.
void TProductSelectFrame::ConnectActions() {
    LumoConnect(FacSearch, &QAction::triggered, this, [this] { SearchProducts(1); });
    // Empties the filter fields without searching, so the rows on show stay until the next search.
    LumoConnect(FacClear, &QAction::triggered, this, [this] {
        FcbProductType->setCurrentIndex(-1);
        FcbPackageType->setCurrentIndex(-1);
        FedtProductId->clear();
        FedtProductName->clear();
    });
    LumoConnect(FcbProductType, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index 4 is the package entry that DoCreate adds last, and it selects package type 1, the
        // package entry there; types 0 to 3 select 0, the single product. Index -1, set when the
        // filter is cleared, changes nothing here.
        if (index >= 0)
            FcbPackageType->setCurrentIndex(index == 4 ? 1 : 0);
    });
    LumoConnect(FacAdd, &QAction::triggered, this, &TProductSelectFrame::AddProducts);
    LumoConnect(FacRemove, &QAction::triggered, this, &TProductSelectFrame::RemoveProducts);
    LumoConnect(FacSetUserCount, &QAction::triggered, this, &TProductSelectFrame::SetCommonValues);
    LumoConnect(FactImport, &QAction::triggered, this, &TProductSelectFrame::ImportProducts);
    LumoConnect(FacImportTemplate, &QAction::triggered, this, &TProductSelectFrame::DownloadTemplate);
    LumoConnect(FactExport, &QAction::triggered, this, &TProductSelectFrame::ExportProducts);
    LumoConnect(FactCopyProducts, &QAction::triggered, this, &TProductSelectFrame::CopyProducts);
    LumoConnect(FactParseProducts, &QAction::triggered, this, &TProductSelectFrame::PasteProducts);
    // The list must be in the context before the frame is left, because Execute reads it from
    // there after the modal call returns. Cancel skips this step, so the caller sees no change.
    LumoConnect(FacConfirm, &QAction::triggered, this, [this] {
        if (FContext)
            FContext->SetProductInfos(FAllRightProducts);
        GetFormService()->LeaveModalFrame(this, mrOk);
    });
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });

    LumoConnect(FmtProduct, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    // Changes made by code are skipped, and so are changes whose range begins to
                    // the right of the tick column.
                    if (FMarkingRows || topLeft.column() > 0)
                        return;
                    // One signal can cover several rows, so the whole range is gone through.
                    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                        LeftRowCheckChanged(row, FmtProduct->AsBoolean(row, 0));
                });
    // A click outside the check column flips the row's tick too.
    LumoConnect(FdgProduct, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // Column 0 is left out because a click there is the check box's own. The flip reaches
        // FLeftSelectProducts through the dataChanged handler above.
        if (index.isValid() && index.column() > 0 && index.row() < FmtProduct->RecordCount())
            FmtProduct->SetBoolean(index.row(), 0, !FmtProduct->AsBoolean(index.row(), 0));
    });
    LumoConnect(FdgProduct, &TLumoDBGrid::TitleBtnClick, this, [this](int column) {
        if (column == 0)
            LeftTitleClick();
    });
    LumoConnect(FdgProductSelect, &TLumoDBGrid::TitleBtnClick, this, [this](int column) {
        if (column == 0)
            RightTitleClick();
    });
    // The title check boxes depend on whether a table has rows, so the signals that can change the
    // row count are enough; dataChanged is not needed.
    for (TMemTableEh* table : {FmtProduct, FmtProductSelect}) {
        LumoConnect(table, &QAbstractItemModel::modelReset, this, &TProductSelectFrame::acMainUpdate);
        LumoConnect(table, &QAbstractItemModel::rowsInserted, this, &TProductSelectFrame::acMainUpdate);
        LumoConnect(table, &QAbstractItemModel::rowsRemoved, this, &TProductSelectFrame::acMainUpdate);
    }
}

// Takes the context and creates what the first search needs: query managers, filled combo boxes
// and the pager. InitUI searches at once, so it has to run after this.
void TProductSelectFrame::DoCreate() {
    // The pointer may be null, and the methods that use it test for that.
    FContext = ContextAs<TProductSelectContext>();
    FDataManager = std::make_unique<TLumoDataQueryManager>();
    FDataManagerNew = std::make_unique<TLumoDataQueryManagerNew>();
    // The position in this list has a meaning elsewhere: BuildProductCondition turns index 0 to 3
    // into product type 1 to 4 and treats index 4 as the package entry. A new type therefore
    // cannot simply be inserted.
    for (TLumoProductType type : {ptApp, ptDek, ptJsgz, ptYun, ptGroup})
        FcbProductType->addItem(ProductTypeNames()[type], int(type));
    // SearchProducts adds 1 to the index to get the enum value, so this order matters as well.
    for (TLumoProductPackageType type : {pptSingle, pptGroup})
        FcbPackageType->addItem(ProductPackageTypeNames()[type], int(type));
    // QComboBox makes the first item current when an empty box is filled; -1 brings back the state
    // without a filter.
    FcbProductType->setCurrentIndex(-1);
    FcbPackageType->setCurrentIndex(-1);
    FPageFrame = CreateFrame<TPageControlFrame>(FpnlPageControl);
    FpnlPageControl->layout()->addWidget(FPageFrame);
    // Turning a page runs the search again with the page asked for.
    FPageFrame->SetOnPageEvent([this](QObject*, int page, TPageActionType) { SearchProducts(page); });
    if (FContext) {
        // The frame works on its own list, so a cancel leaves the one in the context alone.
        FAllRightProducts = FContext->ExistProducts();
        FEarlyEndTime = FContext->CommonTrialEndDate().DateOnly();
    }
    FdgProduct->SetChecked(false);
    FdgProductSelect->SetChecked(false);
    TComboBoxHelper::Bind(FcbProductType);
    TComboBoxHelper::Bind(FcbPackageType);
}

// SearchProducts uses both the query manager and the pager, so no search may run after this.
void TProductSelectFrame::DoDestroy() {
    FDataManager.reset();
    FDataManagerNew.reset();
    delete FPageFrame;
    FPageFrame = nullptr;
}

// Fits the widgets to the mode and loads both lists. Each setting is shown or hidden together with
// its grid column, so the user cannot edit a value that does not apply.
void TProductSelectFrame::InitUI() {
    const bool withFloat = FContext && FContext->WithFloatCount();
    FedtFloatCount->setVisible(withFloat);
    FlbFloatCount->setVisible(withFloat);
    FdgProductSelect->setColumnHidden(FmtProductSelect->FieldByName(fFloatCount), !withFloat);
    const bool dates = DateMode();
    FpnlTrialDate->setVisible(dates);
    FpnlTrialDay->setVisible(!dates);
    FdgProductSelect->setColumnHidden(FmtProductSelect->FieldByName(fTrialStartDate), !dates);
    FdgProductSelect->setColumnHidden(FmtProductSelect->FieldByName(fTrialEndDate), !dates);
    FdgProductSelect->setColumnHidden(FmtProductSelect->FieldByName(fTrialDay), dates);
    // Without a context the panels still switch to date mode, but the date fields keep the values
    // they were created with.
    if (FContext && dates) {
        FedtStartTime->setDateTime(FContext->CommonTrialStartDate().ToQDateTime());
        FedtEndTime->setDateTime(FContext->CommonTrialEndDate().ToQDateTime());
    } else if (FContext) {
        FedtTrialDay->setText(QString::number(FContext->CommonTrialDay()));
    }
    UpdateSelectionHint();
    SearchProducts(1);
    RebuildRightGrid();
}

// A frame without a context counts as being in date mode.
bool TProductSelectFrame::DateMode() const { return !FContext || FContext->CommonTrialType() == pttDate; }

// Builds the limits afresh from the context at each call, so set, import, paste and cell edits are
// checked against the same current values. Without a context the defaults of TProductValueChecks
// apply.
TProductValueChecks TProductSelectFrame::Checks() const {
    TProductValueChecks checks;
    if (FContext) {
        checks.TrialType = FContext->CommonTrialType();
        checks.CommonTrialEndDate = FContext->CommonTrialEndDate();
        checks.WithFloatCount = FContext->WithFloatCount();
        checks.UserCountLow = FContext->CommonUserCountLow();
        checks.UserCountHigh = FContext->CommonUserCountHigh();
        checks.DeviceType = FContext->DeviceType();
    }
    return checks;
}

// Turns the filter fields into an SQL condition. Type index 1 with product ID 100 and no name
// gives 1=1 and product_type = 2 and lumo_pid = 100, apart from extra spaces.
QString TProductSelectFrame::BuildProductCondition() const {
    // A condition that is true for all rows lets the parts below start with "and" and keeps the
    // text valid when no filter is set.
    QString condition = QStringLiteral(" 1=1 ");
    const int type = FcbProductType->currentIndex();
    // The package entry adds nothing here; packages are selected by the package type, which
    // SearchProducts passes separately.
    if (type >= 0 && type != 4)
        condition += QStringLiteral(" and ") + QStringLiteral(" product_type = %1 ").arg(type + 1);
    qint32 productId = 0;
    // An empty ID adds no restriction. Text that is not a whole number has already been refused by
    // SearchProducts.
    if (LumoQueryUtils::TryStrToIntStrict(FedtProductId->text().trimmed(), productId))
        condition += QStringLiteral(" and ") + QStringLiteral(" lumo_pid = %1 ").arg(productId);
    const QString name = FedtProductName->text().trimmed();
    if (!name.isEmpty())
        condition += QStringLiteral(" and ") +
                     LumoConditionTemplate::Fill(NameTemplate, {{QStringLiteral("[product_name]"), name}});
    return condition;
}

// Loads one page of offered products and brings the pager and the ticks up to date. It serves the
// search button, the pager and the first display.
void TProductSelectFrame::SearchProducts(int APageIndex) {
    TPageQueryScope pageScope(FPageFrame, FOldSearchCondition);
    const QString productId = FedtProductId->text().trimmed();
    // Tested before the table is cleared, so that a mistyped ID leaves the rows on show as they
    // are.
    if (!productId.isEmpty() && !LumoQueryUtils::IsStrictInteger(productId)) {
        LumoPromptUtils::ShowInfo(QStringLiteral("请输入合法的产品ID"));
        return;
    }
    LumoQueryUtils::ClearMemTable(*FmtProduct);
    const QString condition = BuildProductCondition();
    // On the first search there is no condition to compare with, so the current one is stored and
    // the comparison below finds no change.
    if (FOldSearchCondition.isEmpty() && FPageFrame->CurrentPage() == 1)
        FOldSearchCondition = condition;
    int page = APageIndex;
    // The page asked for belongs to the old result. If the user changes the name on page 5 and
    // then presses the button for page 6, the search starts at page 1 of the new result instead.
    if (condition.compare(FOldSearchCondition, Qt::CaseInsensitive) != 0) {
        FOldSearchCondition = condition;
        page = 1;
    }
    const int packageIndex = FcbPackageType->currentIndex();
    // No selection means pptAll; index 0 and 1 become the enum values 1 and 2.
    const TLumoProductPackageType packageType = packageIndex < 0 ? pptAll : TLumoProductPackageType(packageIndex + 1);
    int total = 0;
    // Filling the table can raise dataChanged, which must not be taken for ticks made by the user.
    FMarkingRows = true;
    try {
        FDataManager->GetProductDataSet(QStringLiteral("单机版"), condition, packageType, page,
                                        FPageFrame->RecordCountPerPage(), *FmtProduct, total);
    } catch (...) {
        // Without this reset a failed query would leave the flag set, and the user's later ticks
        // would be ignored.
        FMarkingRows = false;
        throw;
    }
    FMarkingRows = false;
    // Set after the query, with the page really loaded, which may differ from APageIndex when the
    // condition has changed.
    FPageFrame->SetCurrentPage(page);
    FPageFrame->SetRecordCount(total);
    FPageFrame->SetAlignMethod(pamVertical);
    FPageFrame->UpdateUI();
    // Has to follow the fill, because the new rows know nothing of products ticked on other pages.
    MarkPendingRows();
}

// Ticks the rows whose products are still pending, so that turning to page 2 and back shows the
// choice again. Rows without a match stay as loaded.
void TProductSelectFrame::MarkPendingRows() {
    // The products are in FLeftSelectProducts already, so the handler has nothing to add.
    FMarkingRows = true;
    const int code = FmtProduct->FieldByName(fProductCode);
    for (int row = 0; row < FmtProduct->RecordCount(); ++row)
        if (LumoProductList::HasCode(FLeftSelectProducts, FmtProduct->AsString(row, code)))
            FmtProduct->SetBoolean(row, 0, true);
    FMarkingRows = false;
}

// Builds a product from a table row. The common values of the context go in first, and cells of
// the row replace them where the table has the field and the cell is not null. ALeft tells which
// table it is, as the two mark packages in different columns.
TLumoProductInfo TProductSelectFrame::NewProductRecord(const TMemTableEh& ATable, int ARow, bool ALeft) const {
    TLumoProductInfo product;
    product.UserCount = 1;
    if (FContext) {
        product.TrialStartDate = FContext->CommonTrialStartDate();
        product.TrialEndDate = FContext->CommonTrialEndDate();
        product.TrialDay = FContext->CommonTrialDay();
        product.TrialType = FContext->CommonTrialType();
    }
    product.ID = int(ATable.AsInteger(ARow, fId));
    product.ProductId = int(ATable.AsInteger(ARow, fProductId));
    product.ProductType = TLumoProductType(ATable.AsInteger(ARow, fProductType));
    product.ProductName = ATable.AsString(ARow, fProductName);
    product.ProductCode = ATable.AsString(ARow, fProductCode);
    // The offered table has a package type and no parent; the chosen table has a parent code and a
    // group flag instead.
    if (ALeft) {
        product.ProductPackageType = TLumoProductPackageType(ATable.AsInteger(ARow, fProductPackageType));
        product.IsGroup = product.ProductPackageType == pptGroup;
    } else {
        product.ParentCode = ATable.AsString(ARow, fParentCode);
        product.IsGroup = ATable.AsBoolean(ARow, ATable.FieldByName(fIsGroup));
    }
    // Looks up a field and hands back its index, so the caller reads the cell without a second
    // search. The offered table has none of the four fields asked for below, so its products keep
    // one user and the common trial values.
    auto present = [&ATable, ARow](const QString& name, int& field) {
        field = ATable.FindField(name);
        return field >= 0 && !ATable.IsNull(ARow, field);
    };
    int field = -1;
    if (present(fUserCount, field))
        product.UserCount = int(ATable.AsInteger(ARow, field));
    if (present(fTrialStartDate, field))
        product.TrialStartDate = ATable.AsDateTime(ARow, field);
    if (present(fTrialEndDate, field))
        product.TrialEndDate = ATable.AsDateTime(ARow, field);
    if (present(fTrialDay, field))
        product.TrialDay = int(ATable.AsInteger(ARow, field));
    return product;
}

// Brings the pending list in line with one row's tick. Ticking a product that is already pending
// adds nothing, so repeated calls for the same row do no harm.
void TProductSelectFrame::LeftRowCheckChanged(int ARow, bool AChecked) {
    const TLumoProductInfo product = NewProductRecord(*FmtProduct, ARow, true);
    if (!AChecked)
        LumoProductList::RemoveWithMembers(FLeftSelectProducts, product.ProductCode);
    else if (!LumoProductList::HasCode(FLeftSelectProducts, product.ProductCode))
        FLeftSelectProducts.append(product);
    UpdateSelectionHint();
}

// Ticks or unticks the rows of the loaded page. Products pending from other pages are not touched.
void TProductSelectFrame::LeftTitleClick() {
    const bool checked = FdgProduct->Checked();
    // The cells are set first with the handler silenced, then the list is updated in a second
    // pass. That way a row is handled once, even if its tick already had the wanted state.
    FMarkingRows = true;
    for (int row = 0; row < FmtProduct->RecordCount(); ++row)
        FmtProduct->SetBoolean(row, 0, checked);
    FMarkingRows = false;
    for (int row = 0; row < FmtProduct->RecordCount(); ++row)
        LeftRowCheckChanged(row, checked);
}

// Member rows are passed over because they follow their package: removing it or setting its values
// covers them too.
void TProductSelectFrame::RightTitleClick() {
    const bool checked = FdgProductSelect->Checked();
    for (int row = 0; row < FmtProductSelect->RecordCount(); ++row)
        if (!IsMemberRow(*FmtProductSelect, row))
            FmtProductSelect->SetBoolean(row, 0, checked);
}

QString TProductSelectFrame::SelectionHintText(const QList<TLumoProductInfo>& AProducts) {
    const LumoProductList::TSelectionCounts counts = LumoProductList::CountSelection(AProducts);
    // An arg() call fills the lowest-numbered marker still open, so the calls have to stay in the
    // order of the markers.
    return QStringLiteral("已添加 %1 个产品，其中%2 个组合， %3 个程序， %4 个定额， %5 个规则， %6 个云服务")
        .arg(counts.Total())
        .arg(counts.Groups)
        .arg(counts.Apps)
        .arg(counts.Deks)
        .arg(counts.Jsgzs)
        .arg(counts.Yuns);
}

// Describes the chosen list, not the products ticked on the left, so it has to be called after
// each change to FAllRightProducts.
void TProductSelectFrame::UpdateSelectionHint() {
    FlblProductSelectHint->setText(SelectionHintText(FAllRightProducts));
}

// Data goes one way, from the list to the table. Code that changes products works on
// FAllRightProducts and calls this afterwards; a value written to the table alone would be lost at
// the next refill.
void TProductSelectFrame::RebuildRightGrid() { FillChosen(*FmtProductSelect, FAllRightProducts); }

// Shows the check box in a grid's title while its table has rows, so there is no "select all" over
// an empty grid.
void TProductSelectFrame::acMainUpdate() {
    FdgProduct->SetShowChecked(FmtProduct->RecordCount() > 0);
    FdgProductSelect->SetShowChecked(FmtProductSelect->RecordCount() > 0);
}
