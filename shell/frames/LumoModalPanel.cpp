/*
 * Draws a caption panel and lets the user move and size it with the mouse. HitTest divides the
 * surface into areas, and both the cursor shape and the kind of drag follow from its answer. A
 * press stores the area, the global mouse position and the geometry; each move computes a new
 * geometry from these, and a release ends the drag. The close button is a child widget that only
 * emits the panel's CloseButtonClick, leaving the closing to whoever is connected.
 */
#include "shell/frames/LumoModalPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int CornerSize = 19;
constexpr int GripStrip = 19;
} // namespace

// The red close button of the title strip.
class TWin8PanelCloseButton : public QWidget {
public:
    explicit TWin8PanelCloseButton(TWin8Panel* panel) : QWidget(panel), FPanel(panel) {
        setObjectName(QStringLiteral("CloseButton"));
        setFixedSize(45, 20);
        setToolTip(QStringLiteral("关闭"));
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor fill(199, 80, 80);
        // The pressed shade needs both flags; without FInClose the resting red is drawn even if
        // FPressed is set.
        if (FInClose)
            fill = FPressed ? QColor(153, 61, 61) : QColor(224, 67, 67);
        p.fillRect(rect(), fill);
        p.setPen(Qt::white);
        // Each stroke of the cross is drawn twice, one pixel apart, which makes it two pixels
        // wide.
        p.drawLine(19, 7, 26, 14);
        p.drawLine(20, 7, 27, 14);
        p.drawLine(25, 7, 18, 14);
        p.drawLine(26, 7, 19, 14);
    }
    void enterEvent(QEnterEvent*) override {
        FInClose = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        FInClose = false;
        update();
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            FPressed = true;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        // A click needs the press and the release on the button; releasing outside its rectangle
        // cancels it.
        const bool click = FPressed && rect().contains(e->position().toPoint());
        FPressed = false;
        update();
        // Emitted last, so that no member of the button is touched after the connected slots have
        // run.
        if (click)
            emit FPanel->CloseButtonClick();
    }

private:
    TWin8Panel* FPanel;
    bool FInClose = false;
    bool FPressed = false;
};

TWin8Panel::TWin8Panel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Win8Panel"));
    setFrameShape(QFrame::NoFrame);
    setMinimumSize(20, 45);
    setContentsMargins(0, 0, 0, 0);
    resize(100, height());
    // Without tracking, moves would arrive only while a button is held and the cursor could not
    // change over the edges.
    setMouseTracking(true);
    FCaptionFont = font();
    FCaptionFont.setPointSize(9);
    FCaptionFont.setBold(true);
    auto* layout = new QVBoxLayout(this);
    // Keeps the content below the title strip and 8 px off the other edges; in that free border
    // the panel itself receives the mouse for sizing.
    layout->setContentsMargins(8, 31, 8, 8);
    layout->setSpacing(0);
    FCloseButton = new TWin8PanelCloseButton(this);
    // The button is not in the layout, so it is placed by hand here and again in resizeEvent.
    FCloseButton->move(width() - 52, 1);
}

void TWin8Panel::SetContent(QWidget* content) {
    layout()->addWidget(content);
    // A child added later is stacked above earlier ones, so the button is brought back to the top.
    FCloseButton->raise();
}

QWidget* TWin8Panel::CloseButton() const { return FCloseButton; }

void TWin8Panel::SetAllowMove(bool value) {
    FAllowMove = value;
    update();
}

void TWin8Panel::SetAllowSize(bool value) {
    FAllowSize = value;
    update();
}

void TWin8Panel::SetShowSizeGrip(bool value) {
    FShowSizeGrip = value;
    update();
}

void TWin8Panel::SetCaptionFont(const QFont& value) {
    FCaptionFont = value;
    update();
}

void TWin8Panel::SetIcon(const QIcon& value) {
    FIcon = value;
    update();
}

void TWin8Panel::SetCaption(const QString& value) {
    FCaption = value;
    setWindowTitle(value);
    update();
}

// The order of the tests decides overlaps: close button, bevel edges, corner squares, then the
// movable interior. With moving and sizing allowed, bevel 1 and a 400 x 300 panel, the button
// covers x 348..392 and y 0..19, so (350, 10) is haClient; (5, 5) is haTopLeft and (200, 15) is
// haCaption. The edges win over the corners, so (0, 0) is haLeft.
TWin8HitArea TWin8Panel::HitTest(const QPoint& pos) const {
    const int x = pos.x();
    const int y = pos.y();
    const int w = width();
    const int h = height();
    const int b = FBevelWidth;
    // The close button sits 52 px from the right edge, also before a hidden panel got its resize.
    const int closeLeft = w - 52;
    if (x >= closeLeft && x < closeLeft + FCloseButton->width() && y >= 0 && y < FCloseButton->height())
        return haClient;
    if (FAllowSize) {
        if (x < b)
            return haLeft;
        if (y < b)
            return haTop;
        if (x >= w - b)
            return haRight;
        if (y >= h - b)
            return haBottom;
        const bool left = x < CornerSize, right = x >= w - CornerSize;
        const bool top = y < CornerSize, bottom = y >= h - CornerSize;
        if (left && top)
            return haTopLeft;
        if (left && bottom)
            return haBottomLeft;
        if (right && top)
            return haTopRight;
        if (right && bottom)
            return haBottomRight;
    }
    // Everything inside the bevel moves the panel, not just the title strip.
    if (FAllowMove && rect().adjusted(b, b, -b, -b).contains(pos))
        return haCaption;
    return haClient;
}

