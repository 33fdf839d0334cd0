/*
 * Paints the board into an image owned by the caller and plays the move, merge and new-tile
 * animations. ResizeBoard derives all lengths and font sizes from the board's side, and the
 * drawing methods build on them: cells, then whole boards, then animation frames. Frame hands a
 * finished picture to the FPresent callback and, when animation is on, lets events run and waits.
 * Painting only adds to the canvas, so a step that moves or shrinks something first redraws what
 * lies beneath it.
 */
#include "shell/about/EasterEggsView.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>

namespace {

struct TTileColors {
    QRgb Tile;
    QRgb Number;
};
// Indexed by exponent: entry 0 colours an empty cell, entry 1 the tile 2, entry 11 the tile 2048.
constexpr TTileColors kColors[TGameView::kMaxExponent + 1] = {
    {qRgb(192, 192, 192), qRgb(0, 0, 0)},      {qRgb(238, 228, 218), qRgb(0, 0, 0)},
    {qRgb(237, 224, 200), qRgb(0, 0, 0)},      {qRgb(242, 177, 121), qRgb(255, 251, 240)},
    {qRgb(245, 149, 99), qRgb(255, 251, 240)}, {qRgb(246, 124, 95), qRgb(255, 251, 240)},
    {qRgb(246, 94, 59), qRgb(255, 251, 240)},  {qRgb(237, 207, 114), qRgb(128, 128, 128)},
    {qRgb(237, 194, 46), qRgb(255, 255, 255)}, {qRgb(205, 162, 30), qRgb(255, 251, 240)},
    {qRgb(98, 242, 211), qRgb(136, 68, 0)},    {qRgb(50, 162, 195), qRgb(255, 255, 136)},
    {qRgb(50, 195, 162), qRgb(255, 221, 68)},  {qRgb(221, 255, 136), qRgb(221, 68, 0)},
    {qRgb(255, 136, 221), qRgb(255, 255, 0)},  {qRgb(136, 255, 221), qRgb(255, 251, 240)},
};

// The bounds keep the shift within a signed 64-bit value. Exponent 11 gives "2048"; 0 would give
// "2", but empty cells are drawn without text.
QString TileText(int AExponent) { return QString::number(qint64(1) << qBound(1, AExponent, 62)); }

} // namespace

TGameView::TGameView(QImage* ACanvas, int AMapSize, std::function<void()> APresent)
    : FCanvas(ACanvas), FPresent(std::move(APresent)) {
    ResizeBoard(AMapSize);
}

QColor TGameView::TileColor(int AExponent) { return QColor(kColors[Bounded(AExponent)].Tile); }
QColor TGameView::NumberColor(int AExponent) { return QColor(kColors[Bounded(AExponent)].Number); }

QFont TGameView::TileFont(int ASize) const {
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    // Qt rejects a pixel size of 0 or less, so at least 1 is passed.
    font.setPixelSize(qMax(ASize, 1));
    return font;
}

void TGameView::ResizeBoard(int AMapSize) {
    // For a side of 400: corner 20, gap 10, cell pitch (400 - 10) / 4 = 97, tile corner 9 and tile
    // 97 - 10 = 87. The last tile runs from 3 * 97 + 10 = 301 to 388, inside the board.
    FMapSize = AMapSize;
    FMapRound = AMapSize / 20;
    FBaseTileOff = FMapRound / 2;
    FFullTileSize = (AMapSize - FBaseTileOff) / 4;
    FTileRound = FFullTileSize / 10;
    FTileSize = FFullTileSize - FBaseTileOff;
    // One size per group of exponents, the largest at which the group's widest number fits.
    static const char* const samples[5] = {"8", "64", "256", "4096", "32768"};
    // Group n covers the exponents from entry n up to, but not including, entry n + 1: exponents 4
    // to 6, the tiles 16 to 64, share the second size.
    static const int firstOfGroup[6] = {1, 4, 7, 10, 14, kMaxExponent + 1};
    // Not reset between groups: each search goes on from the previous result, so longer numbers
    // never get a larger font than shorter ones.
    int size = 81;
    for (int n = 0; n < 5; ++n) {
        // The margin shrinks as the numbers get longer. With a tile of 87 and a corner of 9, the
        // limit is 87 - 18 - 5 * 4 = 49 for the first group and 87 - 18 - 4 = 65 for the last.
        const int limit = FTileSize - 2 * FTileRound - (5 - n) * (FTileRound / 2);
        while (size > 1) {
            const QFontMetrics metrics(TileFont(size));
            const QRect extent = metrics.boundingRect(QString::fromLatin1(samples[n]));
            if (metrics.horizontalAdvance(QString::fromLatin1(samples[n])) < limit && extent.height() < limit)
                break;
            --size;
        }
        for (int e = firstOfGroup[n]; e < firstOfGroup[n + 1]; ++e)
            FFontSize[e] = size;
    }
}

void TGameView::Frame(int AMilliseconds) {
    // Presenting comes before the event processing so that the repaint it requests can happen
    // during the wait. With animation off, the picture is still handed over but no events run and
    // no time passes.
    if (FPresent)
        FPresent();
    if (!FAnimated)
        return;
    QCoreApplication::processEvents();
    QThread::msleep(AMilliseconds);
}

