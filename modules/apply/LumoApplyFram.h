#pragma once

#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/rtl/DateTime.h"
#include "shell/frames/BaseApplyFram.h"
#include "shell/frames/BaseFram.h"

#include <QString>
#include <QToolButton>

#include <functional>
#include <initializer_list>
#include <memory>

class QAction;
class QActionGroup;
class QGridLayout;
class QLineEdit;
class QVBoxLayout;

// What one kind of application declares beside its fields and steps: the points where the kinds
// of the common life cycle differ.
struct TLumoApplyKind {
    TLumoApplyType ApplyType = atCardApply;
    // Formatted with the session's UserAllDepartmentName, UserName and DomainName.
    QString TopicPattern;
    // An exception raised while storing (or submitting) is shown in the information box instead
    // of reaching the application-wide handler.
    bool StoreCatchesExceptions = true;
    bool SubmitCatchesExceptions = false;
    // After a submit the id is fetched again by the form number (in both outcomes).
    bool FetchIdAfterSubmit = true;
    // The text shown after a successful approval step; empty: the text the call returns.
    QString ApprovalSuccessText;
    // The text shown after a successful rejection; empty: as ApprovalSuccessText.
    QString RejectSuccessText;
};

// The common life cycle of the application frames: the four modes, temp-store and submit through
// the kind's filing operation, approval steps, withdrawal, copy, the workflow diagram and the
// close question. A kind derives from it, declares its TLumoApplyKind and implements the steps
// it alone knows; everything else (which actions show in which mode and for whom, the messages,
// the copy window, the identity) comes from here:
//
//   class TLostCardApplyFrame : public TLumoApplyFrame {
//       TLostCardApplyFrame(QWidget* owner, TBaseFrameContext* context)
//           : TLumoApplyFrame(owner, context, LostCardKind()) { /* controls, AddHeaderField */ }
//       bool LoadApply() override;              // GetLostCardApply into FApplyContext, FApplyStateContext
//       bool ReloadApplyState(TLumoApplyStateContext& s) override; // the same into temporary records
//       void GatherApply() override;
//       bool ValidateApply(QString& AMessage) override;
//       bool FileApply(TLumoFormActionType a, QString& id) override; // sets action and workflow type
//       TLumoWorkFlowType ApplyWorkFlowType() const override;        // the loaded / computed type
//       int OwnerId() const override;           // CreatorId or ApplicantId
//       QString ApprovalRemark() const override;
//       // optional: InitKindUI, Init*UI (call the base), LockApprovalActions, LockSubmittedForm,
//       // NewExtendData, CopyKindParams, ApplyChildType
//   };
//   RegisterApplyFrame<TLostCardApplyFrame, TLostCardApplyFrameContext>(atLostApply);
//
// See THandCardFrame for a complete kind.
class TLumoApplyFrame : public TBaseFrame {
    Q_OBJECT

public:
    using TLumoFormApplyNewManager = LumoFormApplyManagerNew::TLumoFormApplyNewManager;
    using TLumoApplyStateContext = LumoFormApplyManagerNew::TLumoApplyStateContext;

    // The clock of the copy window; returns the previous one (empty: the system clock).
    using TClock = std::function<platform::TDateTime()>;
    static TClock SetClock(TClock AClock);
    static platform::TDateTime Now();

    const TLumoApplyKind& ApplyKind() const { return FApplyKind; }
    TLumoApplyMode ApplyMode() const { return FApplyMode; }
    const QString& ApplyId() const { return FApplyId; }
    int ApprovalNum() const { return FApprovalNum; }
    TLumoApplyEidtMode ApplyEditMode() const { return FApplyEditMode; }
    bool Submited() const { return FSubmited; }
    platform::TDateTime StorExecuteDateTime() const { return FacStorExecuteDateTime; }
    const TLumoApplyStateContext& ApplyStateContext() const { return FApplyStateContext; }

    QActionGroup* acMain() const { return FacMain; }
    QAction* acAdd() const { return FacAdd; }
    QAction* acDel() const { return FacDel; }
    QAction* acStore() const { return FacStore; }
    QAction* acSubmit() const { return FacSubmit; }
    QAction* acAgree() const { return FacAgree; }
    QAction* acReject() const { return FacReject; }
    QAction* acUse() const { return FacUse; }
    QAction* acRevoke() const { return FacRevoke; }
    QAction* acCopy() const { return FacCopy; }
    QAction* acWorkFlow() const { return FacWorkFlow; }
    QAction* acRefresh() const { return FacRefresh; }
    QAction* acSelectAll() const { return FacSelectAll; }
    QLineEdit* edtFormNum() const { return FedtFormNum; }
    QLineEdit* edtTopic() const { return FedtTopic; }
    QLineEdit* edtApplyTime() const { return FedtApplyTime; }
    QLineEdit* edtDepartment() const { return FedtDepartment; }

protected:
    TLumoApplyFrame(QWidget* owner, TBaseFrameContext* context, TLumoApplyKind AKind);

    // TBaseFrame steps. A kind that overrides DoCreate or DoDestroy calls these first / last.
    QString CalcFrameHashCode() const override;
    void DoCloseQuery(bool& canClose) override;
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;

