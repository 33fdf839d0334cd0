/*
 * Implements the part that the account-type application forms have in common. The constructor
 * builds the header fields and memos, the derived form lays out its own body, and AddMemoPanels
 * then closes the layout. LoadHeader moves a record into the controls; GatherHeader reads them
 * back and PrepareFiling stamps the action before filing. Controls show names while their tags
 * carry the matching ids, so text and tag have to change together. FReasonInRemark decides which
 * of the two memos holds the reason, and ReasonMemo() hides that choice from the other steps.
 */
#include "modules/apply/account/LumoAccountFormFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "modules/apply/CardApplyTexts.h"
#include "modules/pickers/UserSelectFram.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using CardApplyTexts::NewMemo;
using CardApplyTexts::NewPanel;
using platform::TDateTime;

QString IncompleteFormText(const QString& AField) { return QStringLiteral("表单[%1]不完整").arg(AField); }

// Falls through from name to e-mail to phone number; the result is empty when the member has none
// of the three.
QString TLumoAccountFormFrame::AdminText(const TLumoMemberInfo& AMember) {
    if (!AMember.MemberName.isEmpty())
        return AMember.MemberName;
    if (!AMember.MemberEmail.isEmpty())
        return AMember.MemberEmail;
    return AMember.MemberPhoneNo;
}

TLumoAccountFormFrame::TLumoAccountFormFrame(QWidget* owner, TBaseFrameContext* context, TLumoApplyKind AKind,
                                             bool AReasonInRemark)
    : TLumoApplyFrame(owner, context, std::move(AKind)), FReasonInRemark(AReasonInRemark) {
    FbtndtApplicant = NewButtonedEdit(this, "btndtApplicant");
    FbtndtDepManager = NewButtonedEdit(this, "btndtDepManager");
    AddHeaderField(QStringLiteral("申请人："), FbtndtApplicant);
    AddHeaderField(QStringLiteral("部门："), edtDepartment());
    AddHeaderField(QStringLiteral("部门经理："), FbtndtDepManager);

    // Both memo panels are only created here. They enter the body layout in AddMemoPanels, because
    // the derived constructor has yet to add its own controls above them.
    FpnlReason = NewPanel(this, "pnlReason");
    FmmoApplyReason = NewMemo(FpnlReason, "mmoApplyReason");
    FpnlReason->layout()->addWidget(NewLabel(FpnlReason, QStringLiteral("申请理由：")));
    FpnlReason->layout()->addWidget(FmmoApplyReason);
    FpnlRemark = NewPanel(this, "pnlRemark");
    // The caption has its own panel inside the remark panel so that it can be hidden alone: forms
    // that type the reason into the remark memo keep the memo but must not show the approval
    // caption.
    FpnlLblApplyRemark = NewPanel(FpnlRemark, "pnlLblApplyRemark");
    FpnlLblApplyRemark->layout()->addWidget(NewLabel(FpnlLblApplyRemark, QStringLiteral("审批意见：")));
    FmmoApplyRemark = NewMemo(FpnlRemark, "mmoApplyRemark");
    FpnlRemark->layout()->addWidget(FpnlLblApplyRemark);
    FpnlRemark->layout()->addWidget(FmmoApplyRemark);

    LumoConnect(FbtndtApplicant->RightButton(), &QAction::triggered, this, &TLumoAccountFormFrame::PickApplicant);
    LumoConnect(FbtndtDepManager->RightButton(), &QAction::triggered, this, &TLumoAccountFormFrame::PickDepManager);
    // The kind has no acDel, acUse, acRefresh or acSelectAll.
    for (QAction* action : {acDel(), acUse(), acRefresh(), acSelectAll()})
        action->setVisible(false);
}

void TLumoAccountFormFrame::AddMemoPanels() {
    BodyLayout()->addWidget(FpnlReason);
    BodyLayout()->addWidget(FpnlRemark);
}

void TLumoAccountFormFrame::DoCreate() {
    TLumoApplyFrame::DoCreate();
    // The query manager exists only between DoCreate and DoDestroy; a derived constructor can't
    // use it yet.
    FDataManager = std::make_unique<TLumoDataQueryManager>();
}

void TLumoAccountFormFrame::DoDestroy() {
    // Released before the base tears down, the reverse of the order in DoCreate.
    FDataManager.reset();
    TLumoApplyFrame::DoDestroy();
}

void TLumoAccountFormFrame::DoUpdateUI() { acMainUpdate(); }

QString TLumoAccountFormFrame::ApprovalRemark() const { return FmmoApplyRemark->toPlainText(); }

