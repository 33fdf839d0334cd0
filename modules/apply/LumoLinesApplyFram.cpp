/*
 * The shared base of application forms that consist of a header, a lines grid and reason and
 * remark memos, together with the choice of an approving manager. A derived kind creates its lines
 * and memos first; the later steps bind the check column, follow the row count and switch the
 * actions. User ids travel in the tags of the edits that show the names, so text and tag are set
 * together.
 */
#include "modules/apply/LumoLinesApplyFram.h"

#include "core/session/LumoSessionManager.h"
#include "modules/apply/CardApplyTexts.h"
#include "modules/pickers/UserSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;

// Asks for a user of the current Role, so RoleForSessionUser should have set it beforehand.
// Cancelling leaves the edit, Id and Name as they were.
bool TLumoApprovalManager::Pick(TLumoButtonedEdit* AEdit) {
    TLumoUserInfo user;
    if (!TLumoLinesApplyFrame::PickUser(AEdit, {Role}, &user))
        return false;
    Id = user.UserId;
    Name = user.UserName;
    return true;
}

bool TLumoApprovalManager::RoleForSessionUser() {
    const bool branch = TLumoSessionManager::Instance()->IsUserBranch();
    Role = RoleFor(branch);
    return branch;
}

// When no manager is asked, the edit shows the NoManager text with tag 0, but Id and Name are
// kept. Asking again therefore brings back the earlier choice.
void TLumoApprovalManager::ShowIn(TLumoButtonedEdit* AEdit, bool AAsked) const {
    AEdit->setText(AAsked ? Name : CardApplyTexts::NoManager);
    SetTag(AEdit, AAsked ? Id : 0);
}

void TLumoApprovalManager::EnableIn(TLumoButtonedEdit* AEdit, bool AAsked) const {
    AEdit->setEnabled(AAsked);
    AEdit->SetButtonedReadOnly(!AAsked);
    ShowIn(AEdit, AAsked);
}

TLumoLinesApplyFrame::TLumoLinesApplyFrame(QWidget* owner, TBaseFrameContext* context, TLumoApplyKind AKind)
    : TLumoApplyFrame(owner, context, std::move(AKind)) {
    FedtApplicant = NewEdit(this, "edtApplicant");
    SetEditorReadOnly(FedtApplicant, true);
    AddHeaderField(QStringLiteral("申请人："), FedtApplicant);
    AddHeaderField(QStringLiteral("部门："), edtDepartment());
}

void TLumoLinesApplyFrame::InitKindUI() {
    // Either memo may be null, as a kind need not call AddReasonMemos. The grid has no such test:
    // CreateLines must have run before this point.
    for (TMemo* memo : {FReasonMemo, FRemarkMemo})
        if (memo)
            memo->SetTextHint(CardApplyTexts::MemoHint);
    LumoApplyLines::BindCheckColumn(FLines.Grid, FLines.Table);
}

void TLumoLinesApplyFrame::InitNewUI() {
    TLumoApplyFrame::InitNewUI();
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    FedtApplicant->setText(session->UserName());
    SetTag(FedtApplicant, session->UserId());
}

// Reads the remark memo without a null test, so a kind that skips AddReasonMemos must not reach
// this version.
QString TLumoLinesApplyFrame::ApprovalRemark() const { return FRemarkMemo->toPlainText(); }

// The layout is created without a parent, so the caller must add it to another layout or a widget.
// The closing stretch keeps the buttons at the left.
QHBoxLayout* TLumoLinesApplyFrame::NewLinesBar(QWidget* AParent,
                                               std::initializer_list<std::pair<const char*, QAction*>> AButtons) {
    auto* bar = new QHBoxLayout;
    for (const auto& [name, action] : AButtons)
        bar->addWidget(NewToolButton(AParent, name, action));
    bar->addStretch(1);
    return bar;
}

