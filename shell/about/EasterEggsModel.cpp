/*
 * Holds the board of exponents and applies the rules of a move, with no drawing. MoveTiles treats
 * the four directions alike by having CellOf number each line from the side the tiles move
 * towards, builds the result in a separate matrix and stores it only if it differs. It reports the
 * points gained but leaves the score and the new tile to its caller.
 */
#include "shell/about/EasterEggsModel.h"

#include <QDateTime>

namespace {

// Tile values grow past 2^30 only on boards no one reaches; keep the score from overflowing.
int TileValue(int AExponent) { return AExponent >= 31 ? INT_MAX : (1 << AExponent); }

// The flat index of the i-th cell of line `line` walked from the side the tiles move towards.
int CellOf(TMoveAspect AAspect, int line, int i) {
    // Row 1 moving right is walked as cells 7, 6, 5, 4; column 2 moving down as cells 14, 10, 6,
    // 2.
    switch (AAspect) {
    case maLeft:
        return line * 4 + i;
    case maRight:
        return line * 4 + (3 - i);
    case maUp:
        return i * 4 + line;
    case maDown:
        return (3 - i) * 4 + line;
    }
    return 0;
}

} // namespace

TGameModel::TGameModel() : FRandom(quint32(QDateTime::currentMSecsSinceEpoch())) {}

void TGameModel::RestartGame() {
    FScore = 0;
    FTiles = {};
}

std::array<int, 16> TGameModel::PTiles() const {
    std::array<int, 16> flat{};
    for (int i = 0; i < kCells; ++i)
        flat[i] = Tile(i);
    return flat;
}

bool TGameModel::MoveTiles(TMoveAspect AAspect, int& AScoreToAdd, TMoveTrace* ATrace) {
    AScoreToAdd = 0;
    TTileMatrix out{};
    TMoveTrace trace;
    trace.Destination.fill(-1);
    bool changed = false;
    // Each line holds back one tile at a time until its next neighbour is known. Exponents 1 1 1 0
    // moving left: the first waits, the second merges with it into a 2 at place 0, the third waits
    // and is flushed to place 1, giving 2 1 0 0 and 4 points.
    for (int line = 0; line < 4; ++line) {
        int place = 0;    // next free place of the output line
        int pending = -1; // position in the line of a tile waiting for its partner
        for (int i = 0; i < 4; ++i) {
            const int cell = CellOf(AAspect, line, i);
            const int e = Tile(cell);
            if (e == 0)
                continue;
            if (pending >= 0 && Tile(CellOf(AAspect, line, pending)) == e) {
                const int dst = CellOf(AAspect, line, place++);
                out[dst / 4][dst % 4] = e + 1;
                AScoreToAdd += TileValue(e + 1);
                trace.Destination[CellOf(AAspect, line, pending)] = dst;
                trace.Destination[cell] = dst;
                trace.Merged[dst] = true;
                // Leaving no tile waiting keeps a merged tile from merging again in the same move:
                // 1 1 2 0 becomes 2 2 0 0, not 3 0 0 0.
                pending = -1;
                continue;
            }
            // The waiting tile met a different neighbour, so it is settled unmerged and the
            // current tile waits instead.
            if (pending >= 0) {
                const int dst = CellOf(AAspect, line, place++);
                out[dst / 4][dst % 4] = Tile(CellOf(AAspect, line, pending));
                trace.Destination[CellOf(AAspect, line, pending)] = dst;
            }
            pending = i;
        }
        // The last tile of a line has no neighbour left to trigger its placing; without this step
        // it would vanish.
        if (pending >= 0) {
            const int dst = CellOf(AAspect, line, place++);
            out[dst / 4][dst % 4] = Tile(CellOf(AAspect, line, pending));
            trace.Destination[CellOf(AAspect, line, pending)] = dst;
        }
    }
    changed = out != FTiles;
    if (!changed) {
        AScoreToAdd = 0;
        return false;
    }
    FTiles = out;
    if (ATrace)
        *ATrace = trace;
    return true;
}

int TGameModel::GenerateRandomTile() {
    int empty[kCells];
    int count = 0;
    for (int i = 0; i < kCells; ++i)
        if (Tile(i) == 0)
            empty[count++] = i;
    if (count == 0)
        return -1;
    // bounded(count) yields 0 to count - 1, and count is at least 1 here because a full board has
    // already returned.
    const int cell = empty[FRandom.bounded(count)];
    SetTile(cell, FRandom.bounded(100) < 90 ? 1 : 2);
    return cell;
}

bool TGameModel::CanMove() const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const int e = FTiles[r][c];
            // Looking right and down is enough, since every touching pair is met from its left or
            // upper cell. The index tests come first so that the last column and row do not read
            // past the board.
            if (e == 0 || (c < 3 && FTiles[r][c + 1] == e) || (r < 3 && FTiles[r + 1][c] == e))
                return true;
        }
    return false;
}
