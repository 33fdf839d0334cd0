#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <array>

class QPainter;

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
};
