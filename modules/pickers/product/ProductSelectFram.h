#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "modules/pickers/product/ProductValueChecks.h"
#include "platform/rtl/DateTime.h"
#include "shell/frames/BaseFram.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QWidget;
class TLumoDBGrid;
class TLumoDataQueryManager;
class TLumoDataQueryManagerNew;
class TPageControlFrame;
class TProductGridModel;
namespace platform {
class TMemTableEh;
}

// The parameters and the result of the product picker.
class TProductSelectContext : public TBaseFrameContext {
public:
    const QList<TLumoProductInfo>& ExistProducts() const { return FExistProducts; }
    void SetExistProducts(const QList<TLumoProductInfo>& value) { FExistProducts = value; }
    const QList<TLumoProductInfo>& ProductInfos() const { return FProductInfos; }
    void SetProductInfos(const QList<TLumoProductInfo>& value) { FProductInfos = value; }
    TLumoProductTrialType CommonTrialType() const { return FCommonTrialType; }
    void SetCommonTrialType(TLumoProductTrialType value) { FCommonTrialType = value; }
    int CommonTrialDay() const { return FCommonTrialDay; }
    void SetCommonTrialDay(int value) { FCommonTrialDay = value; }
    platform::TDateTime CommonTrialStartDate() const { return FCommonTrialStartDate; }
    void SetCommonTrialStartDate(platform::TDateTime value) { FCommonTrialStartDate = value; }
    // The default end date of new products and the latest end date allowed.
    platform::TDateTime CommonTrialEndDate() const { return FCommonTrialEndDate; }
    void SetCommonTrialEndDate(platform::TDateTime value) { FCommonTrialEndDate = value; }
    bool WithFloatCount() const { return FWithFloatCount; }
    void SetWithFloatCount(bool value) { FWithFloatCount = value; }
    int CommonUserCountLow() const { return FCommonUserCountLow; }
    void SetCommonUserCountLow(int value) { FCommonUserCountLow = value; }
    int CommonUserCountHigh() const { return FCommonUserCountHigh; }
    void SetCommonUserCountHigh(int value) { FCommonUserCountHigh = value; }
    // The licence type the list is for; callers with a card pass the card type's ordinal.
    TLumoLicenseType DeviceType() const { return FDeviceType; }
    void SetDeviceType(TLumoLicenseType value) { FDeviceType = value; }

private:
    QList<TLumoProductInfo> FExistProducts;
    QList<TLumoProductInfo> FProductInfos;
    TLumoProductTrialType FCommonTrialType = pttDate;
    int FCommonTrialDay = 0;
    platform::TDateTime FCommonTrialStartDate;
    platform::TDateTime FCommonTrialEndDate;
    bool FWithFloatCount = false;
    int FCommonUserCountLow = 1;
    int FCommonUserCountHigh = 9999;
    TLumoLicenseType FDeviceType = ltLocal;
};

