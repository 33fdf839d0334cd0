/*
 * Puts the sliding-tile game through its paces from the bare rules up to the open form. Boards are
 * written as flat lists of exponents in row order, turned into the model's matrix by one helper
 * and read back by another, so a test can show a board as one line of numbers. The move tests call
 * the model alone: it changes the tiles and hands the points back without adding them to its own
 * score. The form test sends clicks and keys and then looks at the model, the running score and
 * the label together.
 */
#include "shell/about/EasterEggsFrm.h"
#include "shell/about/EasterEggsModel.h"
#include "shell/about/EasterEggsView.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

using TBoard = QList<int>;
// QTest::addColumn and QFETCH carry values by meta type, so the enum is made known to the
// meta-type system. The macro has to stand at global scope, ahead of the test code that uses the
// type.
Q_DECLARE_METATYPE(TMoveAspect)

namespace {

// Cell i goes to row i / 4, column i % 4, so 9 is row 2, column 1. QList::value gives 0 past the
// end of the list, which lets a short list such as {1, 1, 2, 0} describe the top row and leave the
// other rows empty.
TTileMatrix Matrix(const TBoard& cells) {
    TTileMatrix m{};
    for (int i = 0; i < 16; ++i)
        m[i / 4][i % 4] = cells.value(i);
    return m;
}

// Reads with the same flat index that Matrix() writes, so the result has sixteen entries even if
// the board was given as a shorter list.
TBoard Cells(const TGameModel& model) {
    TBoard cells;
    for (int i = 0; i < 16; ++i)
        cells << model.Tile(i);
    return cells;
}

// Each comparison counts as 0 or 1, so the sum is the number of occupied cells whatever their
// exponents are.
int CountTiles(const TGameModel& model) {
    int n = 0;
    for (int i = 0; i < 16; ++i)
        n += model.Tile(i) != 0;
    return n;
}

} // namespace

