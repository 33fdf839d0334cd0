/*
 * Declares the lost-card form, whose state lies in three places: the controls and line table the
 * user edits, FApplyContext as loaded or filed, and FCacheDeviceId, which accompanies the table's
 * rows. The overridden methods are the steps at which the base form has these loaded, checked,
 * gathered, filed and locked. The public accessors give direct access to the live controls, so a
 * change made through them acts on the open form.
 */
#pragma once

#include "modules/apply/LumoLineRecords.h"
#include "modules/apply/LumoLinesApplyFram.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QWidget;
class TLumoButtonedEdit;
class TLumoDBGrid;
class TMemo;

class TLostCardApplyFrameContext : public TBaseApplyFrameContext {
public:
    using TBaseApplyFrameContext::TBaseApplyFrameContext;
};

// The application reporting cards as lost: per card who lost it, the amount of its products and
// the fine. Filed by the system (no approval manager) or through the user's manager.
class TLostCardApplyFrame : public TLumoLinesApplyFrame {
    Q_OBJECT

public:
    using TLumoLostCardApplyContext = LumoFormApplyManagerNew::TLumoLostCardApplyContext;

    // Column positions in the line table, in the same order as the constructor's column list. The
    // last three are hidden columns that carry ids and state along with the row.
    enum TCardColumn {
        colSelected,
        colNum,
        colDeviceNum,
        colCardType,
        colCardUse,
        colProductCount,
        colProductAmount,
        colFineAmount,
        colLostUserName,
        colRemark,
        colCardId,
        colCardState,
        colLostUserId
    };

    static TLumoWorkFlowType LostCardWorkFlowType(bool ABySystem, bool AIsUserBranch);
    static QString CardCondition();

    const TLumoLostCardApplyContext& ApplyContext() const { return FApplyContext; }
    const QStringList& CacheDeviceId() const { return FCacheDeviceId; }

    QCheckBox* cbBySystem() const { return FcbBySystem; }
    QAction* acBySystem() const { return FacBySystem; }
    QAction* acDelete() const { return acDel(); }
    TLumoButtonedEdit* bedtManager() const { return FbedtManager; }
    QLabel* lblManager() const { return FlblManager; }
    TMemo* mmoReasonContent() const { return FReasonMemo; }
    TMemo* memReasonRemark() const { return FRemarkMemo; }
    QWidget* pnlRemark() const { return FpnlRemark; }
    TLumoDBGrid* dgCards() const { return LinesGrid(); }
    platform::TMemTableEh* mtCards() const { return Lines(); }

    void AddCards();
    void DeleteCheckedCards();
    void PickManager();
    void dgCardsColumns5EditButtonClick(int ARow);
    void dgCardsColumns8EditButtonClick(int ARow);
    ~TLostCardApplyFrame() override;

protected:
    // Protected, so outside code cannot construct the frame directly.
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
    QString RepeatedFilingText() const override;
    // Follows the context, so a newly changed tick shows here only after GatherApply has run.
    TLumoWorkFlowType ApplyWorkFlowType() const override { return FApplyContext.WorkFlowType; }
    int OwnerId() const override { return FApplyContext.ApplicantId; }
    void LockApprovalActions() override;
    void LockSubmittedForm() override;

private:
    // The lost user's picker button, offered while the lines take edits.
    TLumoCellEditor LostUserEditor();
    void BySystemChanged();
    void ApplyManagerFromContext();
    void RenumberCards();
    void LockEditors();

    // Initialised in the constructor's list with callbacks that capture this. The members below it
    // are not ready at that point, so the callbacks may be stored then but not run.
    const LumoApplyLines::TLumoLineColumns<TLumoLostCardApplyCardInfo> FColumns;
    TLumoLostCardApplyContext FApplyContext;
    // Written by FileApply and read by RepeatedFilingText, so it describes the latest filing.
    bool FAlreadySubmitted = false;
    bool FLinesLocked = false; // the lines take no edits (approval, view, after a submit)
    TLumoApprovalManager FManager;
    // Passed along with the table whenever cards are added or deleted, and replaced whole by
    // RenumberCards.
    QStringList FCacheDeviceId;

    // These four are set in the constructor's body and have no value before it.
    QCheckBox* FcbBySystem;
    QAction* FacBySystem;
    TLumoButtonedEdit* FbedtManager;
    QLabel* FlblManager;
};
