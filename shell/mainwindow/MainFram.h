#pragma once

#include "shell/frames/BaseFram.h"
#include "shell/frames/LumoFrameRegisterCenter.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QListWidget;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBox;
class TLumoBadgeImage;
class TModuleFrame;
class TUIButton;
class TUIDesigner;
namespace LumoFormApplyManagerNew {
class TLumoFormApplyNewManager;
}

// One open tab.
struct TLumoFrameObjectInfo {
    TModuleFrame* Frame = nullptr;
    int ImageIndex = 0;
    QWidget* Page = nullptr;
    QString Title;
};

// What fills the main window once a user is signed in: the navigation bar of the modules the
// user's rights grant, the start page with the start view, and closable tabs, one per open
// module or form (an open tab with the same title and identity is activated instead).
class TMainFrame : public TBaseFrame {
    Q_OBJECT

public:
    // The module the in-box badge goes on.
    static QString InBoxModuleName() { return QStringLiteral("收件箱"); }

    void EnterDetailFrame(const TBaseFrameClass& frameClass, const QString& title, TBaseFrameContext* context);
    // Event 1: the in-box badge shows the message as a count; other events are ignored.
    void NotifyEvent(QObject* sender, int event, int message);

    // Opens the registry item's module in a tab.
    void OpenModule(const TLumoFrameClassItem* item);
    void ShowBadge(int count);
    // True when every tab but the start tab closed.
    bool CloseAllPages();
    void CloseOtherPages();
    // Asks the tab's frame and closes the tab on consent; the start tab never closes.
    bool ClosePage(int index);
    // Rebuilds the tab menu as it shows on a right click.
    void BuildPageMenu();

    const TLumoFrameClassGroupList& Groups() const { return FGroups; }
    const std::vector<std::unique_ptr<TLumoFrameObjectInfo>>& Frames() const { return FFrames; }
    QToolBox* ipNavBar() const { return FNavBar; }
    QTabWidget* advPageList() const { return FPageList; }
    TUIDesigner* advMainView() const { return FMainView; }
    QMenu* advPagePopupMenu() const { return FPagePopupMenu; }
    QMenu* advPageListMenu() const { return FPageListMenu; }
    QAction* miMainPage() const { return FMainPageItem; }
    QAction* miCloseAllPages() const { return FCloseAllItem; }
    QAction* miCloseOtherPages() const { return FCloseOtherItem; }
    QAction* acMainPage() const { return FMainPageAction; }
    QAction* acCloseAllPages() const { return FCloseAllAction; }
    QAction* acCloseOtherPages() const { return FCloseOtherAction; }
    TLumoBadgeImage* BadgeImage() const { return FBadgeImage.get(); }
    // The frame of the active tab (nullptr for the start tab).
    TModuleFrame* ActiveFrame() const;

    ~TMainFrame() override;

protected:
    TMainFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void DoCloseQuery(bool& canClose) override;
    void InitUI() override;

private:
    void DefineGroups();
    // A menu entry that runs action; its enabled and checked state are the menu's own.
    QAction* MenuItemFor(QMenu* menu, const char* name, QAction* action);
    // Replaces entries (in menu) by one entry per open tab, in opening order.
    void FillPageEntries(QMenu* menu, QList<QAction*>& entries);
    void BuildNavBar();
    void BuildMainView();
    // False when the count failed (shown by the application-wide handler).
    bool UpdateBadgeFromServer();
    void OpenSessionLink();
    void OpenTab(const TBaseFrameClass& frameClass, TBaseFrameContext* context, int imageIndex, const QString& title,
                 bool detail = false);
    // Sets up a detail frame and loads its form; false (the failure shown) when the form cannot be loaded.
    bool LoadDetailFrame(TModuleFrame* frame);
    void PageChanged(int index);
    void RefreshModuleIcon(int imageIndex);
    void BeginPagesUpdate();
    void EndPagesUpdate(QWidget* activeBefore);
    TLumoFrameObjectInfo* FindFrameInfo(const QWidget* page) const;
    const TLumoFrameClassItem* FindModule(const QString& name) const;

    TLumoFrameClassGroupList FGroups;
    std::vector<std::unique_ptr<TLumoFrameObjectInfo>> FFrames;
    int FPagesUpdateCount = 0;
    int FLastClosePageIndex = 0;
    std::unique_ptr<TLumoBadgeImage> FBadgeImage;
    std::unique_ptr<LumoFormApplyManagerNew::TLumoFormApplyNewManager> FFormApplyManager;

    QSplitter* FSplitter;
    QToolBox* FNavBar;
    QTabWidget* FPageList;
    QWidget* FMainPage;
    TUIDesigner* FMainView;
    QActionGroup* FalMain;
    QMenu* FPagePopupMenu;
    QMenu* FPageListMenu;
    QAction* FMainPageItem;
    QAction* FCloseAllItem;
    QAction* FCloseOtherItem;
    QList<QAction*> FPageListItems;
    QAction* FMainPageAction;
    QAction* FCloseAllAction;
    QAction* FCloseOtherAction;
    QAction* FSpliterAction;
    QList<QAction*> FPageMenuItems;
};
