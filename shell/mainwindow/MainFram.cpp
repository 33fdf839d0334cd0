/*
 * Runs the main window's working area: a navigation bar and a start page that list the user's
 * modules, and a tab for each opened module or detail form. The constructor lays out widgets and
 * menus, DoCreate adds the badge and the application manager, and InitUI fills in the content.
 * Openings meet in OpenTab, which records the tab in FFrames; closings go through ClosePage, which
 * drops the record. While FPagesUpdateCount is above zero, PageChanged stays silent, so tabs can
 * be moved about without setting up their frames. Navigation items and buttons hold raw pointers
 * to the items in FGroups.
 */
#include "shell/mainwindow/MainFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "core/vocabulary/LumoUtils.h"
#include "shell/controls/IconFrm.h"
#include "shell/controls/LumoImageList.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"
#include "shell/mainwindow/LumoBadgeUtils.h"
#include "shell/mainwindow/LumoExceptionHandler.h"
#include "shell/mainwindow/LumoWidgetUtils.h"
#include "shell/mainwindow/ModuleFram.h"
#include "shell/mainwindow/UIControls.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {
// The role of a navigation item that holds its registry item.
constexpr int ItemRole = Qt::UserRole + 1;

TLumoImageList* ModuleImages() { return TIconForm::Instance()->ModuleImageList(); }

QIcon PageIcon(int index) { return TIconForm::Instance()->PageImageList()->Icon(index); }

// The application-wide handler's box for the failure, once no set-up's busy indicator is on.
void ReportAfterUpdates(std::exception_ptr AError) {
    // The exception_ptr is captured by value, which keeps the exception alive after the caller's
    // catch block has ended. Rethrowing it restores its real type for the handler.
    TBaseFrame::RunAfterUpdates([AError] {
        try {
            std::rethrow_exception(AError);
        } catch (const std::exception& e) {
            HandleApplicationException(e);
        }
    });
}

} // namespace

