#pragma once

#include <QBitmap>
#include <QBrush>
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>

class QPainter;

// Two-colour 8 x 8 fill patterns: set bits in the foreground colour, clear bits in the background.
enum THatchStyle {
    hsClear,
    hsSolid,
    hsGray75,
    hsGray70,
    hsGray50,
    hsGray30,
    hsGray25,
    hsGray20,
    hsDarkHorizontal,
    hsDarkVertical,
    hsDarkDownwardDiagonal,
    hsDarkUpwardDiagonal,
    hsDiagonalCross,
    hsTrellis,
    hsLightHorizontal,
    hsLightVertical,
    hsLightDownwardDiagonal,
    hsLightUpwardDiagonal,
    hsSmallGrid,
    hsLightDiagonalCross
};
inline constexpr int kHatchStyleCount = hsLightDiagonalCross + 1;

enum TExtPenStyle {
    epsClear,
    epsSolid,
    epsDash,
    epsDot,
    epsDashDot,
    epsDashDotDot,
    epsInsideFrame,
    epsUserStyle,
    epsAlternate
};

// Where an arrow head points; drAny has no direction and gives no arrow.
enum TDirection { drTop, drLeft, drBottom, drRight, drAny };

enum TGradientDirection { gdNormal, gdInverse };
enum TGradientStyle {
    gtCornerTopLeft,
    gtCornerTopRight,
    gtCornerBottomRight,
    gtCornerBottomLeft,
    gtDiagonalRising,
    gtDiagonalFalling,
    gtEllipse,
    gtPyramid,
    gtVerticalToCenter,
    gtHorizontalToCenter,
    gtLeftToRight,
    gtTopToBottom
};

// A gradient fill that renders once per size into a cached bitmap and afterwards only copies it,
// which keeps a repaint of the start view cheap.
class TGradient : public QObject {
    Q_OBJECT

public:
    explicit TGradient(QObject* parent = nullptr);

    TGradientStyle DrawStyle() const { return FGradientStyle; }
    void SetDrawStyle(TGradientStyle value);
    TGradientDirection Direction() const { return FDirection; }
    void SetDirection(TGradientDirection value);
    QColor BeginColor() const { return FBeginColor; }
    void SetBeginColor(const QColor& value); // also the same value counts as a change
    QColor EndColor() const { return FEndColor; }
    void SetEndColor(const QColor& value);
    // Begin colour, end colour and style of another gradient.
    void Assign(const TGradient& source);

    // Renders when the size differs from the last render (or a parameter changed), then copies
    // the bitmap to (left, top); with no painter it only renders.
    virtual void DrawGradient(QPainter* canvas, const QRect& rect);

    const QImage& GradientBitmap() const { return FBitmap; }
    QRgb ColorTableEntry(int index) const { return FColorTable.at(size_t(index)); }
    int RenderCount() const { return FRenderCount; }

signals:
    void ChangeParameter();

private:
    void Changed();
    void BuildColorTable();
    void RenderGradient();

    QSize FOldRect{-1, -1};
    TGradientDirection FDirection = gdNormal;
    QColor FBeginColor = Qt::white;
    QColor FEndColor = QColor(183, 200, 223);
    TGradientStyle FGradientStyle = gtTopToBottom;
    std::array<QRgb, 256> FColorTable{};
    QImage FBitmap;
    int FRenderCount = 0;
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

class TGraphics {
public:
    // Caption drawing: tabs expanded, optional word wrap, horizontal alignment, vertical layout
    // by measuring first, the disabled look as a highlight copy under a shadow copy.
    static void DrawText(QPainter& canvas, const QRect& rect, const QString& text, TAlignment alignment, bool enabled,
                         bool showAccelChar, TTextLayout layout, bool wordWrap, bool useRightToLeftAlignment);
    // Where DrawText puts the text rectangle (after the vertical layout), for tests and layout.
    static QRect LayoutRect(const QPainter& canvas, const QRect& rect, const QString& text, TAlignment alignment,
                            bool showAccelChar, TTextLayout layout, bool wordWrap);
    // Does nothing: a step for subclasses that draw text their own way.
    static void DoDrawText(const QRect& rect, int flags);

