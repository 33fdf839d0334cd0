/*
 * Declares a Qt scroll area that draws its own items instead of using child widgets: pages, a
 * header inside each page and the buttons a page owns. The designer owns the page list and two
 * settings objects, while items, lists and settings hold a plain pointer back to it. Mouse events
 * arrive at the designer, are matched against item bounds, and lead to the hot and active pointers
 * and the two click callbacks. Update and layout brackets let a caller group many changes. Items
 * are borrowed by pointer, so deleting one ends every pointer to it.
 */
#pragma once

#include "shell/mainwindow/GraphicsEx.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Both names are needed early: items store a TUIDesigner pointer, and TUIPageHeader points to
// TUIPage, which in turn holds its header by value and so must be defined after it.
class TUIDesigner;
class TUIPage;

enum TLayoutStyle { lsImage, lsText, lsTabs };
enum TUIState { usNone, usPageHeader, usButton };
// The values run from 0 to 3, so ssBoth (3) equals ssHorizontal (1) combined with ssVertical (2).
// Reordering the names would break that relation.
enum TUIScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// An item the start view lays out, paints and hit-tests itself. Bounds are client coordinates
// with the scroll offset applied.
class TUIControl {
public:
    virtual ~TUIControl() = default;

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Contains its left and top edges, not its right and bottom ones.
    QRect BoundsRect() const { return QRect(FLeft, FTop, FWidth, FHeight); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // Draws nothing by default, so a subclass without its own override takes up space but stays
    // invisible.
    virtual void Paint(QPainter& canvas, TUIDesigner* designer) {
        Q_UNUSED(canvas)
        Q_UNUSED(designer)
    }

protected:
    // Protected, so only subclasses can be created. The designer pointer is borrowed and must stay
    // valid as long as the item uses it.
    explicit TUIControl(TUIDesigner* designer) : FDesigner(designer) {}
    virtual void DoChange(bool allItems);
    TUIDesigner* FDesigner;

private:
    QString FCaption;
    // Until SetBounds runs, the bounds are an empty rectangle at 0,0 with no size. It contains no
    // point, so an item that has not been laid out cannot be hit, not even at 0,0.
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
};

class TUIButton : public TUIControl {
public:
    explicit TUIButton(TUIDesigner* designer) : TUIControl(designer) {}

