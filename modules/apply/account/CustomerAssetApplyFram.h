/*
 * Declares the application form in which a customer's licence is requested. It builds on the
 * shared account form: the frame owns one record, FApplyContext, and hands it to the base through
 * FormContext(), so the header steps of the base and the getters here work on the same object. The
 * public steps behind the buttons sit beside protected overrides that the base life cycle calls
 * for each mode. Asset lines and personal products are kept in lists, with a memory table and a
 * grid for each on the screen.
 */
#pragma once

#include "modules/apply/account/LumoAccountFormFram.h"

#include <QList>

class QComboBox;
class QModelIndex;
class TLumoDBGrid;
namespace platform {
class TMemTableEh;
}

// Adds no state; it only gives this form's context a type of its own, and the inherited
// constructors let it be created with the same arguments as the base.
class TCustomerAssetApplyFrameContext : public TBaseApplyFrameContext {
public:
    using TBaseApplyFrameContext::TBaseApplyFrameContext;
};

// The application for a domestic cloud licence of one customer: for an enterprise account the
// enterprise's asset numbers, each with its own products and remark; for a personal account one
// product list. Choosing the customer fixes the licence type and (for an enterprise) loads its
// asset numbers.
class TCustomerAssetApplyFrame : public TLumoAccountFormFrame {
    Q_OBJECT

public:
    using TLumoCustomerAssetApplyContext = LumoFormApplyManagerNew::TLumoCustomerAssetApplyContext;

    // These getters return references into the frame, so a caller must not keep them beyond the
    // frame's lifetime.
    const TLumoCustomerAssetApplyContext& ApplyContext() const { return FApplyContext; }
    const TLumoCustomerInfo& CustomerContext() const { return FCustomerContext; }
    const QList<TLumoCustomerAssetInfo>& AssetInfos() const { return FAssetInfos; }
    const QList<TLumoProductInfo>& LocalPersonProductInfos() const { return FLocalPersonProductInfos; }
    TLumoLicenseType LicenseType() const { return FLicenseType; }
    int AssetSelectedCount() const { return FAssetSelectedCount; }

    TLumoButtonedEdit* btndtCustomer() const { return FbtndtCustomer; }
    TLumoButtonedEdit* btndtEnterpriseAccount() const { return FbtndtEnterpriseAccount; }
    QComboBox* cbLicenseType() const { return FcbLicenseType; }
    QWidget* pnlCustomerClient() const { return FpnlCustomerClient; }
    QWidget* pnlPersonalClient() const { return FpnlPersonalClient; }
    TLumoDBGrid* dgAccountAssetApply() const { return FdgAccountAssetApply; }
    platform::TMemTableEh* mtAccountAssetApply() const { return FmtAccountAssetApply; }
    TLumoDBGrid* dglocalPersonalApply() const { return FdglocalPersonalApply; }
    platform::TMemTableEh* mtLocalPersonalProduct() const { return FmtLocalPersonalProduct; }
    QAction* acDelete() const { return FacDelete; }
    QAction* acBatchProduct() const { return FacBatchProduct; }
    QAction* acAddProduct() const { return FacAddProduct; }

    // The steps behind the buttons and actions (public so tests drive them like a click).
    void PickCustomer();
    void PickEnterpriseAccount();
    void AddAssetNumber();
    void DeleteAssets();
    void BatchProducts();
    void AddPersonalProducts();
    // The product-count button of an asset row.
    void EditAssetProducts(int ARow);

protected:
    TCustomerAssetApplyFrame(QWidget* owner, TBaseFrameContext* context);
    // Must return the same object on each call: the base writes the header, creator, action and
    // state number through this reference and later reads owner and workflow type back from it.
    TLumoAccountFormContext& FormContext() override { return FApplyContext; }
    // PrepareFiling copies this value into the record before filing, and ApplyWorkFlowType() then
    // reads it from there.
    TLumoWorkFlowType KindWorkFlowType() const override { return wfCustomerAssetApply; }
    void DoCreate() override;
    void InitUI() override;
    void InitKindUI() override;
    void InitNewUI() override;
    void InitEditUI() override;
    void InitApprovalUI() override;
    void InitViewUI() override;
    bool LoadApply() override;
    bool ReloadApplyState(TLumoApplyStateContext& AStateContext) override;
    void GatherApply() override;
    bool ValidateApply(QString& AMessage) override;
    bool FileApply(TLumoFormActionType AAction, QString& AApplyId) override;
    // The base version disables the applicant and manager edits and the reason memo; those locks
    // depend on the override calling it.
    void LockSubmittedForm() override;
    // Reached from the base's DoUpdateUI, so it runs repeatedly and should stay cheap and free of
    // prompts.
    void acMainUpdate() override;

private:
    void ChooseCustomer(TVeskSelectActionType AActionType);
    void cbLicenseTypeChange();
    void ShowLicensePanels();
    void RebuildAssetRows();
    void OpenAssetGrid();
    void LockForApprovalOrView();
    int AssetIndexOfRow(int ARow) const;
    void AssetCellChanged(const QModelIndex& AFrom, const QModelIndex& ATo);
    void TitleClick(int AColumn);

    TLumoCustomerAssetApplyContext FApplyContext;
    TLumoCustomerInfo FCustomerContext;
    QList<TLumoCustomerAssetInfo> FAssetInfos;
    QList<TLumoProductInfo> FLocalPersonProductInfos;
    // Holds the local customer type until a customer or the combo box sets another.
    TLumoLicenseType FLicenseType = ltLocalCustomer;
    int FAssetSelectedCount = 0;
    bool FRebuilding = false;

    // These pointers have no initialisers, so the constructor has to set each one before a getter
    // or a base callback can use it.
    TLumoButtonedEdit* FbtndtCustomer;
    TLumoButtonedEdit* FbtndtEnterpriseAccount;
    QComboBox* FcbLicenseType;
    QWidget* FpnlCustomerClient;
    QWidget* FpnlPersonalClient;
    TLumoDBGrid* FdgAccountAssetApply;
    platform::TMemTableEh* FmtAccountAssetApply;
    TLumoDBGrid* FdglocalPersonalApply;
    platform::TMemTableEh* FmtLocalPersonalProduct;
    QAction* FacDelete;
    QAction* FacBatchProduct;
    QAction* FacAddProduct;
};
