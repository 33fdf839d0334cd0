/*
 * Runs a frame modally in an overlay that covers the host, blocking the caller in a nested event
 * loop. Execute attaches the overlay to the host, creates the frame inside a panel and waits in
 * HandleMessage. The frame's Leave and the panel's close button both end in SetModalResult, which
 * stores the result and quits the loop. An event filter on the host keeps the overlay at the
 * host's size.
 */
#include "shell/frames/ModalFram.h"

#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoModalPanel.h"

#include <QEvent>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

#include <memory>

namespace {
TModalFrame::TShownHook& ShownHook() {
    static TModalFrame::TShownHook hook;
    return hook;
}
} // namespace

TModalFrame::TModalFrame(QWidget* owner) : QFrame(owner) {
    setObjectName(QStringLiteral("ModalFrame"));
    setFrameShape(QFrame::NoFrame);
}

TModalFrame::~TModalFrame() {
    if (FLoop)
        FLoop->quit();
    if (FHost)
        FHost->removeEventFilter(this);
}

// Returns the previous hook so that a caller can put it back afterwards.
TModalFrame::TShownHook TModalFrame::SetShownHook(TShownHook hook) {
    TShownHook previous = std::move(ShownHook());
    ShownHook() = std::move(hook);
    return previous;
}

int TModalFrame::Execute(QWidget* host, const TBaseFrameClass& frameClass, const QString& title,
                         TBaseFrameContext* context) {
    // The unique_ptr destroys the overlay with its panel and frame after the result is taken, and
    // also when creating the frame raises.
    std::unique_ptr<TModalFrame> overlay(new TModalFrame());
    overlay->SetHost(host);
    overlay->BindFrame(frameClass, title, context);
    return overlay->HandleMessage();
}

void TModalFrame::Leave(QWidget* frame, int result) {
    // The search starts at the parent and stops at the nearest overlay, so with nested dialogs
    // only the innermost one ends. A null frame, or one outside an overlay, changes nothing.
    for (QWidget* w = frame ? frame->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* overlay = qobject_cast<TModalFrame*>(w)) {
            overlay->SetModalResult(result);
            return;
        }
}

void TModalFrame::SetModalResult(int value) {
    FModalResult = value;
    // A result set before the loop exists is only stored; HandleMessage then finds it and skips
    // the loop.
    if (value != mrNone && FLoop)
        FLoop->quit();
}

void TModalFrame::SetHost(QWidget* host) {
    if (FHost)
        FHost->removeEventFilter(this);
    FHost = host;
    if (host) {
        setParent(host);
        setGeometry(host->rect());
        host->installEventFilter(this);
    } else {
        // No main window (a tool or a test without one): the overlay is a window of its own.
        setParent(nullptr);
        resize(800, 600);
    }
}

void TModalFrame::BindFrame(const TBaseFrameClass& frameClass, const QString& title, TBaseFrameContext* context) {
    FPanel = new TWin8Panel(this);
    FPanel->hide();
    FPanel->SetAllowMove(true);
    FPanel->SetAllowSize(true);
    FPanel->SetShowSizeGrip(true);
    LumoConnect(FPanel, &TWin8Panel::CloseButtonClick, this, [this] { SetModalResult(mrCancel); });
    FPanel->SetCaption(title);
    FFrame = frameClass.Create(FPanel, context);
    FrameResize();
    if (FFrame)
        FPanel->SetContent(FFrame);
}

int TModalFrame::HandleMessage() {
    show();
    raise();
    FPanel->show();
    if (FFrame)
        FFrame->UpdateUI();
    if (FModalResult == mrNone) {
        QEventLoop loop;
        FLoop = &loop;
        if (ShownHook()) {
            QPointer<TModalFrame> self(this);
            // The zero timer fires once the loop is running, so the hook can end the dialog. The
            // hook is tested again because it may have been replaced meanwhile.
            QTimer::singleShot(0, &loop, [self] {
                if (self && ShownHook())
                    ShownHook()(self);
            });
        }
        loop.exec();
        // The loop is a local variable; a pointer left behind would dangle once this block ends.
        FLoop = nullptr;
        // The loop also ends when the application quits; that counts as a cancelled dialog.
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
    }
    hide();
    return FModalResult;
}

void TModalFrame::FrameResize() {
    // SetHost can resize the overlay before BindFrame has created the panel.
    if (!FPanel)
        return;
    // A 1000 x 600 overlay gives an 800 x 480 panel at (100, 60). Each call also undoes a position
    // or size the user dragged the panel to.
    const int w = width() * 8 / 10;
    const int h = height() * 8 / 10;
    FPanel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void TModalFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    FrameResize();
}

void TModalFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 60));
}

bool TModalFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FHost && event->type() == QEvent::Resize) {
        setGeometry(FHost->rect());
        FrameResize(); // a hidden overlay gets no resize event of its own
    }
    return QFrame::eventFilter(watched, event);
}