void TGameView::DrawRoundRectAt(int X, int Y, const QColor& AColor, int ARound, int ASize) {
    QPainter p(FCanvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(AColor);
    p.setBrush(AColor);
    // ARound is the diameter of the corner circle, while Qt takes radii, hence the halves.
    p.drawRoundedRect(QRect(X, Y, ASize, ASize), ARound / 2.0, ARound / 2.0);
}

void TGameView::DrawTileTextAt(int X, int Y, const QString& AText, const QColor& AColor, int ASize) {
    QPainter p(FCanvas);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(TileFont(ASize));
    p.setPen(AColor);
    const QFontMetrics metrics(p.font());
    const int w = metrics.horizontalAdvance(AText);
    const int h = metrics.height();
    // X and Y are the centre of the text, but drawText wants the baseline. With Y = 100, height 40
    // and ascent 32, the top is at 80 and the baseline at 112.
    p.drawText(X - w / 2, Y - h / 2 + metrics.ascent(), AText);
}

void TGameView::DrawBackground() {
    FCanvas->fill(Qt::white);
    DrawRoundRectAt(1, 1, FBackgroundColor, FMapRound - 2, FMapSize - 2);
}

// X and Y are the tile's top left corner and AIndex is an exponent, not a cell number; 0 draws a
// bare cell.
void TGameView::DrawTileAtPoint(int X, int Y, int AIndex) {
    DrawRoundRectAt(X, Y, TileColor(AIndex), FTileRound, FTileSize);
    if (AIndex > 0)
        DrawTileTextAt(X + FTileSize / 2, Y + FTileSize / 2, TileText(AIndex), NumberColor(AIndex), FontSize(AIndex));
}

void TGameView::ShowTile(int ARow, int ACol, int AIndex) {
    DrawTileAtPoint(ACol * FFullTileSize + FBaseTileOff, ARow * FFullTileSize + FBaseTileOff, AIndex);
}

void TGameView::DrawTiles(const std::array<int, 16>& ATiles) {
    for (int i = 0; i < 16; ++i)
        ShowTile(i / 4, i % 4, ATiles[i]);
}

void TGameView::AnimateNewTile(int ARow, int ACol, int AIndex) {
    // The caller's board already shows the new tile, so its cell is blanked before the tile grows
    // into it.
    ShowTile(ARow, ACol, 0);
    const int cx = ACol * FFullTileSize + FBaseTileOff + FFullTileSize / 2;
    const int cy = ARow * FFullTileSize + FBaseTileOff + FFullTileSize / 2;
    for (int k = 1; k <= 4; ++k) {
        // For a board of 400 the squares are 19, 38, 57 and 76 pixels wide. All stay within the
        // 87-pixel tile drawn last, which covers them.
        const int side = k * (FFullTileSize / 5);
        DrawRoundRectAt(cx - side / 2, cy - side / 2, TileColor(AIndex), k * (FTileRound / 5), side);
        Frame(23);
    }
    ShowTile(ARow, ACol, AIndex);
    if (FPresent)
        FPresent();
}

void TGameView::AnimateMoveMerge(const std::array<int, 16>& ASrc, const std::array<int, 16>& ADst,
                                 const TMoveTrace& ATrace, TMoveAspect AAspect) {
    const std::array<int, 16> empty{};
    // Two intermediate positions are drawn, at about one and two thirds of the way; the arrival is
    // left to the final board further down.
    for (int frame = 1; frame <= 2; ++frame) {
        DrawBackground();
        DrawTiles(empty);
        for (int i = 0; i < 16; ++i) {
            if (ASrc[i] == 0 || ATrace.Destination[i] < 0)
                continue;
            const int dst = ATrace.Destination[i];
            const int distance = (AAspect == maLeft || AAspect == maRight) ? qAbs(dst % 4 - i % 4)
                                                                           : qAbs(dst / 4 - i / 4);
            // Tiles with further to go move faster, so all arrive together. Three cells on a board
            // of 400 give 3 * 1 * 32 = 96 pixels, then 192, out of 291.
            const int shift = distance * frame * (FFullTileSize / 3);
            int x = (i % 4) * FFullTileSize + FBaseTileOff;
            int y = (i / 4) * FFullTileSize + FBaseTileOff;
            switch (AAspect) {
            case maLeft:
                x -= shift;
                break;
            case maRight:
                x += shift;
                break;
            case maUp:
                y -= shift;
                break;
            case maDown:
                y += shift;
                break;
            }
            // The old exponent is drawn, so both partners of a merge keep their number while
            // sliding.
            DrawTileAtPoint(x, y, ASrc[i]);
        }
        Frame(27);
    }
    bool merged = false;
    for (bool m : ATrace.Merged)
        merged = merged || m;
    if (merged) {
        // Divisors of the tile size: a tile of 87 grows by 5, then 8, then 7 pixels on each side,
        // a swell that starts to ease off.
        for (int d : {16, 10, 12}) {
            // The board is repainted at every step, or the rim of the larger tile would show
            // around the smaller one that follows.
            DrawBackground();
            DrawTiles(ADst);
            const int grow = FTileSize / d;
            for (int i = 0; i < 16; ++i) {
                if (!ATrace.Merged[i])
                    continue;
                const int x = (i % 4) * FFullTileSize + FBaseTileOff - grow;
                const int y = (i / 4) * FFullTileSize + FBaseTileOff - grow;
                // Moving the corner out by grow and widening by twice as much keeps the tile
                // centred on its cell.
                DrawRoundRectAt(x, y, TileColor(ADst[i]), FTileRound, FTileSize + 2 * grow);
                DrawTileTextAt(x + FTileSize / 2 + grow, y + FTileSize / 2 + grow, TileText(ADst[i]),
                               NumberColor(ADst[i]), FontSize(ADst[i]));
            }
            Frame(60);
        }
    }
    // Ends on the plain new board, which removes the enlarged tiles and, when nothing merged, is
    // the first picture of the tiles at their destinations.
    DrawBackground();
    DrawTiles(ADst);
    if (FPresent)
        FPresent();
}
