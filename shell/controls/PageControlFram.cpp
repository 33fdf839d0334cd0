/*
 * Lets the user page through a list of records, and puts the bar back when the query for a page
 * fails. A navigation action moves the current page, hands it to the host's page event, and then
 * the display is refreshed from the current page, the record count and the page size. The host
 * supplies the record count; the number of pages and the enabled actions are worked out from it. A
 * query scope, alive while the host queries, returns the bar to the last displayed page if an
 * exception passes through it.
 */
#include "shell/controls/PageControlFram.h"

#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDialogUtils.h"
#include "shell/controls/LumoImageList.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {
QLabel* AddLabel(QWidget* parent, QHBoxLayout* layout, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return label;
}

QToolButton* AddButton(QWidget* parent, QHBoxLayout* layout, const char* name, QAction* action) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // The button takes its text, icon and enabled state from the action, so UpdateActions needs to
    // touch only the actions.
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    layout->addWidget(button);
    return button;
}
} // namespace

TPageControlFrame::TPageControlFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    // The group has to exist before the first AddAction call, which adds each new action to it.
    FacMain = new QActionGroup(this);
    FacMain->setObjectName(QStringLiteral("acMain"));
    FacMain->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    FacFirst = AddAction("acFirst", QStringLiteral("首页"), &TPageControlFrame::First);
    FacPrevious = AddAction("acPrevious", QStringLiteral("上一页"), &TPageControlFrame::Previous);
    FacNextPage = AddAction("acNextPage", QStringLiteral("下一页"), &TPageControlFrame::Next);
    FacLastPage = AddAction("acLastPage", QStringLiteral("末页"), &TPageControlFrame::Last);
    FacJump = AddAction("acJump", QStringLiteral("跳转"), &TPageControlFrame::Jump);
    // The navigation pictures, in the order of the four actions.
    FilMain = new TLumoImageList(QSize(16, 16), this);
    FilMain->setObjectName(QStringLiteral("ilMain"));
    const QList<QAction*> navigation{FacFirst, FacPrevious, FacNextPage, FacLastPage};
    const QList<QStyle::StandardPixmap> pictures{QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                                 QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
    for (int i = 0; i < navigation.size(); ++i)
        navigation.at(i)->setIcon(FilMain->Icon(FilMain->Add(style()->standardIcon(pictures.at(i)).pixmap(16, 16))));

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    outer->addWidget(pnlClient);
    // One row while the bar is wide enough; in a narrow host the page size goes on a second row
    // (PlaceCountPerPage), so no text of the bar is cut.
    auto* rows = new QVBoxLayout(pnlClient);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    auto* row = new QHBoxLayout;
    FTopRow = row;
    rows->addLayout(row);
    FBottomRow = new QHBoxLayout;
    FBottomRow->addStretch(1);
    rows->addLayout(FBottomRow);
    row->addStretch(1);
    AddButton(pnlClient, row, "btnFirst", FacFirst);
    AddButton(pnlClient, row, "btnPreviousPage", FacPrevious);
    AddLabel(pnlClient, row, "lbPage1", QStringLiteral("第"));
    FedtPageIndex = new QLineEdit(pnlClient);
    FedtPageIndex->setObjectName(QStringLiteral("edtPageIndex"));
    FedtPageIndex->setFixedWidth(50);
    FedtPageIndex->setAlignment(Qt::AlignCenter);
    row->addWidget(FedtPageIndex);
    LumoConnect(FedtPageIndex, &QLineEdit::returnPressed, FacJump, &QAction::trigger);
    FlbPage2 = AddLabel(pnlClient, row, "lbPage2", QString());
    AddButton(pnlClient, row, "btnNextPage", FacNextPage);
    AddButton(pnlClient, row, "btnLastPage", FacLastPage);
    FpnlCountPerPage = new QWidget(pnlClient);
    FpnlCountPerPage->setObjectName(QStringLiteral("pnlCountPerPage"));
    row->addWidget(FpnlCountPerPage);
    auto* countRow = new QHBoxLayout(FpnlCountPerPage);
    countRow->setContentsMargins(0, 0, 0, 0);
    AddLabel(FpnlCountPerPage, countRow, "lblPage3", QStringLiteral("每页"));
    FcbCountPerPage = new QComboBox(FpnlCountPerPage);
    FcbCountPerPage->setObjectName(QStringLiteral("cbCountPerPage"));
    FcbCountPerPage->addItems(
        {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100")});
    // Filling an empty combo box selects its first entry, 10. Clearing the choice makes
    // RecordCountPerPage fall back to 20, as the placeholder shows.
    FcbCountPerPage->setCurrentIndex(-1);
    FcbCountPerPage->setPlaceholderText(QStringLiteral("20")); // what an unchosen size means
    countRow->addWidget(FcbCountPerPage);
    // Not through acFirst: that action is disabled on page 1, where a new size must re-query too.
    LumoConnect(FcbCountPerPage, &QComboBox::activated, this, [this] {
        First();
        RefreshDisplay();
    });
    AddLabel(FpnlCountPerPage, countRow, "lblPage4", QStringLiteral("条"));
    RefreshDisplay();
}

// Width the bar needs with the page size beside the other widgets. The panel is counted apart,
// whichever row holds it now, so the answer does not depend on the present arrangement and the bar
// can return to one row when it widens.
int TPageControlFrame::OneRowWidth() const {
    // From the widgets' own hints: the row's cached hint lags behind a label's new text.
    int width = FpnlCountPerPage->sizeHint().width();
    // Starts at 1 for the page size panel; n widgets in a row have n - 1 gaps between them.
    int items = 1;
    for (int i = 0; i < FTopRow->count(); ++i) {
        const QWidget* widget = FTopRow->itemAt(i)->widget();
        if (widget && widget != FpnlCountPerPage && !widget->isHidden()) {
            width += qMax(widget->sizeHint().width(), widget->minimumWidth());
            ++items;
        }
    }
    return width + (items - 1) * qMax(0, FTopRow->spacing()) + 8; // the rows' margins, 4 on each side
}

// Moves the page size panel between the rows when the available width calls for it. Adding it to
// one row's layout takes it out of the other.
void TPageControlFrame::PlaceCountPerPage() {
    const bool wrap = width() < OneRowWidth();
    // Nothing is laid out again unless the arrangement changes; this runs on every resize and
    // every refresh, and updateGeometry below can itself lead to another resize.
    if (wrap == FCountPerPageWrapped)
        return;
    FCountPerPageWrapped = wrap;
    if (wrap)
        FBottomRow->addWidget(FpnlCountPerPage);
    else
        FTopRow->addWidget(FpnlCountPerPage);
    updateGeometry();
}

void TPageControlFrame::resizeEvent(QResizeEvent* event) {
    TBaseFrame::resizeEvent(event);
    PlaceCountPerPage();
}

QSize TPageControlFrame::minimumSizeHint() const {
    // As narrow as the first row alone: a narrower host puts the page size underneath.
    QSize size = TBaseFrame::minimumSizeHint();
    // Without this deduction the one-row layout would keep its full width as the minimum, and the
    // host could never make the bar narrow enough to wrap. Once wrapped, the panel no longer
    // widens the top row.
    if (!FCountPerPageWrapped)
        size.setWidth(size.width() - FTopRow->spacing() - FpnlCountPerPage->sizeHint().width());
    return size;
}

QAction* TPageControlFrame::AddAction(const char* name, const QString& text, void (TPageControlFrame::*run)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    FacMain->addAction(action);
    LumoConnect(action, &QAction::triggered, this, run);
    return action;
}

// Changes the state and the enabled actions only; the page box and the labels keep their old
// values until RefreshDisplay runs.
void TPageControlFrame::SetCurrentPage(int value) {
    FCurrentPage = value;
    UpdateActions();
}

void TPageControlFrame::SetRecordCount(int value) {
    FRecordCount = value;
    UpdateActions();
}

int TPageControlFrame::RecordCountPerPage() const {
    bool ok = false;
    const int size = FcbCountPerPage->currentIndex() >= 0 ? FcbCountPerPage->currentText().toInt(&ok) : 0;
    // An unchosen or unreadable size counts as 20, and the result is always above zero because
    // PageCount divides by it.
    return ok && size > 0 ? size : 20;
}

int TPageControlFrame::PageCount() const {
    const int size = RecordCountPerPage();
    // A partly filled last page counts as a page: at 20 per page, 100 records give 5 pages, 101
    // give 6, and 0 give none.
    return FRecordCount / size + (FRecordCount % size ? 1 : 0);
}

void TPageControlFrame::InitUI() {
    TComboBoxHelper::Bind(FcbCountPerPage, 0);
    RefreshDisplay();
}

void TPageControlFrame::DoUpdateUI() { RefreshDisplay(); }

void TPageControlFrame::RefreshDisplay() {
    const int size = RecordCountPerPage();
    const int pages = PageCount();
    setToolTip(QStringLiteral("共 %1 条记录，每页 %2 条；共 %3 页，当前第 %4 页")
                   .arg(FRecordCount)
                   .arg(size)
                   .arg(pages)
                   .arg(FCurrentPage));
    FedtPageIndex->setText(QString::number(FCurrentPage));
    // Remembers the page on display apart from FCurrentPage, which navigation changes before the
    // query has succeeded; TPageQueryScope goes back to this one.
    FShownPage = FCurrentPage;
    FlbPage2->setText(QStringLiteral("页，共 %1 页 %2 条").arg(pages).arg(FRecordCount));
    PlaceCountPerPage(); // a longer count may no longer fit one row
    UpdateActions();
}

void TPageControlFrame::UpdateActions() {
    const int pages = PageCount();
    // With no pages all four actions are off. If the count shrinks below the current page, say
    // page 5 with 40 records at 20 per page, forward is off while back stays on, so the user can
    // still return.
    const bool back = FCurrentPage >= 2 && pages > 0;
    const bool forward = FCurrentPage < pages && pages > 0;
    FacFirst->setEnabled(back);
    FacPrevious->setEnabled(back);
    FacNextPage->setEnabled(forward);
    FacLastPage->setEnabled(forward);
}

// The handler runs first, so the refresh shows whatever record count it has set. When the handler
// throws, UpdateUI is not reached.
void TPageControlFrame::Fire(int pageIndex, TPageActionType pageType) {
    FOnPageEvent(this, pageIndex, pageType);
    UpdateUI();
}

void TPageControlFrame::First() {
    if (!FOnPageEvent)
        return;
    FCurrentPage = 1;
    Fire(1, ptFirst);
}

void TPageControlFrame::Previous() {
    if (!FOnPageEvent)
        return;
    // No bound is checked here or in Next; the enabled state set by UpdateActions keeps the
    // actions from leaving the range of pages.
    --FCurrentPage;
    Fire(FCurrentPage, ptPrevious);
}

void TPageControlFrame::Next() {
    if (!FOnPageEvent)
        return;
    ++FCurrentPage;
    Fire(FCurrentPage, ptNext);
}

void TPageControlFrame::Last() {
    if (!FOnPageEvent)
        return;
    FCurrentPage = PageCount();
    Fire(FCurrentPage, ptLast);
}

void TPageControlFrame::Jump() {
    if (!FOnPageEvent)
        return;
    bool ok = false;
    const int page = FedtPageIndex->text().trimmed().toInt(&ok);
    // A page below 1 is as invalid as letters: no host can show page 0 or -3.
    if (!ok || page < 1) {
        FedtPageIndex->selectAll();
        LumoDialogUtils::ShowWarningBox(QStringLiteral("无效的输入"));
        return;
    }
    if (page > PageCount()) {
        FedtPageIndex->selectAll();
        LumoDialogUtils::ShowWarningBox(QStringLiteral("超过最大的页数，请重新输入！"));
        return;
    }
    // Entering the page already current raises no event, so it does not query again.
    if (page == FCurrentPage)
        return;
    // The handler gets the target page as its argument while FCurrentPage still holds the old one,
    // unlike in the other navigation methods. An exception from it therefore leaves FCurrentPage
    // unchanged.
    FOnPageEvent(this, page, ptJump);
    FCurrentPage = page;
    UpdateUI();
}

// Takes the displayed page, not the current one: after Next on page 3 the current page is already
// 4, and a failed query has to lead back to 3. A null pager is accepted, and then nothing is
// restored.
TPageQueryScope::TPageQueryScope(TPageControlFrame* APager)
    : FPager(APager), FShownPage(APager ? APager->ShownPage() : 1), FRecordCount(APager ? APager->RecordCount() : 0),
      FExceptions(std::uncaught_exceptions()) {}

TPageQueryScope::~TPageQueryScope() {
    // Only an exception raised since construction counts. A scope created while another exception
    // is already unwinding starts at 1, and leaving it normally still finds 1, so nothing is
    // restored.
    if (std::uncaught_exceptions() <= FExceptions || !FPager)
        return;
    try {
        // The restore steps run last added first, so each finds the state that held when it was
        // added. The pager follows them, and UpdateUI comes last to show the values put back.
        for (auto restore = FRestores.rbegin(); restore != FRestores.rend(); ++restore)
            (*restore)();
        FPager->SetCurrentPage(FShownPage);
        FPager->SetRecordCount(FRecordCount);
        FPager->UpdateUI();
    } catch (...) {
        // The query's own failure is the one that travels on.
    }
}
