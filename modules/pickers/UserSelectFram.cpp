/*
 * Lets the user pick one user from a paged list filtered by name, department, domain account and
 * phone. Execute runs the frame modally with a context that carries the allowed roles in and the
 * chosen user out. Searches and page changes both go through QueryPage, which rebuilds the
 * condition from the edits and returns to page 1 when it differs from the remembered one.
 * ChooseCurrent, reached by OK or a double click, copies the current row into the context and
 * closes the frame.
 */
#include "modules/pickers/UserSelectFram.h"

#include "core/transport/query/LumoQueryUtils.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "modules/pickers/LumoConditionTemplate.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

using namespace LumoModuleWidgets;

namespace {

// An empty value leaves '%%', which matches any text that is not NULL, so unused filters stay in
// the condition. Both sides of the department test are put in upper case because LIKE BINARY
// compares case-sensitively.
const QString ConditionTemplate =
    QStringLiteral("domain_name like '%[domain_name]%' and  user_name like  '%[user_name]%' and phone_num like "
                   "'%[phone_num]%' and  UPPER(department) LIKE BINARY CONCAT('%',UPPER('[department_name]'),'%') ");

// Accepts ASCII letters and hyphens alone: "ab-cd" passes, "ab1" does not. Empty text passes too,
// so an unused account field does not block the search.
bool IsDomainAccountText(const QString& AText) {
    for (QChar c : AText) {
        const char16_t u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-'))
            return false;
    }
    return true;
}

} // namespace

// The caller's list is emptied first, so it holds no old users after a cancel. OK without a chosen
// row also returns false.
bool TUserSelectFrame::Execute(TLumoUserRoleTypeSet ARoleTypes, QList<TLumoUserInfo>& AUserInfos) {
    AUserInfos.clear();
    auto context = std::make_unique<TUserSelectFrameContext>();
    context->SetRoleTypes(ARoleTypes);
    const int result = GetFormService()->ShowModalFrame<TUserSelectFrame>(QStringLiteral("选择用户"), context.get());
    if (result == mrOk && !context->SelectUsers().isEmpty()) {
        AUserInfos = context->SelectUsers();
        return true;
    }
    return false;
}

// Builds the server condition from the four texts. An account with other characters is replaced by
// "notFound", so "ab1" searches for '%notFound%' instead of being sent. The fixed text of the
// template means that the result is never empty.
QString TUserSelectFrame::BuildCondition(const QString& ADomainName, const QString& ADepartment,
                                         const QString& AUserName, const QString& APhone) {
    // The check runs before trimming, so blanks around an account also find nobody.
    const QString domain = IsDomainAccountText(ADomainName) ? ADomainName.trimmed() : QStringLiteral("notFound");
    return LumoConditionTemplate::Fill(ConditionTemplate, {{QStringLiteral("[domain_name]"), domain},
                                                           {QStringLiteral("[department_name]"), ADepartment.trimmed()},
                                                           {QStringLiteral("[user_name]"), AUserName.trimmed()},
                                                           {QStringLiteral("[phone_num]"), APhone.trimmed()}});
}