    // The kind's look before the mode's branch (text hints, grid check column).
    virtual void InitKindUI() {}
    // The branches of the modes; the common part here, a kind adds its controls.
    virtual void InitNewUI();
    virtual void InitEditUI();
    virtual void InitApprovalUI();
    virtual void InitViewUI();

    // The kind's load operation into the kind's record and FApplyStateContext, then the controls;
    // nothing is filled when it answers False.
    virtual bool LoadApply() = 0;
    // LoadApply for a stored form; a form it cannot load is marked for the main frame, which
    // opens no tab for it. True when the form was loaded.
    bool LoadStoredApply();
    // The form loaded again into temporary records (after a refused withdrawal).
    virtual bool ReloadApplyState(TLumoApplyStateContext& AStateContext) = 0;
    virtual void GatherApply() = 0;
    virtual bool ValidateApply(QString& AMessage) = 0;
    // Sets the action, the workflow type for it (and ApplyStateId where the record has one) and
    // calls the kind's filing operation; AApplyId receives the id when the operation returns one.
    virtual bool FileApply(TLumoFormActionType AAction, QString& AApplyId) = 0;
    // After a filing that succeeded: the text saying the server took it for a form already
    // submitted (empty: it did not). The store or submit shows it and goes no further.
    virtual QString RepeatedFilingText() const { return {}; }
    virtual QString FormNumber() const;
    // The workflow type of the form (the loaded one in approval and view).
    virtual TLumoWorkFlowType ApplyWorkFlowType() const = 0;
    // The user who may withdraw and copy the form (creator or applicant, as the kind says).
    virtual int OwnerId() const = 0;
    virtual int ApplyChildType() const { return 0; }
    // Extend data of an approval step (owned by the caller); none unless the kind builds one.
    virtual std::unique_ptr<TLumoWireObject> NewExtendData(TLumoActionType) { return nullptr; }
    // The kind's parameters carried into a copy's context.
    virtual void CopyKindParams(TBaseApplyFrameContext&) const {}
    // The text of the approval remark memo.
    virtual QString ApprovalRemark() const = 0;
    virtual void LockApprovalActions();
    virtual void LockSubmittedForm();

    // Life-cycle actions.
    void Store();
    void Submit();
    void PostApproval(TLumoActionType AAction);
    // A kind that departs from the common withdrawal or decisions (the card application) replaces
    // these.
    virtual void Revoke();
    void Copy();
    void ShowWorkFlow();
    void FillSequence();
    void FetchApplyId();
    virtual void ApplyApprovalDecision();
    virtual void ApplyViewDecision();

    // The frame's tool button for an action: it hands the focus on before its click (so an open
    // cell editor is committed first) and shows only while its action is visible. Kinds build
    // their line bars with it.
    static QToolButton* NewToolButton(QWidget* AParent, const char* AName, QAction* AAction);
    static void SetActionsVisible(std::initializer_list<QAction*> AActions, bool AVisible);
    static void SetActionsEnabled(std::initializer_list<QAction*> AActions, bool AEnabled);
    // The topic of a new form, from the kind's pattern and the session user.
    QString NewTopic() const;

    QGridLayout* HeaderLayout() const { return FHeaderLayout; }
    QVBoxLayout* BodyLayout() const { return FBodyLayout; }
    // Adds a labelled editor to the header grid, two per row.
    void AddHeaderField(const QString& ALabel, QWidget* AEditor, int AColumnSpan = 1);
    // Shows or hides a header field together with its label.
    void SetHeaderFieldVisible(QWidget* AEditor, bool AVisible);

    TLumoApplyMode FApplyMode = amNew;
    QString FApplyId;
    int FApprovalNum = 0;
    TLumoApplyEidtMode FApplyEditMode = aemNew;
    std::unique_ptr<TLumoFormApplyNewManager> FFormApplyManager;
    TLumoApplyStateContext FApplyStateContext;
    bool FSubmited = false;
    platform::TDateTime FacStorExecuteDateTime;
    int FCanRevokeRoleApproverNum = 0;

private:
    template <class TRun> void Guarded(bool ACatch, TRun ARun);
    // Shows RepeatedFilingText after a filing that succeeded; true when there was one.
    bool ShowRepeatedFiling(bool AFiled);

    TLumoApplyKind FApplyKind;
    QActionGroup* FacMain;
    QAction* FacAdd;
    QAction* FacDel;
    QAction* FacStore;
    QAction* FacSubmit;
    QAction* FacAgree;
    QAction* FacReject;
    QAction* FacUse;
    QAction* FacRevoke;
    QAction* FacCopy;
    QAction* FacWorkFlow;
    QAction* FacRefresh;
    QAction* FacSelectAll;
    QWidget* FtbMain;
    QLineEdit* FedtFormNum;
    QLineEdit* FedtTopic;
    QLineEdit* FedtApplyTime;
    QLineEdit* FedtDepartment;
    QGridLayout* FHeaderLayout;
    QVBoxLayout* FBodyLayout;
    int FHeaderFields = 0;
};