TMainFrame::TMainFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    setObjectName(QStringLiteral("MainFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("spLeft"));
    layout->addWidget(FSplitter);

    FNavBar = new QToolBox(FSplitter);
    FNavBar->setObjectName(QStringLiteral("ipNavBar"));
    FNavBar->setMinimumWidth(180);
    FSplitter->addWidget(FNavBar);

    FPageList = new QTabWidget(FSplitter);
    FPageList->setObjectName(QStringLiteral("advPageList"));
    FPageList->setTabsClosable(true);
    FPageList->setDocumentMode(true);
    FSplitter->addWidget(FPageList);
    // Only the pages grow with the window; the navigation bar keeps its width.
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({200, 800});

    FMainPage = NewPanel(FPageList, "advMainPage", QBoxLayout::TopToBottom);
    auto* mainViewPanel = NewPanel(FMainPage, "pnlMainView", QBoxLayout::TopToBottom);
    FMainView = new TUIDesigner(mainViewPanel);
    FMainView->setObjectName(QStringLiteral("advMainView"));
    // Room for two lines of a module's caption under its icon.
    FMainView->ButtonSetting().SetButtonWidth(76);
    FMainView->ButtonSetting().SetButtonHeight(80);
    BoxLayoutOf(mainViewPanel)->addWidget(FMainView);
    BoxLayoutOf(FMainPage)->addWidget(mainViewPanel);
    FPageList->addTab(FMainPage, QStringLiteral("首页"));
    // The start page has no close button. The style decides on which side that button sits, so
    // both sides are cleared; ClosePage refuses this page as well.
    FPageList->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    FPageList->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);

    FalMain = new QActionGroup(this);
    FalMain->setObjectName(QStringLiteral("alMain"));
    // The group merely collects the actions; checking one does not uncheck another.
    FalMain->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    FMainPageAction = NewAction(this, "acMainPage", QStringLiteral("首页"));
    FMainPageAction->setCheckable(true);
    FCloseAllAction = NewAction(this, "acCloseAllPages", QStringLiteral("关闭所有页面"));
    FCloseOtherAction = NewAction(this, "acCloseOtherPages", QStringLiteral("关闭其他页面"));
    FSpliterAction = NewAction(this, "acSpliter", QString());
    FSpliterAction->setSeparator(true);
    for (QAction* action : {FMainPageAction, FCloseAllAction, FCloseOtherAction, FSpliterAction})
        FalMain->addAction(action);

    // The right-click menu of a tab: its fixed items run the frame's actions, the open tabs follow.
    FPagePopupMenu = new QMenu(this);
    FPagePopupMenu->setObjectName(QStringLiteral("advPagePopupMenu"));
    FMainPageItem = MenuItemFor(FPagePopupMenu, "miMainPage", FMainPageAction);
    FCloseAllItem = MenuItemFor(FPagePopupMenu, "miCloseAllPages", FCloseAllAction);
    FCloseOtherItem = MenuItemFor(FPagePopupMenu, "miCloseOtherPages", FCloseOtherAction);
    MenuItemFor(FPagePopupMenu, "miSpliter1", FSpliterAction);

    // The drop-down list of the open tabs at the tab bar's right end.
    FPageListMenu = new QMenu(this);
    FPageListMenu->setObjectName(QStringLiteral("advPageListMenu"));
    auto* pageListButton = new QToolButton(FPageList);
    pageListButton->setObjectName(QStringLiteral("btnPageList"));
    pageListButton->setArrowType(Qt::DownArrow);
    pageListButton->setAutoRaise(true);
    pageListButton->setPopupMode(QToolButton::InstantPopup);
    pageListButton->setToolTip(QStringLiteral("已打开的页面"));
    pageListButton->setMenu(FPageListMenu);
    FPageList->setCornerWidget(pageListButton, Qt::TopRightCorner);
    // The entries are rebuilt each time the list drops down, so opening and closing tabs need not
    // maintain it.
    LumoConnect(FPageListMenu, &QMenu::aboutToShow, this, [this] { FillPageEntries(FPageListMenu, FPageListItems); });

    LumoConnect(FMainPageAction, &QAction::triggered, this, [this] { FPageList->setCurrentWidget(FMainPage); });
    LumoConnect(FCloseAllAction, &QAction::triggered, this, [this] { CloseAllPages(); });
    LumoConnect(FCloseOtherAction, &QAction::triggered, this, [this] { CloseOtherPages(); });
    // Connected after the start page was added, so that first change of the current tab does not
    // reach PageChanged.
    LumoConnect(FPageList, &QTabWidget::currentChanged, this, &TMainFrame::PageChanged);
    LumoConnect(FPageList, &QTabWidget::tabCloseRequested, this, [this](int index) { ClosePage(index); });
    FPageList->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    LumoConnect(FPageList->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // The entries and enabled states must be brought up to date before the menu appears.
        BuildPageMenu();
        FPagePopupMenu->popup(FPageList->tabBar()->mapToGlobal(position));
    });
    FMainView->OnButtonClick = [this](TUIDesigner*, TUIButton* button) {
        // BuildMainView put the registry item into the tag, so the cast back relies on that type.
        OpenModule(static_cast<const TLumoFrameClassItem*>(button->Tag()));
    };
}

TMainFrame::~TMainFrame() = default;

void TMainFrame::DoCreate() {
    TBaseFrame::DoCreate();
    FPagesUpdateCount = 0;
    FBadgeImage = std::make_unique<TLumoBadgeImage>(ModuleImages());
    FFormApplyManager = std::make_unique<LumoFormApplyManagerNew::TLumoFormApplyNewManager>();
    LumoConnect(ModuleImages(), &TLumoImageList::Changed, this, &TMainFrame::RefreshModuleIcon);
}