// Builds the widgets and connects the signals. The pager and the context arrive later in DoCreate,
// so no query may run from here.
TUserSelectFrame::TUserSelectFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacSearch = NewAction(FacMain, "acSearch", QStringLiteral("查询"));
    FacClear = NewAction(FacMain, "acClear", QStringLiteral("清空"));
    FacOk = NewAction(FacMain, "acOk", QStringLiteral("确定"));
    FacCancel = NewAction(FacMain, "acCancel", QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    auto* filter = new QGridLayout;
    FedtUser = NewEdit(this, "edtUser");
    FedtDepartment = NewEdit(this, "edtDepartment");
    FedtDomainName = NewEdit(this, "edtDomainName");
    FedtPhone = NewEdit(this, "edtPhone");
    filter->addWidget(NewLabel(this, QStringLiteral("姓名：")), 0, 0);
    filter->addWidget(FedtUser, 0, 1);
    filter->addWidget(NewLabel(this, QStringLiteral("部门：")), 0, 2);
    filter->addWidget(FedtDepartment, 0, 3);
    filter->addWidget(NewLabel(this, QStringLiteral("域账号：")), 1, 0);
    filter->addWidget(FedtDomainName, 1, 1);
    filter->addWidget(NewLabel(this, QStringLiteral("电话：")), 1, 2);
    filter->addWidget(FedtPhone, 1, 3);
    filter->addWidget(NewToolButton(this, "btnSearch", FacSearch), 0, 4);
    filter->addWidget(NewToolButton(this, "btnClear", FacClear), 1, 4);
    layout->addLayout(filter);

    FmtUser = new platform::TMemTableEh(this);
    FmtUser->setObjectName(QStringLiteral("mtUser"));
    // Labels, the hidden id column and the starting cell of QueryPage rely on this order;
    // ChooseCurrent reads by name.
    AddFields(*FmtUser, {{QStringLiteral("user_id"), platform::ftInteger},
                         {QStringLiteral("domain_name"), platform::ftString},
                         {QStringLiteral("user_name"), platform::ftString},
                         {QStringLiteral("department"), platform::ftString},
                         {QStringLiteral("phone_num"), platform::ftString}});
    const QStringList labels = {QStringLiteral("编号"), QStringLiteral("域账号"), QStringLiteral("姓名"),
                                QStringLiteral("部门"), QStringLiteral("电话")};
    for (int i = 0; i < labels.size(); ++i)
        FmtUser->SetDisplayLabel(i, labels.at(i));
    FmtUser->SetReadOnly(true);
    FdgUser = new TLumoDBGrid(this);
    FdgUser->setObjectName(QStringLiteral("dgUser"));
    FdgUser->setModel(FmtUser);
    FdgUser->setColumnHidden(0, true);
    FdgUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(FdgUser, 1);

    FpnlPageControl = AddPagerPanel(this, layout);
    AddConfirmButtons(this, layout, "btnOk", FacOk, FacCancel);

    // A new search asks for page 1; clearing the edits below does not query, so the old rows stay
    // until the next search or page change.
    LumoConnect(FacSearch, &QAction::triggered, this, [this] { QueryPage(1); });
    LumoConnect(FacClear, &QAction::triggered, this, [this] {
        for (QLineEdit* edit : {FedtUser, FedtDepartment, FedtDomainName, FedtPhone})
            edit->clear();
    });
    LumoConnect(FacOk, &QAction::triggered, this, &TUserSelectFrame::ChooseCurrent);
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });
    // The view can report a double click while the mouse is not over a data cell; such a click
    // must not close the picker.
    LumoConnect(FdgUser, &QAbstractItemView::doubleClicked, this, [this] {
        if (FdgUser->IsMouseInDataCell())
            ChooseCurrent();
    });
    LumoConnect(FmtUser, &QAbstractItemModel::modelReset, this, &TUserSelectFrame::acMainUpdate);
    LumoConnect(FmtUser, &QAbstractItemModel::rowsInserted, this, &TUserSelectFrame::acMainUpdate);
    LumoConnect(FmtUser, &QAbstractItemModel::rowsRemoved, this, &TUserSelectFrame::acMainUpdate);
}

void TUserSelectFrame::DoCreate() {
    FContext = ContextAs<TUserSelectFrameContext>();
    FPageFrame = CreateFrame<TPageControlFrame>(FpnlPageControl);
    FpnlPageControl->layout()->addWidget(FPageFrame);
    FPageFrame->SetAlignMethod(pamVertical);
    FPageFrame->SetOnPageEvent([this](QObject*, int page, TPageActionType) { QueryPage(page); });
    // Connected after the constructor has set the grid's model, because setting a model gives the
    // view a new selection model and a connection to the earlier one would be lost.
    LumoConnect(FdgUser->selectionModel(), &QItemSelectionModel::currentChanged, this, &TUserSelectFrame::acMainUpdate);
    // The table is still empty, so this leaves OK disabled until rows arrive.
    acMainUpdate();
}

// The context is not freed here; it belongs to Execute.
void TUserSelectFrame::DoDestroy() {
    delete FPageFrame;
    FPageFrame = nullptr;
}

