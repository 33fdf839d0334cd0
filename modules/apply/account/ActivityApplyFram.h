#pragma once

#include "modules/apply/account/LumoAccountFormFram.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class THintEdit;
class TLumoDBGrid;
namespace platform {
class TMemTableEh;
}

class TActivityApplyFrameContext : public TBaseApplyFrameContext {
public:
    using TBaseApplyFrameContext::TBaseApplyFrameContext;
};

// The application for a trial-licence activity: its name, period, claim limits, test accounts and
// code, the applicant's company mail address, the region, and the products granted (ordinary ones
// and consumption products with a feature value), trial by days or by dates for all lines at once.
class TActivityApplyFrame : public TLumoAccountFormFrame {
    Q_OBJECT

public:
    using TLumoActivityApplyContext = LumoFormApplyManagerNew::TLumoActivityApplyContext;

    // The company mail domain (a setting).
    static QString CompanyMailDomain();
    // AText with every "@" + domain removed, without regard to case.
    static QString WithoutMailDomain(const QString& AText);
    // Every comma-separated part is a mobile number or an e-mail address.
    static bool IsValidTestAccounts(const QString& AText);

    const TLumoActivityApplyContext& ApplyContext() const { return FApplyContext; }
    const TLumoActivityInfo& ActivityContext() const { return FActivityContext; }
    const QList<TLumoProductInfo>& ProductInfos() const { return FProductInfos; }
    const QList<TLumoProductInfo>& ConsumeProductInfos() const { return FConsumeProductInfos; }

    QComboBox* cbAuthorizeType() const { return FcbAuthorizeType; }
    QLineEdit* edtDomainEmail() const { return FedtDomainEmail; }
    THintEdit* edtActivityName() const { return FedtActivityName; }
    THintEdit* edtActivityLimit() const { return FedtActivityLimit; }
    THintEdit* edtLimitCount() const { return FedtLimitCount; }
    THintEdit* edtPersonLimitCount() const { return FedtPersonLimitCount; }
    THintEdit* edtTestAccount() const { return FedtTestAccount; }
    THintEdit* edtActivityCode() const { return FedtActivityCode; }
    QLabel* labEmailContent() const { return FlabEmailContent; }
    QRadioButton* btnTimeDays() const { return FbtnTimeDays; }
    QRadioButton* btnTimeDates() const { return FbtnTimeDates; }
    QWidget* pnlActivityReminds() const { return FpnlActivityReminds; }
    TLumoDBGrid* dgActivityApply() const { return FdgActivityApply; }
    platform::TMemTableEh* mtActivityApply() const { return FmtActivityApply; }
    QAction* acAddProductFeature() const { return FacAddProductFeature; }
    QAction* acLicenseDays() const { return FacLicenseDays; }
    QAction* acLicenseDates() const { return FacLicenseDates; }

    // The steps behind the buttons and actions (public so tests drive them like a click).
    void AddProducts();
    void AddProductFeature();
    // The period the date-range popup hands over for the period edit.
    void SetActivityPeriod(platform::TDateTime AStartDate, platform::TDateTime AEndDate);

protected:
    TActivityApplyFrame(QWidget* owner, TBaseFrameContext* context);
    TLumoAccountFormContext& FormContext() override { return FApplyContext; }
    TLumoWorkFlowType KindWorkFlowType() const override { return wfActivityApply; }
    void ApplicantChosen(const TLumoUserInfo& AUser) override;
    void DoCreate() override;
    void InitUI() override;
    void InitKindUI() override;
    void InitNewUI() override;
    void InitApprovalUI() override;
    void InitViewUI() override;
    bool LoadApply() override;
    bool ReloadApplyState(TLumoApplyStateContext& AStateContext) override;
    void GatherApply() override;
    bool ValidateApply(QString& AMessage) override;
    bool FileApply(TLumoFormActionType AAction, QString& AApplyId) override;
    void LockSubmittedForm() override;
    void acMainUpdate() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // The licence type of the chosen region; 0 with none chosen.
    int ChosenLicenseType() const;
    QList<THintEdit*> ActivityEdits() const;
    void SetTrialType(TLumoProductTrialType ATrialType);
    void ShowTrialColumns(TLumoProductTrialType ATrialType);
    void RebuildRows();
    bool CheckActivityPeriod(QString& AMessage);
    void edtActivityLimitClick();

    TLumoActivityApplyContext FApplyContext;
    TLumoActivityInfo FActivityContext;
    QList<TLumoProductInfo> FProductInfos;
    QList<TLumoProductInfo> FConsumeProductInfos;

    QComboBox* FcbAuthorizeType;
    QLineEdit* FedtDomainEmail;
    THintEdit* FedtActivityName;
    THintEdit* FedtActivityLimit;
    THintEdit* FedtLimitCount;
    THintEdit* FedtPersonLimitCount;
    THintEdit* FedtTestAccount;
    THintEdit* FedtActivityCode;
    QLabel* FlabEmailContent;
    QRadioButton* FbtnTimeDays;
    QRadioButton* FbtnTimeDates;
    QLabel* FlabTimeRemind;
    QWidget* FpnlActivityReminds;
    TLumoDBGrid* FdgActivityApply;
    platform::TMemTableEh* FmtActivityApply;
    QAction* FacAddProductFeature;
    QAction* FacLicenseDays;
    QAction* FacLicenseDates;
};
