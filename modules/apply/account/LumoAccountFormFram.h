#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "modules/apply/LumoApplyFram.h"

#include <memory>

class QComboBox;
class QWidget;
class TLumoButtonedEdit;
class TMemo;

// What the overseas account, domestic account and trial-activity applications share beside the
// common life cycle: the creator as owner, an applicant and a department manager chosen through
// the user picker, the reason and approval-remark memos on their panels, the header filled from
// and gathered into the kind's record, the first three validation rules, and approval steps that
// show the text the call returns for agree and "执行审批成功" for reject.
class TLumoAccountFormFrame : public TLumoApplyFrame {
    Q_OBJECT

public:
    using TLumoAccountFormContext = LumoFormApplyManagerNew::TLumoAccountFormContext;

    // The administrator of a customer as shown: its name, else its e-mail, else its phone number.
    static QString AdminText(const TLumoMemberInfo& AMember);

    TLumoButtonedEdit* btndtApplicant() const { return FbtndtApplicant; }
    TLumoButtonedEdit* btndtDepManager() const { return FbtndtDepManager; }
    TMemo* mmoApplyReason() const { return FmmoApplyReason; }
    TMemo* mmoApplyRemark() const { return FmmoApplyRemark; }
    QWidget* pnlReason() const { return FpnlReason; }
    QWidget* pnlRemark() const { return FpnlRemark; }
    QWidget* pnlLblApplyRemark() const { return FpnlLblApplyRemark; }

    // The picker steps behind the right buttons (public so tests drive them like a click).
    void PickApplicant();
    void PickDepManager();

protected:
    // AReasonInRemark: in modes new and edit the applicant types the reason into mmoApplyRemark
    // (the overseas and activity kinds); otherwise into mmoApplyReason.
    TLumoAccountFormFrame(QWidget* owner, TBaseFrameContext* context, TLumoApplyKind AKind, bool AReasonInRemark);

    virtual TLumoAccountFormContext& FormContext() = 0;
    const TLumoAccountFormContext& FormContext() const {
        return const_cast<TLumoAccountFormFrame*>(this)->FormContext();
    }
    // The kind's workflow type for store and submit.
    virtual TLumoWorkFlowType KindWorkFlowType() const = 0;
    // After a chosen applicant's record was fetched (the activity takes its domain account).
    virtual void ApplicantChosen(const TLumoUserInfo&) {}

    void DoCreate() override;
    void DoDestroy() override;
    void DoUpdateUI() override;
    void InitNewUI() override;
    void InitEditUI() override;
    void InitApprovalUI() override;
    void InitViewUI() override;
    void ApplyApprovalDecision() override;
    void LockApprovalActions() override;
    void LockSubmittedForm() override;
    TLumoWorkFlowType ApplyWorkFlowType() const override { return FormContext().WorkFlowType; }
    int OwnerId() const override { return FormContext().CreatorId; }
    QString ApprovalRemark() const override;

    // The kind's idle update (the enabled state of its editors and actions).
    virtual void acMainUpdate() {}
    // The header and reason of a loaded record into the controls.
    void LoadHeader(const TLumoAccountFormContext& AContext);
    // The header, creator and reason into the kind's record.
    void GatherHeader();
    // Action, workflow type and state number of a filing.
    void PrepareFiling(TLumoFormActionType AAction);
    // Puts the reason and remark panels below what the kind has laid out (end of its constructor).
    void AddMemoPanels();
    // Rules 1 to 3: department manager given and not the user, reason within 500 characters.
    bool ValidateHeader(QString& AMessage) const;
    TMemo* ReasonMemo() const { return FReasonInRemark ? FmmoApplyRemark : FmmoApplyReason; }
    // A combo box locked for the frame's life: disabled, info colour, grey text.
    static void LockCombo(QComboBox* ACombo);
    static void LockButtonedEdit(TLumoButtonedEdit* AEdit);
    static platform::TDateTime OneYearAfter(platform::TDateTime ADate);

    std::unique_ptr<TLumoDataQueryManager> FDataManager;

private:
    void LockUserEdits();

    bool FReasonInRemark;
    TLumoButtonedEdit* FbtndtApplicant;
    TLumoButtonedEdit* FbtndtDepManager;
    TMemo* FmmoApplyReason;
    TMemo* FmmoApplyRemark;
    QWidget* FpnlReason;
    QWidget* FpnlRemark;
    QWidget* FpnlLblApplyRemark;
};

// "表单[%s]不完整" for a missing field.
QString IncompleteFormText(const QString& AField);