void TUserSelectFrame::InitUI() {
    // A first query that fails must not take the picker away before the user has seen it: the
    // failure is reported once the set-up's busy indicator is off, and the picker stays open with
    // an empty list for another search.
    try {
        QueryPage(1);
    } catch (...) {
        // The exception is kept by pointer and thrown again later. The callback captures nothing
        // of the frame, so it does not depend on the frame still existing.
        TBaseFrame::RunAfterUpdates([error = std::current_exception()] { std::rethrow_exception(error); });
    }
}

QString TUserSelectFrame::CurrentCondition() const {
    return BuildCondition(FedtDomainName->text(), FedtDepartment->text(), FedtUser->text(), FedtPhone->text());
}

// Loads one page for the remembered condition. The table is emptied before the query, so a failed
// one leaves an empty list rather than rows of an earlier search.
void TUserSelectFrame::QueryPage(int APageIndex) {
    TPageQueryScope pageScope(FPageFrame, FOldSearchCondition);
    LumoQueryUtils::ClearMemTable(*FmtUser);
    const QString condition = CurrentCondition();
    // The condition is never empty, so an empty remembered text means that none has been adopted
    // yet. Taking the present one here keeps the requested page.
    if (FOldSearchCondition.isEmpty() && FPageFrame->CurrentPage() == 1)
        FOldSearchCondition = condition;
    int page = APageIndex;
    // Changed filters make the requested page meaningless: edited on page 2, a request for page 3
    // loads page 1 of the new result. A difference in case alone does not count as a change.
    if (condition.compare(FOldSearchCondition, Qt::CaseInsensitive) != 0) {
        FOldSearchCondition = condition;
        page = 1;
    }
    // Without a context the role set is empty.
    const TLumoUserRoleTypeSet roles = FContext ? FContext->RoleTypes() : TLumoUserRoleTypeSet();
    int total = 0;
    LumoUserManager::TLumoUserManager::Instance()->GetUserDataSetByRole(roles, FOldSearchCondition, *FmtUser, page,
                                                                        FPageFrame->RecordCountPerPage(), total);
    // The pager gets the page really loaded and the new total after the query has returned, so a
    // failure does not reach these calls.
    FPageFrame->SetCurrentPage(page);
    FPageFrame->SetRecordCount(total);
    FPageFrame->UpdateUI();
    // Puts the cursor on the first user's name, as column 0 is hidden; OK then has a row to act
    // on.
    if (FmtUser->RecordCount() > 0)
        FdgUser->setCurrentIndex(FmtUser->index(0, 2));
    acMainUpdate();
}

// Stores the current row as a list of one user and ends with OK. If there is no valid row the list
// is empty, which Execute reports as no choice.
void TUserSelectFrame::ChooseCurrent() {
    QList<TLumoUserInfo> users;
    const int row = FdgUser->currentIndex().row();
    // Tested here as well as in acMainUpdate, because a double click arrives without passing
    // through the OK action.
    if (row >= 0 && row < FmtUser->RecordCount()) {
        TLumoUserInfo user;
        user.UserId = int(FmtUser->AsInteger(row, QStringLiteral("user_id")));
        user.DomainName = FmtUser->AsString(row, QStringLiteral("domain_name"));
        user.UserName = FmtUser->AsString(row, QStringLiteral("user_name"));
        user.Department = FmtUser->AsString(row, QStringLiteral("department"));
        user.UserPhone = FmtUser->AsString(row, QStringLiteral("phone_num"));
        users.append(user);
    }
    // Must come before the frame is left, since Execute reads the context when the modal call
    // returns.
    if (FContext)
        FContext->SetSelectUsers(users);
    GetFormService()->LeaveModalFrame(this, mrOk);
}

// OK is available just while the current index lies on a loaded row. It runs on row changes, on
// cursor moves and after each successful query, as either the rows or the cursor can change alone.
void TUserSelectFrame::acMainUpdate() {
    const QModelIndex current = FdgUser->currentIndex();
    FacOk->setEnabled(current.isValid() && current.row() < FmtUser->RecordCount());
}