    const QPixmap& Picture() const { return FPicture; }
    void SetPicture(const QPixmap& value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // The owner's object (the main frame keeps the module's registry item here).
    void* Tag() const { return FTag; }
    // Only stores the pointer: nothing is repainted and the button never frees the object. Its
    // owner must keep it alive while the tag is in use, and readers must cast it back to the type
    // that was stored.
    void SetTag(void* value) { FTag = value; }

    void Paint(QPainter& canvas, TUIDesigner* designer) override;
    // Where the picture is drawn (before the hot shift).
    QRect PictureRect() const;

private:
    QPixmap FPicture;
    bool FTransparent = true;
    void* FTag = nullptr;
};

class TUIPageHeader : public TUIControl {
public:
    // The header is a value member of its page, so this runs while that page is still being
    // constructed. It therefore only stores the page pointer and must not call into the page here.
    TUIPageHeader(TUIDesigner* designer, TUIPage* page) : TUIControl(designer), FPage(page) {}
    TUIPage* Page() const { return FPage; }
    void Paint(QPainter& canvas, TUIDesigner* designer) override;

protected:
    void DoChange(bool allItems) override; // a new caption re-lays out

private:
    TUIPage* FPage;
};

// Owns the buttons of one page. Callers get plain pointers from Add and Item and must not delete
// them.
class TUIButtons {
public:
    explicit TUIButtons(TUIDesigner* designer) : FDesigner(designer) {}
    TUIButton* Add();
    int Count() const { return int(FItems.size()); }
    // An index out of range throws std::out_of_range. A negative one does too, because -1 turns
    // into the largest size_t value before the check.
    TUIButton* Item(int index) const { return FItems.at(size_t(index)).get(); }
    void Delete(int index);
    void Clear();

private:
    TUIDesigner* FDesigner;
    // Each button is allocated separately, so its address stays the same when the vector grows.
    // Pointers such as the designer's hot and active button survive an Add, but not the deletion
    // of that button.
    std::vector<std::unique_ptr<TUIButton>> FItems;
};

class TUIPage : public TUIControl {
public:
    explicit TUIPage(TUIDesigner* designer);
    TUIButtons& Buttons() { return FButtons; }
    const TUIButtons& Buttons() const { return FButtons; }
    TUIPageHeader& Header() { return FHeader; }
    const TUIPageHeader& Header() const { return FHeader; }
    QRect ClientRect() const;
    int ClientWidth() const;
    int ClientHeight() const;
    void Paint(QPainter& canvas, TUIDesigner* designer) override;

private:
    TUIButtons FButtons;
    // Lives and dies with the page, so a pointer to the header is valid exactly as long as the
    // page is. The header's own back pointer relies on the page never moving to another address.
    TUIPageHeader FHeader;
};

class TUIPages {
public:
    explicit TUIPages(TUIDesigner* designer) : FDesigner(designer) {}
    // A new page; it becomes the active page when there is none.
    TUIPage* Add();
    int Count() const { return int(FItems.size()); }
    // Checks the index as TUIButtons::Item does, so with no pages even Item(0) throws. Test Count
    // first.
    TUIPage* Item(int index) const { return FItems.at(size_t(index)).get(); }
    int IndexOf(const TUIPage* page) const;
    void Delete(int index);
    void Clear();

private:
    TUIDesigner* FDesigner;
    std::vector<std::unique_ptr<TUIPage>> FItems;
};

// Settings of headers and pages; a change re-lays out or repaints the owner.
class TUIPageSetting {
public:
    explicit TUIPageSetting(TUIDesigner* owner);

    // Hands out the gradient itself for editing. The getter tells the owner nothing, so a change
    // made through it does not pass through a setter of this class.
    TGradient& HeaderLine() { return FHeaderLine; }
    TGradient& PageBackground() { return FPageBackground; }
    int HeaderLineWidth() const { return FHeaderLineWidth; }
    void SetHeaderLineWidth(int value);
    QFont Font() const { return FFont; }
    void SetFont(const QFont& value);
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor& value);
    QFont SelectedFont() const { return FSelectedFont; }
    void SetSelectedFont(const QFont& value);
    QColor SelectedFontColor() const { return FSelectedFontColor; }
    void SetSelectedFontColor(const QColor& value);
    int PageHeaderHeight() const { return FPageHeaderHeight; }
    void SetPageHeaderHeight(int value);
    int PageHeaderWidth() const { return FPageHeaderWidth; }
    void SetPageHeaderWidth(int value);
    QColor PageHeaderColor() const { return FPageHeaderColor; }
    void SetPageHeaderColor(const QColor& value);
    QColor PageHeaderSelectedColor() const { return FPageHeaderSelectedColor; }
    void SetPageHeaderSelectedColor(const QColor& value);
    bool PageHeaderBox() const { return FPageHeaderBox; }
    void SetPageHeaderBox(bool value);
    int PageHeaderMargin() const { return FPageHeaderMargin; }
    void SetPageHeaderMargin(int value);
    int PageHeaderHorzSpace() const { return FPageHeaderHorzSpace; }
    void SetPageHeaderHorzSpace(int value);
    int PageLeftMargin() const { return FPageLeftMargin; }
    int PageTopMargin() const { return FPageTopMargin; }
    int PageRightMargin() const { return FPageRightMargin; }
    int PageBottomMargin() const { return FPageBottomMargin; }
    // Takes the four margins together, in the order left, top, right, bottom; there are no setters
    // for single sides.
    void SetPageMargins(int left, int top, int right, int bottom);

private:
    TUIDesigner* FOwner;
    int FPageLeftMargin = 16;
    int FPageTopMargin = 16;
    int FPageRightMargin = 16;
    int FPageBottomMargin = 16;
    QFont FFont;
    QColor FFontColor = Qt::white;
    QFont FSelectedFont;
    QColor FSelectedFontColor = Qt::black;
    TGradient FHeaderLine;
    int FHeaderLineWidth = 2;
    QColor FPageHeaderColor = QColor(120, 151, 202);
    int FPageHeaderWidth = 0;
    QColor FPageHeaderSelectedColor = QColor(175, 206, 243);
    int FPageHeaderHeight = 0;
    bool FPageHeaderBox = true;
    int FPageHeaderMargin = 0;
    int FPageHeaderHorzSpace = 4;
    TGradient FPageBackground;
};

class TUIButtonSetting {
public:
    explicit TUIButtonSetting(TUIDesigner* owner);