void TWin8Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.setPen(palette().color(QPalette::Window));
    // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width and height;
    // the -1 keeps the outline inside the widget.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.fillRect(r.adjusted(1, 1, -1, -1), QColor(233, 241, 250));
    if (FShowSizeGrip) {
        // For a height of 300 the last row is 299, so the strip covers rows 280..298 and leaves
        // the outline row free.
        const QRect strip(r.left() + 1, r.bottom() - GripStrip, r.width() - 2, GripStrip);
        const QColor shadow = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        p.setPen(shadow);
        p.drawLine(strip.topLeft(), strip.topRight());
        p.setPen(light);
        p.drawLine(strip.left(), strip.top() + 1, strip.right(), strip.top() + 1);
        const int cx = r.right() - 1, cy = r.bottom() - 1;
        // Draws a slanted line across the bottom right corner, meeting both sides d pixels from
        // it.
        auto diagonal = [&](int d, const QColor& c) {
            p.setPen(c);
            p.drawLine(cx - d, cy, cx, cy - d);
        };
        // Each light line is followed by two shadow lines nearer the corner, as in 15 with 14 and
        // 13; distances 12, 8 and 4 stay background, which separates the ridges.
        for (int d : {15, 11, 7, 3})
            diagonal(d, light);
        for (int d : {14, 10, 6, 2, 13, 9, 5, 1})
            diagonal(d, shadow);
    }
    p.setPen(QColor(82, 132, 188));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (!FIcon.isNull()) {
        // A QRect built from two points includes both, so this square is 17 x 17.
        const QRect square(QPoint(11, 10), QPoint(27, 26));
        p.fillRect(square, QColor(107, 173, 246));
        FIcon.paint(&p, square);
    }
    if (!FCaption.isEmpty()) {
        p.setFont(FCaptionFont);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(0, 7, width(), 18), Qt::AlignCenter | Qt::TextSingleLine, FCaption);
    }
}

void TWin8Panel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The 52 must match the offset in HitTest, or the area that refuses a drag would no longer lie
    // under the button.
    FCloseButton->move(width() - 52, 1);
}

void TWin8Panel::UpdateCursor(TWin8HitArea area) {
    switch (area) {
    case haLeft:
    case haRight:
        setCursor(Qt::SizeHorCursor);
        break;
    case haTop:
    case haBottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case haTopLeft:
    case haBottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case haTopRight:
    case haBottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    default:
        unsetCursor();
    }
}

void TWin8Panel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    FDragArea = HitTest(event->position().toPoint());
    // Global coordinates are used because the panel moves during the drag and local positions
    // would shift with it.
    FDragStart = event->globalPosition().toPoint();
    FDragGeometry = geometry();
}

void TWin8Panel::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        UpdateCursor(HitTest(event->position().toPoint()));
        return;
    }
    // The whole offset since the press is applied to the geometry at the press, so skipped moves
    // leave no error behind. Dragging the left edge by +30 from left 100, width 400 gives left
    // 130, width 370, the right edge staying put.
    const QPoint d = event->globalPosition().toPoint() - FDragStart;
    QRect g = FDragGeometry;
    switch (FDragArea) {
    case haCaption:
        g.translate(d);
        break;
    case haLeft:
        g.setLeft(g.left() + d.x());
        break;
    case haRight:
        g.setRight(g.right() + d.x());
        break;
    case haTop:
        g.setTop(g.top() + d.y());
        break;
    case haBottom:
        g.setBottom(g.bottom() + d.y());
        break;
    case haTopLeft:
        g.setTopLeft(g.topLeft() + d);
        break;
    case haTopRight:
        g.setTopRight(g.topRight() + d);
        break;
    case haBottomLeft:
        g.setBottomLeft(g.bottomLeft() + d);
        break;
    case haBottomRight:
        g.setBottomRight(g.bottomRight() + d);
        break;
    case haClient:
        return;
    }
    // Too small a result is dropped whole. Qt would otherwise raise the size to the minimum but
    // keep the new top left, so sizing from the left or top would push the panel along.
    if (g.width() < minimumWidth() || g.height() < minimumHeight())
        return;
    setGeometry(g);
}

void TWin8Panel::mouseReleaseEvent(QMouseEvent* event) {
    // With haClient stored, a later move that had no press on the panel changes nothing.
    FDragArea = haClient;
    QFrame::mouseReleaseEvent(event);
}
