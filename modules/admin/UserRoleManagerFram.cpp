/*
 * Shows the members of the role chosen in the combo and sends additions and removals to the
 * server. The combo's item data is the role id; ChosenRoleId reads it, QueryChosenRole passes it
 * on when there is one, and QueryMembers refills the table, the pager and the title box. DoCreate
 * supplies the data manager and pager, so it must precede InitUI, which fills the combo and loads
 * the first role.
 */
#include "modules/admin/UserRoleManagerFram.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "modules/admin/LumoAdminUtils.h"
#include "modules/admin/UserRoleSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;

TUserRoleManagerFrame::TUserRoleManagerFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacSearch = NewAction(FacMain, "acSearch", QStringLiteral("查询"));
    FacClear = NewAction(FacMain, "acClear", QStringLiteral("清空"));
    FacAdd = NewAction(FacMain, "acAdd", QStringLiteral("添加"));
    FacDelete = NewAction(FacMain, "acDelete", QStringLiteral("删除"));
    FacUpdate = NewAction(FacMain, "acUpdate", QStringLiteral("刷新"));
    FacUpdate->setShortcut(QKeySequence(Qt::Key_F5));
    // F5 works only while the focus is in this frame or one of its children, so frames open side
    // by side do not all refresh.
    FacUpdate->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The refresh action has no button in the bar; a shortcut fires only for an action that
    // belongs to a widget, so it is added to the frame itself.
    addAction(FacUpdate);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    FcbbRole = NewCombo(this, "cbbRole");
    FedtSearch = NewEdit(this, "edtSearch", QStringLiteral("姓名、域账号或部门"));
    bar->addWidget(NewLabel(this, QStringLiteral("角色：")));
    bar->addWidget(FcbbRole);
    bar->addWidget(FedtSearch, 1);
    bar->addWidget(NewToolButton(this, "btnSearch", FacSearch));
    bar->addWidget(NewToolButton(this, "btnClear", FacClear));
    bar->addWidget(NewToolButton(this, "btnAdd", FacAdd));
    FbtnDel = NewToolButton(this, "btnDel", FacDelete);
    bar->addWidget(FbtnDel);
    layout->addLayout(bar);

    FmtUserRole = new platform::TMemTableEh(this);
    FmtUserRole->setObjectName(QStringLiteral("mtUserRole"));
    AddFields(*FmtUserRole, {{LumoAdminUtils::TickField, platform::ftBoolean},
                             {QStringLiteral("user_id"), platform::ftInteger},
                             {QStringLiteral("user_name"), platform::ftString},
                             {QStringLiteral("domain_name"), platform::ftString},
                             {QStringLiteral("department"), platform::ftString}});
    // One label per field, in the order of the field list above; the empty one belongs to the tick
    // column.
    const QStringList labels = {QString(), QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("域账号"),
                                QStringLiteral("部门")};
    for (int i = 0; i < labels.size(); ++i)
        FmtUserRole->SetDisplayLabel(i, labels.at(i));
    FdgUserRole = new TLumoDBGrid(this);
    FdgUserRole->setObjectName(QStringLiteral("dgUserRole"));
    FdgUserRole->setModel(FmtUserRole);
    FdgUserRole->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FdgUserRole->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Hidden but needed: DeleteMembers reads the user id from this column.
    FdgUserRole->setColumnHidden(FmtUserRole->FieldByName(QStringLiteral("user_id")), true);
    layout->addWidget(FdgUserRole, 1);
    FpnlPageControl = AddPagerPanel(this, layout);

    // An explicit search without a role gets a prompt, while paging and refresh go through
    // QueryChosenRole and quietly do nothing in that case.
    LumoConnect(FacSearch, &QAction::triggered, this, [this] {
        if (ChosenRoleId() < 0) {
            LumoPromptUtils::ShowInfo(QStringLiteral("请先选中角色"));
            return;
        }
        QueryChosenRole(1);
    });
    // Only the text is cleared. The role stays chosen, because a member list cannot be queried
    // without one.
    LumoConnect(FacClear, &QAction::triggered, FedtSearch, &QLineEdit::clear);
    LumoConnect(FacUpdate, &QAction::triggered, this, &TUserRoleManagerFrame::acUpdateExecute);
    LumoConnect(FacAdd, &QAction::triggered, this, &TUserRoleManagerFrame::AddMembers);
    LumoConnect(FacDelete, &QAction::triggered, this, &TUserRoleManagerFrame::DeleteMembers);
    LumoConnect(FedtSearch, &QLineEdit::returnPressed, FacSearch, &QAction::trigger);
    LumoConnect(FmtUserRole, &QAbstractItemModel::modelReset, this, &TUserRoleManagerFrame::acIdleUpdate);
    LumoConnect(FmtUserRole, &QAbstractItemModel::rowsInserted, this, &TUserRoleManagerFrame::acIdleUpdate);
    LumoConnect(FmtUserRole, &QAbstractItemModel::rowsRemoved, this, &TUserRoleManagerFrame::acIdleUpdate);
}