    // Follows the designer's font until one is assigned.
    QFont Font() const;
    void SetFont(const QFont& value);
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor& value);
    int ButtonHorzSpace() const { return FButtonHorzSpace; }
    void SetButtonHorzSpace(int value);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value);
    int ButtonVertSpace() const { return FButtonVertSpace; }
    void SetButtonVertSpace(int value);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int value);
    TGradient& HeaderLine() { return FHeaderLine; }
    int HeaderLineWidth() const { return FHeaderLineWidth; }
    void SetHeaderLineWidth(int value);
    QColor BulletColor() const { return FBulletColor; }
    void SetBulletColor(const QColor& value);
    QColor BulletHotColor() const { return FBulletHotColor; }
    // Unlike the other setters here, this one only stores the value and asks for no repaint. The
    // new colour appears the next time something that uses it is painted.
    void SetBulletHotColor(const QColor& value) { FBulletHotColor = value; }

private:
    TUIDesigner* FOwner;
    // Kept apart from FFont because a default QFont is also a valid choice; comparing fonts could
    // not tell "never assigned" from "assigned the default".
    bool FFontAssigned = false;
    QFont FFont;
    QColor FFontColor = Qt::black;
    int FButtonHorzSpace = 32;
    int FButtonWidth = 60;
    int FButtonVertSpace = 16;
    int FButtonHeight = 60;
    TGradient FHeaderLine;
    int FHeaderLineWidth = 0;
    QColor FBulletColor = Qt::black;
    QColor FBulletHotColor = Qt::black;
};

