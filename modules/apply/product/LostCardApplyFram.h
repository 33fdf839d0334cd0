#pragma once

#include "modules/apply/LumoApplyFram.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QWidget;
class TCardKindLinesModel;
class TLumoButtonedEdit;
class TLumoDBGrid;
class TMemo;
namespace platform {
class TMemTableEh;
}

class TLostCardApplyFrameContext : public TBaseApplyFrameContext {
public:
    using TBaseApplyFrameContext::TBaseApplyFrameContext;
};

// The application reporting cards as lost: per card who lost it, the amount of its products and
// the fine. Filed by the system (no approval manager) or through the user's manager.
class TLostCardApplyFrame : public TLumoApplyFrame {
    Q_OBJECT

public:
    using TLumoLostCardApplyContext = LumoFormApplyManagerNew::TLumoLostCardApplyContext;

    enum TCardColumn {
        colSelected, colNum, colDeviceNum, colCardType, colCardUse, colProductCount, colProductAmount,
        colFineAmount, colLostUserName, colRemark, colCardId, colCardState, colLostUserId
    };

    static TLumoWorkFlowType LostCardWorkFlowType(bool ABySystem, bool AIsUserBranch);
    static QString CardCondition();

    const TLumoLostCardApplyContext& ApplyContext() const { return FApplyContext; }
    const QStringList& CacheDeviceId() const { return FCacheDeviceId; }

    QLineEdit* edtApplicant() const { return FedtApplicant; }
    QCheckBox* cbBySystem() const { return FcbBySystem; }
    QAction* acBySystem() const { return FacBySystem; }
    QAction* acDelete() const { return acDel(); }
    TLumoButtonedEdit* bedtManager() const { return FbedtManager; }
    QLabel* lblManager() const { return FlblManager; }
    TMemo* mmoReasonContent() const { return FmmoReasonContent; }
    TMemo* memReasonRemark() const { return FmemReasonRemark; }
    QWidget* pnlRemark() const { return FpnlRemark; }
    TLumoDBGrid* dgCards() const { return FdgCards; }
    platform::TMemTableEh* mtCards() const { return FmtCards; }

    void AddCards();
    void DeleteCheckedCards();
    void PickManager();
    void dgCardsColumns5EditButtonClick(int ARow);
    void dgCardsColumns8EditButtonClick(int ARow);
    ~TLostCardApplyFrame() override;

protected:
    TLostCardApplyFrame(QWidget* owner, TBaseFrameContext* context);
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
    TLumoWorkFlowType ApplyWorkFlowType() const override { return FApplyContext.WorkFlowType; }
    int OwnerId() const override { return FApplyContext.ApplicantId; }
    QString ApprovalRemark() const override;
    void LockApprovalActions() override;
    void LockSubmittedForm() override;

private:
    void StoreLostCards();
    void SubmitLostCards();
    void RejectLostCards();
    void BySystemChanged();
    void ApplyManagerFromContext();
    void RenumberCards();
    void LockEditors();
    bool CheckAmountEdit(int ARow, int AColumn, const QVariant& AValue, int AMinimum, const QString& AMessage);

    TLumoLostCardApplyContext FApplyContext;
    bool FAlreadySubmitted = false;
    bool FLinesLocked = false; // the lines take no edits (approval, view, after a submit)
    TLumoUserRoleType FManagerRole = urCEO;
    int FManagerId = 0;
    QString FManagerName;
    QStringList FCacheDeviceId;

    QLineEdit* FedtApplicant;
    QCheckBox* FcbBySystem;
    QAction* FacBySystem;
    TLumoButtonedEdit* FbedtManager;
    QLabel* FlblManager;
    TMemo* FmmoReasonContent;
    TMemo* FmemReasonRemark;
    QWidget* FpnlRemark;
    TLumoDBGrid* FdgCards;
    TCardKindLinesModel* FCardsView;
    platform::TMemTableEh* FmtCards;
};
