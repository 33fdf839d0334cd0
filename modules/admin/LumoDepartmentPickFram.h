#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "shell/frames/BaseFram.h"

#include <QString>

#include <memory>

class QAction;
class QActionGroup;
class QBoxLayout;
class QHBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;
class TLumoButtonedEdit;
class TLumoDataQueryManager;
class TLumoDBGrid;
class TPageControlFrame;
namespace platform {
class TMemTableEh;
}

// The left half of the pickers that collect members of staff: the organisation's department
// tree, or in its place a paged search over all users. A tree leaf whose text splits at "," into
// exactly two parts is a user (name, domain account; the node's id is the user id and the parent
// node's text the department).
class TLumoDepartmentPickFrame : public TBaseFrame {
    Q_OBJECT

public:
    ~TLumoDepartmentPickFrame() override;

    // The title of the tree's root node.
    static QString OrganisationName();

    QTreeWidget* tvDepartment() const { return FtvDepartment; }
    TLumoButtonedEdit* btndtSearch() const { return FbtndtSearch; }
    TLumoButtonedEdit* btndtExitSearch() const { return FbtndtExitSearch; }
    TLumoDBGrid* dgLeft() const { return FdgLeft; }
    platform::TMemTableEh* mtLeft() const { return FmtLeft; }
    TPageControlFrame* PageFrame() const { return FPageFrame; }
    bool SearchMode() const { return FSearchMode; }

    // What a click on a node does: loads its children once (nodes below the root).
    void ClickNode(QTreeWidgetItem* ANode);
    // A double-click or Enter on a node: opens it, loading its children first when it has none.
    void OpenNode(QTreeWidgetItem* ANode);
    // The search box's button and the leave box's button.
    void EnterSearch();
    void LeaveSearch();

    // The user a tree node stands for; false for the root, departments and other texts.
    static bool NodeUser(const QTreeWidgetItem* ANode, TLumoUserInfo& AUser);

    // The user columns of the pickers' grids ("selected", "user_id", "user_name", "domain_name",
    // "department", "department_id") with their titles, a row's user and a new row of a user.
    static void AddUserFields(platform::TMemTableEh& ATable);
    static TLumoUserInfo UserOfRow(const platform::TMemTableEh& ATable, int ARow);
    static void AppendUserRow(platform::TMemTableEh& ATable, const TLumoUserInfo& AUser);

protected:
    TLumoDepartmentPickFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void resizeEvent(QResizeEvent* event) override;

    // The root with id 1 and its children, expanded.
    void BuildTree();
    void QueryLeftPage(int APageIndex);
    // After a search page is shown.
    virtual void LeftPageQueried(int APageIndex) { Q_UNUSED(APageIndex) }
    // After the tree is back in place of the search result.
    virtual void SearchLeft() {}
    // A click in the search result grid.
    virtual void LeftRowClicked(int ARow, int AColumn);
    // The selected node when it exists and has no children; nullptr otherwise.
    QTreeWidgetItem* SelectedLeaf() const;
    int LeftField(const char* AName) const;

    QHBoxLayout* ClientLayout() const { return FClientLayout; }
    QWidget* pnlLeft() const { return FpnlLeft; }
    QWidget* pnlMidl() const { return FpnlMidl; }
    QWidget* pnlRight() const { return FpnlRight; }
    QBoxLayout* RightLayout() const { return FRightLayout; }
    QBoxLayout* MainLayout() const { return FMainLayout; }
    QActionGroup* acMain() const { return FacMain; }

    std::unique_ptr<TLumoDataQueryManager> FDataManager;
    int FRecordCount = 0;

private:
    void AddChildren(QTreeWidgetItem* ANode, const QList<TLumoNameIdInfo>& AEntries);
    void ShowSearchArea(bool AVisible);

    TPageControlFrame* FPageFrame = nullptr;
    bool FSearchMode = false;

    QActionGroup* FacMain;
    QBoxLayout* FMainLayout;
    QHBoxLayout* FClientLayout;
    QBoxLayout* FRightLayout;
    QWidget* FpnlClient;
    QWidget* FpnlLeft;
    QWidget* FpnlMidl;
    QWidget* FpnlRight;
    QWidget* FpnlLeftDown;
    QWidget* FpnlLeftMidl;
    QWidget* FpnlLeftDBGrid;
    QWidget* FpnlPageControl;
    QTreeWidget* FtvDepartment;
    TLumoButtonedEdit* FbtndtSearch;
    TLumoButtonedEdit* FbtndtExitSearch;
    TLumoDBGrid* FdgLeft;
    platform::TMemTableEh* FmtLeft;
};
