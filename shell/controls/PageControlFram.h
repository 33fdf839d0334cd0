#pragma once

#include "shell/frames/BaseFram.h"

#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class TLumoImageList;

enum TPageActionType { ptFirst, ptLast, ptPrevious, ptNext, ptJump };
enum TPageAlignMethod { pamNone, pamLine, pamVertical };

// sender, the page to show (1-based), what the user did.
using TPageEvent = std::function<void(QObject* sender, int pageIndex, TPageActionType pageType)>;

// The paging bar of frames that show server results page by page. The host embeds it, sets
// OnPageEvent (fetch the page, then SetRecordCount with the server's total) and updates its UI:
//
//   FPager = CreateFrame<TPageControlFrame>(pnlBottom);
//   FPager->SetOnPageEvent([this](QObject*, int page, TPageActionType) { Query(page); });
//   ... FPager->SetRecordCount(total); FPager->UpdateUI();
class TPageControlFrame : public TBaseFrame {
    Q_OBJECT

public:
    int CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(int value);
    // The page the bar shows: a page button moves CurrentPage before its host has the page.
    int ShownPage() const { return FShownPage; }
    int PageCount() const;
    int RecordCount() const { return FRecordCount; }
    void SetRecordCount(int value);
    // The chosen page size; 20 when none is chosen.
    int RecordCountPerPage() const;
    TPageAlignMethod AlignMethod() const { return FAlignMethod; }
    void SetAlignMethod(TPageAlignMethod value) { FAlignMethod = value; }
    const TPageEvent& OnPageEvent() const { return FOnPageEvent; }
    void SetOnPageEvent(TPageEvent value) { FOnPageEvent = std::move(value); }

    QActionGroup* acMain() const { return FacMain; }
    QAction* acFirst() const { return FacFirst; }
    QAction* acPrevious() const { return FacPrevious; }
    QAction* acNextPage() const { return FacNextPage; }
    QAction* acLastPage() const { return FacLastPage; }
    QAction* acJump() const { return FacJump; }
    QLineEdit* edtPageIndex() const { return FedtPageIndex; }
    QComboBox* cbCountPerPage() const { return FcbCountPerPage; }
    QLabel* lbPage2() const { return FlbPage2; }
    QSize minimumSizeHint() const override;

protected:
    TPageControlFrame(QWidget* owner, TBaseFrameContext* context);
    void InitUI() override;
    void DoUpdateUI() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RefreshDisplay();
    // The width the bar needs to show everything on one row.
    int OneRowWidth() const;
    // The page size on the first row when it fits there, else on the second.
    void PlaceCountPerPage();
    void UpdateActions();
    void Fire(int pageIndex, TPageActionType pageType);
    void First();
    void Previous();
    void Next();
    void Last();
    void Jump();
    QAction* AddAction(const char* name, const QString& text, void (TPageControlFrame::*run)());

    int FCurrentPage = 1;
    int FShownPage = 1;
    int FRecordCount = 0;
    TPageAlignMethod FAlignMethod = pamLine;
    TPageEvent FOnPageEvent;

    QActionGroup* FacMain;
    QAction* FacFirst;
    QAction* FacPrevious;
    QAction* FacNextPage;
    QAction* FacLastPage;
    QAction* FacJump;
    QLineEdit* FedtPageIndex;
    QComboBox* FcbCountPerPage;
    QLabel* FlbPage2;
    QWidget* FpnlCountPerPage;
    QHBoxLayout* FTopRow;
    QHBoxLayout* FBottomRow;
    bool FCountPerPageWrapped = false;
    TLumoImageList* FilMain;
};

// Brackets a host's page query, from before its grid is emptied to after the pager is told the
// new total. The pager changes only with a server's answer: when the query leaves with an
// exception the pager shows the page and total it showed before (its page buttons go on from
// there), whatever the emptied grid holds now.
//
// The condition the pager pages goes with it: a host that keeps the condition of its last query
// names the fields that keep it when it opens the scope, before it takes in the current filter,
// so that a failed query puts them back too. The next page then compares the filter with the
// condition of the pages shown and, when they differ, starts the new filter at page 1 instead of
// going on at the old filter's page.
//
//   TPageQueryScope scope(FPageFrame, FOldSearchCondition);
//   ClearMemTable(...); manager->Query(..., total);
//   FPageFrame->SetRecordCount(total); FPageFrame->UpdateUI();
class TPageQueryScope {
public:
    explicit TPageQueryScope(TPageControlFrame* APager);
    // AKept as they are now come back when the query fails; they must outlive the scope.
    template <class... TKept> TPageQueryScope(TPageControlFrame* APager, TKept&... AKept) : TPageQueryScope(APager) {
        (Keep(AKept), ...);
    }
    ~TPageQueryScope();
    TPageQueryScope(const TPageQueryScope&) = delete;
    TPageQueryScope& operator=(const TPageQueryScope&) = delete;

private:
    template <class T> void Keep(T& AValue) {
        FRestores.push_back([&AValue, saved = AValue]() mutable { AValue = std::move(saved); });
    }

    QPointer<TPageControlFrame> FPager;
    int FShownPage;
    int FRecordCount;
    int FExceptions;
    std::vector<std::function<void()>> FRestores;
};