// The start view: pages (groups) of buttons under headers, laid out, painted and hit-tested by
// the control itself, scrolling when the content is taller than the window.
class TUIDesigner : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TUIDesigner(QWidget* parent = nullptr);
    ~TUIDesigner() override;

    TUIPages& Pages() { return *FPages; }
    TUIPageSetting& PageSetting() { return *FPageSetting; }
    TUIButtonSetting& ButtonSetting() { return *FButtonSetting; }

    TLayoutStyle LayoutStyle() const { return FLayoutStyle; }
    void SetLayoutStyle(TLayoutStyle value);
    int LeftMargin() const { return FLeftMargin; }
    int TopMargin() const { return FTopMargin; }
    int RightMargin() const { return FRightMargin; }
    int BottomMargin() const { return FBottomMargin; }
    void SetMargins(int left, int top, int right, int bottom);
    TUIScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TUIScrollStyle value);
    const QPixmap& Background() const { return FBackground; }
    void SetBackground(const QPixmap& value);
    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int value);

    TUIPage* ActivePage() const { return FActivePage; }
    void SetActivePage(TUIPage* value);
    TUIButton* ActiveButton() const { return FActiveButton; }
    void SetActiveButton(TUIButton* value);
    TUIButton* HotButton() const { return FHotButton; }
    TUIPage* HotPage() const { return FHotPage; }
    TUIState State() const { return FState; }
    QPoint Position() const { return FPosition; }
    QPoint MaxPosition() const { return FMaxPosition; }
    int LayoutCount() const { return FLayoutCount; }

    // Update brackets: repaint requests wait until the outermost EndUpdate.
    void BeginUpdate();
    // Calls must pair up with BeginUpdate: after two begins, the first EndUpdate still leaves the
    // bracket open.
    void EndUpdate();
    // A plain flag, not a counter like the update bracket. Two LockUpdate calls are undone by a
    // single UnLockUpdate, so nested users would release each other's lock.
    void LockUpdate() { FLockUpdate = true; }
    // Clears the flag and nothing more; it does not request a repaint itself.
    void UnLockUpdate() { FLockUpdate = false; }
    void CheckUpdate();
    // Layout brackets: the layout pass runs once when the outermost EndLayout closes.
    void BeginLayout();
    void EndLayout();
    bool AcquireLayout();
    void LayoutChanged();

    void SetPageAttributes();
    void SetButtonAtrributes(int APageIndex);
    int CalcOptimalHeaderHeight() const;
    int CalcOptimalHeaderWidth() const;
    int CalcOptimalButtonWidth() const;
    void ResetScrollBar();
    // Scrolls the vertical content by one line (12 px) up or down.
    void ScrollLine(bool down);
    // Runs the hit test at a client point, as the mouse does.
    void UpdateHitTest(const QPoint& point);
    // Invalidates one item's bounds.
    void InvalidateRect(const QRect& rect);

    // Both callbacks start empty, and calling an empty std::function throws, so they must be
    // tested before use. The pointers passed to a handler are borrowed.
    std::function<void(TUIDesigner* sender, TUIButton* clickButton)> OnButtonClick;
    std::function<void(TUIDesigner* sender, TUIPage* clickPage)> OnPageClick;

protected:
    virtual void DoPageRemoved(TUIPage* page);
    virtual void DoButtonClick(TUIButton* button);
    virtual void DoPageClick(TUIPage* page);

    // In a QAbstractScrollArea the paint and mouse events handled here belong to the viewport, so
    // a painter has to be opened on viewport(), not on the designer.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Qt sends moves without a pressed button only if mouse tracking is on for the viewport; hover
    // effects depend on that.
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Qt calls this when a scroll bar's value changes, also when code changes it. Lowering the
    // maximum from 300 to 200 while the value is 300 clamps it and calls this with dy = 100,
    // before the call that set the range returns.
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;

private:
    // Gives the page list access to protected and private members such as DoPageRemoved and
    // UpdateLayout. TUIButtons and the items have no such access and must go through the public
    // methods.
    friend class TUIPages;
    void UpdateLayout();
    void UpdateScrollBars();
    void UpdateCursor();
    bool NeedsVerticalBar() const;

    TUIButton* FActiveButton = nullptr;
    TUIPage* FActivePage = nullptr;
    QPixmap FBackground;
    int FBottomMargin = 8;
    std::unique_ptr<TUIButtonSetting> FButtonSetting;
    TUIButton* FHotButton = nullptr;
    TUIPage* FHotPage = nullptr;
    QPoint FHitTest;
    int FLayoutLock = 0;
    TLayoutStyle FLayoutStyle = lsImage;
    int FLeftMargin = 16;
    bool FLockUpdate = false;
    QPoint FMaxPosition;
    TUIScrollStyle FScrollBars = ssVertical;
    TUIState FState = usNone;
    // Starts at 0 although there is no page yet and FActivePage is null, so the index alone does
    // not prove that a page exists.
    int FPageIndex = 0;
    // Members are destroyed in reverse order of declaration: unless the destructor resets them
    // earlier, the page settings go first, then the pages, then the button settings. Code that
    // runs while pages are destroyed must not count on the page settings.
    std::unique_ptr<TUIPages> FPages;
    std::unique_ptr<TUIPageSetting> FPageSetting;
    QPoint FPosition;
    int FRightMargin = 16;
    int FTopMargin = 8;
    int FUpdateLock = 0;
    bool FSettingScrollBars = false;
    bool FDestroying = false;
    int FLayoutCount = 0;
};
