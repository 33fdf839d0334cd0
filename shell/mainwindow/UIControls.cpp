/*
 * Lays out and paints pages of buttons in a scrollable area, either stacked one below the other or
 * as tabs, and turns mouse input into page and button clicks. A changed item or setting asks the
 * designer for a repaint or for a new layout; a layout pass computes the bounds of headers, pages
 * and buttons, then the scroll ranges, and repaints once. Bounds are viewport coordinates with the
 * scroll position already subtracted, so painting and hit testing use them directly, and scrolling
 * means laying out again. Two counters, FUpdateLock and FLayoutLock, hold back repaints and nested
 * layouts while a change is in progress.
 */
#include "shell/mainwindow/UIControls.h"

#include "shell/controls/LumoShownText.h"
#include "shell/frames/LumoConnect.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundHalf(double value) { return int(std::lround(value)); }
} // namespace

// ---- items ----------------------------------------------------------------------------------

void TUIControl::SetCaption(const QString& value) {
    // Group and menu names come from the server; the start view lays each one out as it paints.
    const QString shown = LumoShownLabel(value);
    // The comparison uses the converted text, so a different raw value that shows the same costs
    // no repaint.
    if (shown == FCaption)
        return;
    FCaption = shown;
    DoChange(false);
}

// Called for every item on each layout pass; the early return keeps unmoved items from asking for
// anything. During a pass run by EndLayout the requests of moved items are refused by the locks,
// and EndUpdate repaints the whole viewport instead.
void TUIControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    DoChange(false);
}

// An item without a designer just keeps its values. With one, either everything is laid out again
// or only the item's own rectangle is repainted.
void TUIControl::DoChange(bool allItems) {
    if (!FDesigner)
        return;
    if (allItems)
        FDesigner->LayoutChanged();
    else
        FDesigner->InvalidateRect(BoundsRect());
}

// A header's caption feeds the width shared by all headers, so even a change of this one item
// needs a new layout. The layout pass itself also gets here through SetBounds; AcquireLayout then
// refuses, which prevents recursion.
void TUIPageHeader::DoChange(bool allItems) {
    TUIControl::DoChange(allItems);
    if (FDesigner)
        FDesigner->LayoutChanged();
}

void TUIButton::SetPicture(const QPixmap& value) {
    FPicture = value;
    DoChange(false);
}

void TUIButton::SetTransparent(bool value) {
    if (value == FTransparent)
        return;
    FTransparent = value;
    DoChange(false);
}

// Centres the picture horizontally at the top of the button. A larger picture is shrunk with its
// proportions kept, a smaller one is never enlarged: 200x100 in a button of 100x80 becomes 100x50.
// With no picture the whole button area is returned.
QRect TUIButton::PictureRect() const {
    QSize size = FPicture.size();
    if (size.width() == 0 || size.height() == 0)
        size = QSize(Width(), Height());
    else if (size.width() > Width() || size.height() > Height())
        size = size.scaled(QSize(Width(), Height()), Qt::KeepAspectRatio);
    return QRect(Left() + (Width() - size.width()) / 2, Top(), size.width(), size.height());
}

// Paints from top to bottom, with y carrying the next free row: picture, line, caption. In lsText
// there is no picture, and a bullet stands before the caption. The hot button is drawn shifted by
// two pixels, so UpdateHitTest repaints two extra pixels on the left and top.
void TUIButton::Paint(QPainter& canvas, TUIDesigner* designer) {
    TUIButtonSetting& setting = designer->ButtonSetting();
    const bool hot = designer->HotButton() == this;
    const bool text = designer->LayoutStyle() == lsText;
    int y = Top();
    if (!text) {
        QRect picture = PictureRect();
        if (hot)
            picture.translate(-2, -2);
        if (!FPicture.isNull())
            canvas.drawPixmap(picture, FPicture);
        // bottom() is the last row of the picture, hence the 1. For a hot button the picture has
        // already moved, so the line below it moves up by two as well.
        y = picture.bottom() + 1;
    }
    if (Caption().isEmpty())
        return;
    QFont font = setting.Font();
    QColor color = setting.FontColor();
    if (hot) {
        font.setUnderline(true);
        color = setting.BulletHotColor();
    }
    canvas.setFont(font);
    canvas.setPen(color);
    y += 2;
    if (!text) {
        setting.HeaderLine().DrawGradient(&canvas, QRect(Left(), y, Width(), setting.HeaderLineWidth()));
        QRect captionRect(QPoint(Left(), y + setting.HeaderLineWidth() + 2),
                          QPoint(Left() + Width() - 1, Top() + Height() - 1));
        if (hot)
            captionRect.translate(0, -2);
        TGraphics::DrawText(canvas, captionRect, Caption(), taCenter, true, false, tlCenter, true, false);
    } else {
        // Always 6 pixels wide, and 6 high from a button height of 6 on: at height 20 the rows run
        // from y + 7 to y + 12. QRect includes both corner points, which is why 1 is taken off.
        const QRect bullet(QPoint(Left(), y + (Height() - 6) / 2), QPoint(Left() + 5, y + (Height() + 6) / 2 - 1));
        canvas.fillRect(bullet, hot ? setting.BulletHotColor() : setting.BulletColor());
        // The caption starts 12 pixels in: 6 for the bullet and 6 of gap. CalcOptimalButtonWidth
        // adds the same 12, so the two must change together.
        const QRect captionRect(QPoint(Left() + 12, y), QPoint(Left() + Width() - 1, Top() + Height() - 1));
        TGraphics::DrawText(canvas, captionRect, Caption(), taLeftJustify, true, false, tlCenter, true, false);
    }
}