// The modal picker in which a user composes the product list of a card, an account or an
// activity: on the left the products the server offers (filtered, in pages), on the right the
// chosen list with each product's user count, float count and trial period. Packages are
// expanded into their members. The chosen list can also be imported from the product import
// template, exported, and copied to and pasted from another picker.
class TProductSelectFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Date mode: new products run from AStartDate to AEndDate (31 December 2019 23:59:59 when
    // AEndDate is unset), which is also the latest end allowed; the user count and float count
    // follow the licence type. True with the chosen list when the user confirmed.
    static bool Execute(const QList<TLumoProductInfo>& AExistProducts, QList<TLumoProductInfo>& AProductInfos,
                        platform::TDateTime AStartDate, platform::TDateTime AEndDate, TLumoLicenseType ADeviceType);
    // The caller's own context; the caller reads ProductInfos from it.
    static bool Execute(TProductSelectContext* AContext);
    // Day mode: new products get ATrialDays days, one user, no float count.
    static bool Execute(const QList<TLumoProductInfo>& AExistProducts, QList<TLumoProductInfo>& AProductInfos,
                        int ATrialDays, TLumoLicenseType ADeviceType);

    // The server condition of the current filter; the typed name enters as an escaped literal.
    // Call only after checking that a typed product id is an integer.
    QString BuildProductCondition() const;
    // "已添加 %d 个产品，..." for the chosen list.
    static QString SelectionHintText(const QList<TLumoProductInfo>& AProducts);

    const QList<TLumoProductInfo>& AllRightProducts() const { return FAllRightProducts; }
    const QList<TLumoProductInfo>& LeftSelectProducts() const { return FLeftSelectProducts; }

    QComboBox* cbProductType() const { return FcbProductType; }
    QComboBox* cbPackageType() const { return FcbPackageType; }
    QLineEdit* edtProductId() const { return FedtProductId; }
    QLineEdit* edtProductName() const { return FedtProductName; }
    QLineEdit* edtUserCount() const { return FedtUserCount; }
    QLineEdit* edtFloatCount() const { return FedtFloatCount; }
    QLabel* lbFloatCount() const { return FlbFloatCount; }
    QWidget* pnlTrialDate() const { return FpnlTrialDate; }
    QDateTimeEdit* edtStartTime() const { return FedtStartTime; }
    QDateTimeEdit* edtEndTime() const { return FedtEndTime; }
    QWidget* pnlTrialDay() const { return FpnlTrialDay; }
    QLineEdit* edtTrialDay() const { return FedtTrialDay; }
    QLabel* lblProductSelectHint() const { return FlblProductSelectHint; }
    TLumoDBGrid* dgProduct() const { return FdgProduct; }
    TLumoDBGrid* dgProductSelect() const { return FdgProductSelect; }
    platform::TMemTableEh* mtProduct() const { return FmtProduct; }
    platform::TMemTableEh* mtProductSelect() const { return FmtProductSelect; }
    platform::TMemTableEh* mtProductOnly() const { return FmtProductOnly; }
    TPageControlFrame* PageFrame() const { return FPageFrame; }
    QAction* acSearch() const { return FacSearch; }
    QAction* acClear() const { return FacClear; }
    QAction* acAdd() const { return FacAdd; }
    QAction* acRemove() const { return FacRemove; }
    QAction* acSetUserCount() const { return FacSetUserCount; }
    QAction* actImport() const { return FactImport; }
    QAction* acImportTemplate() const { return FacImportTemplate; }
    QAction* actExport() const { return FactExport; }
    QAction* actCopyProducts() const { return FactCopyProducts; }
    QAction* actParseProducts() const { return FactParseProducts; }
    QAction* acConfirm() const { return FacConfirm; }
    QAction* acCancel() const { return FacCancel; }

protected:
    TProductSelectFrame(QWidget* owner, TBaseFrameContext* context);
    ~TProductSelectFrame() override;
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;

private:
    void BuildFilterArea(QWidget* parent);
    void BuildSettingsArea(QWidget* parent);
    void BuildGrids();
    void ConnectActions();

    bool DateMode() const;
    TProductValueChecks Checks() const;
    TLumoProductInfo NewProductRecord(const platform::TMemTableEh& ATable, int ARow, bool ALeft) const;

    void SearchProducts(int APageIndex);
    void MarkPendingRows();
    void LeftRowCheckChanged(int ARow, bool AChecked);
    void LeftTitleClick();
    void RightTitleClick();
    void AddProducts();
    void RemoveProducts();
    void SetCommonValues();
    bool ValidateCommonSettings();
    bool EditChosenCell(int ARow, int AColumn, const QString& AText);
    void ApplyProductValue(const QString& AProductCode, const std::function<void(TLumoProductInfo&)>& AChange);
    void RebuildRightGrid();
    void UpdateSelectionHint();
    void ImportProducts();
    void DownloadTemplate();
    void ExportProducts();
    void CopyProducts();
    void PasteProducts();
    void acMainUpdate();

    TProductSelectContext* FContext = nullptr;
    std::unique_ptr<TLumoDataQueryManager> FDataManager;
    std::unique_ptr<TLumoDataQueryManagerNew> FDataManagerNew;
    TPageControlFrame* FPageFrame = nullptr;
    QList<TLumoProductInfo> FLeftSelectProducts;
    QList<TLumoProductInfo> FAllRightProducts;
    platform::TDateTime FEarlyEndTime;
    QString FOldSearchCondition;
    bool FMarkingRows = false;

    QActionGroup* FacMain;
    QAction* FacSearch;
    QAction* FacClear;
    QAction* FacAdd;
    QAction* FacRemove;
    QAction* FacSetUserCount;
    QAction* FactImport;
    QAction* FacImportTemplate;
    QAction* FactExport;
    QAction* FactCopyProducts;
    QAction* FactParseProducts;
    QAction* FacConfirm;
    QAction* FacCancel;
    QComboBox* FcbProductType;
    QComboBox* FcbPackageType;
    QLineEdit* FedtProductId;
    QLineEdit* FedtProductName;
    QLineEdit* FedtUserCount;
    QLineEdit* FedtFloatCount;
    QLabel* FlbFloatCount;
    QWidget* FpnlTrialDate;
    QDateTimeEdit* FedtStartTime;
    QDateTimeEdit* FedtEndTime;
    QWidget* FpnlTrialDay;
    QLineEdit* FedtTrialDay;
    QLabel* FlblProductSelectHint;
    QWidget* FpnlClient;
    QWidget* FpnlLeft;
    QWidget* FpnlMid;
    QWidget* FpnlRigth;
    QWidget* FpnlPageControl;
    TLumoDBGrid* FdgProduct;
    TLumoDBGrid* FdgProductSelect;
    TProductGridModel* FProductView;
    TProductGridModel* FProductSelectView;
    platform::TMemTableEh* FmtProduct;
    platform::TMemTableEh* FmtProductSelect;
    platform::TMemTableEh* FmtProductOnly;
};
