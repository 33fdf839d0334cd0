/*
 * Runs the shared life cycle of an application form and leaves the kind's own data to virtual
 * steps. Creation copies the context's mode, id and step into fields; the UI set-up then takes one
 * mode branch, which numbers a new form or loads a stored one and shows the actions that fit.
 * Store and submit gather the controls and hand over to the kind's filing step, while approval and
 * withdrawal go to the manager by id, so FApplyId has to be current when they run.
 */
#include "modules/apply/LumoApplyFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/LumoApplyDecisions.h"
#include "modules/apply/WorkFlowFram.h"
#include "platform/rtl/Exception.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/patches/LumoAdvToolButton.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using LumoPromptUtils::ShowInfo;
using platform::TDateTime;

namespace {

// One clock serves all frames. As a function-local static it is built on first use, whatever the
// order in which other statics are initialized.
TLumoApplyFrame::TClock& Clock() {
    static TLumoApplyFrame::TClock clock;
    return clock;
}

const QString CloseQuestion = QStringLiteral("在您关闭窗体之前，请确认当前窗体的数据是否保存！确定要关闭吗？");

} // namespace

TLumoApplyFrame::TClock TLumoApplyFrame::SetClock(TClock AClock) { return std::exchange(Clock(), std::move(AClock)); }

// The clock is tested before the call because calling an empty std::function throws.
TDateTime TLumoApplyFrame::Now() { return Clock() ? Clock()() : TDateTime::Now(); }

// Builds the controls and connections only. FApplyMode still holds its default here, so nothing in
// the constructor may depend on the mode; InitUI decides later what shows.
TLumoApplyFrame::TLumoApplyFrame(QWidget* owner, TBaseFrameContext* context, TLumoApplyKind AKind)
    : TBaseFrame(owner, context), FApplyKind(std::move(AKind)) {
    FacMain = NewActionList(this);
    FacAdd = NewAction(FacMain, "acAdd", QStringLiteral("添加"));
    FacDel = NewAction(FacMain, "acDel", QStringLiteral("删除"));
    FacStore = NewAction(FacMain, "acStore", QStringLiteral("暂存"));
    FacSubmit = NewAction(FacMain, "acSubmit", QStringLiteral("提交"));
    FacAgree = NewAction(FacMain, "acAgree", QStringLiteral("同意"));
    FacReject = NewAction(FacMain, "acReject", QStringLiteral("驳回"));
    FacUse = NewAction(FacMain, "acUse", QStringLiteral("领用"));
    FacRevoke = NewAction(FacMain, "acRevoke", QStringLiteral("撤回"));
    FacCopy = NewAction(FacMain, "acCopy", QStringLiteral("复制"));
    FacWorkFlow = NewAction(FacMain, "acWorkFlow", QStringLiteral("工作流"));
    FacRefresh = NewAction(FacMain, "acRefresh", QStringLiteral("刷新"));
    FacSelectAll = NewAction(FacMain, "acSelectAll", QStringLiteral("全选"));
    // Whatever runs an action (a button, a menu, a shortcut), it reads the lines from the tables:
    // a value still in a cell editor goes in first. The group hears each trigger before the
    // handlers the kinds connect.
    LumoConnect(FacMain, &QActionGroup::triggered, this, [this] { LumoGridEditors::CommitOpenEditors(this); });

    auto* layout = new QVBoxLayout(this);
    FtbMain = new QWidget(this);
    FtbMain->setObjectName(QStringLiteral("tbMain"));
    auto* tools = new QHBoxLayout(FtbMain);
    tools->setContentsMargins(0, 0, 0, 0);
    // FacAdd, FacDel and FacSelectAll get no button on this bar and no handler in this class; they
    // are left for the kinds to place and connect.
    for (QAction* action :
         {FacStore, FacSubmit, FacAgree, FacReject, FacUse, FacRevoke, FacCopy, FacWorkFlow, FacRefresh})
        tools->addWidget(NewToolButton(FtbMain, nullptr, action));
    tools->addStretch(1);
    layout->addWidget(FtbMain);
    FHeaderLayout = new QGridLayout;
    layout->addLayout(FHeaderLayout);
    FBodyLayout = new QVBoxLayout;
    // Stretch 1 hands the body the height left over by the tool bar and the header.
    layout->addLayout(FBodyLayout, 1);

    FedtFormNum = NewEdit(this, "edtFormNum");
    FedtTopic = NewEdit(this, "edtTopic");
    FedtApplyTime = NewEdit(this, "edtApplyTime");
    // Created so that the shared steps can fill and lock it, but not placed in the header grid
    // here; a kind that wants it seen has to place it.
    FedtDepartment = NewEdit(this, "edtDepartment");
    for (QLineEdit* edit : {FedtFormNum, FedtApplyTime, FedtDepartment})
        SetEditorReadOnly(edit, true);
    AddHeaderField(QStringLiteral("表单编号："), FedtFormNum);
    AddHeaderField(QStringLiteral("申请时间："), FedtApplyTime);
    // The two fields before it fill row 0, so the topic starts row 1 and its editor spans grid
    // columns 1 to 3.
    AddHeaderField(QStringLiteral("主题："), FedtTopic, 3);

    LumoConnect(FacStore, &QAction::triggered, this, &TLumoApplyFrame::Store);
    LumoConnect(FacSubmit, &QAction::triggered, this, &TLumoApplyFrame::Submit);
    LumoConnect(FacAgree, &QAction::triggered, this, [this] { PostApproval(atAgree); });
    LumoConnect(FacReject, &QAction::triggered, this, [this] { PostApproval(atReject); });
    LumoConnect(FacUse, &QAction::triggered, this, [this] { PostApproval(atUse); });
    LumoConnect(FacRevoke, &QAction::triggered, this, &TLumoApplyFrame::Revoke);
    LumoConnect(FacCopy, &QAction::triggered, this, &TLumoApplyFrame::Copy);
    LumoConnect(FacWorkFlow, &QAction::triggered, this, &TLumoApplyFrame::ShowWorkFlow);
}