void TLumoLinesApplyFrame::CreateLines(const char* ATableName, const char* AGridName,
                                       const QList<LumoApplyLines::TLumoLineColumn>& AColumns) {
    FLines = TLumoLineGrid(this, ATableName, AGridName, AColumns);
    BodyLayout()->addWidget(FLines.Grid, 1);
}

void TLumoLinesApplyFrame::AddReasonMemos(const char* AReasonName, const char* APanelName, const char* ARemarkName,
                                          QLabel** ACaption) {
    FReasonMemo = CardApplyTexts::NewMemo(this, AReasonName);
    BodyLayout()->addWidget(NewLabel(this, QStringLiteral("申请理由：")));
    BodyLayout()->addWidget(FReasonMemo);
    FpnlRemark = CardApplyTexts::NewRemarkPanel(this, APanelName, ARemarkName, FRemarkMemo, ACaption);
    BodyLayout()->addWidget(FpnlRemark);
}

// Needs the table from CreateLines. Inserting and removing rows share one signal signature and fit
// in a loop; modelReset has another, so it is connected apart. It covers changes of the row count
// that arrive as a reset.
void TLumoLinesApplyFrame::OnLineCountChanged(std::function<void()> AUpdate) {
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        LumoConnect(FLines.Table, signal, this, AUpdate);
    LumoConnect(FLines.Table, &QAbstractItemModel::modelReset, this, AUpdate);
}

// The select-all box needs rows, an unsubmitted form and new or edit mode; deletion depends on the
// first two alone. With no rows both are off, and with three rows in an unsubmitted new form both
// are on.
void TLumoLinesApplyFrame::UpdateLineActions() {
    const bool rows = FLines.Table->RecordCount() > 0;
    FLines.Grid->SetShowChecked(rows && !FSubmited && (FApplyMode == amNew || FApplyMode == amEdit));
    acDel()->setEnabled(rows && !FSubmited);
}

void TLumoLinesApplyFrame::ShowApplyHeader(const QString& AFormNumber, const QString& ATopic,
                                           platform::TDateTime AApplyTime, const QString& AApplicant, int AApplicantId,
                                           const QString& ADepartment) {
    edtFormNum()->setText(AFormNumber);
    edtTopic()->setText(ATopic);
    edtApplyTime()->setText(AApplyTime.ToWireText());
    FedtApplicant->setText(AApplicant);
    SetTag(FedtApplicant, AApplicantId);
    edtDepartment()->setText(ADepartment);
}

// The counterpart of ShowApplyHeader: the applicant's id comes back from the tag and the time is
// parsed from the wire text written there.
void TLumoLinesApplyFrame::TakeApplyHeader(QString& AFormNumber, QString& ATopic, platform::TDateTime& AApplyTime,
                                           QString& AApplicant, int& AApplicantId, QString& ADepartment) const {
    AFormNumber = edtFormNum()->text();
    ATopic = edtTopic()->text();
    AApplyTime = HeaderApplyTime();
    AApplicant = FedtApplicant->text();
    AApplicantId = Tag(FedtApplicant);
    ADepartment = edtDepartment()->text();
}

// The parse result is not passed on, so a caller cannot tell from the return value alone whether
// the text was a valid time.
platform::TDateTime TLumoLinesApplyFrame::HeaderApplyTime() const {
    platform::TDateTime applyTime;
    platform::TDateTime::TryParseWireText(edtApplyTime()->text(), applyTime);
    return applyTime;
}

// Only the first chosen user counts, even if the selection returns several. A cancelled or empty
// selection returns false before AEdit or APicked is touched; APicked may be null when the caller
// needs just the edit filled.
bool TLumoLinesApplyFrame::PickUser(TLumoButtonedEdit* AEdit, TLumoUserRoleTypeSet ARoles, TLumoUserInfo* APicked) {
    QList<TLumoUserInfo> users;
    if (!TUserSelectFrame::Execute(ARoles, users) || users.isEmpty())
        return false;
    AEdit->setText(users.first().UserName);
    SetTag(AEdit, users.first().UserId);
    if (APicked)
        *APicked = users.first();
    return true;
}