void TMainFrame::DoDestroy() {
    FBadgeImage.reset();
    // The tabs' frames go before the lists that describe them.
    ++FPagesUpdateCount;
    // The raised count is not lowered again, so no frame is set up as the current tab changes
    // during the teardown. Tabs go from the last down to index 1, and the start page stays.
    // removeTab merely detaches the page, so it is deleted here, and the frame inside it goes
    // along as its child.
    while (FPageList->count() > 1) {
        QWidget* page = FPageList->widget(FPageList->count() - 1);
        FPageList->removeTab(FPageList->count() - 1);
        delete page;
    }
    FFrames.clear();
    FGroups.clear();
    FFormApplyManager.reset();
    TBaseFrame::DoDestroy();
}

// Closing the main frame needs the consent of every open tab. One refusal keeps it open, though
// tabs that were closed before the refusal stay closed.
void TMainFrame::DoCloseQuery(bool& canClose) { canClose = CloseAllPages(); }

void TMainFrame::InitUI() {
    TBaseFrame::InitUI();
    // The order matters: both lists are built from FGroups, and the badge looks for its module in
    // FGroups and for its button in the finished main view.
    DefineGroups();
    BuildNavBar();
    BuildMainView();
    // A count the server could not give stops the set-up there: the user hears of the failure,
    // and the form a session link names is not opened behind the message.
    if (!UpdateBadgeFromServer())
        return;
    OpenSessionLink();
}

void TMainFrame::DefineGroups() {
    TLumoFrameClassManager* registry = TLumoFrameClassManager::Instance();
    const QStringList groups = {QStringLiteral("稿件箱"),        QStringLiteral("工作流—锁授权"),
                                QStringLiteral("工作流—账号类"), QStringLiteral("查询"),
                                QStringLiteral("统计"),          QStringLiteral("管理")};
    for (int i = 0; i < groups.size(); ++i)
        registry->DefineGroup(groups.at(i), i);
    // The lists keep raw pointers to the items of FGroups, so filling it anew calls for rebuilding
    // both, as InitUI does.
    registry->ExtractFrameClassGroup(quint32(TLumoSessionManager::Instance()->UserModelRights()), FGroups);
}

void TMainFrame::BuildNavBar() {
    // Removing an item from the tool box does not delete its widget, so that is done by hand.
    // Emptying the bar first keeps a repeated build from doubling the groups.
    while (FNavBar->count() > 0) {
        QWidget* panel = FNavBar->widget(0);
        FNavBar->removeItem(0);
        delete panel;
    }
    QFont bold = FNavBar->font();
    bold.setBold(true);
    for (const auto& group : FGroups) {
        auto* list = new QListWidget(FNavBar);
        list->setObjectName(QStringLiteral("ipNavBarPanel"));
        list->setIconSize(ModuleImages()->ImageSize());
        list->setFrameShape(QFrame::NoFrame);
        for (const auto& item : group->Items()) {
            auto* entry = new QListWidgetItem(ModuleImages()->Icon(item->ImageIndex()), item->Name(), list);
            entry->setToolTip(item->Name());
            // Stored as an untyped pointer: readers must cast it back to TLumoFrameClassItem, and
            // the item has to outlive the entry.
            entry->setData(ItemRole, QVariant::fromValue(static_cast<void*>(item.get())));
            entry->setSizeHint(QSize(0, 48));
        }
        LumoConnect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* entry) {
            OpenModule(static_cast<const TLumoFrameClassItem*>(entry->data(ItemRole).value<void*>()));
        });
        const int index = FNavBar->addItem(list, group->Name());
        FNavBar->setItemToolTip(index, group->Name());
    }
    // Without a single group the bar would be blank, so a message takes its place. This panel is a
    // label, not a list, which RefreshModuleIcon has to allow for.
    if (FGroups.empty()) {
        auto* empty = new QLabel(QStringLiteral("您未被授权访问系统，请与系统管理员联系"), FNavBar);
        empty->setObjectName(QStringLiteral("lblNoRights"));
        empty->setTextFormat(Qt::PlainText);
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        const int index = FNavBar->addItem(empty, QStringLiteral("（空）"));
        FNavBar->setItemToolTip(index, QStringLiteral("您未被授权访问系统，请与系统管理员联系"));
    }
    FNavBar->setFont(bold);
}

