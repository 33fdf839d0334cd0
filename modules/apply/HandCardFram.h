#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "modules/apply/LumoLineRecords.h"
#include "modules/apply/LumoLinesApplyFram.h"

#include <QList>
#include <QStringList>

class QWidget;
class TLumoButtonedEdit;
class TLumoDBGrid;
class TMemo;

class THandCardFrameContext : public TBaseApplyFrameContext {
public:
    using TBaseApplyFrameContext::TBaseApplyFrameContext;

    const QList<TLumoCardInfo>& BatchHandCards() const { return FBatchHandCards; }
    void SetBatchHandCards(const QList<TLumoCardInfo>& value) { FBatchHandCards = value; }
    bool IsBatchHand() const { return FIsBatchHand; }
    void SetIsBatchHand(bool value) { FIsBatchHand = value; }

private:
    QList<TLumoCardInfo> FBatchHandCards;
    bool FIsBatchHand = false;
};

// The application to hand cards the signed-in user holds over to a receiver. Opened from the menu
// for cards picked one by one, or from the card query's batch hand-over with the cards gathered.
class THandCardFrame : public TLumoLinesApplyFrame {
    Q_OBJECT

public:
    using TLumoHandCardApplyContext = LumoFormApplyManagerNew::TLumoHandCardApplyContext;
    using TLumoCardProductsContext = LumoFormApplyManagerNew::TLumoCardProductsContext;

    // Workflow type of a store or submit: single 9, batch 10; a branch card manager's submit 18 or
    // 19 (a temp-store keeps 9 or 10).
    static TLumoWorkFlowType HandCardWorkFlowType(TLumoFormActionType AAction, bool AIsBatchHand,
                                                  bool AIsBranchCardManager);
    // The server condition of the cards that may be handed over.
    static QString HandOverCardCondition();

    const TLumoHandCardApplyContext& ApplyContext() const { return FApplyContext; }
    bool IsBatchHand() const { return FIsBatchHand; }
    const QStringList& CachedDeviceId() const { return FCachedDeviceId; }

    TLumoButtonedEdit* bedtDepartmentManager() const { return FbedtDepartmentManager; }
    TLumoButtonedEdit* bedtHandler() const { return FbedtHandler; }
    QLineEdit* edtHandlerPhoneNum() const { return FedtHandlerPhoneNum; }
    TMemo* mmoReasonContent() const { return FReasonMemo; }
    TMemo* memReasonRemark() const { return FRemarkMemo; }
    QWidget* pnlRemark() const { return FpnlRemark; }
    TLumoDBGrid* dgCards() const { return LinesGrid(); }
    platform::TMemTableEh* mtCards() const { return Lines(); }

    // The picker steps behind the buttons and actions (public so the card query's batch road and
    // tests drive them like a click).
    void PickDepartmentManager();
    void PickHandler();
    void AddCards();
    void DeleteCheckedCards();
    // The products column's button: the products of the row's card, read-only.
    void ShowCardProducts(int ARow);

protected:
    THandCardFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void InitNewUI() override;
    void InitEditUI() override;
    void InitApprovalUI() override;
    void InitViewUI() override;
    bool LoadApply() override;
    bool ReloadApplyState(TLumoApplyStateContext& AStateContext) override;
    void GatherApply() override;
    bool ValidateApply(QString& AMessage) override;
    bool FileApply(TLumoFormActionType AAction, QString& AApplyId) override;
    TLumoWorkFlowType ApplyWorkFlowType() const override { return FApplyContext.WorkFlowType; }
    int OwnerId() const override { return FApplyContext.ApplicantId; }
    void CopyKindParams(TBaseApplyFrameContext& AContext) const override;
    void LockApprovalActions() override;
    void LockSubmittedForm() override;

private:
    void AppendCardRow(const TLumoCardInfo& ACard);
    void FillCardRow(int ARow, const TLumoCardInfo& ACard, const QString& ARemark);
    void RenumberRows();
    void SetDepartmentManagerForUser();
    void LockEditors();

    const LumoApplyLines::TLumoLineColumns<TLumoCardProductsContext> FColumns;
    TLumoHandCardApplyContext FApplyContext;
    bool FIsBatchHand = false;
    QList<TLumoCardInfo> FBatchHandCards;
    bool FIsBranchCardManager = false;
    QStringList FCachedDeviceId;

    TLumoButtonedEdit* FbedtDepartmentManager;
    TLumoButtonedEdit* FbedtHandler;
    QLineEdit* FedtHandlerPhoneNum;
};
