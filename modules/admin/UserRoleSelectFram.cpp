/*
 * Runs a modal picker that gathers users for a role into the grid on the right. The list behind
 * ExistInfo is the working state: AddPicked extends it and RebuildRight redraws the right table
 * from it, while RemoveTicked deletes rows first and reads the list back from the table. Confirm
 * copies the table's rows into the context's UserInfos, which Execute hands to its caller once the
 * modal frame has closed.
 */
#include "modules/admin/UserRoleSelectFram.h"

#include "modules/admin/LumoAdminUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QBoxLayout>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <memory>

using namespace LumoModuleWidgets;

// AUserInfos is emptied before the frame opens, so a cancelled run leaves the caller with an empty
// list, not its old one. The context lives in this function for the whole modal run, and the frame
// only borrows it. OK with no rows on the right answers false, just like a cancel.
bool TUserRoleSelectFrame::Execute(const QString& AUserRole, QList<TLumoUserInfo>& AUserInfos) {
    AUserInfos.clear();
    auto context = std::make_unique<TUserRoleSelectContext>();
    context->SetUserRole(AUserRole);
    const int result = GetFormService()->ShowModalFrame<TUserRoleSelectFrame>(AUserRole, context.get());
    if (result == mrOk && !context->UserInfos().isEmpty()) {
        AUserInfos = context->UserInfos();
        return true;
    }
    return false;
}

TUserRoleSelectFrame::TUserRoleSelectFrame(QWidget* owner, TBaseFrameContext* context)
    : TLumoDepartmentPickFrame(owner, context) {
    FacAdd = NewAction(acMain(), "acAdd", QStringLiteral("添加 >>"));
    FacRemove = NewAction(acMain(), "acRemove", QStringLiteral("<< 移除"));
    FacConfim = NewAction(acMain(), "acConfim", QStringLiteral("确定"));
    FacCancel = NewAction(acMain(), "acCancel", QStringLiteral("取消"));

    auto* middle = new QVBoxLayout(pnlMidl());
    middle->addStretch(1);
    middle->addWidget(NewToolButton(pnlMidl(), "btnAdd", FacAdd));
    middle->addWidget(NewToolButton(pnlMidl(), "btnRemove", FacRemove));
    middle->addStretch(1);

    FmtRight = new platform::TMemTableEh(this);
    FmtRight->setObjectName(QStringLiteral("mtRight"));
    AddUserFields(*FmtRight);
    FdgRight = new TLumoDBGrid(pnlRight());
    FdgRight->setObjectName(QStringLiteral("dgRight"));
    FdgRight->setModel(FmtRight);
    FdgRight->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FdgRight->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The two id columns are hidden in the grid only; their fields remain in the table.
    for (const char* hidden : {"user_id", "department_id"})
        FdgRight->setColumnHidden(RightField(hidden), true);
    RightLayout()->addWidget(FdgRight, 1);
    AddConfirmButtons(this, MainLayout(), "btnConfim", FacConfim, FacCancel);

    LumoConnect(FacAdd, &QAction::triggered, this, &TUserRoleSelectFrame::AddPicked);
    LumoConnect(FacRemove, &QAction::triggered, this, &TUserRoleSelectFrame::RemoveTicked);
    LumoConnect(FacConfim, &QAction::triggered, this, &TUserRoleSelectFrame::Confirm);
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });
    // A click anywhere else in a row flips its tick. The tick column is left out here, so this
    // handler never toggles a row on a click there.
    LumoConnect(FdgRight, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != RightField("selected"))
            LumoAdminUtils::ToggleTick(*FmtRight, index.row(), RightField("selected"));
    });
    // Each table gets its own lambda, holding the two pointers by value because the loop variables
    // are gone when the signals fire. It also runs once directly, since no signal has reached it
    // yet for the table's present content.
    for (platform::TMemTableEh* table : {mtLeft(), FmtRight}) {
        TLumoDBGrid* grid = table == FmtRight ? FdgRight : dgLeft();
        auto offer = [grid, table] { LumoAdminUtils::OfferTicks(grid, *table); };
        LumoConnect(table, &QAbstractItemModel::modelReset, this, offer);
        LumoConnect(table, &QAbstractItemModel::rowsInserted, this, offer);
        LumoConnect(table, &QAbstractItemModel::rowsRemoved, this, offer);
        offer();
    }
}

// The context is taken before the base class runs, so anything the base calls that reaches
// ExistInfo already gets the context's list and not FLocalExist.
void TUserRoleSelectFrame::DoCreate() {
    FContext = ContextAs<TUserRoleSelectContext>();
    TLumoDepartmentPickFrame::DoCreate();
    LumoAdminUtils::SetUpTickColumn(dgLeft(), mtLeft(), LeftField("selected"), true);
    LumoAdminUtils::SetUpTickColumn(FdgRight, FmtRight, RightField("selected"), true);
}

void TUserRoleSelectFrame::InitUI() { BuildTree(); }

int TUserRoleSelectFrame::RightField(const char* AName) const {
    return FmtRight->FieldByName(QString::fromLatin1(AName));
}

// Answers a reference that callers change in place. FLocalExist is mutable so that this const
// method can hand it out when there is no context.
QList<TLumoUserInfo>& TUserRoleSelectFrame::ExistInfo() const {
    return FContext ? FContext->UserExistInfo() : FLocalExist;
}

bool TUserRoleSelectFrame::Exists(int AUserId) const {
    const QList<TLumoUserInfo>& exist = ExistInfo();
    return std::any_of(exist.cbegin(), exist.cend(), [AUserId](const TLumoUserInfo& u) { return u.UserId == AUserId; });
}

// Outside search mode the one selected leaf of the tree is taken, and a leaf that yields no user
// adds nothing. In search mode every ticked row on the left is taken. Exists is asked again before
// each append, so a user id enters the list once even if two ticked rows carry it.
void TUserRoleSelectFrame::AddPicked() {
    QList<TLumoUserInfo>& exist = ExistInfo();
    if (!SearchMode()) {
        TLumoUserInfo user;
        if (NodeUser(SelectedLeaf(), user) && !Exists(user.UserId))
            exist.append(user);
    } else {
        for (int row : LumoAdminUtils::TickedRows(*mtLeft(), LeftField("selected"))) {
            const TLumoUserInfo user = UserOfRow(*mtLeft(), row);
            if (!Exists(user.UserId))
                exist.append(user);
        }
    }
    RebuildRight();
}

void TUserRoleSelectFrame::RebuildRight() {
    const QList<TLumoUserInfo>& exist = ExistInfo();
    FmtRight->BeginUpdate();
    FmtRight->EmptyTable();
    for (const TLumoUserInfo& user : exist)
        AppendUserRow(*FmtRight, user);
    FmtRight->EndUpdate();
}

// The list is refilled from the rows that remain. Without this, Exists would still find a removed
// user and refuse to add them again, and the next RebuildRight would bring the row back.
void TUserRoleSelectFrame::RemoveTicked() {
    LumoAdminUtils::DeleteRows(*FmtRight, LumoAdminUtils::TickedRows(*FmtRight, RightField("selected")));
    QList<TLumoUserInfo>& exist = ExistInfo();
    exist.clear();
    for (int row = 0; row < FmtRight->RecordCount(); ++row)
        exist.append(UserOfRow(*FmtRight, row));
}

void TUserRoleSelectFrame::Confirm() {
    if (FContext) {
        for (int row = 0; row < FmtRight->RecordCount(); ++row)
            FContext->UserInfos().append(UserOfRow(*FmtRight, row));
    }
    GetFormService()->LeaveModalFrame(this, mrOk);
}