void TLumoAccountFormFrame::InitNewUI() {
    TLumoApplyFrame::InitNewUI();
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    FbtndtApplicant->setText(session->UserName());
    // The tag is what GatherHeader files as ApplicantId; the text alone would leave the record
    // without the right id.
    SetTag(FbtndtApplicant, session->UserId());
    // Hides the caption and, on the next line, the panel not in use. With FReasonInRemark set,
    // pnlReason goes and the user types into mmoApplyRemark; otherwise pnlRemark goes.
    FpnlLblApplyRemark->setVisible(false);
    (FReasonInRemark ? FpnlReason : FpnlRemark)->setVisible(false);
    SetEditorReadOnly(ReasonMemo(), false);
}

void TLumoAccountFormFrame::InitEditUI() {
    TLumoApplyFrame::InitEditUI();
    FpnlLblApplyRemark->setVisible(false);
    (FReasonInRemark ? FpnlReason : FpnlRemark)->setVisible(false);
    // LoadHeader puts the stored reason into mmoApplyReason, whose panel is hidden for these
    // forms. Without this copy the user would see an empty memo, and GatherHeader would file that
    // emptiness as the new reason.
    if (FReasonInRemark)
        FmmoApplyRemark->setPlainText(FormContext().Reason);
    SetEditorReadOnly(ReasonMemo(), false);
}

void TLumoAccountFormFrame::LockUserEdits() {
    for (TLumoButtonedEdit* edit : {FbtndtDepManager, FbtndtApplicant})
        LockButtonedEdit(edit);
    // Only the reason memo is locked; mmoApplyRemark is left alone because the approver writes an
    // opinion there.
    SetEditorReadOnly(FmmoApplyReason, true);
}

void TLumoAccountFormFrame::InitApprovalUI() {
    TLumoApplyFrame::InitApprovalUI();
    LockUserEdits();
    // ApprovalRemark() returns this memo's text, so it has to start empty for the approver's own
    // words.
    FmmoApplyRemark->clear();
    const TLumoApplyState state = FApplyStateContext.ApplyState;
    // A completed or rejected application takes no further opinion, so the whole remark panel
    // goes, not just its caption.
    if (state == asApprovalCompleted || state == asApprovalReject) {
        FpnlLblApplyRemark->setVisible(false);
        FpnlRemark->setVisible(false);
    }
}

void TLumoAccountFormFrame::InitViewUI() {
    TLumoApplyFrame::InitViewUI();
    LockUserEdits();
    FpnlLblApplyRemark->setVisible(false);
    FpnlRemark->setVisible(false);
}

void TLumoAccountFormFrame::ApplyApprovalDecision() {
    TLumoApplyFrame::ApplyApprovalDecision();
    // Hidden after the base decision, so acUse stays out of sight whatever the base chose.
    acUse()->setVisible(false);
}

void TLumoAccountFormFrame::LockApprovalActions() {
    TLumoApplyFrame::LockApprovalActions();
    acRevoke()->setEnabled(false);
    SetEditorReadOnly(FmmoApplyRemark, true);
}

void TLumoAccountFormFrame::LockSubmittedForm() {
    TLumoApplyFrame::LockSubmittedForm();
    for (TLumoButtonedEdit* edit : {FbtndtApplicant, FbtndtDepManager}) {
        edit->setEnabled(false);
        SetFieldColor(edit, clInfoBk);
    }
    // Locks whichever memo the reason was typed into, which differs between forms.
    SetEditorReadOnly(ReasonMemo(), true);
}

void TLumoAccountFormFrame::LockCombo(QComboBox* ACombo) {
    ACombo->setEnabled(false);
    SetFieldColor(ACombo, clInfoBk);
}

void TLumoAccountFormFrame::LockButtonedEdit(TLumoButtonedEdit* AEdit) {
    AEdit->setEnabled(false);
    AEdit->SetButtonedReadOnly(true);
}

TDateTime TLumoAccountFormFrame::OneYearAfter(TDateTime ADate) {
    // Calendar years, not 365 days: 10 March 2023 gives 10 March 2024, and 29 February 2024 gives
    // 28 February 2025 because Qt falls back to the last valid day.
    return TDateTime::FromQDateTime(ADate.ToQDateTime().addYears(1));
}

void TLumoAccountFormFrame::LoadHeader(const TLumoAccountFormContext& AContext) {
    edtFormNum()->setText(AContext.FormNum);
    edtTopic()->setText(AContext.Topic);
    edtApplyTime()->setText(AContext.ApplyTime.ToWireText());
    FbtndtApplicant->setText(AContext.ApplicantName);
    SetTag(FbtndtApplicant, AContext.ApplicantId);
    edtDepartment()->setText(AContext.DepartmentName);
    SetTag(edtDepartment(), AContext.DepartmentId);
    FbtndtDepManager->setText(AContext.DepartmentManager);
    SetTag(FbtndtDepManager, AContext.DepartmentManagerId);
    // Goes into mmoApplyReason for every form; InitEditUI copies it on for those that edit the
    // reason in the remark memo.
    FmmoApplyReason->setPlainText(AContext.Reason);
}

