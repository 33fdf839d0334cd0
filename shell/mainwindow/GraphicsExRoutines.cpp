/*
 * Draws hatch fills, arrows, xor frames and plus or minus boxes with QPainter, and tests points
 * against lines, polygons and the arrow and drag handle shapes. Hatches start from the rows of
 * LumoHatchPattern, which become a two-colour image, a brush or a bitmap. The border and focus
 * frames are built as a QRegion and go through InvertRegion, so an identical second call over
 * unchanged pixels takes the frame away again. Drawing and hit-testing of arrows share
 * ArrowPolygon, and those of the drag handle share FocusDragRect, so a change there moves both
 * together. Nothing is remembered between calls.
 */
#include "shell/mainwindow/GraphicsEx.h"
#include "shell/mainwindow/GraphicsExResources.h"

#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

// The hatch pattern as an 8 x 8 image: set bits in fg, clear bits in bk.
QImage PatternImage(THatchStyle AStyle, QRgb AFg, QRgb ABk) {
    QImage image(8, 8, QImage::Format_ARGB32);
    const auto& rows = LumoHatchPattern(AStyle);
    // The highest bit is the leftmost pixel: a row of 0x80 sets x = 0, a row of 0x01 sets x = 7.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, (rows[size_t(y)] >> (7 - x)) & 1 ? AFg : ABk);
    return image;
}

// Paints region (within the painter's clip) with brush xor what is there.
void InvertRegion(QPainter& AP, const QRegion& ARegion, const QBrush& ABrush) {
    AP.save();
    // An existing clip is narrowed, not replaced, so the caller's clip still holds. The region
    // itself does the shaping, as the fill below covers its whole bounding box.
    AP.setClipRegion(ARegion, AP.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    AP.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    AP.fillRect(ARegion.boundingRect(), ABrush);
    AP.restore();
}

// The ring ASize pixels thick just inside ARect. A 10 x 10 rectangle with size 3 keeps a 4 x 4
// hole; at 6 x 6 the inner rectangle is empty, nothing is subtracted and the whole square is
// returned.
QRegion Frame(const QRect& ARect, int ASize) {
    return QRegion(ARect).subtracted(QRegion(ARect.adjusted(ASize, ASize, -ASize, -ASize)));
}

void DrawOutBox(QPainter& AP, const QRect& ARect, bool APlus) {
    AP.save();
    AP.setRenderHint(QPainter::Antialiasing, false);
    AP.fillRect(ARect, Qt::white);
    AP.setPen(QColor(128, 128, 128));
    AP.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the width and height, hence the -1
    // to stay inside ARect.
    AP.drawRect(ARect.adjusted(0, 0, -1, -1));
    AP.setPen(Qt::black);
    const QPoint centre = ARect.center();
    AP.drawLine(ARect.left() + 2, centre.y(), ARect.right() - 2, centre.y());
    if (APlus)
        AP.drawLine(centre.x(), ARect.top() + 2, centre.x(), ARect.bottom() - 2);
    AP.restore();
}

} // namespace

void TGraphics::DoDrawText(const QRect& rect, int flags) {
    Q_UNUSED(rect)
    Q_UNUSED(flags)
}

// The vertex is the tip and the base lies arrowHeight away from it. For drTop at (10, 10) with
// height 4 and width 6 the base runs from (7, 14) to (13, 14). An odd width loses a pixel to the
// integer division, and drAny gives an empty polygon, which callers take as no arrow.
QPolygon TGraphics::ArrowPolygon(const QPoint& vertex, TDirection direction, int arrowHeight, int arrowWidth) {
    const int half = arrowWidth / 2;
    const int x = vertex.x(), y = vertex.y();
    switch (direction) {
    case drTop:
        return QPolygon({vertex, QPoint(x - half, y + arrowHeight), QPoint(x + half, y + arrowHeight)});
    case drBottom:
        return QPolygon({vertex, QPoint(x - half, y - arrowHeight), QPoint(x + half, y - arrowHeight)});
    case drLeft:
        return QPolygon({vertex, QPoint(x + arrowHeight, y - half), QPoint(x + arrowHeight, y + half)});
    case drRight:
        return QPolygon({vertex, QPoint(x - arrowHeight, y - half), QPoint(x - arrowHeight, y + half)});
    case drAny:
        break;
    }
    return {};
}

void TGraphics::DrawArrow(QPainter& dc, const QPoint& vertex, TDirection direction, int arrowHeight, int arrowWidth) {
    const QPolygon arrow = ArrowPolygon(vertex, direction, arrowHeight, arrowWidth);
    if (!arrow.isEmpty())
        dc.drawPolygon(arrow);
}

