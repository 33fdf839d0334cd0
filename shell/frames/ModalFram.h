#pragma once

#include "shell/frames/BaseFram.h"
#include "shell/frames/LumoFormService.h"

#include <QFrame>
#include <QPointer>
#include <QString>

#include <functional>

class QEventLoop;
class TWin8Panel;

// Runs a frame modally inside the host window: the overlay covers the host's client area and shows
// the frame in a movable, sizable caption panel, then runs a local event loop until the frame
// leaves with a result. Overlays nest: the innermost loop runs until its own frame leaves.
class TModalFrame : public QFrame {
    Q_OBJECT

public:
    explicit TModalFrame(QWidget* owner = nullptr);
    ~TModalFrame() override;

    // What ILumoFormService::ShowModalFrame does: overlay the host, bind, run, free; the result is
    // mrCancel when the panel is closed or the application terminates during the loop.
    static int Execute(QWidget* host, const TBaseFrameClass& frameClass, const QString& title,
                       TBaseFrameContext* context);
    // Ends the nearest overlay above the frame with the result; nothing when there is none.
    static void Leave(QWidget* frame, int result);

    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value);
    void SetHost(QWidget* host);
    void BindFrame(const TBaseFrameClass& frameClass, const QString& title, TBaseFrameContext* context);
    // Shows the panel, updates the frame's UI and runs the loop; returns ModalResult.
    int HandleMessage();

    TBaseFrame* Frame() const { return FFrame; }
    TWin8Panel* Panel() const { return FPanel; }

    // Test seam: called (from inside the loop) each time an overlay has started its loop, so a
    // test can answer the frame and Leave it. Returns the previous hook.
    using TShownHook = std::function<void(TModalFrame* overlay)>;
    static TShownHook SetShownHook(TShownHook hook);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FrameResize();

    int FModalResult = mrNone;
    QPointer<QWidget> FHost;
    TWin8Panel* FPanel = nullptr;
    TBaseFrame* FFrame = nullptr;
    QEventLoop* FLoop = nullptr;
};