void TLumoAccountFormFrame::GatherHeader() {
    TLumoAccountFormContext& context = FormContext();
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    context.Topic = edtTopic()->text();
    context.ApplicantName = FbtndtApplicant->text();
    context.ApplicantId = Tag(FbtndtApplicant);
    context.DepartmentManager = FbtndtDepManager->text();
    context.DepartmentManagerId = Tag(FbtndtDepManager);
    context.FormNum = edtFormNum()->text();
    TDateTime applyTime;
    // Expects the wire text format that LoadHeader writes into this field; another display format
    // there would break the round trip.
    TDateTime::TryParseWireText(edtApplyTime()->text(), applyTime);
    context.ApplyTime = applyTime;
    context.DepartmentName = edtDepartment()->text();
    context.DepartmentId = Tag(edtDepartment());
    // The creator is the signed-in user, even if another person was picked as applicant. OwnerId()
    // reads this field, so ownership follows the creator.
    context.CreatorId = session->UserId();
    context.CreatorName = session->UserName();
    context.Reason = ReasonMemo()->toPlainText();
}

void TLumoAccountFormFrame::PrepareFiling(TLumoFormActionType AAction) {
    TLumoAccountFormContext& context = FormContext();
    context.FormActionType = AAction;
    context.WorkFlowType = KindWorkFlowType();
    // Submitting files state 1; any other action, such as storing, files state 0.
    context.ApplyStateId = AAction == fatSubmit ? 1 : 0;
}

// Reports the first broken rule only, since the checks form one else-if chain. AMessage is cleared
// first, so an empty message is the sign of success.
bool TLumoAccountFormFrame::ValidateHeader(QString& AMessage) const {
    AMessage.clear();
    // Trimmed, so a manager name of blanks counts as missing. The length rule further down lets
    // 500 through and stops 501, counted in UTF-16 units, so a character outside the basic plane
    // counts as two.
    if (FbtndtDepManager->text().trimmed().isEmpty())
        AMessage = IncompleteFormText(QStringLiteral("部门经理"));
    else if (Tag(FbtndtDepManager) == TLumoSessionManager::Instance()->UserId())
        AMessage = QStringLiteral("部门经理不能为本人");
    else if (ReasonMemo()->toPlainText().length() > 500)
        AMessage = QStringLiteral("备注最大限制为500字以内，请减少备注内容！");
    return AMessage.isEmpty();
}

void TLumoAccountFormFrame::PickApplicant() {
    QList<TLumoUserInfo> users;
    // Cancelling leaves the form untouched. A true result is relied on to bring at least one user,
    // as first() needs a non-empty list.
    if (!TUserSelectFrame::Execute({}, users))
        return;
    FbtndtApplicant->setText(users.first().UserName);
    SetTag(FbtndtApplicant, users.first().UserId);
    QList<TLumoUserInfo> found;
    // The picker's entry is looked up again by id to get the full record, whose department and
    // domain names feed the fields below.
    LumoUserManager::TLumoUserManager::Instance()->SearchUserInformation(guiID, QString::number(users.first().UserId),
                                                                         found);
    if (found.isEmpty())
        return;
    const TLumoUserInfo& user = found.first();
    edtDepartment()->setText(user.UserDepartmentNames);
    // The topic pattern's three "%s" in order, so a "%1" inside a name stays as typed.
    QString topic = ApplyKind().TopicPattern;
    // Searching resumes behind each inserted value. With "%s/%s/%s" and the values A, B%s and C,
    // the steps give "A/%s/%s", then "A/B%s/%s" with from = 5, then "A/B%s/C"; the "%s" inside the
    // name is not filled. A pattern with fewer placeholders ends the loop early.
    qsizetype from = 0;
    for (const QString& value : {user.UserAllDepartmentName, user.UserName, user.DomainName}) {
        const qsizetype at = topic.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        topic.replace(at, 2, value);
        from = at + value.size();
    }
    edtTopic()->setText(topic);
    // Called last, so a derived form's reaction finds the applicant, department and topic already
    // set.
    ApplicantChosen(user);
}

void TLumoAccountFormFrame::PickDepManager() {
    QList<TLumoUserInfo> users;
    // Passes the department manager role to the picker, where PickApplicant passes an empty list.
    // ValidateHeader still checks that the chosen manager is not the user.
    if (!TUserSelectFrame::Execute({urDepartmentManager}, users))
        return;
    FbtndtDepManager->setText(users.first().UserName);
    SetTag(FbtndtDepManager, users.first().UserId);
}