// FHeaderFields counts half-row slots, not editors. Each slot takes two grid columns, the label
// and then the editor.
void TLumoApplyFrame::AddHeaderField(const QString& ALabel, QWidget* AEditor, int AColumnSpan) {
    // A wide field cannot start in the second slot of a row, so that slot is left blank: with 3
    // slots used the count becomes 4 and the field goes to row 2, column 0.
    if (FHeaderFields % 2 != 0 && AColumnSpan > 1)
        ++FHeaderFields;
    const int row = FHeaderFields / 2;
    const int column = (FHeaderFields % 2) * 2;
    FHeaderLayout->addWidget(NewLabel(this, ALabel), row, column);
    FHeaderLayout->addWidget(AEditor, row, column + 1, 1, AColumnSpan);
    // A wide field uses both slots, which makes the next field start a new row.
    FHeaderFields += AColumnSpan > 1 ? 2 : 1;
}

// The label is found by its position one column left of the editor, so this relies on the
// placement AddHeaderField makes. An editor outside the header grid is still shown or hidden, just
// without a label.
void TLumoApplyFrame::SetHeaderFieldVisible(QWidget* AEditor, bool AVisible) {
    AEditor->setVisible(AVisible);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    const int at = FHeaderLayout->indexOf(AEditor);
    if (at < 0)
        return;
    FHeaderLayout->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
    if (QLayoutItem* label = column > 0 ? FHeaderLayout->itemAtPosition(row, column - 1) : nullptr)
        if (QWidget* widget = label->widget())
            widget->setVisible(AVisible);
}

QString TLumoApplyFrame::FormNumber() const { return FedtFormNum->text(); }

// Built from the fields DoCreate fills; asked earlier, the mode is still amNew and the base
// identity comes back.
QString TLumoApplyFrame::CalcFrameHashCode() const {
    const QString stored = LumoApplyDecisions::StoredFormHashCode(FApplyMode, FApplyId, FApprovalNum);
    return stored.isEmpty() ? TBaseFrame::CalcFrameHashCode() : stored;
}

void TLumoApplyFrame::DoCloseQuery(bool& canClose) {
    // The box opens only when the left side is False. A temp-store does not set FSubmited, so a
    // new or edited form that was only stored still asks; an answer other than IDYES keeps the
    // frame open.
    canClose = !LumoApplyDecisions::AsksBeforeClose(FApplyMode, FSubmited) ||
               LumoPromptUtils::ShowConfirm(CloseQuestion) == IDYES;
}

void TLumoApplyFrame::DoCreate() {
    if (auto* context = ContextAs<TBaseApplyFrameContext>()) {
        FApplyMode = context->ApplyMode();
        FApplyId = context->ApplyId();
        FApprovalNum = context->ApprovalNum();
        FApplyEditMode = context->ApplyEditMode();
    } else {
        // A frame opened without an application context counts as a new form; id, step and edit
        // mode keep their defaults.
        FApplyMode = amNew;
    }
    // Approval, withdrawal, the id lookup and the owner's view decision dereference this manager,
    // so they may run only between here and DoDestroy.
    FFormApplyManager = std::make_unique<TLumoFormApplyNewManager>();
    FSubmited = false;
}