void TMainFrame::BuildMainView() {
    FPageList->setTabIcon(0, PageIcon(TIconForm::StartPageImage));
    FMainView->BeginLayout();
    try {
        FMainView->Pages().Clear();
        for (const auto& group : FGroups) {
            TUIPage* page = FMainView->Pages().Add();
            page->Header().SetCaption(group->Name());
            for (const auto& item : group->Items()) {
                TUIButton* button = page->Buttons().Add();
                button->SetCaption(item->Name());
                button->SetPicture(ModuleImages()->Image(item->ImageIndex()));
                button->SetTag(item.get());
            }
        }
    } catch (...) {
        // EndLayout must match BeginLayout on the failure path too, before the exception travels
        // on.
        FMainView->EndLayout();
        throw;
    }
    FMainView->EndLayout();
    // Both counts are checked because a user may have no groups, and a group may have no items.
    if (FMainView->Pages().Count() > 0) {
        TUIPage* first = FMainView->Pages().Item(0);
        FMainView->SetActivePage(first);
        if (first->Buttons().Count() > 0)
            FMainView->SetActiveButton(first->Buttons().Item(0));
    }
}

bool TMainFrame::UpdateBadgeFromServer() {
    // Handled here rather than left to the caller: the main form still shows the signed-in user
    // and keeps the token once the main frame is up, whatever the count did.
    try {
        // A count of 0 is a success that needs no badge; False is kept for a failed request.
        const int count = FFormApplyManager->LoadUnApproval(TLumoSessionManager::Instance()->UserId()).NotApprovalCount;
        if (count > 0)
            ShowBadge(count);
        return true;
    } catch (const std::exception&) {
        // current_exception has to be taken inside the catch block, where the exception is still
        // being handled.
        ReportAfterUpdates(std::current_exception());
        return false;
    }
}

void TMainFrame::OpenSessionLink() {
    TLumoSessionManager* session = TLumoSessionManager::Instance();
    // Only a sign-in by session ID names a form to open; other kinds of sign-in end here on the
    // start page.
    if (session->UserLoginType() != ultSessionID)
        return;
    const TLumoSessionInfo& info = session->SessionInfo();
    // A form that no frame can show leaves just a line in the log, and the main frame stays
    // usable.
    if (!OpenApplyForm(info.ApplyType, info.ApplyChildType, info.ApplyId, info.ApplyMode, info.ApprovalNum, aemRemain))
        qWarning("No frame shows application forms of kind %d", int(info.ApplyType));
}

// Searches only the groups extracted for this user, so null also means that the module is not
// among the user's modules. The first match in group order wins.
const TLumoFrameClassItem* TMainFrame::FindModule(const QString& name) const {
    for (const auto& group : FGroups)
        if (TLumoFrameClassItem* item = group->FindItem(name))
            return item;
    return nullptr;
}

// The new count arrives in the message argument; a count of 0 takes the badge off. Other events
// are ignored.
void TMainFrame::NotifyEvent(QObject* sender, int event, int message) {
    Q_UNUSED(sender)
    if (event == LumoEventUnApprovalCount)
        ShowBadge(message);
}

void TMainFrame::ShowBadge(int count) {
    const TLumoFrameClassItem* inBox = FindModule(InBoxModuleName());
    if (!inBox)
        return;
    // Done for every count, before a new badge is made: going from 3 to 5 restores first and then
    // replaces, while going from 3 to 0 ends with the restoring.
    FBadgeImage->RestoreBadge();
    if (count > 0)
        FBadgeImage->ReplaceBadge(inBox->ImageIndex(), count);
    // The start page's buttons are given their picture here; the navigation bar is updated by
    // RefreshModuleIcon, which listens to the image list's Changed signal.
    for (int i = 0; i < FMainView->Pages().Count(); ++i) {
        TUIButtons& buttons = FMainView->Pages().Item(i)->Buttons();
        for (int j = 0; j < buttons.Count(); ++j)
            if (buttons.Item(j)->Tag() == inBox) {
                buttons.Item(j)->SetPicture(QPixmap());
                buttons.Item(j)->SetPicture(ModuleImages()->Image(inBox->ImageIndex()));
            }
    }
}