void TUIPageHeader::Paint(QPainter& canvas, TUIDesigner* designer) {
    if (Caption().isEmpty())
        return;
    TUIPageSetting& setting = designer->PageSetting();
    QRect r = BoundsRect();
    const int h = r.height();
    // Two thirds of the height stay free of text for the slanted edge; CalcOptimalHeaderWidth
    // reserves the same amount.
    r.setRight(r.right() - RoundHalf(h * 2.0 / 3));
    const bool selected = designer->LayoutStyle() == lsTabs && designer->ActivePage() == FPage;
    TAlignment alignment = taLeftJustify;
    if (setting.PageHeaderBox()) {
        const QColor color = selected ? setting.PageHeaderSelectedColor() : setting.PageHeaderColor();
        canvas.setBrush(color);
        canvas.setPen(color);
        const int right = r.right() + 1;
        const int bottom = r.bottom() + 1;
        QPolygon tab;
        // The right edge slants outwards and ends beyond the header's bounds. For a header at 0
        // with width 120 and height 24, the top ends at 104 and the bottom at 136, so the tab
        // reaches 16 pixels into what follows.
        tab << QPoint(r.left(), r.top() + 2) << QPoint(r.left() + 2, r.top()) << QPoint(right, r.top())
            << QPoint(right + RoundHalf(h * 4.0 / 3), bottom) << QPoint(r.left(), bottom);
        canvas.drawPolygon(tab);
        alignment = taCenter;
    }
    canvas.setBrush(Qt::NoBrush);
    canvas.setFont(selected ? setting.SelectedFont() : setting.Font());
    canvas.setPen(selected ? setting.SelectedFontColor() : setting.FontColor());
    TGraphics::DrawText(canvas, r, Caption(), alignment, true, false, tlCenter, true, false);
}

// Each button is allocated on its own, so the returned pointer stays valid while the list grows
// and until the button is deleted or the list cleared.
TUIButton* TUIButtons::Add() {
    FItems.push_back(std::make_unique<TUIButton>(FDesigner));
    if (FDesigner)
        FDesigner->LayoutChanged();
    return FItems.back().get();
}

// The index must lie between 0 and Count() - 1; erase does not check it.
void TUIButtons::Delete(int index) {
    FItems.erase(FItems.begin() + index);
    if (FDesigner)
        FDesigner->LayoutChanged();
}

void TUIButtons::Clear() {
    FItems.clear();
    if (FDesigner)
        FDesigner->LayoutChanged();
}

// The header gets its page so that it can tell, when painting, whether it belongs to the active
// one.
TUIPage::TUIPage(TUIDesigner* designer) : TUIControl(designer), FButtons(designer), FHeader(designer, this) {}

QRect TUIPage::ClientRect() const {
    const TUIPageSetting& s = FDesigner->PageSetting();
    return BoundsRect().adjusted(s.PageLeftMargin(), s.PageTopMargin(), -s.PageRightMargin(), -s.PageBottomMargin());
}

// The width that SetButtonAtrributes divides into columns: a page of 500 with side margins of 10
// leaves 480.
int TUIPage::ClientWidth() const {
    const TUIPageSetting& s = FDesigner->PageSetting();
    return Width() - s.PageLeftMargin() - s.PageRightMargin();
}

