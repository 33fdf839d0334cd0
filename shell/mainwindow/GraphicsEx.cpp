/*
 * Paints cached two-colour gradients and lays out caption text. Each accepted parameter change
 * rebuilds a 256-entry colour table and forgets the rendered size; the next draw then renders the
 * bitmap from that table, and later draws of the same size only copy it. Text drawing first moves
 * the rectangle vertically by the measured text height, then draws with the same kind of flags
 * that were used for measuring.
 */
#include "shell/mainwindow/GraphicsEx.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

TGradient::TGradient(QObject* parent) : QObject(parent) { BuildColorTable(); }

void TGradient::SetDrawStyle(TGradientStyle value) {
    if (value == FGradientStyle)
        return;
    FGradientStyle = value;
    Changed();
}

void TGradient::SetDirection(TGradientDirection value) {
    if (value == FDirection)
        return;
    FDirection = value;
    Changed();
}

void TGradient::SetBeginColor(const QColor& value) {
    FBeginColor = value;
    Changed();
}

void TGradient::SetEndColor(const QColor& value) {
    FEndColor = value;
    Changed();
}

// The direction stays this object's own, so an inverse gradient shows the copied colours swapped.
void TGradient::Assign(const TGradient& source) {
    FBeginColor = source.FBeginColor;
    FEndColor = source.FEndColor;
    FGradientStyle = source.FGradientStyle;
    Changed();
}

// The size is reset and the table rebuilt before the signal, so a slot that draws at once gets the
// new look. No real size matches (-1, -1), because DrawGradient never goes below 0.
void TGradient::Changed() {
    FOldRect = QSize(-1, -1);
    BuildColorTable();
    emit ChangeParameter();
}

// Direction takes effect only here, by swapping the two end colours; the renderer just reads the
// table. With the default colours entry 51 has f = 0.2 and becomes RGB (241, 244, 249).
void TGradient::BuildColorTable() {
    const QColor first = FDirection == gdNormal ? FBeginColor : FEndColor;
    const QColor second = FDirection == gdNormal ? FEndColor : FBeginColor;
    auto mix = [&](double f) {
        auto channel = [f](int a, int b) { return int(std::lround(a + (b - a) * f)); };
        return qRgb(channel(first.red(), second.red()), channel(first.green(), second.green()),
                    channel(first.blue(), second.blue()));
    };
    // The to-centre styles run there and back within one table: entries 127 and 128 both hold the
    // second colour, entries 0 and 255 the first.
    const bool toCenter = FGradientStyle == gtVerticalToCenter || FGradientStyle == gtHorizontalToCenter;
    for (int k = 0; k < 256; ++k) {
        if (!toCenter)
            FColorTable[size_t(k)] = mix(k / 255.0);
        else if (k < 128)
            FColorTable[size_t(k)] = mix(k / 127.0);
        else
            FColorTable[size_t(k)] = mix(1.0 - (k - 128) / 127.0);
    }
}

void TGradient::DrawGradient(QPainter* canvas, const QRect& rect) {
    const int w = std::max(0, rect.right() + 1 - rect.left());
    const int h = std::max(0, rect.bottom() + 1 - rect.top());
    // Only the size is compared, so the same gradient can be drawn at another position without
    // rendering again. An empty rectangle gives a null bitmap, which is not drawn.
    if (QSize(w, h) != FOldRect) {
        FOldRect = QSize(w, h);
        FBitmap = QImage(w, h, QImage::Format_RGB32);
        RenderGradient();
    }
    if (!canvas || FBitmap.isNull())
        return;
    if (FGradientStyle == gtEllipse) {
        // Silver is the background the ellipses were drawn on: leave it out.
        QImage masked = FBitmap.convertToFormat(QImage::Format_ARGB32);
        const QRgb silver = qRgb(192, 192, 192);
        for (int y = 0; y < masked.height(); ++y) {
            // The comparison ignores the alpha byte; writing 0 makes the pixel fully transparent.
            auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
            for (int x = 0; x < masked.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (silver & 0xFFFFFF))
                    line[x] = 0;
        }
        canvas->drawImage(rect.topLeft(), masked);
    } else {
        canvas->drawImage(rect.topLeft(), FBitmap);
    }
}

