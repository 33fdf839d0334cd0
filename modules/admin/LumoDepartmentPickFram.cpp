/*
 * Shows the organisation as a tree whose nodes are loaded from the server when they are opened,
 * and swaps it for a paged user grid while a search runs. Clicks, activation and expansion all
 * lead to ClickNode, which asks FDataManager for the children and hands them to AddChildren.
 * EnterSearch shows the grid and QueryLeftPage fills FmtLeft page by page; LeaveSearch brings the
 * tree back. Derived frames hook in through LeftPageQueried, SearchLeft and LeftRowClicked.
 * FDataManager exists only between DoCreate and DoDestroy, so the tree must not be built or opened
 * outside that span.
 */
#include "modules/admin/LumoDepartmentPickFram.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "modules/admin/LumoAdminUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoConnect.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;

namespace {

// The node's department or user id; ClickNode reads it from a node and from its parent to ask for
// the children.
constexpr int NodeIdRole = Qt::UserRole;
// Set once a node's children were asked for and added.
constexpr int NodeLoadedRole = Qt::UserRole + 1;
constexpr int RootDepartmentId = 1;

QWidget* NewPanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

QVBoxLayout* NewColumn(QWidget* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

TLumoDepartmentPickFrame::TLumoDepartmentPickFrame(QWidget* owner, TBaseFrameContext* context)
    : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FMainLayout = new QVBoxLayout(this);
    FpnlClient = NewPanel(this, "pnlClient");
    FClientLayout = new QHBoxLayout(FpnlClient);
    FClientLayout->setContentsMargins(0, 0, 0, 0);
    FMainLayout->addWidget(FpnlClient, 1);

    FpnlLeft = NewPanel(FpnlClient, "pnlLeft");
    QVBoxLayout* left = NewColumn(FpnlLeft);
    FbtndtSearch = NewButtonedEdit(FpnlLeft, "btndtSearch");
    FbtndtSearch->setPlaceholderText(QStringLiteral("姓名、域账号或部门"));
    FbtndtSearch->setReadOnly(false); // typed into, unlike the buttoned edits of a chosen value
    left->addWidget(FbtndtSearch);
    FpnlLeftDown = NewPanel(FpnlLeft, "pnlLeftDown");
    QVBoxLayout* down = NewColumn(FpnlLeftDown);
    // The tree and the result panel sit in the same column with equal stretch. ShowSearchArea
    // keeps just one of them visible, so that one gets the whole height.
    FtvDepartment = new QTreeWidget(FpnlLeftDown);
    FtvDepartment->setObjectName(QStringLiteral("tvDepartment"));
    FtvDepartment->setHeaderHidden(true);
    FtvDepartment->setStyleSheet(QStringLiteral(
        "QTreeWidget::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    // A department opens by a click (which loads it), by a double-click and by the keyboard (the
    // arrow keys, Enter); a double-click must not close again what its first click opened.
    FtvDepartment->setExpandsOnDoubleClick(false);
    down->addWidget(FtvDepartment, 1);
    FpnlLeftDBGrid = NewPanel(FpnlLeftDown, "pnlLeftDBGrid");
    QVBoxLayout* result = NewColumn(FpnlLeftDBGrid);
    FpnlLeftMidl = NewPanel(FpnlLeftDBGrid, "pnlLeftMidl");
    QVBoxLayout* midl = NewColumn(FpnlLeftMidl);
    FbtndtExitSearch = NewButtonedEdit(FpnlLeftMidl, "btndtExitSearch");
    FbtndtExitSearch->setReadOnly(true);
    FbtndtExitSearch->setToolTip(QStringLiteral("返回组织架构"));
    midl->addWidget(FbtndtExitSearch);
    result->addWidget(FpnlLeftMidl);
    FmtLeft = new platform::TMemTableEh(this);
    FmtLeft->setObjectName(QStringLiteral("mtLeft"));
    AddUserFields(*FmtLeft);
    FdgLeft = new TLumoDBGrid(FpnlLeftDBGrid);
    FdgLeft->setObjectName(QStringLiteral("dgLeft"));
    FdgLeft->setModel(FmtLeft);
    FdgLeft->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FdgLeft->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The id columns are hidden but stay in the table, because UserOfRow reads both of them. They
    // can be looked up here only because AddUserFields has already run.
    for (const char* hidden : {"user_id", "department_id"})
        FdgLeft->setColumnHidden(FmtLeft->FieldByName(QString::fromLatin1(hidden)), true);
    result->addWidget(FdgLeft, 1);
    FpnlPageControl = AddPagerPanel(FpnlLeftDBGrid, result);
    down->addWidget(FpnlLeftDBGrid, 1);
    left->addWidget(FpnlLeftDown, 1);
    FClientLayout->addWidget(FpnlLeft, 1);

    FpnlMidl = NewPanel(FpnlClient, "pnlMidl");
    FClientLayout->addWidget(FpnlMidl);
    FpnlRight = NewPanel(FpnlClient, "pnlRight");
    FRightLayout = NewColumn(FpnlRight);
    FClientLayout->addWidget(FpnlRight, 1);

    LumoConnect(FtvDepartment, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { ClickNode(node); });
    LumoConnect(FtvDepartment, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* node) { OpenNode(node); });
    // Catches nodes opened by the arrow or the keyboard, which send no click on the item. The
    // loaded flag also stops a loop: AddChildren expands the node itself, and that raises this
    // signal again.
    LumoConnect(FtvDepartment, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        if (!node->data(0, NodeLoadedRole).toBool())
            ClickNode(node);
    });
    LumoConnect(FbtndtSearch->RightButton(), &QAction::triggered, this, &TLumoDepartmentPickFrame::EnterSearch);
    LumoConnect(FbtndtSearch, &QLineEdit::returnPressed, this, &TLumoDepartmentPickFrame::EnterSearch);
    LumoConnect(FbtndtExitSearch->RightButton(), &QAction::triggered, this, &TLumoDepartmentPickFrame::LeaveSearch);
    // The grid shows FmtLeft directly, with no model in between, so the index's row and column are
    // also the table's.
    LumoConnect(FdgLeft, &QAbstractItemView::clicked, this,
                [this](const QModelIndex& index) { LeftRowClicked(index.row(), index.column()); });
}

TLumoDepartmentPickFrame::~TLumoDepartmentPickFrame() = default;

QString TLumoDepartmentPickFrame::OrganisationName() { return QStringLiteral("组织架构"); }

void TLumoDepartmentPickFrame::DoCreate() {
    FDataManager = std::make_unique<TLumoDataQueryManager>();
    ShowSearchArea(false);
}

void TLumoDepartmentPickFrame::DoDestroy() {
    // The pager's page event captures this frame, so the pager goes first. With the pointer back
    // at null, EnterSearch would build a new one.
    delete FPageFrame;
    FPageFrame = nullptr;
    FDataManager.reset();
}

void TLumoDepartmentPickFrame::resizeEvent(QResizeEvent* event) {
    TBaseFrame::resizeEvent(event);
    // Both halves share the width; the middle column sits between them.
    const int half = event->size().width() / 2;
    // Left and middle together fill one half, the right panel the other: at a width of 1000 with a
    // middle of 80, the limits are 420 and 500. In a very narrow frame the difference would turn
    // negative (a width of 100 gives 50 - 80), hence the floor of 0.
    FpnlLeft->setMaximumWidth(std::max(0, half - FpnlMidl->width()));
    FpnlRight->setMaximumWidth(half);
}

void TLumoDepartmentPickFrame::ShowSearchArea(bool AVisible) {
    FSearchMode = AVisible;
    FtvDepartment->setVisible(!AVisible);
    FpnlLeftDBGrid->setVisible(AVisible);
}

void TLumoDepartmentPickFrame::AddChildren(QTreeWidgetItem* ANode, const QList<TLumoNameIdInfo>& AEntries) {
    // Set before setExpanded below, whose itemExpanded signal would otherwise ask the server for
    // the same children again.
    ANode->setData(0, NodeLoadedRole, true);
    // A node that turned out to be empty loses its arrow here, which it had been given while its
    // content was still unknown.
    ANode->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    for (const TLumoNameIdInfo& entry : AEntries) {
        // The child is attached to its parent at once, because NodeUser rejects a node without one
        // and takes the department from the parent's text.
        auto* child = new QTreeWidgetItem(ANode, {entry.Name});
        child->setData(0, NodeIdRole, entry.Id);
        // A node that is not a user may be a department with members still to load: it shows
        // that it opens, so the keyboard and the arrow can open it too.
        TLumoUserInfo user;
        if (!NodeUser(child, user))
            child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    ANode->setExpanded(true);
}

void TLumoDepartmentPickFrame::BuildTree() {
    // Deletes every item of the old tree, so node pointers kept from before are no longer valid.
    FtvDepartment->clear();
    auto* root = new QTreeWidgetItem(FtvDepartment, {OrganisationName()});
    root->setData(0, NodeIdRole, RootDepartmentId);
    QList<TLumoNameIdInfo> entries;
    // The root has no parent node, so its own id is passed for both the node and the parent.
    FDataManager->GetSonList(RootDepartmentId, RootDepartmentId, entries);
    AddChildren(root, entries);
}

void TLumoDepartmentPickFrame::ClickNode(QTreeWidgetItem* ANode) {
    // The root is left out because BuildTree has already filled it and it has no parent whose id
    // could be sent.
    if (!ANode || !ANode->parent())
        return;
    QList<TLumoNameIdInfo> entries;
    FDataManager->GetSonList(ANode->data(0, NodeIdRole).toInt(), ANode->parent()->data(0, NodeIdRole).toInt(), entries);
    // A node loads its children once; a later answer is dropped.
    if (ANode->childCount() == 0)
        AddChildren(ANode, entries);
}

void TLumoDepartmentPickFrame::OpenNode(QTreeWidgetItem* ANode) {
    if (!ANode)
        return;
    // A node without children goes through ClickNode, which loads and expands it. A loaded one is
    // only expanded, never closed, so the second half of a double-click keeps open what the first
    // click opened.
    if (ANode->childCount() == 0)
        ClickNode(ANode);
    else
        ANode->setExpanded(true);
}

bool TLumoDepartmentPickFrame::NodeUser(const QTreeWidgetItem* ANode, TLumoUserInfo& AUser) {
    // A node with children is a department whatever its text says, so it is ruled out before the
    // text is looked at.
    if (!ANode || !ANode->parent() || ANode->childCount() > 0)
        return false;
    // "Li,li01" gives two parts and is a user with the name "Li" and the account "li01"; "Sales"
    // gives one part and "A,B,C" three, and both are refused. On a refusal AUser keeps what it
    // held before.
    const QStringList parts = ANode->text(0).split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    // Clears whatever the caller's record held. UserDepartmentId is not filled from the tree and
    // keeps its initial value.
    AUser = TLumoUserInfo();
    AUser.UserName = parts.at(0);
    AUser.DomainName = parts.at(1);
    AUser.Department = ANode->parent()->text(0);
    AUser.UserId = ANode->data(0, NodeIdRole).toInt();
    return true;
}

QTreeWidgetItem* TLumoDepartmentPickFrame::SelectedLeaf() const {
    QTreeWidgetItem* node = FtvDepartment->currentItem();
    // A leaf is not yet proof of a user: a department whose children were never loaded has none
    // either. NodeUser tells the two apart.
    return node && node->childCount() == 0 ? node : nullptr;
}

void TLumoDepartmentPickFrame::EnterSearch() {
    if (FbtndtSearch->text().isEmpty())
        return;
    ShowSearchArea(true);
    FbtndtExitSearch->setText(FbtndtSearch->text());
    // The pager is built on the first search and kept for later ones. It must exist before
    // QueryLeftPage runs, which asks it for the page size.
    if (!FPageFrame) {
        FPageFrame = CreateFrame<TPageControlFrame>(FpnlPageControl);
        FpnlPageControl->layout()->addWidget(FPageFrame);
        FPageFrame->SetAlignMethod(pamVertical);
        FPageFrame->SetOnPageEvent([this](QObject*, int page, TPageActionType) { QueryLeftPage(page); });
    }
    // The total of an earlier search must not be carried into the first query of a new one.
    FRecordCount = 0;
    QueryLeftPage(1);
}

void TLumoDepartmentPickFrame::LeaveSearch() {
    // The tree was only hidden, so the departments loaded and opened before the search are still
    // there.
    ShowSearchArea(false);
    FbtndtSearch->clear();
    FbtndtExitSearch->clear();
    SearchLeft();
}

void TLumoDepartmentPickFrame::QueryLeftPage(int APageIndex) {
    TPageQueryScope pageScope(FPageFrame);
    LumoQueryUtils::ClearMemTable(*FmtLeft);
    const QString text = FbtndtSearch->text();
    // Only a really empty text goes without a condition. Blanks alone are trimmed inside
    // MemberCondition, whose patterns then match any text.
    const QString condition = text.isEmpty() ? QString() : LumoAdminUtils::MemberCondition(text);
    LumoUserManager::TLumoUserManager::Instance()->GetUserDataSetByRole(
        TLumoUserRoleTypeSet(), condition, *FmtLeft, APageIndex, FPageFrame->RecordCountPerPage(), FRecordCount);
    FPageFrame->SetCurrentPage(APageIndex);
    FPageFrame->SetRecordCount(FRecordCount);
    FPageFrame->UpdateUI();
    if (FmtLeft->RecordCount() > 0)
        FdgLeft->setCurrentIndex(FmtLeft->index(0, LeftField("user_name")));
    // The title box speaks for the page now shown, not for the page it was ticked on.
    LumoAdminUtils::ShowRowsTicked(FdgLeft, *FmtLeft, LeftField("selected"));
    // Called last, so that an override finds the page's rows, the pager and the title box already
    // up to date.
    LeftPageQueried(APageIndex);
}

void TLumoDepartmentPickFrame::LeftRowClicked(int ARow, int AColumn) {
    const int selected = LeftField("selected");
    // A click on any other cell of the row flips its tick, so the whole row serves as the check
    // box; a click in the tick column itself changes nothing here.
    if (AColumn != selected)
        LumoAdminUtils::ToggleTick(*FmtLeft, ARow, selected);
}

int TLumoDepartmentPickFrame::LeftField(const char* AName) const {
    return FmtLeft->FieldByName(QString::fromLatin1(AName));
}

void TLumoDepartmentPickFrame::AddUserFields(platform::TMemTableEh& ATable) {
    AddFields(ATable, {{QStringLiteral("selected"), platform::ftBoolean},
                       {QStringLiteral("user_id"), platform::ftInteger},
                       {QStringLiteral("user_name"), platform::ftString},
                       {QStringLiteral("domain_name"), platform::ftString},
                       {QStringLiteral("department"), platform::ftString},
                       {QStringLiteral("department_id"), platform::ftInteger}});
    // Matched to the fields by position, so a field added or moved above needs its label at the
    // same place. The tick column comes first and has no title.
    const QStringList labels = {QString(),
                                QStringLiteral("编号"),
                                QStringLiteral("姓名"),
                                QStringLiteral("域账号"),
                                QStringLiteral("部门"),
                                QStringLiteral("部门编号")};
    for (int i = 0; i < labels.size(); ++i)
        ATable.SetDisplayLabel(i, labels.at(i));
}

// Reads back what AppendUserRow writes, apart from the tick, so a user can be carried from one
// picker table to another. Both find the columns by name, so the tables must have been set up with
// AddUserFields.
TLumoUserInfo TLumoDepartmentPickFrame::UserOfRow(const platform::TMemTableEh& ATable, int ARow) {
    TLumoUserInfo user;
    user.UserId = int(ATable.AsInteger(ARow, QStringLiteral("user_id")));
    user.UserName = ATable.AsString(ARow, QStringLiteral("user_name"));
    user.DomainName = ATable.AsString(ARow, QStringLiteral("domain_name"));
    user.Department = ATable.AsString(ARow, QStringLiteral("department"));
    user.UserDepartmentId = int(ATable.AsInteger(ARow, QStringLiteral("department_id")));
    return user;
}

void TLumoDepartmentPickFrame::AppendUserRow(platform::TMemTableEh& ATable, const TLumoUserInfo& AUser) {
    const int row = ATable.AppendRow();
    // New rows start unticked, so TickedRows does not report them until the user picks them.
    ATable.SetBoolean(row, ATable.FieldByName(QStringLiteral("selected")), false);
    ATable.SetInteger(row, ATable.FieldByName(QStringLiteral("user_id")), AUser.UserId);
    ATable.SetText(row, ATable.FieldByName(QStringLiteral("user_name")), AUser.UserName);
    ATable.SetText(row, ATable.FieldByName(QStringLiteral("domain_name")), AUser.DomainName);
    ATable.SetText(row, ATable.FieldByName(QStringLiteral("department")), AUser.Department);
    ATable.SetInteger(row, ATable.FieldByName(QStringLiteral("department_id")), AUser.UserDepartmentId);
}