    // Drawing and hit tests for diagram-like drawing (GraphicsExRoutines.cpp).

    // The triangle of an arrow head with its tip at vertex, arrowHeight long in the direction
    // it points and arrowWidth wide at its base; empty for drAny.
    static QPolygon ArrowPolygon(const QPoint& vertex, TDirection direction, int arrowHeight, int arrowWidth);
    // Fills the arrow head in the painter's brush (its pen draws the outline).
    static void DrawArrow(QPainter& dc, const QPoint& vertex, TDirection direction, int arrowHeight, int arrowWidth);
    static bool PtInArrow(const QPoint& point, const QPoint& vertex, TDirection direction, int arrowHeight,
                          int arrowWidth);
    // Inverts with the brush (pattern xor screen) a frame borderSize thick inside borderRect,
    // within the painter's clip, leaving out excludeRect.
    static void DrawBorder(QPainter& dc, const QRect& borderRect, const QBrush& brush, const QRect& excludeRect,
                           int borderSize);
    static void DrawBorderRect(QPainter& dc, const QRect& borderRect, const QBrush& brush, int borderSize);
    // DrawBorder with a 50 % checker brush.
    static void DrawBorderOutline(QPainter& dc, const QRect& borderRect, int borderSize);
    // An inverted 3-pixel frame around rect grown by 1, with the 5 x 5 drag handle at its
    // bottom-right corner when showDragRect is set.
    static void DrawFocusRectEx(QPainter& dc, const QRect& rect, bool showDragRect);
    // The drag handle of DrawFocusRectEx, and whether a point lies in it.
    static QRect FocusDragRect(const QRect& rect);
    static bool ptInFocusDragRect(const QRect& rect, const QPoint& point);
    // A line in the not-xor pen mode; the painter's mode is restored afterwards.
    static void DrawFocusLine(QPainter& canvas, const QPoint& from, const QPoint& to);
    // Whether point lies within offset of the segment pt1-pt2.
    static bool PtInLine(const QPoint& pt1, const QPoint& pt2, int offset, const QPoint& point);
    // Segment by segment PtInLine over a poly-line.
    static bool PtInPolyLine(const QList<QPoint>& points, int offset, const QPoint& point);
    // Polygon tests: through a winding-rule region, and by counting crossings (even-odd).
    static bool PtInPolygon(const QList<QPoint>& points, const QPoint& point);
    static bool PtInPolygonEx(const QList<QPoint>& points, const QPoint& point);
    // Moves every point by amount towards the centre of the points' bounding box (never past
    // it); False, with the points unchanged, when the box is no more than 2 x amount wide or high.
    static bool InflateRegion(QList<QPoint>& points, int amount);
    // The y of the line through pt1 and pt2 at x (pt1's y for a vertical line).
    static int YValue(const QPoint& pt1, const QPoint& pt2, int x);
    // Fills a rectangle with a hatch pattern in two colours; Rectangle also outlines it with
    // the painter's pen.
    static void FillRect(QPainter& dc, const QRect& rect, const QColor& fgColor, const QColor& bkColor,
                         THatchStyle pnStyle);
    static void Rectangle(QPainter& dc, const QRect& rect, const QColor& fgColor, const QColor& bkColor,
                          THatchStyle pnStyle);
    // A new pattern brush (set bits black, clear bits clear) and a new monochrome bitmap of a
    // hatch style; AllocPatternBitmap is the bitmap as a 1-bit image.
    static QBrush GetPatternBrush(THatchStyle pnStyle);
    static QBitmap GetPatternBitmap(THatchStyle pnStyle);
    static QImage AllocPatternBitmap(THatchStyle pnStyle);
    // An expand box: a grey frame with a black minus or plus sign inside.
    static void DrawOutMinus(QPainter& dc, const QRect& rect);
    static void DrawOutPlus(QPainter& dc, const QRect& rect);
};
