#pragma once

#include "modules/apply/account/LumoAccountFormFram.h"

#include <QList>

class QComboBox;
class TLumoDBGrid;
namespace platform {
class TMemTableEh;
}

class TAccountApplyFrameContext : public TBaseApplyFrameContext {
public:
    using TBaseApplyFrameContext::TBaseApplyFrameContext;
};

// The application for an overseas cloud licence of one customer: the customer's administrator
// account and the products (user counts, trial dates, float counts) the account is to receive.
// Choosing the customer fixes the licence type for the frame's life.
class TAccountApplyFrame : public TLumoAccountFormFrame {
    Q_OBJECT

public:
    using TLumoAccountApplyContext = LumoFormApplyManagerNew::TLumoAccountApplyContext;

    const TLumoAccountApplyContext& ApplyContext() const { return FApplyContext; }
    const TLumoCustomerInfo& CustomerContext() const { return FCustomerContext; }
    const QList<TLumoProductInfo>& ProductInfos() const { return FProductInfos; }
    // The licence type of the selected item (item index + 2); 0 when none is selected.
    TLumoLicenseType SelectedLicenseType() const;

    TLumoButtonedEdit* btndtCustomer() const { return FbtndtCustomer; }
    TLumoButtonedEdit* btndtManagerAccount() const { return FbtndtManagerAccount; }
    QComboBox* cbAuthorizeType() const { return FcbAuthorizeType; }
    TLumoDBGrid* dgAccountApply() const { return FdgAccountApply; }
    platform::TMemTableEh* mtAccountApply() const { return FmtAccountApply; }

    void PickCustomer();
    void PickManagerAccount();
    void AddProducts();

protected:
    TAccountApplyFrame(QWidget* owner, TBaseFrameContext* context);
    TLumoAccountFormContext& FormContext() override { return FApplyContext; }
    TLumoWorkFlowType KindWorkFlowType() const override { return wfAccountApply; }
    void InitUI() override;
    void InitKindUI() override;
    void InitEditUI() override;
    void InitApprovalUI() override;
    void InitViewUI() override;
    bool LoadApply() override;
    bool ReloadApplyState(TLumoApplyStateContext& AStateContext) override;
    void GatherApply() override;
    bool ValidateApply(QString& AMessage) override;
    bool FileApply(TLumoFormActionType AAction, QString& AApplyId) override;
    void LockSubmittedForm() override;
    void acMainUpdate() override;

private:
    void ChooseCustomer(TVeskSelectActionType AActionType);
    void cbAuthorizeTypeChange();

    TLumoAccountApplyContext FApplyContext;
    TLumoCustomerInfo FCustomerContext;
    QList<TLumoProductInfo> FProductInfos;

    TLumoButtonedEdit* FbtndtCustomer;
    TLumoButtonedEdit* FbtndtManagerAccount;
    QComboBox* FcbAuthorizeType;
    TLumoDBGrid* FdgAccountApply;
    platform::TMemTableEh* FmtAccountApply;
};
