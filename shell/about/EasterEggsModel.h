#pragma once

#include <QRandomGenerator>

#include <array>

// The hidden tile game's board: 4 x 4 cells, each an exponent e (0 empty, else the tile 2^e).
enum TMoveAspect { maLeft, maRight, maUp, maDown };

using TTileMatrix = std::array<std::array<int, 4>, 4>;

// Where each cell's tile went in a move (flat index, -1 for an empty cell) and which cells of the
// new board hold a merge; the move animation is drawn from it.
struct TMoveTrace {
    std::array<int, 16> Destination{};
    std::array<bool, 16> Merged{};
};

class TGameModel {
public:
    static constexpr int kCells = 16;

    TGameModel();

    // Score 0 and every cell empty.
    void RestartGame();
    // Moves every tile towards AAspect, merging equal neighbours once per move. True when the
    // board changed (AScoreToAdd then holds the merged tiles' values); otherwise nothing changed.
    // The score is the caller's to add.
    bool MoveTiles(TMoveAspect AAspect, int& AScoreToAdd, TMoveTrace* ATrace = nullptr);
    // Puts exponent 1 (nine times in ten) or 2 into a random empty cell; its index, -1 when full.
    int GenerateRandomTile();
    // A cell is empty or two equal tiles touch in a row or a column.
    bool CanMove() const;

    int Score() const { return FScore; }
    void SetScore(int value) { FScore = value; }
    int Tile(int AIndex) const { return FTiles[AIndex / 4][AIndex % 4]; }
    int Tile(int ARow, int ACol) const { return FTiles[ARow][ACol]; }
    void SetTile(int AIndex, int AExponent) { FTiles[AIndex / 4][AIndex % 4] = AExponent; }
    const TTileMatrix& Tiles() const { return FTiles; }
    void SetTiles(const TTileMatrix& value) { FTiles = value; }
    std::array<int, 16> PTiles() const;

    // Tests fix the random sequence.
    void SetSeed(quint32 ASeed) { FRandom.seed(ASeed); }

private:
    int FScore = 0;
    TTileMatrix FTiles{};
    QRandomGenerator FRandom;
};
