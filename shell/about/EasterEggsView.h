#pragma once

#include "shell/about/EasterEggsModel.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <array>
#include <functional>

// Draws the tile game's board on an image and plays its animations. Colours and font sizes are
// kept per exponent 0 ... 15; higher tiles take the colours and size of 15.
class TGameView {
public:
    static constexpr int kMaxExponent = 15;

    // APresent shows the image after each drawing step (the form puts it on its label).
    TGameView(QImage* ACanvas, int AMapSize, std::function<void()> APresent = {});

    void ResizeBoard(int AMapSize);
    void DrawBackground();
    void DrawTiles(const std::array<int, 16>& ATiles);
    void ShowTile(int ARow, int ACol, int AIndex);
    void DrawTileAtPoint(int X, int Y, int AIndex);
    void DrawRoundRectAt(int X, int Y, const QColor& AColor, int ARound, int ASize);
    void DrawTileTextAt(int X, int Y, const QString& AText, const QColor& AColor, int ASize);
    void AnimateNewTile(int ARow, int ACol, int AIndex);
    void AnimateMoveMerge(const std::array<int, 16>& ASrc, const std::array<int, 16>& ADst, const TMoveTrace& ATrace,
                          TMoveAspect AAspect);

    QColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(const QColor& value) { FBackgroundColor = value; }
    int MapSize() const { return FMapSize; }
    int TileSize() const { return FTileSize; }
    int FullTileSize() const { return FFullTileSize; }
    int BaseTileOff() const { return FBaseTileOff; }
    int MapRound() const { return FMapRound; }
    int TileRound() const { return FTileRound; }
    int FontSize(int AExponent) const { return FFontSize[Bounded(AExponent)]; }
    // Animations pause between frames; tests switch the pauses off.
    void SetAnimated(bool value) { FAnimated = value; }

    static QColor TileColor(int AExponent);
    static QColor NumberColor(int AExponent);
    static int Bounded(int AExponent) {
        return AExponent < 0 ? 0 : (AExponent > kMaxExponent ? kMaxExponent : AExponent);
    }

private:
    void Frame(int AMilliseconds);
    QFont TileFont(int ASize) const;

    QImage* FCanvas;
    std::function<void()> FPresent;
    int FMapSize = 0;
    int FMapRound = 0;
    int FTileSize = 0;
    int FTileRound = 0;
    int FBaseTileOff = 0;
    int FFullTileSize = 0;
    QColor FBackgroundColor{128, 128, 128};
    std::array<int, kMaxExponent + 1> FFontSize{};
    bool FAnimated = true;
};