void TLumoApplyFrame::DoDestroy() { FFormApplyManager.reset(); }

void TLumoApplyFrame::InitUI() {
    // Hidden before the kind's steps run, so InitKindUI or a mode branch can still show it.
    FacRefresh->setVisible(false);
    InitKindUI();
    switch (FApplyMode) {
    case amEdit:
        InitEditUI();
        break;
    case amApproval:
        InitApprovalUI();
        break;
    case amView:
        InitViewUI();
        break;
    // amNew and any mode not listed above are set up as a new form.
    default:
        InitNewUI();
        break;
    }
    // The frame's colour scheme reaches its tool buttons; a button whose Tag is 10 keeps its look.
    for (TLumoAdvToolButton* button : findChildren<TLumoAdvToolButton*>())
        button->SetComponentStyle(TLumoToolButtonStyle{});
}

bool TLumoApplyFrame::LoadStoredApply() {
    // A form the server does not hand out would show blank: the main frame opens no tab for it.
    if (LoadApply())
        return true;
    // The mode branches do not check the result and finish their set-up either way, so this
    // property is what carries the failure out of the frame.
    setProperty(LoadFailureProperty, QStringLiteral("表单加载失败"));
    return false;
}

QString TLumoApplyFrame::NewTopic() const {
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    QString topic = FApplyKind.TopicPattern;
    // The pattern's three "%s" in order; arg() on "%1".."%3" would also expand a "%1" inside a name.
    const QStringList values = {session->UserAllDepartmentName(), session->UserName(), session->DomainName()};
    QString result;
    int next = 0;
    // With the values "A", "B" and "C" the pattern "%s-%s" gives "A-B". A fourth "%s" or a lone
    // "%" is copied as it stands, and inserted values are not scanned again, so a "%s" inside a
    // name stays text.
    for (qsizetype i = 0; i < topic.size(); ++i) {
        if (topic.at(i) == QLatin1Char('%') && i + 1 < topic.size() && topic.at(i + 1) == QLatin1Char('s') &&
            next < values.size()) {
            result += values.at(next++);
            ++i;
        } else {
            result += topic.at(i);
        }
    }
    return result;
}

void TLumoApplyFrame::InitNewUI() {
    FedtTopic->setText(NewTopic());
    FedtDepartment->setText(TLumoSessionManager::Instance()->UserDepartmentNames());
    FillSequence();
    SetActionsVisible({FacAgree, FacReject, FacUse, FacWorkFlow, FacCopy, FacRevoke}, false);
}

void TLumoApplyFrame::InitEditUI() {
    LoadStoredApply();
    if (FApplyEditMode == aemNew) {
        // The loaded form is the template of a new one: storing or submitting files a new number.
        FillSequence();
        // FApplyId still names the template at this point, so a copy made now would take the
        // template instead of this form.
        FacCopy->setVisible(false);
    } else {
        // Here the stored form itself is edited and keeps its loaded number. The action shows, but
        // for a temp-stored form Copy still refuses until this frame has stored it.
        FacCopy->setVisible(true);
    }
    SetActionsVisible({FacAgree, FacReject, FacUse, FacWorkFlow, FacRevoke}, false);
}

void TLumoApplyFrame::InitApprovalUI() {
    LoadStoredApply();
    for (QLineEdit* edit : {FedtFormNum, FedtTopic, FedtApplyTime, FedtDepartment})
        SetEditorReadOnly(edit, true);
    SetActionsVisible({FacAdd, FacDel, FacSubmit, FacStore}, false);
    // Has to follow the load, because it judges FApplyStateContext; before it the decision would
    // rest on default values.
    ApplyApprovalDecision();
}

void TLumoApplyFrame::InitViewUI() {
    LoadStoredApply();
    for (QLineEdit* edit : {FedtFormNum, FedtTopic, FedtApplyTime, FedtDepartment})
        SetEditorReadOnly(edit, true);
    SetActionsVisible({FacSubmit, FacStore, FacAgree, FacReject, FacAdd, FacDel, FacUse}, false);
    // Needs the load for more than the state: the owner and the workflow type it asks for come
    // from the kind's record.
    ApplyViewDecision();
}

