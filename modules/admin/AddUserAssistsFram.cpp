/*
 * Runs a modal dialog that collects one assistant for the current session's user. Execute owns a
 * context object and hands it to the form service; the frame's confirm step fills that context and
 * closes with mrOk, after which Execute copies the single entry to the caller. The picked
 * colleague is held in three places, the edit's text, its tag and FAssistDepartmentName, which
 * ChooseUser sets together and Confirm reads back.
 */
#include "modules/admin/AddUserAssistsFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/admin/LumoAdminUtils.h"
#include "modules/pickers/UserSelectFram.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QVBoxLayout>

#include <memory>

using namespace LumoModuleWidgets;
using platform::TDateTime;

namespace {

// The edit's day at the given time of day.
TDateTime DayAt(const QDateTimeEdit* AEdit, int AHour, int AMinute, int ASecond) {
    // Only the date is taken, so the time of day still held by the edit never reaches the result.
    const QDate day = AEdit->date();
    return TDateTime::FromDateTime(day.year(), day.month(), day.day(), AHour, AMinute, ASecond);
}

QDateTimeEdit* NewDateEdit(QWidget* parent, const char* name) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    SetFieldColor(edit, clMoneyGreen);
    return edit;
}

} // namespace

bool TAddUserAssistsFrame::Execute(QList<TLumoUserAssistsInfo>& AUserAssistsInfo) {
    AUserAssistsInfo.clear();
    // Must outlive the modal call: the frame writes its result here, and it is read after the
    // frame has closed.
    auto context = std::make_unique<TAddUserAssistsFrameContext>();
    const int result =
        GetFormService()->ShowModalFrame<TAddUserAssistsFrame>(QStringLiteral("设置辅助功能"), context.get());
    // On any other outcome the caller's list stays empty, since it was cleared at the start.
    if (result == mrOk && !context->UserAssistsInfo().isEmpty()) {
        AUserAssistsInfo = {context->UserAssistsInfo().first()};
        return true;
    }
    return false;
}

TAddUserAssistsFrame::TAddUserAssistsFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacConfirm = NewAction(FacMain, "acConfirm", QStringLiteral("确定"));
    FacCancel = NewAction(FacMain, "acCancel", QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FcbFunction = NewCombo(this, "cbFunction");
    FbtndtUser = NewButtonedEdit(this, "btndtUser");
    // Typing is blocked so that the name can only come from ChooseUser, which keeps it in step
    // with the id and the department.
    FbtndtUser->setReadOnly(true);
    FedtStartTime = NewDateEdit(this, "edtStartTime");
    FedtEndTime = NewDateEdit(this, "edtEndTime");
    form->addRow(QStringLiteral("辅助功能："), FcbFunction);
    form->addRow(QStringLiteral("辅助人员："), FbtndtUser);
    form->addRow(QStringLiteral("开始时间："), FedtStartTime);
    form->addRow(QStringLiteral("结束时间："), FedtEndTime);
    layout->addLayout(form);
    layout->addStretch(1);
    AddConfirmButtons(this, layout, "btnConfirm", FacConfirm, FacCancel);

    LumoConnect(FbtndtUser->RightButton(), &QAction::triggered, this, &TAddUserAssistsFrame::ChooseUser);
    LumoConnect(FacConfirm, &QAction::triggered, this, &TAddUserAssistsFrame::Confirm);
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });
}

void TAddUserAssistsFrame::DoCreate() {
    FContext = ContextAs<TAddUserAssistsFrameContext>();
    TComboBoxHelper::Bind(FcbFunction, 0);
    // Items are added in index order because Confirm stores the combo's current index as
    // FunctionType; sorting or skipping entries would save the wrong function.
    for (int i = 0; i < FunctionTypeNames().Size(); ++i)
        FcbFunction->addItem(FunctionTypeNames()[i], i);
    FcbFunction->setCurrentIndex(0);
    const QDateTime now = QDateTime::currentDateTime();
    FedtStartTime->setDateTime(now);
    FedtEndTime->setDateTime(now);
}

void TAddUserAssistsFrame::ChooseUser() {
    QList<TLumoUserInfo> users;
    if (!TUserSelectFrame::Execute(TLumoUserRoleTypeSet(), users))
        return;
    FbtndtUser->setText(users.first().UserName);
    SetTag(FbtndtUser, users.first().UserId);
    // No field shows the department, yet Confirm requires it: a colleague with an empty one is
    // reported as incomplete input.
    FAssistDepartmentName = users.first().Department;
}

void TAddUserAssistsFrame::Confirm() {
    const bool complete = FcbFunction->currentIndex() >= 0 && !FbtndtUser->text().isEmpty() &&
                          !FAssistDepartmentName.isEmpty() && !FedtStartTime->text().isEmpty() &&
                          !FedtEndTime->text().isEmpty();
    if (!complete) {
        LumoAdminUtils::ShowMessage(QStringLiteral("信息不全，请检查"));
        return;
    }
    // Compares days, not times, so a single day is accepted: 3 May to 3 May passes and is stored
    // as 3 May 00:00:00 to 3 May 23:59:59.
    if (FedtEndTime->date() < FedtStartTime->date()) {
        LumoAdminUtils::ShowMessage(QStringLiteral("开始时间必须在结束时间之前，请重新设置"));
        return;
    }
    TLumoUserAssistsInfo assist;
    assist.FunctionType = FcbFunction->currentIndex();
    assist.UserId = TLumoSessionManager::Instance()->UserId();
    assist.AssistUserId = Tag(FbtndtUser);
    assist.AssistUserName = FbtndtUser->text();
    assist.Department = FAssistDepartmentName;
    assist.TrialStartDate = DayAt(FedtStartTime, 0, 0, 0);
    assist.TrialEndDate = DayAt(FedtEndTime, 23, 59, 59);
    // The list is replaced, not appended to, which keeps it at one element; it must be set before
    // the frame is left with mrOk.
    if (FContext)
        FContext->UserAssistsInfo() = {assist};
    GetFormService()->LeaveModalFrame(this, mrOk);
}