void TMainFrame::RefreshModuleIcon(int imageIndex) {
    for (int i = 0; i < FNavBar->count(); ++i) {
        // Null for the label shown to a user without modules; the inner loop's condition then
        // skips the panel.
        auto* list = qobject_cast<QListWidget*>(FNavBar->widget(i));
        for (int j = 0; list && j < list->count(); ++j) {
            auto* item = static_cast<const TLumoFrameClassItem*>(list->item(j)->data(ItemRole).value<void*>());
            // Modules may share a picture, so the search goes on after a match.
            if (item && item->ImageIndex() == imageIndex)
                list->item(j)->setIcon(ModuleImages()->Icon(imageIndex));
        }
    }
}

void TMainFrame::OpenModule(const TLumoFrameClassItem* item) {
    if (!item)
        return;
    auto* context = new TModuleContext(item->FrameClass(), item->FrameClassInfo());
    context->SetFrameTitlePopupMenu(FPagePopupMenu);
    // Neither this method nor OpenTab deletes the context; its release is left to this setting.
    context->SetFreeOnRelease(true);
    OpenTab(TBaseFrameClass::Of<TModuleFrame>(), context, item->ImageIndex(), item->Name());
}

void TMainFrame::EnterDetailFrame(const TBaseFrameClass& frameClass, const QString& title, TBaseFrameContext* context) {
    // A detail form has no registry item to take its description from, so one is made up with just
    // the title.
    TLumoFrameClassInfo info;
    info.ItemName = title;
    auto* moduleContext = new TModuleContext(frameClass, info);
    moduleContext->SetFrameContext(context);
    moduleContext->SetFrameTitlePopupMenu(FPagePopupMenu);
    moduleContext->SetFreeOnRelease(true);
    // The last argument marks a detail form, which OpenTab loads before it adds the tab.
    OpenTab(TBaseFrameClass::Of<TModuleFrame>(), moduleContext, TIconForm::DetailPageImage, title, true);
}

bool TMainFrame::LoadDetailFrame(TModuleFrame* frame) {
    // A stored form is loaded before its tab exists: one that cannot be loaded opens no blank tab.
    // Its box waits for the busy indicator of the main frame's set-up, which opens a session link.
    try {
        frame->UpdateUI();
    } catch (const std::exception&) {
        ReportAfterUpdates(std::current_exception());
        return false;
    }
    // Loading can fail in two ways: with an exception, caught above, or with a text that the inner
    // frame leaves in this property. A module frame without an inner frame counts as loaded.
    const QString failure = frame->Frame() ? frame->Frame()->property(LoadFailureProperty).toString() : QString();
    if (failure.isEmpty())
        return true;
    TBaseFrame::RunAfterUpdates([failure] { LumoPromptUtils::ShowInfo(failure); });
    return false;
}