void TLumoApplyFrame::ApplyApprovalDecision() {
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    const auto actions = LumoApplyDecisions::ApprovalActions(FApplyStateContext, FApprovalNum, session->UserId(),
                                                             session->UserRoleTypes());
    FacAgree->setVisible(actions.Agree);
    FacReject->setVisible(actions.Reject);
    FacUse->setVisible(actions.Use);
    FacRevoke->setVisible(false);
    FacCopy->setVisible(false);
}

void TLumoApplyFrame::ApplyViewDecision() {
    const bool isOwner = OwnerId() == TLumoSessionManager::Instance()->UserId();
    bool limitKnown = false;
    // Reset first, so that no limit from an earlier call remains when the user is not the owner
    // and the query is skipped.
    FCanRevokeRoleApproverNum = 0;
    if (isOwner)
        limitKnown = FFormApplyManager->GetRevokeRoleApproverNum(ApplyWorkFlowType(), FCanRevokeRoleApproverNum);
    const auto actions =
        LumoApplyDecisions::ViewActions(FApplyStateContext, isOwner, limitKnown, FCanRevokeRoleApproverNum);
    FacRevoke->setVisible(actions.Revoke);
    FacCopy->setVisible(actions.Copy);
    FacCopy->setEnabled(actions.CopyEnabled);
}

void TLumoApplyFrame::FillSequence() {
    TLumoDataQueryManager manager;
    QString sequence;
    TDateTime serverTime;
    // Number and time come from the same call. The time is not taken from Now(), so a clock set
    // through SetClock does not change it.
    manager.GetSequenceNum(sequence, serverTime);
    FedtFormNum->setText(sequence);
    FedtApplyTime->setText(serverTime.ToWireText());
}

void TLumoApplyFrame::FetchApplyId() {
    // Cleared first, so that a lookup that fills nothing leaves the id empty instead of naming an
    // earlier form.
    FApplyId.clear();
    FFormApplyManager->GetApplyIdByFormNumber(FApplyKind.ApplyType, FormNumber(), FApplyId);
}

// With ACatch False every exception passes to the caller. With True only platform::Exception
// becomes a message and other types still pass; whatever ARun did before the throw stays done.
template <class TRun> void TLumoApplyFrame::Guarded(bool ACatch, TRun ARun) {
    if (!ACatch) {
        ARun();
        return;
    }
    try {
        ARun();
    } catch (const platform::Exception& e) {
        ShowInfo(e.Message());
    }
}

// A filing that failed returns False without asking the kind, and the caller goes on to its own
// failure message.
bool TLumoApplyFrame::ShowRepeatedFiling(bool AFiled) {
    const QString repeated = AFiled ? RepeatedFilingText() : QString();
    if (repeated.isEmpty())
        return false;
    ShowInfo(repeated);
    return true;
}

void TLumoApplyFrame::Store() {
    // There is no validation here, so an incomplete form can be temp-stored. Gathering stands
    // outside Guarded: an exception from it reaches the caller even for a kind that catches store
    // exceptions.
    GatherApply();
    Guarded(FApplyKind.StoreCatchesExceptions, [this] {
        QString newId;
        const bool stored = FileApply(fatTempStore, newId);
        if (ShowRepeatedFiling(stored))
            return;
        // Only a store that succeeded opens the copy window of a temp-stored form.
        if (stored)
            FacStorExecuteDateTime = Now();
        // This id holds only until FetchApplyId below, which clears it and looks it up by form
        // number after success and failure alike.
        if (!newId.isEmpty())
            FApplyId = newId;
        ShowInfo(stored ? QStringLiteral("暂存成功") : QStringLiteral("暂存失败"));
        FetchApplyId();
    });
}

void TLumoApplyFrame::Submit() {
    QString message;
    // Runs before GatherApply, so a kind has to check its controls here and not its record, which
    // may still hold older values.
    if (!ValidateApply(message)) {
        ShowInfo(message);
        return;
    }
    GatherApply();
    Guarded(FApplyKind.SubmitCatchesExceptions, [this] {
        QString newId;
        const bool submitted = FileApply(fatSubmit, newId);
        if (ShowRepeatedFiling(submitted)) {
            // The early return skips LockSubmittedForm, so the actions that could file or copy the
            // form again are switched off here. FApplyId is left as it was.
            SetActionsEnabled({FacSubmit, FacStore, FacCopy, FacAdd, FacDel}, false);
            return;
        }
        if (!newId.isEmpty())
            FApplyId = newId;
        if (submitted) {
            ShowInfo(QStringLiteral("提交成功"));
            LockSubmittedForm();
            // Set on success only; from here on the frame closes without the question.
            FSubmited = true;
        } else {
            ShowInfo(QStringLiteral("提交失败"));
        }
        // A kind that turns this off keeps the id the filing call returned or, if that was empty,
        // the one it had before.
        if (FApplyKind.FetchIdAfterSubmit)
            FetchApplyId();
    });
}