int TUIPage::ClientHeight() const {
    const TUIPageSetting& s = FDesigner->PageSetting();
    return Height() - s.PageTopMargin() - s.PageBottomMargin();
}

void TUIPage::Paint(QPainter& canvas, TUIDesigner* designer) {
    // The header comes before the test below, because the tabs of inactive pages must stay visible
    // while their buttons do not.
    FHeader.Paint(canvas, designer);
    if (designer->LayoutStyle() == lsTabs && designer->ActivePage() != this)
        return;
    TUIPageSetting& s = designer->PageSetting();
    s.HeaderLine().DrawGradient(&canvas, QRect(Left(), Top(), Width(), s.HeaderLineWidth()));
    // Fills the strip between the header line and the first button row. With a line of 1 and a top
    // margin of 8 it covers the rows Top + 1 to Top + 7, and the buttons start at Top + 8.
    s.PageBackground().DrawGradient(&canvas,
                                    QRect(Left(), Top() + s.HeaderLineWidth(), Width(), s.PageTopMargin() - 1));
    for (int i = 0; i < FButtons.Count(); ++i)
        FButtons.Item(i)->Paint(canvas, designer);
}

// The layout lock delays the work until the page is in the list and an active page exists. The
// first page becomes active by direct assignment, without SetActivePage and its extra layout
// request.
TUIPage* TUIPages::Add() {
    FDesigner->BeginLayout();
    FItems.push_back(std::make_unique<TUIPage>(FDesigner));
    TUIPage* page = FItems.back().get();
    if (!FDesigner->ActivePage())
        FDesigner->FActivePage = page;
    FDesigner->EndLayout();
    return page;
}

int TUIPages::IndexOf(const TUIPage* page) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == page)
            return int(i);
    return -1;
}

// The designer holds plain pointers to pages and buttons, so those to this page and its buttons
// are replaced or cleared before erase frees them. DoPageRemoved has to come first, as it looks
// for a neighbour while the page is still in the list. An index out of range throws from at().
void TUIPages::Delete(int index) {
    TUIPage* page = FItems.at(size_t(index)).get();
    FDesigner->DoPageRemoved(page);
    if (FDesigner->FHotPage == page)
        FDesigner->FHotPage = nullptr;
    for (int i = 0; i < page->Buttons().Count(); ++i) {
        if (FDesigner->FHotButton == page->Buttons().Item(i))
            FDesigner->FHotButton = nullptr;
        if (FDesigner->FActiveButton == page->Buttons().Item(i))
            FDesigner->FActiveButton = nullptr;
    }
    FItems.erase(FItems.begin() + index);
    FDesigner->LayoutChanged();
}

// Deletes from the back under one layout lock, so the layout requests made by Delete are refused
// and a single pass runs at the end. If the last of three pages is active, the active page moves
// to the second, then to the first, then to null.
void TUIPages::Clear() {
    FDesigner->BeginLayout();
    while (!FItems.empty())
        Delete(Count() - 1);
    FDesigner->EndLayout();
}

// ---- settings -------------------------------------------------------------------------------

TUIPageSetting::TUIPageSetting(TUIDesigner* owner) : FOwner(owner) {
    // The designer's font is copied once, here; a later change of it does not reach the page
    // captions, unlike TUIButtonSetting::Font().
    FFont = owner ? owner->font() : QFont();
    FSelectedFont = FFont;
    FHeaderLine.SetBeginColor(QColor(97, 134, 194));
    FHeaderLine.SetEndColor(QColor(97, 134, 194));
    FPageBackground.SetBeginColor(QColor(183, 200, 223));
    FPageBackground.SetEndColor(Qt::white);
    if (owner) {
        // Connected after the initial colours are set, so setting those asks for no repaint. A
        // gradient has no influence on bounds, so CheckUpdate is enough.
        LumoConnect(&FHeaderLine, &TGradient::ChangeParameter, owner, &TUIDesigner::CheckUpdate);
        LumoConnect(&FPageBackground, &TGradient::ChangeParameter, owner, &TUIDesigner::CheckUpdate);
    }
}

// Defines one setter, which ignores an equal value and then calls Effect on the owner, if there is
// one. The ButtonWidth entry, for example, becomes SetButtonWidth, which stores FButtonWidth and
// calls LayoutChanged. CheckUpdate repaints with the present bounds; LayoutChanged computes them
// again first.
#define LUMO_SETTING(Class, Name, Type, Effect)                                                                        \
    void Class::Set##Name(Type value) {                                                                                \
        if (F##Name == value)                                                                                          \
            return;                                                                                                    \
        F##Name = value;                                                                                               \
        if (FOwner)                                                                                                    \
            FOwner->Effect();                                                                                          \
    }