bool TGraphics::PtInArrow(const QPoint& point, const QPoint& vertex, TDirection direction, int arrowHeight,
                          int arrowWidth) {
    const QPolygon arrow = ArrowPolygon(vertex, direction, arrowHeight, arrowWidth);
    return !arrow.isEmpty() && arrow.containsPoint(point, Qt::OddEvenFill);
}

void TGraphics::DrawBorder(QPainter& dc, const QRect& borderRect, const QBrush& brush, const QRect& excludeRect,
                           int borderSize) {
    QRegion frame = Frame(borderRect, borderSize);
    // An empty excludeRect means that nothing is left out; DrawBorderRect and DrawBorderOutline
    // rely on this.
    if (!excludeRect.isEmpty())
        frame = frame.subtracted(QRegion(excludeRect));
    if (!frame.isEmpty())
        InvertRegion(dc, frame, brush);
}

void TGraphics::DrawBorderRect(QPainter& dc, const QRect& borderRect, const QBrush& brush, int borderSize) {
    DrawBorder(dc, borderRect, brush, QRect(), borderSize);
}

void TGraphics::DrawBorderOutline(QPainter& dc, const QRect& borderRect, int borderSize) {
    // Under xor the white bits of the pattern invert the pixels below and the black bits leave
    // them as they are.
    DrawBorder(dc, borderRect, QBrush(PatternImage(hsGray50, qRgb(255, 255, 255), qRgb(0, 0, 0))), QRect(), borderSize);
}

QRect TGraphics::FocusDragRect(const QRect& rect) {
    const QRect grown = rect.adjusted(-1, -1, 1, 1);
    // Five pixels square, centred on the bottom-right pixel of the grown rectangle: for (0, 0)
    // sized 10 x 10 that pixel is (10, 10) and the handle covers 8 to 12 both ways.
    return QRect(grown.right() - 2, grown.bottom() - 2, 5, 5);
}

void TGraphics::DrawFocusRectEx(QPainter& dc, const QRect& rect, bool showDragRect) {
    // The ring lies one pixel outside rect and two inside. The handle is united with it before
    // painting, because pixels inverted twice where the two overlap would show no change.
    QRegion region = Frame(rect.adjusted(-1, -1, 1, 1), 3);
    if (showDragRect)
        region = region.united(QRegion(FocusDragRect(rect)));
    InvertRegion(dc, region, QBrush(Qt::white));
}

bool TGraphics::ptInFocusDragRect(const QRect& rect, const QPoint& point) {
    return FocusDragRect(rect).contains(point);
}

void TGraphics::DrawFocusLine(QPainter& canvas, const QPoint& from, const QPoint& to) {
    const QPainter::CompositionMode mode = canvas.compositionMode();
    // The source is inverted before the xor, so a black pen inverts the pixels and a white one
    // leaves them. Drawing the same line again restores them.
    canvas.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    canvas.drawLine(from, to);
    canvas.setCompositionMode(mode);
}

// True within offset of the segment, ends included. For (0, 0) to (10, 0) with offset 2, the point
// (12, 0) projects to t = 1.2, is held to 1 and passes with 4 <= 4; (5, 3) fails with 9 > 4. Equal
// end points give t = 0, the distance to that one point.
bool TGraphics::PtInLine(const QPoint& pt1, const QPoint& pt2, int offset, const QPoint& point) {
    const double dx = pt2.x() - pt1.x(), dy = pt2.y() - pt1.y();
    const double px = point.x() - pt1.x(), py = point.y() - pt1.y();
    const double length2 = dx * dx + dy * dy;
    // The nearest point of the segment: the projection, held to the segment's ends.
    const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
    const double ex = px - t * dx, ey = py - t * dy;
    return ex * ex + ey * ey <= double(offset) * offset;
}

// The line is open: the last point is not joined to the first. A single point is tested as a
// segment of no length, and an empty list gives false.
bool TGraphics::PtInPolyLine(const QList<QPoint>& points, int offset, const QPoint& point) {
    if (points.size() == 1)
        return PtInLine(points[0], points[0], offset, point);
    for (qsizetype i = 1; i < points.size(); ++i)
        if (PtInLine(points[i - 1], points[i], offset, point))
            return true;
    return false;
}

bool TGraphics::PtInPolygon(const QList<QPoint>& points, const QPoint& point) {
    if (points.size() < 3)
        return false;
    // The winding rule counts overlapped areas as inside, such as the middle of a five-pointed
    // star drawn in one stroke; PtInPolygonEx counts that middle as outside.
    return QRegion(QPolygon(points), Qt::WindingFill).contains(point);
}

