/*
 * Connects the 2048 board's rules to its drawing and puts both in a window. A key release goes
 * through RunKey to the controller, which lets the model compute the move, adds the score, has the
 * view animate it and then places a new tile. The view paints into FCanvas, and Present copies
 * that image to the label, so drawing alone changes nothing on screen. Animations may run the
 * event loop, so code here can be re-entered while a move is in progress.
 */
#include "shell/about/EasterEggsFrm.h"

#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoModuleUnload.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kBoardSize = 400;
// Set by Execute and cleared by the destructor, so it does not outlive the window it points to.
TEasterEggsForm* gInstance = nullptr;

} // namespace

TGameController::TGameController(QImage* ACanvas, int AMapSize, std::function<void()> APresent)
    : FView(std::make_unique<TGameView>(ACanvas, AMapSize == 0 ? 600 : AMapSize, std::move(APresent))),
      FModel(std::make_unique<TGameModel>()) {}

void TGameController::RestartGame() {
    // The board has to be emptied first; the two starting tiles are then placed in what are now
    // free cells.
    FModel->RestartGame();
    GenerateRandomTile();
    GenerateRandomTile();
    DrawBackground();
    DrawTiles();
}

int TGameController::GenerateRandomTile() {
    const int cell = FModel->GenerateRandomTile();
    DrawBackground();
    DrawTiles();
    // The index is -1 on a full board, where there is nothing to animate. Otherwise it splits into
    // row and column: cell 6 is row 1, column 2.
    if (cell >= 0)
        FView->AnimateNewTile(cell / 4, cell % 4, FModel->Tile(cell));
    return cell;
}

bool TGameController::MoveTiles(TMoveAspect AAspect) {
    // The model overwrites its tiles during the move, so the old board is copied first; the
    // animation needs it to slide the tiles from where they stood.
    const std::array<int, 16> before = FModel->PTiles();
    int scoreToAdd = 0;
    TMoveTrace trace;
    if (!FModel->MoveTiles(AAspect, scoreToAdd, &trace))
        return false;
    FModel->SetScore(FModel->Score() + scoreToAdd);
    FView->AnimateMoveMerge(before, FModel->PTiles(), trace, AAspect);
    // Runs after the slide has been drawn, so the new tile is not part of the board the slide ends
    // on.
    GenerateRandomTile();
    return true;
}

void TGameController::DrawBackground() { FView->DrawBackground(); }
void TGameController::DrawTiles() { FView->DrawTiles(FModel->PTiles()); }

TEasterEggsForm::TEasterEggsForm() : QWidget(nullptr) {
    setObjectName(QStringLiteral("EasterEggsForm"));
    setWindowTitle(QStringLiteral("2048"));
    FInfo = new QWidget(this);
    FInfo->setObjectName(QStringLiteral("pnlInfo"));
    FScore = new QLabel(QStringLiteral("0"), FInfo);
    FScore->setObjectName(QStringLiteral("lblScore"));
    FScore->setTextFormat(Qt::PlainText);
    QFont scoreFont = FScore->font();
    scoreFont.setPointSize(scoreFont.pointSize() * 2);
    scoreFont.setBold(true);
    FScore->setFont(scoreFont);
    FNewGame = new QToolButton(FInfo);
    FNewGame->setObjectName(QStringLiteral("btnNewGame"));
    FNewGame->setText(QStringLiteral("新游戏"));
    FNewGame->setAutoRaise(true);
    // If the button could take the focus, key releases would go to it first instead of straight to
    // the form.
    FNewGame->setFocusPolicy(Qt::NoFocus);
    auto* info = new QHBoxLayout(FInfo);
    info->addWidget(FScore, 1);
    info->addWidget(FNewGame);
    FGamePanel = new QWidget(this);
    FGamePanel->setObjectName(QStringLiteral("pnlGame"));
    FMap = new QLabel(FGamePanel);
    FMap->setObjectName(QStringLiteral("imgMap"));
    FMap->setFixedSize(kBoardSize, kBoardSize);
    auto* game = new QVBoxLayout(FGamePanel);
    game->addWidget(FMap);
    auto* main = new QVBoxLayout(this);
    main->addWidget(FInfo);
    main->addWidget(FGamePanel);
    // Fixes the window at its layout's size, which matches the canvas: that is allocated once
    // below and not resized afterwards.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // The controller's view keeps the address of FCanvas, so the image must be a member that
    // outlives it. FCanvas is declared before FGame and is therefore destroyed after it.
    FCanvas = QImage(FMap->height(), FMap->height(), QImage::Format_RGB32);
    FGame = std::make_unique<TGameController>(&FCanvas, FMap->height(), [this] { Present(); });
    // Only an empty board is drawn here. Until NewGame places tiles, a move changes nothing and
    // counts as no move.
    FGame->DrawBackground();
    FGame->DrawTiles();
    Present();
    FActCfg = {0, 0, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
    // Starts at 2 because the first two entries are unused; a lookup result of 0 can then mean "no
    // action" in RunKey.
    for (int action = 2; action < int(FActCfg.size()); ++action)
        FKeyActions.insert(FActCfg[action], action);
    LumoConnect(FNewGame, &QToolButton::clicked, this, &TEasterEggsForm::NewGame);
    setFocusPolicy(Qt::StrongFocus);
}

TEasterEggsForm::~TEasterEggsForm() {
    if (gInstance == this)
        gInstance = nullptr;
}

void TEasterEggsForm::Execute() {
    if (!gInstance) {
        gInstance = new TEasterEggsForm;
        // The destructor is private; the lambda may use it because it is written inside a member
        // function.
        LumoFreeAtQuit(gInstance, [] { delete gInstance; });
    }
    gInstance->show();
    gInstance->raise();
    gInstance->activateWindow();
}

TEasterEggsForm* TEasterEggsForm::Instance() { return gInstance; }

void TEasterEggsForm::Present() { FMap->setPixmap(QPixmap::fromImage(FCanvas)); }

void TEasterEggsForm::ShowScore() { FScore->setText(QString::asprintf("%d", FGame->Score())); }

void TEasterEggsForm::NewGame() {
    FGame->RestartGame();
    ShowScore();
}

void TEasterEggsForm::RunKey(int AKey) {
    // Ordered like actions 2 to 5: the left key gives action 4 and so aspects[2], maLeft.
    // Reordering one without the other would swap directions.
    static const TMoveAspect aspects[4] = {maUp, maDown, maLeft, maRight};
    const int action = FKeyActions.value(AKey, 0);
    if (action < 2 || action > 5)
        return;
    // Animations let waiting events run, so a key can arrive during a move: at most one nests.
    if (FActionStack >= 2)
        return;
    ++FActionStack;
    FGame->MoveTiles(aspects[action - 2]);
    --FActionStack;
    ShowScore();
    // A nested move may have changed the board while the outer one was still drawing from its own
    // copies, so the final picture is painted from the model.
    FGame->DrawBackground();
    FGame->DrawTiles();
    Present();
}

void TEasterEggsForm::keyReleaseEvent(QKeyEvent* event) {
    // A held key also sends repeated release events; dropping those makes one press one move.
    if (!event->isAutoRepeat())
        RunKey(event->key());
    QWidget::keyReleaseEvent(event);
}

void TEasterEggsForm::closeEvent(QCloseEvent* event) {
    // Ignoring the event stops Qt from closing the window itself, and hiding it leaves the object
    // in place for the next Execute.
    event->ignore();
    hide();
}