TUserRoleManagerFrame::~TUserRoleManagerFrame() = default;

void TUserRoleManagerFrame::DoCreate() {
    FDataManager = std::make_unique<TLumoDataQueryManager>();
    FPageFrame = CreateFrame<TPageControlFrame>(FpnlPageControl);
    FpnlPageControl->layout()->addWidget(FPageFrame);
    FPageFrame->SetOnPageEvent([this](QObject*, int page, TPageActionType) { QueryChosenRole(page); });
    LumoAdminUtils::SetUpTickColumn(FdgUserRole, FmtUserRole, FmtUserRole->FieldByName(LumoAdminUtils::TickField),
                                    true);
    TComboBoxHelper::Bind(FcbbRole, 0);
    acIdleUpdate();
}

// The pager is a child of the panel; deleting it here detaches it, so the panel does not delete it
// a second time.
void TUserRoleManagerFrame::DoDestroy() {
    FDataManager.reset();
    delete FPageFrame;
    FPageFrame = nullptr;
}

// If the roles cannot be read, the frame stays open with no role added and no query run.
void TUserRoleManagerFrame::InitUI() {
    QList<TLumoNameIdInfo> roles;
    if (!FDataManager->GetRoleInfo(roles))
        return;
    for (const TLumoNameIdInfo& role : roles)
        FcbbRole->addItem(role.Name, role.Id);
    if (FcbbRole->count() > 0) {
        FcbbRole->setCurrentIndex(0);
        // Selecting the entry does not load it: this class connects no handler to a change of the
        // combo. The same holds later, when another role appears only after a search, refresh or
        // page event.
        QueryMembers(roles.first().Id, 1);
    }
}

// Role id 0 is a valid id, so callers test for a value below 0 and not for zero.
int TUserRoleManagerFrame::ChosenRoleId() const {
    return FcbbRole->currentIndex() >= 0 ? FcbbRole->currentData().toInt() : -1;
}

void TUserRoleManagerFrame::QueryChosenRole(int APageIndex) {
    const int role = ChosenRoleId();
    if (role >= 0)
        QueryMembers(role, APageIndex);
}

// Refills the table with one page of the given role, narrowed by the search text as it stands at
// the time of the call. The table is cleared and the count zeroed first, so a role id out of range
// ends with an empty grid and a total of 0 in the pager.
void TUserRoleManagerFrame::QueryMembers(int ARoleId, int APageIndex) {
    TPageQueryScope pageScope(FPageFrame);
    LumoQueryUtils::ClearMemTable(*FmtUserRole);
    FRecordCount = 0;
    // The server's role ids are the role ordinals. An id outside them would make the empty set,
    // which means every user, so such a role lists nobody.
    if (ARoleId >= 0 && ARoleId < LumoEnumCount<TLumoUserRoleType>) {
        const TLumoUserRoleTypeSet roles{static_cast<TLumoUserRoleType>(ARoleId)};
        LumoUserManager::TLumoUserManager::Instance()->GetUserDataSetByRole(
            roles, LumoAdminUtils::MemberCondition(FedtSearch->text()), *FmtUserRole, APageIndex,
            FPageFrame->RecordCountPerPage(), FRecordCount);
    }
    // The pager is set to the page just loaded for every call, since searches, refreshes,
    // additions and deletions ask for page 1 while the pager may stand elsewhere.
    FPageFrame->SetCurrentPage(APageIndex);
    FPageFrame->SetRecordCount(FRecordCount);
    FPageFrame->UpdateUI();
    if (FmtUserRole->RecordCount() > 0)
        FdgUserRole->setCurrentIndex(FmtUserRole->index(0, FmtUserRole->FieldByName(QStringLiteral("user_name"))));
    // The title box speaks for the page now shown, not for the page it was ticked on.
    LumoAdminUtils::ShowRowsTicked(FdgUserRole, *FmtUserRole, FmtUserRole->FieldByName(LumoAdminUtils::TickField));
}

