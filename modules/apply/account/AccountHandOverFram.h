#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "modules/apply/LumoLineRecords.h"
#include "modules/apply/LumoLinesApplyFram.h"

#include <QList>

class QModelIndex;
class QWidget;
class TLumoButtonedEdit;
class TLumoDBGrid;
class TMemo;

class TAccountHandOverFrameContext : public TBaseApplyFrameContext {
public:
    using TBaseApplyFrameContext::TBaseApplyFrameContext;

    const QList<TLumoAuthAccount>& BatchHandAccounts() const { return FBatchHandAccounts; }
    void SetBatchHandAccounts(const QList<TLumoAuthAccount>& value) { FBatchHandAccounts = value; }
    // A batch context always opens a new form, whatever its mode.
    bool IsBatchHand() const { return FIsBatchHand; }
    void SetIsBatchHand(bool value) { FIsBatchHand = value; }

private:
    QList<TLumoAuthAccount> FBatchHandAccounts;
    bool FIsBatchHand = false;
};

// The application to hand customer licence accounts registered to the signed-in user over to a
// receiver. The accounts come from the account picker or, for a batch started from the account
// query, from the accounts ticked there. At the receiver's step the agree action takes them into
// use.
class TAccountHandOverFrame : public TLumoLinesApplyFrame {
    Q_OBJECT

public:
    using TLumoAccountHandOverContext = LumoFormApplyManagerNew::TLumoAccountHandOverContext;

    const TLumoAccountHandOverContext& AccountHandOverContext() const { return FAccountHandOverContext; }
    const QList<TLumoAccountInfo>& SelectedAccounts() const { return FSelectedAccounts; }

    TLumoButtonedEdit* bedtDepManager() const { return FbedtDepManager; }
    TLumoButtonedEdit* btnReceiver() const { return FbtnReceiver; }
    TMemo* memApplyReason() const { return FReasonMemo; }
    TMemo* memApplyRemark() const { return FRemarkMemo; }
    QWidget* pnlMemApplyReason() const { return FpnlMemApplyReason; }
    QWidget* pnlLblApplyRemark() const { return FpnlLblApplyRemark; }
    QWidget* pnlOpetateGridTool() const { return FpnlOpetateGridTool; }
    TLumoDBGrid* dgAccountHandOver() const { return LinesGrid(); }
    platform::TMemTableEh* mtAccountHandOver() const { return Lines(); }

    // The steps behind the buttons and actions (public so tests drive them like a click).
    void PickDepManager();
    void PickReceiver();
    void AddAccounts();
    void DeleteCheckedAccounts();
    // The products of the account in that row, read-only; nothing for a domestic enterprise account.
    void ShowAccountProducts(int ARow);
    // True when the row's product cell offers its products.
    bool ProductCellActive(int ARow) const;
    // The product cell's button, offered where the account has products to show.
    TLumoCellEditor ProductCountEditor();

protected:
    TAccountHandOverFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitKindUI() override;
    void InitNewUI() override;
    void InitEditUI() override;
    void InitApprovalUI() override;
    void InitViewUI() override;
    void ApplyApprovalDecision() override;
    bool LoadApply() override;
    bool ReloadApplyState(TLumoApplyStateContext& AStateContext) override;
    void GatherApply() override;
    bool ValidateApply(QString& AMessage) override;
    bool FileApply(TLumoFormActionType AAction, QString& AApplyId) override;
    QString FormNumber() const override;
    TLumoWorkFlowType ApplyWorkFlowType() const override { return FAccountHandOverContext.WorkFlowType; }
    int OwnerId() const override { return FAccountHandOverContext.ApplicantId; }
    void LockApprovalActions() override;
    void LockSubmittedForm() override;

private:
    void RebuildRows();
    void LockHeaderEditors();
    void acAgreeExecute();
    void acWorkFlowExecute();
    void dgAccountHandOverDblClick(const QModelIndex& AIndex);

    const LumoApplyLines::TLumoLineColumns<TLumoAccountInfo> FColumns;
    TLumoAccountHandOverContext FAccountHandOverContext;
    std::unique_ptr<TLumoDataQueryManager> FDataManager;
    QList<TLumoAccountInfo> FSelectedAccounts;
    bool FIsBatchHand = false;
    QList<TLumoAuthAccount> FBatchHandAccounts;

    TLumoButtonedEdit* FbedtDepManager;
    TLumoButtonedEdit* FbtnReceiver;
    QWidget* FpnlMemApplyReason;
    QWidget* FpnlLblApplyRemark;
    QWidget* FpnlOpetateGridTool;
};