LUMO_SETTING(TUIPageSetting, HeaderLineWidth, int, CheckUpdate)
LUMO_SETTING(TUIPageSetting, Font, const QFont&, LayoutChanged)
LUMO_SETTING(TUIPageSetting, FontColor, const QColor&, LayoutChanged)
LUMO_SETTING(TUIPageSetting, SelectedFont, const QFont&, LayoutChanged)
LUMO_SETTING(TUIPageSetting, SelectedFontColor, const QColor&, LayoutChanged)
LUMO_SETTING(TUIPageSetting, PageHeaderHeight, int, CheckUpdate)
LUMO_SETTING(TUIPageSetting, PageHeaderWidth, int, CheckUpdate)
LUMO_SETTING(TUIPageSetting, PageHeaderColor, const QColor&, CheckUpdate)
LUMO_SETTING(TUIPageSetting, PageHeaderSelectedColor, const QColor&, CheckUpdate)
LUMO_SETTING(TUIPageSetting, PageHeaderBox, bool, LayoutChanged)
LUMO_SETTING(TUIPageSetting, PageHeaderMargin, int, LayoutChanged)
LUMO_SETTING(TUIPageSetting, PageHeaderHorzSpace, int, LayoutChanged)
LUMO_SETTING(TUIButtonSetting, FontColor, const QColor&, LayoutChanged)
LUMO_SETTING(TUIButtonSetting, ButtonHorzSpace, int, LayoutChanged)
LUMO_SETTING(TUIButtonSetting, ButtonWidth, int, LayoutChanged)
LUMO_SETTING(TUIButtonSetting, ButtonVertSpace, int, LayoutChanged)
LUMO_SETTING(TUIButtonSetting, ButtonHeight, int, LayoutChanged)
LUMO_SETTING(TUIButtonSetting, HeaderLineWidth, int, CheckUpdate)
LUMO_SETTING(TUIButtonSetting, BulletColor, const QColor&, LayoutChanged)
#undef LUMO_SETTING

void TUIPageSetting::SetPageMargins(int left, int top, int right, int bottom) {
    // The four margins are stored together so that a change of all of them costs one layout, not
    // four.
    FPageLeftMargin = left;
    FPageTopMargin = top;
    FPageRightMargin = right;
    FPageBottomMargin = bottom;
    if (FOwner)
        FOwner->LayoutChanged();
}

TUIButtonSetting::TUIButtonSetting(TUIDesigner* owner) : FOwner(owner) {
    FHeaderLine.SetBeginColor(Qt::white);
    FHeaderLine.SetEndColor(QColor(183, 200, 223));
    if (owner)
        LumoConnect(&FHeaderLine, &TGradient::ChangeParameter, owner, &TUIDesigner::CheckUpdate);
}

// Follows the designer's font until SetFont is called, so a later change of that font is picked up
// at the next layout or paint.
QFont TUIButtonSetting::Font() const {
    if (!FFontAssigned && FOwner)
        return FOwner->font();
    return FFont;
}

void TUIButtonSetting::SetFont(const QFont& value) {
    // The flag, not the value, ends the following: setting a font equal to the designer's also
    // fixes it.
    FFontAssigned = true;
    FFont = value;
    if (FOwner)
        FOwner->LayoutChanged();
}

// ---- the designer ---------------------------------------------------------------------------