void TMainFrame::OpenTab(const TBaseFrameClass& frameClass, TBaseFrameContext* context, int imageIndex,
                         const QString& title, bool detail) {
    // The hash code that tells tabs apart comes from the frame itself, so the frame is created
    // before the search for an open tab. The cast demands a TModuleFrame class, which both callers
    // pass.
    auto* frame = static_cast<TModuleFrame*>(frameClass.Create(nullptr, context));
    frame->setObjectName(QString());
    const QString hashCode = frame->FrameHashCode();
    for (const auto& info : FFrames) {
        // Title and hash code must both match, without regard to case: two forms with the same
        // title but different hash codes get a tab each. On a match the new frame is dropped and
        // the open tab comes to the front.
        if (info->Title.compare(title, Qt::CaseInsensitive) == 0 &&
            info->Frame->FrameHashCode().compare(hashCode, Qt::CaseInsensitive) == 0) {
            delete frame;
            FPageList->setCurrentWidget(info->Page);
            return;
        }
    }
    if (detail && !LoadDetailFrame(frame)) {
        // Nothing has been recorded yet and the frame has no parent, so deleting it undoes the
        // whole attempt.
        delete frame;
        return;
    }
    auto* page = NewPanel(nullptr, "advPage", QBoxLayout::TopToBottom);
    // The layout makes the page the frame's parent, and addTab later hands the page to the tab
    // widget; deleting the page therefore deletes both.
    BoxLayoutOf(page)->addWidget(frame);
    auto info = std::make_unique<TLumoFrameObjectInfo>();
    info->Frame = frame;
    info->ImageIndex = imageIndex;
    info->Page = page;
    info->Title = title;
    // Recorded before the tab can become current, because PageChanged finds the frame through
    // FFrames.
    FFrames.push_back(std::move(info));
    ++FPagesUpdateCount;
    FPageList->addTab(page, PageIcon(imageIndex), title);
    if (detail) // already set up and loaded: showing it needs no second round
        FPageList->setCurrentWidget(page);
    --FPagesUpdateCount;
    // For a module this is the change of tab that reaches PageChanged and runs UpdateUI. A detail
    // tab became current while the count was raised, so nothing changes here and its UpdateUI is
    // not repeated.
    FPageList->setCurrentWidget(page);
}

// Null for the start page, which has no record. The pointer is good until the record is erased
// from FFrames.
TLumoFrameObjectInfo* TMainFrame::FindFrameInfo(const QWidget* page) const {
    for (const auto& info : FFrames)
        if (info->Page == page)
            return info.get();
    return nullptr;
}

TModuleFrame* TMainFrame::ActiveFrame() const {
    const TLumoFrameObjectInfo* info = FindFrameInfo(FPageList->currentWidget());
    return info ? info->Frame : nullptr;
}

void TMainFrame::PageChanged(int index) {
    Q_UNUSED(index)
    if (FPagesUpdateCount != 0)
        return;
    // The start page has no frame, so switching to it updates nothing.
    if (TModuleFrame* frame = ActiveFrame())
        frame->UpdateUI();
}

void TMainFrame::BeginPagesUpdate() { ++FPagesUpdateCount; }

void TMainFrame::EndPagesUpdate(QWidget* activeBefore) {
    // Blocks may nest, as when CloseAllPages calls ClosePage, and only the outermost end reacts.
    // It makes up for the muted signals with one call if the current tab differs in the end. The
    // pointer is compared but not dereferenced, since CloseAllPages may pass a page it has
    // deleted.
    if (--FPagesUpdateCount == 0 && FPageList->currentWidget() != activeBefore)
        PageChanged(FPageList->currentIndex());
}

bool TMainFrame::ClosePage(int index) {
    QWidget* page = FPageList->widget(index);
    // widget() gives null for an index out of range.
    if (!page || page == FMainPage)
        return false;
    TLumoFrameObjectInfo* info = FindFrameInfo(page);
    // Asked before anything is changed, so a refusal leaves the tab and its record as they were.
    if (info && !info->Frame->CloseQuery())
        return false;
    FLastClosePageIndex = FPageList->currentIndex();
    QWidget* activeBefore = FPageList->currentWidget();
    BeginPagesUpdate();
    if (info)
        FFrames.erase(std::find_if(FFrames.begin(), FFrames.end(), [info](const auto& i) { return i.get() == info; }));
    // The record is already gone at this point, so no entry of FFrames points to the page when it
    // is deleted; info must not be used any more.
    FPageList->removeTab(index);
    delete page;
    const int n = FPageList->count();
    const int i = FLastClosePageIndex;
    // With four tabs, closing the current tab 1 leaves n = 3, and 1 < 2 selects index 0, the left
    // neighbour. Closing the current tab 3 fails that test and selects the new last tab, 2.
    FPageList->setCurrentIndex(i < n - 1 ? std::max(i - 1, 0) : n - 1);
    // Null cannot equal the new current page, so closing the active tab leads to an update of the
    // one that takes its place.
    EndPagesUpdate(activeBefore == page ? nullptr : activeBefore);
    return true;
}