// The title box is unticked even when no role is chosen; in that case nothing is queried again.
void TUserRoleManagerFrame::acUpdateExecute() {
    FdgUserRole->SetChecked(false);
    QueryChosenRole(1);
}

void TUserRoleManagerFrame::AddMembers() {
    // Read before the picker opens and used for both the additions and the reload, so the members
    // go to the role named in the picker's call.
    const int role = ChosenRoleId();
    // Members are added to a role; without one there is nothing to add them to.
    if (role < 0) {
        LumoPromptUtils::ShowInfo(QStringLiteral("请先选中角色"));
        return;
    }
    QList<TLumoUserInfo> users;
    TUserRoleSelectFrame::Execute(FcbbRole->currentText(), users);
    QList<TLumoUserRoleInfo> members;
    // Each picked user becomes one member entry with the same role id; five users give five
    // entries.
    for (const TLumoUserInfo& user : users) {
        TLumoUserRoleInfo member;
        member.UserId = user.UserId;
        member.RoleId = role;
        members.append(member);
    }
    // The add is sent also when the picker was cancelled (an empty list). Its answer is not
    // reported: the first page, queried again, shows the members the role holds now, a refused
    // add included. A failed call leaves the action for the application-wide handler.
    FDataManager->OperateUserRole(operationAdd, members);
    QueryMembers(role, 1);
}

void TUserRoleManagerFrame::DeleteMembers() {
    if (LumoPromptUtils::ShowConfirm(QStringLiteral("确认删除？"), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    // Without a chosen role, the role of the first combo entry is used. An empty combo leaves it
    // at -1.
    int role = ChosenRoleId();
    if (role < 0 && FcbbRole->count() > 0)
        role = FcbbRole->itemData(0).toInt();
    // The row numbers serve twice: to collect the user ids here and to delete the rows after the
    // server agrees. The table must keep its order in between.
    const QList<int> rows =
        LumoAdminUtils::TickedRows(*FmtUserRole, FmtUserRole->FieldByName(LumoAdminUtils::TickField));
    QList<TLumoUserRoleInfo> members;
    for (int row : rows) {
        TLumoUserRoleInfo member;
        member.UserId = int(FmtUserRole->AsInteger(row, QStringLiteral("user_id")));
        member.RoleId = role;
        members.append(member);
    }
    // The delete button is enabled whenever there are rows, so having none ticked is an ordinary
    // case and sends nothing.
    if (members.isEmpty())
        return;
    // The rows go only once the server has removed the members.
    if (!LumoAdminUtils::ServerAgreed([&] { return FDataManager->OperateUserRole(operationDelete, members); },
                                      LumoAdminUtils::DeleteRefused))
        return;
    // Removing the rows here matters when no role is chosen, because the reload that follows then
    // does nothing and would leave them on screen.
    LumoAdminUtils::DeleteRows(*FmtUserRole, rows);
    QueryChosenRole(1);
}

// Called from DoCreate for the initial state, and afterwards by the table's reset, insert and
// remove signals.
void TUserRoleManagerFrame::acIdleUpdate() {
    LumoAdminUtils::OfferTicks(FdgUserRole, *FmtUserRole);
    FbtnDel->setEnabled(!FmtUserRole->IsEmpty());
}