TUIDesigner::TUIDesigner(QWidget* parent) : QAbstractScrollArea(parent) {
    // The settings are created before the pages because layout and painting read them without a
    // null check.
    FButtonSetting = std::make_unique<TUIButtonSetting>(this);
    FPageSetting = std::make_unique<TUIPageSetting>(this);
    FPages = std::make_unique<TUIPages>(this);
    // Without tracking, move events would arrive only with a button held down, and the hot button
    // and the cursor would not follow the mouse.
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport itself, so an automatic fill would be wasted.
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // One ScrollLine step is 12 pixels, so a wheel event on a system set to 3 lines moves the view
    // by 36.
    verticalScrollBar()->setSingleStep(12);
    horizontalScrollBar()->setSingleStep(12);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// FDestroying stops repaints and layouts before anything is freed, and the pointers into the pages
// are cleared before the pages go. The pages are released here, while the rest of the designer
// still exists.
TUIDesigner::~TUIDesigner() {
    FDestroying = true;
    FHotButton = nullptr;
    FActiveButton = nullptr;
    FActivePage = nullptr;
    FPages.reset();
}

void TUIDesigner::SetLayoutStyle(TLayoutStyle value) {
    if (value == FLayoutStyle)
        return;
    FLayoutStyle = value;
    LayoutChanged();
}

void TUIDesigner::SetMargins(int left, int top, int right, int bottom) {
    FLeftMargin = left;
    FTopMargin = top;
    FRightMargin = right;
    FBottomMargin = bottom;
    LayoutChanged();
}

void TUIDesigner::SetScrollBars(TUIScrollStyle value) {
    FScrollBars = value;
    const bool horizontal = value == ssHorizontal || value == ssBoth;
    const bool vertical = value == ssVertical || value == ssBoth;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    LayoutChanged();
}

void TUIDesigner::SetBackground(const QPixmap& value) {
    FBackground = value;
    CheckUpdate();
}

// Stores the number and repaints; it does not choose a page, which is what SetActivePage does.
void TUIDesigner::SetPageIndex(int value) {
    if (value == FPageIndex)
        return;
    FPageIndex = value;
    CheckUpdate();
}

// In tabs the switch also runs a layout, which drops the hot button of the page that is now
// hidden. OnPageClick is not called from here, so code can change the page without causing a
// click.
void TUIDesigner::SetActivePage(TUIPage* value) {
    if (value == FActivePage)
        return;
    FActivePage = value;
    if (FLayoutStyle == lsTabs)
        LayoutChanged();
    CheckUpdate();
}

void TUIDesigner::SetActiveButton(TUIButton* value) {
    if (value == FActiveButton)
        return;
    FActiveButton = value;
    CheckUpdate();
}

// Calls may be nested; repaints stay off until as many EndUpdate calls have followed. A
// LayoutChanged made in between is refused and not remembered, so changes that need a layout
// belong between BeginLayout and EndLayout.
void TUIDesigner::BeginUpdate() { ++FUpdateLock; }

void TUIDesigner::EndUpdate() {
    // A surplus call leaves the counter at 0 instead of making it negative, which would block
    // repaints.
    if (FUpdateLock > 0)
        --FUpdateLock;
    CheckUpdate();
}

void TUIDesigner::CheckUpdate() {
    if (FUpdateLock == 0 && !FLockUpdate && !FDestroying)
        viewport()->update();
}

void TUIDesigner::InvalidateRect(const QRect& rect) {
    if (FUpdateLock == 0 && !FLockUpdate && !FDestroying)
        viewport()->update(rect);
}

// Holds back repaints as well as layouts, so half-moved items are never drawn. The hot button is
// forgotten because its bounds may change; the next hit test finds it again.
void TUIDesigner::BeginLayout() {
    BeginUpdate();
    FHotButton = nullptr;
    ++FLayoutLock;
}

void TUIDesigner::EndLayout() {
    if (FLayoutLock == 0)
        return;
    // The destructor releases both locks even if UpdateLayout throws. It runs after the layout, so
    // requests made by moved items are still refused during the pass, and the repaint comes last.
    struct TClose {
        TUIDesigner* D;
        ~TClose() {
            --D->FLayoutLock;
            D->EndUpdate();
        }
    } close{this};
    // Only the outermost call lays out: with two nested pairs the inner call sees 2 and merely
    // releases its locks.
    if (FLayoutLock == 1)
        UpdateLayout();
}

// Refuses under either lock. The refusal also breaks the loop from a layout to a header's
// SetBounds and back to LayoutChanged.
bool TUIDesigner::AcquireLayout() {
    if (FUpdateLock != 0 || FLayoutLock != 0)
        return false;
    BeginLayout();
    return true;
}

void TUIDesigner::LayoutChanged() {
    if (AcquireLayout())
        EndLayout();
}

void TUIDesigner::UpdateLayout() {
    if (FDestroying)
        return;
    ++FLayoutCount;
    if (FPages->Count() > 0)
        SetPageAttributes();
    UpdateScrollBars();
}

// The configured height is a minimum. With a font height of 15 and boxes the text needs 23, which
// wins over a setting of 20; without boxes the 20 stands.
int TUIDesigner::CalcOptimalHeaderHeight() const {
    const QFontMetrics metrics(FPageSetting->Font());
    return std::max(FPageSetting->PageHeaderHeight(), metrics.height() + (FPageSetting->PageHeaderBox() ? 8 : 0));
}

// All headers share the width of the widest. A caption of 60 pixels under a header height of 24
// needs 60 + 8 + 16 = 84, where the 16 is the part Paint keeps for the slanted edge.
int TUIDesigner::CalcOptimalHeaderWidth() const {
    const QFontMetrics metrics(FPageSetting->Font());
    const int hh = CalcOptimalHeaderHeight();
    int width = FPageSetting->PageHeaderWidth();
    for (int i = 0; i < FPages->Count(); ++i)
        width = std::max(width,
                         RoundHalf(metrics.horizontalAdvance(FPages->Item(i)->Header().Caption()) + 8 + hh * 2.0 / 3));
    return width;
}

// Measures the buttons of all pages, not of one, so that every page starts from the same column
// width. A widest caption of 90 gives 102, unless the ButtonWidth setting is larger.
int TUIDesigner::CalcOptimalButtonWidth() const {
    const QFontMetrics metrics(FButtonSetting->Font());
    int widest = 0;
    for (int i = 0; i < FPages->Count(); ++i) {
        const TUIButtons& buttons = FPages->Item(i)->Buttons();
        for (int j = 0; j < buttons.Count(); ++j)
            widest = std::max(widest, metrics.horizontalAdvance(buttons.Item(j)->Caption()));
    }
    return std::max(widest + 12, FButtonSetting->ButtonWidth());
}

void TUIDesigner::SetPageAttributes() {
    const int hh = CalcOptimalHeaderHeight();
    const int hw = CalcOptimalHeaderWidth();
    const int clientWidth = viewport()->width();
    const int l = FLeftMargin - FPosition.x();
    int t = FTopMargin - FPosition.y();
    // The left edge moves with the scroll position while the right edge stays put. With a viewport
    // of 800 and side margins of 10, position 0 gives l = 10 and w = 780; position 50 gives l =
    // -40 and w = 830, both ending at 790.
    const int w = clientWidth - FRightMargin - l;
    if (FLayoutStyle == lsTabs) {
        int e = l;
        for (int i = 0; i < FPages->Count(); ++i) {
            TUIPage* page = FPages->Item(i);
            page->Header().SetBounds(e, t, hw, hh);
            page->SetBounds(l, t + hh + FPageSetting->PageHeaderMargin(), w, page->Height());
            SetButtonAtrributes(i);
            e += hw + FPageSetting->PageHeaderHorzSpace();
        }
        // Adding the scroll position back gives the extent of the tab row independent of how far
        // it is scrolled.
        FMaxPosition = QPoint(e + FPosition.x(), FTopMargin);
        return;
    }
    for (int i = 0; i < FPages->Count(); ++i) {
        TUIPage* page = FPages->Item(i);
        page->Header().SetBounds(l, t, hw, hh);
        page->SetBounds(l, t + hh + FPageSetting->PageHeaderMargin(), w, page->Height());
        SetButtonAtrributes(i);
        // Read only after SetButtonAtrributes, which has just set the page's height from its
        // button rows; before that the height is the one of the last pass.
        t = page->Top() + page->Height();
    }
    FMaxPosition = QPoint(clientWidth - FRightMargin - l + FPosition.x(), t + FPosition.y());
}

void TUIDesigner::SetButtonAtrributes(int APageIndex) {
    TUIPage* page = FPages->Item(APageIndex);
    TUIButtons& buttons = page->Buttons();
    int bw = FButtonSetting->ButtonWidth();
    int bh = FButtonSetting->ButtonHeight();
    if (FLayoutStyle == lsText) {
        bw = CalcOptimalButtonWidth();
        bh = QFontMetrics(FButtonSetting->Font()).height() + 8;
    }
    const int cw = page->ClientWidth();
    const int hs = FButtonSetting->ButtonHorzSpace();
    // Counts the columns that fit and shares the leftover among them. With cw 500, hs 10 and bw
    // 110, n is 510 / 120 = 4, the leftover is 30, and each button gains 7 to become 117. If not
    // even one fits, n is 0, the width stays and the division is skipped.
    const int n = (cw + hs) / (bw + hs);
    if (n > 0)
        bw += (cw + hs - n * (bw + hs)) / n;
    const int left = page->Left() + FPageSetting->PageLeftMargin();
    int x = left;
    int y = page->Top() + FPageSetting->PageTopMargin();
    for (int i = 0; i < buttons.Count(); ++i) {
        buttons.Item(i)->SetBounds(x, y, bw, bh);
        x += bw + hs;
        // A new row starts only if another button follows, so y ends on the last row in use and
        // the height below counts no empty row.
        if (x + bw > page->Left() + page->Width() && i + 1 < buttons.Count()) {
            x = left;
            y += bh + FButtonSetting->ButtonVertSpace();
        }
    }
    // With a top margin of 30, a button height of 80 and a spacing of 10, two rows give 120 + 80 +
    // 10 = 210. A page without buttons still gets the height of one row, 120.
    page->SetBounds(page->Left(), page->Top(), page->Width(), y - page->Top() + bh + FButtonSetting->ButtonVertSpace());
}

bool TUIDesigner::NeedsVerticalBar() const {
    return (FScrollBars == ssVertical || FScrollBars == ssBoth) && FMaxPosition.y() > viewport()->height();
}

void TUIDesigner::UpdateScrollBars() {
    if (FScrollBars == ssNone || FSettingScrollBars)
        return;
    // Setting a bar's value calls scrollContentsBy at once; the flag makes it return, so the new
    // position is applied in one go at the end.
    FSettingScrollBars = true;
    const bool horizontal = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool vertical = FScrollBars == ssVertical || FScrollBars == ssBoth;
    QPoint position = FPosition;
    if (horizontal) {
        const int range = std::max(FMaxPosition.x() - viewport()->width(), 0);
        horizontalScrollBar()->setRange(0, range);
        horizontalScrollBar()->setPageStep(viewport()->width());
        if (range == 0)
            position.setX(0);
    }
    if (vertical) {
        const int range = std::max(FMaxPosition.y() - viewport()->height(), 0);
        verticalScrollBar()->setRange(0, range);
        verticalScrollBar()->setPageStep(viewport()->height());
        if (range == 0)
            position.setY(0);
        // Pulls the view back when the content has shrunk: position 300 with a range of 120
        // becomes 120.
        position.setY(std::min(position.y(), range));
    }
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
    FSettingScrollBars = false;
    // The bounds were computed for the old position, so they are computed again. SetPageAttributes
    // is called directly because UpdateLayout would come back here.
    if (position != FPosition) {
        FPosition = position;
        if (FPages->Count() > 0)
            SetPageAttributes();
    }
}

// The flag silences scrollContentsBy for both bars, so the return to the origin costs one layout
// instead of up to two.
void TUIDesigner::ResetScrollBar() {
    FPosition = QPoint(0, 0);
    FSettingScrollBars = true;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    FSettingScrollBars = false;
    LayoutChanged();
}

// Moves the bar, and the bar's new value reaches the content through scrollContentsBy. The slider
// keeps within its range, so a step at either end does nothing.
void TUIDesigner::ScrollLine(bool down) {
    if (!NeedsVerticalBar())
        return;
    verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderSingleStepAdd
                                            : QAbstractSlider::SliderSingleStepSub);
}

