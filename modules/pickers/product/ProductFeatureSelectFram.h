#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "platform/rtl/DateTime.h"
#include "shell/frames/BaseFram.h"

#include <QList>

#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QWidget;
class TLumoDataQueryManagerNew;

// Made, filled and freed by the caller; ProductInfo holds the answer.
class TProductFeatureSelectContext : public TBaseFrameContext {
public:
    const TLumoProductInfo& ProductInfo() const { return FProductInfo; }
    void SetProductInfo(const TLumoProductInfo& value) { FProductInfo = value; }
    TLumoProductTrialType CommonTrialType() const { return FCommonTrialType; }
    void SetCommonTrialType(TLumoProductTrialType value) { FCommonTrialType = value; }
    int CommonTrialDay() const { return FCommonTrialDay; }
    void SetCommonTrialDay(int value) { FCommonTrialDay = value; }
    int MaxTrialDay() const { return FMaxTrialDay; }
    void SetMaxTrialDay(int value) { FMaxTrialDay = value; }
    platform::TDateTime CommonTrialStartDate() const { return FCommonTrialStartDate; }
    void SetCommonTrialStartDate(platform::TDateTime value) { FCommonTrialStartDate = value; }
    // The proposed end, also the latest end allowed.
    platform::TDateTime CommonTrialEndDate() const { return FCommonTrialEndDate; }
    void SetCommonTrialEndDate(platform::TDateTime value) { FCommonTrialEndDate = value; }

private:
    TLumoProductInfo FProductInfo;
    TLumoProductTrialType FCommonTrialType = pttDay;
    int FCommonTrialDay = 0;
    int FMaxTrialDay = 0;
    platform::TDateTime FCommonTrialStartDate;
    platform::TDateTime FCommonTrialEndDate;
};

// Picks one consumption product for a trial activity: a product that carries features, the value
// granted for its first feature and the trial period (days, or a start and an end date); the
// product is always granted to one user. Products the server lists without a feature are not
// offered, since there would be no feature to grant.
class TTProductFeatureSelectFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Runs the picker titled "添加消费型产品"; True when the user confirmed, with the product in
    // the context's ProductInfo.
    static bool Execute(TProductFeatureSelectContext* AContext);

    const TLumoProductInfo& SelectedProductInfo() const { return FSelectedProductInfo; }
    QComboBox* cbProductFeature() const { return FcbProductFeature; }
    QLabel* lblProductFeatureCode() const { return FlblProductFeatureCode; }
    QLineEdit* edtAuthValue() const { return FedtAuthValue; }
    QWidget* pnlAuthDay() const { return FpnlAuthDay; }
    QLineEdit* edtAuthDay() const { return FedtAuthDay; }
    QWidget* pnlAuthDate() const { return FpnlAuthDate; }
    QDateTimeEdit* edtStartTime() const { return FedtStartTime; }
    QDateTimeEdit* edtEndTime() const { return FedtEndTime; }
    QAction* acConfirm() const { return FacConfirm; }
    QAction* acCancel() const { return FacCancel; }

protected:
    TTProductFeatureSelectFrame(QWidget* owner, TBaseFrameContext* context);
    ~TTProductFeatureSelectFrame() override;
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;

private:
    void cbProductFeatureChange();
    void acMainUpdate();
    void acConfirmExecute();
    // Raises ELumoException with the message of the first rule broken.
    void CheckInput() const;

    TProductFeatureSelectContext* FContext = nullptr;
    std::unique_ptr<TLumoDataQueryManagerNew> FDataManager;
    QList<TLumoProductInfo> FProductInfos;
    TLumoProductInfo FSelectedProductInfo;

    QActionGroup* FacMain;
    QAction* FacConfirm;
    QAction* FacCancel;
    QComboBox* FcbProductFeature;
    QLabel* FlblProductFeatureCode;
    QLineEdit* FedtAuthValue;
    QWidget* FpnlAuthDay;
    QLineEdit* FedtAuthDay;
    QWidget* FpnlAuthDate;
    QDateTimeEdit* FedtStartTime;
    QDateTimeEdit* FedtEndTime;
};