void TLumoApplyFrame::PostApproval(TLumoActionType AAction) {
    QString message;
    // Stays owned by this method and is destroyed when it returns; the call gets a plain pointer,
    // null for a kind that builds no extend data.
    std::unique_ptr<TLumoWireObject> extend = NewExtendData(AAction);
    const bool done = FFormApplyManager->PostWorkFlowStatus(FApplyKind.ApplyType, FApplyId, ApplyWorkFlowType(),
                                                            FApprovalNum, ApprovalRemark(), AAction, extend.get(),
                                                            message);
    if (done) {
        // A rejection tries RejectSuccessText, then ApprovalSuccessText, then the call's message.
        // A kind that sets only ApprovalSuccessText therefore shows it for a rejection as well.
        const QString& success = AAction == atReject && !FApplyKind.RejectSuccessText.isEmpty()
                                     ? FApplyKind.RejectSuccessText
                                     : FApplyKind.ApprovalSuccessText;
        ShowInfo(success.isEmpty() ? message : success);
        // Locked only after success, so a refused step can be tried again.
        LockApprovalActions();
    } else {
        ShowInfo(message);
    }
}

void TLumoApplyFrame::Revoke() {
    QString message;
    const bool revoked =
        FFormApplyManager->RevokeApplyForm(FApplyKind.ApplyType, FApplyId, ApplyWorkFlowType(), message);
    ShowInfo(message);
    bool reloaded = false;
    TLumoApplyStateContext state;
    // The form may have moved on since it was loaded, so its state is read again. It goes into a
    // local record, and state keeps its defaults if the reload fails, which is why reloaded is
    // passed along with it.
    if (!revoked)
        reloaded = ReloadApplyState(state);
    if (LumoApplyDecisions::CopyEnabledAfterRevoke(revoked, reloaded, state.ApplyState))
        FacCopy->setEnabled(true);
    // Disabled after a refusal too, so an opened frame allows one attempt.
    FacRevoke->setEnabled(false);
}

void TLumoApplyFrame::Copy() {
    if (!LumoApplyDecisions::MayCopy(FApplyStateContext.ApplyState, FacStorExecuteDateTime, Now())) {
        ShowInfo(QStringLiteral("请您在复制流程前先暂存！"));
        return;
    }
    // amEdit with aemNew makes the new frame load this form as a template and then take a fresh
    // number. The callback captures this, so it may run only while this frame exists.
    OpenApplyForm(FApplyKind.ApplyType, ApplyChildType(), FApplyId, amEdit, 1, aemNew,
                  [this](TBaseApplyFrameContext& context) { CopyKindParams(context); });
}

void TLumoApplyFrame::ShowWorkFlow() { TWorkFlowFrame::Execute(FApplyKind.ApplyType, FApplyId, ApplyWorkFlowType()); }

// Disabling leaves the buttons in sight, whereas the decision methods hide what a user may not do.
void TLumoApplyFrame::LockApprovalActions() { SetActionsEnabled({FacUse, FacAgree, FacReject}, false); }

// Covers the shared controls only; editors a kind adds stay open unless its override locks them.
void TLumoApplyFrame::LockSubmittedForm() {
    SetActionsEnabled({FacSubmit, FacStore, FacAdd, FacDel, FacCopy}, false);
    SetEditorReadOnly(FedtTopic, true);
}

QToolButton* TLumoApplyFrame::NewToolButton(QWidget* AParent, const char* AName, QAction* AAction) {
    auto* button = new TLumoAdvToolButton(AParent);
    // Without a name the action's own is used with its first two characters cut: "acStore" gives
    // "btnStore". Action names therefore need a two-letter prefix.
    button->setObjectName(AName ? QString::fromLatin1(AName) : QStringLiteral("btn") + AAction->objectName().mid(2));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->SetAction(AAction);
    return button;
}

void TLumoApplyFrame::SetActionsVisible(std::initializer_list<QAction*> AActions, bool AVisible) {
    for (QAction* action : AActions)
        action->setVisible(AVisible);
}

void TLumoApplyFrame::SetActionsEnabled(std::initializer_list<QAction*> AActions, bool AEnabled) {
    for (QAction* action : AActions)
        action->setEnabled(AEnabled);
}