void TUIDesigner::scrollContentsBy(int dx, int dy) {
    Q_UNUSED(dx)
    Q_UNUSED(dy)
    if (FSettingScrollBars)
        return;
    // Takes the absolute values of the bars rather than the deltas, so FPosition cannot drift from
    // them.
    const QPoint position(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (position == FPosition)
        return;
    FPosition = position;
    // This pair is used instead of LayoutChanged because it also lays out while only an update
    // lock is held. Inside an outer BeginLayout the work waits for the outer EndLayout.
    BeginLayout();
    EndLayout();
    viewport()->update();
}

// Sets FState, FHotPage and FHotButton for a point. FHotPage is set only over a header; over a
// button it is null.
void TUIDesigner::UpdateHitTest(const QPoint& point) {
    FState = usNone;
    if (FPages->Count() == 0)
        return;
    TUIPage* pageCandidate = nullptr;
    TUIButton* buttonCandidate = nullptr;
    for (int i = 0; i < FPages->Count() && FState == usNone; ++i) {
        TUIPage* page = FPages->Item(i);
        // In the stacked layout, pages that end above the point are skipped: one with Top 100 and
        // height 200 covers the rows up to 299, so 300 is past it. Tabs are exempt, since their
        // headers lie above the page area.
        if (page->Top() + page->Height() <= point.y() && FLayoutStyle != lsTabs)
            continue;
        if (page->Header().BoundsRect().contains(point)) {
            FState = usPageHeader;
            pageCandidate = page;
            break;
        }
        // In tabs all pages occupy the same area, so only the active one may answer for its
        // buttons. The header test comes earlier so that the other tabs can still be hit.
        if (FLayoutStyle == lsTabs && page != FActivePage)
            continue;
        for (int j = 0; j < page->Buttons().Count(); ++j) {
            TUIButton* button = page->Buttons().Item(j);
            if (button->BoundsRect().contains(point)) {
                FState = usButton;
                buttonCandidate = button;
                break;
            }
        }
    }
    FHotPage = pageCandidate;
    if (buttonCandidate != FHotButton) {
        if (FHotButton)
            InvalidateRect(FHotButton->BoundsRect().adjusted(-2, -2, 0, 0));
        FHotButton = buttonCandidate;
        if (FHotButton)
            InvalidateRect(FHotButton->BoundsRect().adjusted(-2, -2, 0, 0));
    }
}

// A header gets the hand only in tabs, where clicking it switches what is shown.
void TUIDesigner::UpdateCursor() {
    UpdateHitTest(FHitTest);
    const bool hand = FState == usButton || (FState == usPageHeader && FLayoutStyle == lsTabs);
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TUIDesigner::mouseMoveEvent(QMouseEvent* event) {
    QAbstractScrollArea::mouseMoveEvent(event);
    FHitTest = event->position().toPoint();
    UpdateCursor();
}

void TUIDesigner::mousePressEvent(QMouseEvent* event) {
    QAbstractScrollArea::mousePressEvent(event);
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    if (FPages->Count() == 0 || event->button() != Qt::LeftButton)
        return;
    // Tests again at the press position, because a layout since the last move may have cleared the
    // hot button.
    UpdateHitTest(event->position().toPoint());
    if (FState == usPageHeader && FHotPage) {
        TUIPage* page = FHotPage;
        // The page becomes active before the handler runs, so the handler already sees it as
        // ActivePage. A click on the page that is already active still reaches the handler.
        SetActivePage(page);
        DoPageClick(page);
    } else if (FState == usButton && FHotButton) {
        DoButtonClick(FHotButton);
    }
}

void TUIDesigner::wheelEvent(QWheelEvent* event) {
    // Every wheel notch (or touch-pad movement) scrolls the system's line count, whatever its size.
    const int lines = QApplication::wheelScrollLines();
    const int delta = event->angleDelta().y();
    // Accepted even when there is nothing to scroll, so the wheel does not move a parent widget
    // instead.
    event->accept();
    if (lines < 1 || delta == 0)
        return;
    for (int i = 0; i < lines; ++i)
        ScrollLine(delta < 0);
}

void TUIDesigner::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The viewport width decides the number of button columns, so a resize needs a full layout.
    LayoutChanged();
}

void TUIDesigner::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    UpdateScrollBars();
}