// Qt Test runs a slot named x_data() first and then calls x() once for each row it added, so the
// column names and types in the two must agree.
class TestEasterEggs : public QObject {
    Q_OBJECT
private slots:
    // The score is the sum of the face values of the tiles made by merging: exponent 2 counts 4,
    // exponent 6 counts 64. Sliding alone earns 0.
    void moves_data() {
        QTest::addColumn<TBoard>("board");
        QTest::addColumn<TMoveAspect>("aspect");
        QTest::addColumn<TBoard>("expected");
        QTest::addColumn<int>("score");
        // exponents: 1 = 2, 2 = 4, 3 = 8
        QTest::newRow("2 2 2 2 left") << TBoard{1, 1, 1, 1} << maLeft << TBoard{2, 2, 0, 0} << 8;
        // A tile made in this move may not merge again in it: 1 1 becomes a new 2, and the 2
        // already there stays beside it instead of joining it into a 3.
        QTest::newRow("2 2 4 left: the new 4 stays") << TBoard{1, 1, 2, 0} << maLeft << TBoard{2, 2, 0, 0} << 4;
        // Pairs are looked for from the side the tiles move towards. Going right, the 2 settles in
        // the last cell and the two 1s merge into the cell before it.
        QTest::newRow("2 2 4 right") << TBoard{1, 1, 2, 0} << maRight << TBoard{0, 0, 2, 2} << 4;
        QTest::newRow("gap between equals") << TBoard{1, 0, 1, 3} << maLeft << TBoard{2, 3, 0, 0} << 4;
        QTest::newRow("three equal: the front pair merges") << TBoard{3, 3, 3, 0} << maLeft << TBoard{4, 3, 0, 0} << 16;
        QTest::newRow("three equal right") << TBoard{3, 3, 3, 0} << maRight << TBoard{0, 0, 3, 4} << 16;
        QTest::newRow("slide without merge") << TBoard{0, 0, 1, 2} << maLeft << TBoard{1, 2, 0, 0} << 0;
        // The column holds 1, 1, 2, 2 in cells 0, 4, 8 and 12. It packs to 2 and 3 at the top, for
        // 4 + 8 points.
        QTest::newRow("column up") << TBoard{1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0} << maUp
                                   << TBoard{2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << 12;
        // Cells 1 and 9 hold equal tiles with a gap between them. The 4 at the bottom blocks the
        // way, so the pair meets in cell 9 as a 6.
        QTest::newRow("column down") << TBoard{0, 5, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0} << maDown
                                     << TBoard{0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 4, 0, 0} << 64;
        // The third row only slides and adds nothing; the last one makes two tiles of 32, the 64
        // in the sum.
        QTest::newRow("every row at once") << TBoard{1, 1, 0, 0, 2, 0, 2, 0, 0, 0, 0, 3, 4, 4, 4, 4} << maLeft
                                           << TBoard{2, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 5, 5, 0, 0} << 4 + 8 + 64;
        QTest::newRow("tiles past the colour tables")
            << TBoard{15, 15, 16, 16} << maLeft << TBoard{16, 17} << 65536 + 131072;
    }
    void moves() {
        QFETCH(TBoard, board);
        QFETCH(TMoveAspect, aspect);
        QFETCH(TBoard, expected);
        QFETCH(int, score);
        TGameModel model;
        model.SetTiles(Matrix(board));
        // Starts at a value no move can score, so the comparison below fails if MoveTiles leaves
        // it unwritten.
        int scoreToAdd = -1;
        QVERIFY(model.MoveTiles(aspect, scoreToAdd));
        // The expected list is loaded into a second model and read back, which pads it to sixteen
        // cells; compared directly, a list of four would differ from the board by its length.
        QCOMPARE(Cells(model), Cells([&] {
                     TGameModel m;
                     m.SetTiles(Matrix(expected));
                     return m;
                 }()));
        QCOMPARE(scoreToAdd, score);
        QCOMPARE(model.Score(), 0); // the controller adds the score
    }

    void moveThatChangesNothingDoesNothing_data() {
        QTest::addColumn<TBoard>("board");
        QTest::addColumn<TMoveAspect>("aspect");
        QTest::newRow("packed left") << TBoard{1, 2, 3, 4} << maLeft;
        QTest::newRow("packed right") << TBoard{0, 0, 1, 2} << maRight;
        QTest::newRow("empty board") << TBoard{} << maUp;
    }
    // A move that shifts no tile has to answer false, turn the -1 into 0 and leave the whole
    // matrix as it was.
    void moveThatChangesNothingDoesNothing() {
        QFETCH(TBoard, board);
        QFETCH(TMoveAspect, aspect);
        TGameModel model;
        model.SetTiles(Matrix(board));
        int scoreToAdd = -1;
        QVERIFY(!model.MoveTiles(aspect, scoreToAdd));
        QCOMPARE(scoreToAdd, 0);
        QCOMPARE(model.Tiles(), Matrix(board));
    }

    // Destination is indexed by the cell a tile starts from and gives the cell it ends in, with -1
    // for a cell that was empty. Here 1 1 0 2 moves left: cells 0 and 1 both end in cell 0, and
    // the 2 goes from cell 3 to cell 1.
    void moveTraceFollowsEveryTile() {
        TGameModel model;
        model.SetTiles(Matrix({1, 1, 0, 2}));
        int scoreToAdd = 0;
        TMoveTrace trace;
        QVERIFY(model.MoveTiles(maLeft, scoreToAdd, &trace));
        QCOMPARE(trace.Destination[0], 0);
        QCOMPARE(trace.Destination[1], 0);
        QCOMPARE(trace.Destination[3], 1);
        QCOMPARE(trace.Destination[2], -1);
        QVERIFY(trace.Merged[0]);
        QVERIFY(!trace.Merged[1]);
    }

    void randomTileGoesToAnEmptyCell() {
        TGameModel model;
        model.SetSeed(7);
        TBoard full(16, 3);
        // With a single gap the cell does not depend on the random numbers; only the new tile's
        // value does.
        full[9] = 0;
        model.SetTiles(Matrix(full));
        QCOMPARE(model.GenerateRandomTile(), 9);
        QVERIFY(model.Tile(9) == 1 || model.Tile(9) == 2);
        // The gap has just been filled, so there is no place left and the answer is -1.
        QCOMPARE(model.GenerateRandomTile(), -1);

        int twos = 0;
        for (int i = 0; i < 2000; ++i) {
            // The board is full when the loop begins. Without a restart the first draw would
            // return -1, and that would be passed to Tile() as a cell.
            model.RestartGame();
            const int cell = model.GenerateRandomTile();
            twos += model.Tile(cell) == 1;
        }
        // The mean is 1800 and the standard deviation about 13 (the root of 2000 * 0.9 * 0.1), so
        // a correct generator stays well inside these limits.
        QVERIFY2(twos > 1700 && twos < 1900, qPrintable(QString::number(twos))); // nine in ten
    }

    void canMove_data() {
        QTest::addColumn<TBoard>("board");
        QTest::addColumn<bool>("canMove");
        // Fifteen values leave the last cell 0. No two neighbours are equal, so the gap alone
        // makes a move possible.
        QTest::newRow("an empty cell") << TBoard{1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6, 4, 5, 6} << true;
        QTest::newRow("full, no pair") << TBoard{1, 2, 1, 2, 2, 1, 2, 1, 1, 2, 1, 2, 2, 1, 2, 1} << false;
        // The board of the row above with its last line changed: cells 8 and 12 now both hold 1,
        // the only equal neighbours on it.
        QTest::newRow("pair in a column") << TBoard{1, 2, 1, 2, 2, 1, 2, 1, 1, 2, 1, 2, 1, 1 + 2, 2, 1} << true;
    }
    void canMove() {
        QFETCH(TBoard, board);
        QFETCH(bool, canMove);
        TGameModel model;
        model.SetTiles(Matrix(board));
        QCOMPARE(model.CanMove(), canMove);
    }

    // The sizes fit together in whole pixels: 15 + 4 * 146 = 599 stays within the 600 of the map,
    // and 146 - 15 = 131 is the tile without its gap. Exponents above 15 take the colour and font
    // size of 15.
    void boardGeometry() {
        QImage canvas(600, 600, QImage::Format_RGB32);
        TGameView view(&canvas, 600);
        QCOMPARE(view.MapRound(), 30);
        QCOMPARE(view.BaseTileOff(), 15);
        QCOMPARE(view.FullTileSize(), 146);
        QCOMPARE(view.TileRound(), 14);
        QCOMPARE(view.TileSize(), 131);
        QVERIFY(view.FontSize(1) >= view.FontSize(4));
        QVERIFY(view.FontSize(14) <= view.FontSize(10));
        QCOMPARE(TGameView::TileColor(17), TGameView::TileColor(15));
        QCOMPARE(TGameView::TileColor(3), QColor(242, 177, 121));
        QCOMPARE(view.FontSize(40), view.FontSize(15));
        // A size of 0 gives a map of 600, the side of the canvas.
        TGameController controller(&canvas, 0);
        QCOMPARE(controller.View()->MapSize(), 600);
    }

    void formPlaysAGame() {
        TEasterEggsForm::Execute();
        TEasterEggsForm* form = TEasterEggsForm::Instance();
        QVERIFY(form && form->isVisible());
        // The checks follow each click and key without waiting, so no animation may be running
        // between them.
        form->Game()->View()->SetAnimated(false);

        // Before the first new game the board is empty and the arrows do nothing.
        form->RunKey(Qt::Key_Left);
        QCOMPARE(CountTiles(*form->Game()->Model()), 0);
        QCOMPARE(form->lblScore()->text(), QStringLiteral("0"));

        form->btnNewGame()->click();
        QCOMPARE(CountTiles(*form->Game()->Model()), 2);
        QCOMPARE(form->Game()->Score(), 0);

        // Replaces the two random tiles with a known row while the game goes on, so the score
        // after one key is certain: 4 + 4.
        form->Game()->Model()->SetTiles(Matrix({1, 1, 1, 1}));
        QTest::keyClick(form, Qt::Key_Left);
        QCOMPARE(form->Game()->Score(), 8);
        QCOMPARE(form->lblScore()->text(), QStringLiteral("8"));
        QCOMPARE(CountTiles(*form->Game()->Model()), 3); // the two 4s and a new tile

        // The form must survive being closed: the same pointer is used again below, and Execute()
        // has to bring this instance back, not build another.
        form->close();
        QVERIFY(!form->isVisible());
        TEasterEggsForm::Execute();
        QCOMPARE(TEasterEggsForm::Instance(), form);
        QCOMPARE(form->Game()->Score(), 8); // the board survives hiding
    }
};

QTEST_MAIN(TestEasterEggs)
#include "tst_EasterEggs.moc"