// Fills FBitmap from the colour table: bands and ellipses with the painter, the other styles pixel
// by pixel. The render count goes up for an empty size too.
void TGradient::RenderGradient() {
    ++FRenderCount;
    const int w = FBitmap.width();
    const int h = FBitmap.height();
    if (w == 0 || h == 0)
        return;
    QPainter p(&FBitmap);
    p.setPen(Qt::NoPen);
    auto bands = [&](bool horizontalBands) {
        const float s = (horizontalBands ? h : w) / 255.0f;
        // Rounding up makes neighbouring bands meet or overlap, so no gap shows. At a height of
        // 510, s is 2 and each band is 3 high; entry 255 starts at 510, just outside the bitmap.
        // At a height of 100 several entries fall on one row and the last one drawn wins.
        const int band = int(s + 1);
        for (int k = 0; k < 256; ++k) {
            const int start = int(k * s);
            p.setBrush(QColor(FColorTable[size_t(k)]));
            if (horizontalBands)
                p.drawRect(0, start, w, band);
            else
                p.drawRect(start, 0, band, h);
        }
    };
    switch (FGradientStyle) {
    case gtTopToBottom:
    case gtVerticalToCenter:
        bands(true);
        return;
    case gtLeftToRight:
    case gtHorizontalToCenter:
        bands(false);
        return;
    case gtEllipse:
        FBitmap.fill(qRgb(192, 192, 192));
        // Drawn from the largest to the smallest, so each ellipse leaves a ring of the one before.
        // At a width of 512, entry 128 starts at x = 128 and is 256 wide.
        for (int k = 0; k < 256; ++k) {
            const double f = k / 256.0;
            p.setBrush(QColor(FColorTable[size_t(k)]));
            p.drawEllipse(QRectF(w * f / 2, h * f / 2, w * (1 - f), h * (1 - f)));
        }
        return;
    default:
        break;
    }
    // The painter must release the image before its pixels are written directly.
    p.end();
    // The remaining styles per pixel: the position in the table from the pixel's place.
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(FBitmap.scanLine(y));
        // Positions run from 0 to 1 inclusive; a single row or column counts as 0, which avoids
        // dividing by zero.
        const double fy = h > 1 ? double(y) / (h - 1) : 0;
        for (int x = 0; x < w; ++x) {
            const double fx = w > 1 ? double(x) / (w - 1) : 0;
            double f = 0;
            switch (FGradientStyle) {
            case gtCornerTopLeft:
                // In the corner styles f is 1 at the named corner, which gets the last table
                // colour, and falls to 0 along the two opposite edges.
                f = 1 - std::max(fx, fy);
                break;
            case gtCornerTopRight:
                f = 1 - std::max(1 - fx, fy);
                break;
            case gtCornerBottomRight:
                f = 1 - std::max(1 - fx, 1 - fy);
                break;
            case gtCornerBottomLeft:
                f = 1 - std::max(fx, 1 - fy);
                break;
            case gtDiagonalRising:
                // The mean of both positions: rising goes from 0 at the bottom left to 1 at the
                // top right, falling from the top left to the bottom right.
                f = (fx + (1 - fy)) / 2;
                break;
            case gtDiagonalFalling:
                f = (fx + fy) / 2;
                break;
            default:
                // 1 at the centre and 0 on all four edges; fx = 0.25 with fy = 0.5 gives 0.5,
                // table entry 127.
                f = 1 - std::max(std::abs(fx - 0.5), std::abs(fy - 0.5)) * 2;
                break; // pyramid
            }
            line[x] = FColorTable[size_t(std::clamp(int(f * 255), 0, 255))];
        }
    }
}

namespace {
// Vertical alignment is always top, because LayoutRect does the vertical placement by moving the
// rectangle.
int TextFlags(TAlignment alignment, bool showAccelChar, bool wordWrap) {
    int flags = Qt::TextExpandTabs | (showAccelChar ? Qt::TextShowMnemonic : 0);
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    switch (alignment) {
    case taLeftJustify:
        flags |= Qt::AlignLeft;
        break;
    case taRightJustify:
        flags |= Qt::AlignRight;
        break;
    case taCenter:
        flags |= Qt::AlignHCenter;
        break;
    }
    return flags | Qt::AlignTop;
}
} // namespace

QRect TGraphics::LayoutRect(const QPainter& canvas, const QRect& rect, const QString& text, TAlignment alignment,
                            bool showAccelChar, TTextLayout layout, bool wordWrap) {
    QRect r = rect;
    if (layout == tlTop)
        return r;
    QString measured = text;
    // An empty caption (or a lone accelerator sign) still has one line's height.
    if (measured.isEmpty() || (showAccelChar && measured == QLatin1String("&")))
        measured += QLatin1Char(' ');
    const QRect bound =
        canvas.fontMetrics().boundingRect(rect, TextFlags(alignment, showAccelChar, wordWrap), measured);
    // diff is the free height below the text. A rectangle with top 10 and bottom 49 and text 16
    // high gives 24: bottom layout moves down 24, centred layout 12. Text taller than the
    // rectangle makes it negative and moves the rectangle up.
    const int diff = rect.bottom() - (rect.top() + bound.height() - 1);
    r.translate(0, layout == tlBottom ? diff : diff / 2);
    return r;
}

void TGraphics::DrawText(QPainter& canvas, const QRect& rect, const QString& text, TAlignment alignment, bool enabled,
                         bool showAccelChar, TTextLayout layout, bool wordWrap, bool useRightToLeftAlignment) {
    const QRect r = LayoutRect(canvas, rect, text, alignment, showAccelChar, layout, wordWrap);
    // Right-to-left swaps left and right only for drawing; the layout above needs just the text
    // height. Centred text stays centred.
    TAlignment drawAlignment = alignment;
    if (useRightToLeftAlignment && alignment == taLeftJustify)
        drawAlignment = taRightJustify;
    else if (useRightToLeftAlignment && alignment == taRightJustify)
        drawAlignment = taLeftJustify;
    const int flags = TextFlags(drawAlignment, showAccelChar, wordWrap);
    if (enabled) {
        canvas.drawText(r, flags, text);
        return;
    }
    // The dark copy has to come second so that it covers the light one, and the caller's pen is
    // put back at the end.
    const QPen saved = canvas.pen();
    const QPalette palette = QGuiApplication::palette();
    canvas.setPen(palette.color(QPalette::Light));
    canvas.drawText(r.translated(1, 1), flags, text);
    canvas.setPen(palette.color(QPalette::Dark));
    canvas.drawText(r, flags, text);
    canvas.setPen(saved);
}