void TUIDesigner::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter canvas(viewport());
    canvas.fillRect(viewport()->rect(), Qt::white);
    if (!FBackground.isNull()) {
        const QSize client = viewport()->size();
        // Anchored to the bottom right corner without the scroll position, so the picture stays
        // still while pages move over it. If it is wider than the viewport, x turns negative and
        // its left part is cut off: 600 - 700 = -100.
        canvas.drawPixmap(QRect(client.width() - FBackground.width(), client.height() - FBackground.height(),
                                FBackground.width(), FBackground.height()),
                          FBackground);
    }
    for (int i = 0; i < FPages->Count(); ++i)
        FPages->Item(i)->Paint(canvas, this);
    // The active page is painted once more on top, because the slanted tabs overlap and a
    // neighbour drawn later would cover the edge of the selected one.
    if (FActivePage)
        FActivePage->Paint(canvas, this);
}

// Runs before the page leaves the list, so Count() still includes it. The following page takes
// over, or the previous one when the last is removed: of three pages, removing index 1 activates
// index 2, and removing index 2 activates index 1.
void TUIDesigner::DoPageRemoved(TUIPage* page) {
    if (page != FActivePage)
        return;
    const int index = FPages->IndexOf(page);
    if (index + 1 < FPages->Count())
        FActivePage = FPages->Item(index + 1);
    else if (index > 0)
        FActivePage = FPages->Item(index - 1);
    else
        FActivePage = nullptr;
}

void TUIDesigner::DoButtonClick(TUIButton* button) {
    if (OnButtonClick)
        OnButtonClick(this, button);
}

void TUIDesigner::DoPageClick(TUIPage* page) {
    if (OnPageClick)
        OnPageClick(this, page);
}
