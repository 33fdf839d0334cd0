#pragma once

#include "shell/about/EasterEggsModel.h"
#include "shell/about/EasterEggsView.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QToolButton;

// One move = the model's move, its animation and a new tile.
class TGameController {
public:
    // A map size of 0 becomes 600.
    TGameController(QImage* ACanvas, int AMapSize, std::function<void()> APresent = {});

    void RestartGame();
    // True when the move counted.
    bool MoveTiles(TMoveAspect AAspect);
    int GenerateRandomTile();
    void DrawBackground();
    void DrawTiles();
    int ReadScore() const { return FModel->Score(); }

    TGameView* View() const { return FView.get(); }
    TGameModel* Model() const { return FModel.get(); }
    int Score() const { return FModel->Score(); }

private:
    std::unique_ptr<TGameView> FView;
    std::unique_ptr<TGameModel> FModel;
};

// The key of each of the six actions (0 and 1 unused; 2 up, 3 down, 4 left, 5 right).
using TActionConfig = std::array<int, 6>;

// The hidden tile game window: single instance, modeless, hidden on close (board and score
// survive), freed when the program shuts down.
class TEasterEggsForm : public QWidget {
    Q_OBJECT
public:
    static void Execute();
    // The window when it exists (tests).
    static TEasterEggsForm* Instance();

    TGameController* Game() const { return FGame.get(); }
    QLabel* lblScore() const { return FScore; }
    QToolButton* btnNewGame() const { return FNewGame; }
    QLabel* imgMap() const { return FMap; }
    // Runs the action bound to a key, as a key release does.
    void RunKey(int AKey);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TEasterEggsForm();
    ~TEasterEggsForm() override;
    void NewGame();
    void Present();
    void ShowScore();

    QWidget* FInfo = nullptr;
    QWidget* FGamePanel = nullptr;
    QLabel* FScore = nullptr;
    QToolButton* FNewGame = nullptr;
    QLabel* FMap = nullptr;
    QImage FCanvas;
    std::unique_ptr<TGameController> FGame;
    QHash<int, int> FKeyActions; // action number per key
    int FActionStack = 0;        // moves in progress
    TActionConfig FActCfg{};
};