bool TGraphics::PtInPolygonEx(const QList<QPoint>& points, const QPoint& point) {
    bool inside = false;
    const qsizetype n = points.size();
    if (n < 3)
        return false;
    // A ray to the right of the point: each edge it crosses flips inside and outside.
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const QPoint& a = points[i];
        const QPoint& b = points[j];
        // The strict comparison on both ends skips horizontal edges, so the division below never
        // meets zero, and a corner on the ray is not counted twice where the outline passes
        // through it. In a square from 0 to 10, the point (5, 5) crosses just the edge at x = 10,
        // so it is inside.
        if ((a.y() > point.y()) != (b.y() > point.y())) {
            const double x = a.x() + double(point.y() - a.y()) * (b.x() - a.x()) / double(b.y() - a.y());
            if (point.x() < x)
                inside = !inside;
        }
    }
    return inside;
}

// A positive amount pulls the points towards the centre of their box, a negative one pushes them
// away. With 5, a square from 0 to 20 becomes 5 to 15; a point at 8 stops at the centre, 10. If
// the box is too small, the result is false and the points stay unchanged.
bool TGraphics::InflateRegion(QList<QPoint>& points, int amount) {
    if (points.isEmpty())
        return false;
    const QRect box = QPolygon(points).boundingRect();
    // The box of points spans right - left and bottom - top.
    if (box.right() - box.left() <= 2 * amount || box.bottom() - box.top() <= 2 * amount)
        return false;
    const QPoint centre = box.center();
    const auto towards = [amount](int value, int target) {
        if (value < target)
            return std::min(value + amount, target);
        if (value > target)
            return std::max(value - amount, target);
        return value;
    };
    for (QPoint& point : points)
        point = QPoint(towards(point.x(), centre.x()), towards(point.y(), centre.y()));
    return true;
}

// The height of the line through both points at x, also beyond their ends. From (0, 0) to (10, 5),
// x = 5 gives 2.5, rounded to 3. A vertical line has no single answer, so the first point's y is
// returned.
int TGraphics::YValue(const QPoint& pt1, const QPoint& pt2, int x) {
    if (pt1.x() == pt2.x())
        return pt1.y();
    return pt1.y() + int(std::lround(double(x - pt1.x()) * (pt2.y() - pt1.y()) / double(pt2.x() - pt1.x())));
}

void TGraphics::FillRect(QPainter& dc, const QRect& rect, const QColor& fgColor, const QColor& bkColor,
                         THatchStyle pnStyle) {
    if (pnStyle == hsClear)
        return;
    QBrush brush(PatternImage(pnStyle, fgColor.rgba(), bkColor.rgba()));
    // The pattern stays on the device's 8 x 8 grid wherever the rectangle starts.
    dc.setBrushOrigin(0, 0);
    dc.fillRect(rect, brush);
}

void TGraphics::Rectangle(QPainter& dc, const QRect& rect, const QColor& fgColor, const QColor& bkColor,
                          THatchStyle pnStyle) {
    // With hsClear the fill paints nothing, which leaves just the outline in the caller's pen.
    FillRect(dc, rect, fgColor, bkColor, pnStyle);
    dc.save();
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(rect.adjusted(0, 0, -1, -1));
    dc.restore();
}

QBrush TGraphics::GetPatternBrush(THatchStyle pnStyle) {
    // Clear bits are fully transparent, so what lies under the brush shows between the black ones.
    return QBrush(PatternImage(pnStyle, qRgba(0, 0, 0, 255), qRgba(0, 0, 0, 0)));
}

QImage TGraphics::AllocPatternBitmap(THatchStyle pnStyle) {
    QImage bitmap(8, 8, QImage::Format_Mono);
    // Index 1 is black, so the set bits become the color1 pixels when GetPatternBitmap turns the
    // image into a QBitmap.
    bitmap.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const auto& rows = LumoHatchPattern(pnStyle);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            bitmap.setPixel(x, y, (rows[size_t(y)] >> (7 - x)) & 1);
    return bitmap;
}

QBitmap TGraphics::GetPatternBitmap(THatchStyle pnStyle) { return QBitmap::fromImage(AllocPatternBitmap(pnStyle)); }

void TGraphics::DrawOutMinus(QPainter& dc, const QRect& rect) { DrawOutBox(dc, rect, false); }

void TGraphics::DrawOutPlus(QPainter& dc, const QRect& rect) { DrawOutBox(dc, rect, true); }