bool TMainFrame::CloseAllPages() {
    QWidget* activeBefore = FPageList->currentWidget();
    BeginPagesUpdate();
    bool closed = true;
    while (FPageList->count() > 1) {
        // The start page cannot be closed, so the last tab is taken instead. With tabs 0 to 3 and
        // the start page current, the loop closes 3, 2 and 1. Each tab is current when its
        // CloseQuery runs, and each success lowers the count, which ends the loop.
        if (FPageList->currentIndex() <= 0)
            FPageList->setCurrentIndex(FPageList->count() - 1);
        if (!ClosePage(FPageList->currentIndex())) {
            // The tab that refused stays current, and the remaining tabs stay open.
            closed = false;
            break;
        }
    }
    EndPagesUpdate(activeBefore);
    return closed;
}

void TMainFrame::CloseOtherPages() {
    QWidget* keep = FPageList->currentWidget();
    BeginPagesUpdate();
    // Runs backwards, so removing a tab does not shift the indexes still to be visited; index 0,
    // the start page, is left out.
    for (int index = FPageList->count() - 1; index >= 1; --index) {
        if (FPageList->widget(index) == keep)
            continue;
        // Brings the tab to the front before its CloseQuery runs. ClosePage may select another tab
        // afterwards, so this is repeated in each round.
        FPageList->setCurrentIndex(index);
        if (!ClosePage(index))
            break;
    }
    // The kept tab comes back even after a refusal. As it was current at the start as well,
    // EndPagesUpdate finds no change and does not update it again.
    FPageList->setCurrentWidget(keep);
    EndPagesUpdate(keep);
}

// Makes a menu entry that copies the action's look once and passes its clicks on. Later changes to
// the action do not reach the entry, so BuildPageMenu sets the enabled state on both.
QAction* TMainFrame::MenuItemFor(QMenu* menu, const char* name, QAction* action) {
    auto* item = new QAction(action->icon(), action->text(), menu);
    item->setObjectName(QString::fromLatin1(name));
    item->setSeparator(action->isSeparator());
    item->setCheckable(action->isCheckable());
    LumoConnect(item, &QAction::triggered, action, &QAction::trigger);
    menu->addAction(item);
    return item;
}

void TMainFrame::FillPageEntries(QMenu* menu, QList<QAction*>& entries) {
    // The list holds just the entries made by an earlier call, so the menu's fixed items survive.
    // Old entries must go because their handlers may point to pages closed since.
    for (QAction* action : entries) {
        menu->removeAction(action);
        delete action;
    }
    entries.clear();
    for (const auto& info : FFrames) {
        auto* item = new QAction(PageIcon(info->ImageIndex), info->Title, menu);
        item->setObjectName(QStringLiteral("TLumoPageMenuItem"));
        item->setCheckable(true);
        item->setChecked(FPageList->currentWidget() == info->Page);
        // The handler captures the page pointer itself, as the record may be erased later. Both
        // menus are refilled before they open, so a clicked entry refers to a tab that was open at
        // that moment.
        QWidget* page = info->Page;
        LumoConnect(item, &QAction::triggered, this, [this, page] { FPageList->setCurrentWidget(page); });
        menu->addAction(item);
        entries << item;
    }
}

void TMainFrame::BuildPageMenu() {
    FillPageEntries(FPagePopupMenu, FPageMenuItems);
    const bool anyOpen = !FFrames.empty();
    FCloseAllAction->setEnabled(anyOpen);
    FCloseOtherAction->setEnabled(anyOpen);
    FCloseAllItem->setEnabled(anyOpen);
    // Stricter than the action: with the start page current the entry is disabled even if tabs are
    // open.
    FCloseOtherItem->setEnabled(anyOpen && FPageList->currentWidget() != FMainPage);
    FMainPageItem->setChecked(!anyOpen && FPageList->currentWidget() == FMainPage);
}
