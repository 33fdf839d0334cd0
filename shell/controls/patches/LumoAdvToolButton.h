#pragma once

#include <QColor>
#include <QToolButton>

#include <functional>

// The colours a style scheme gives a tool button.
struct TLumoToolButtonStyle {
    QColor Color{Qt::transparent};     // the panel at rest
    QColor ColorHot{0xFF, 0xE7, 0xA2}; // under the mouse
    QColor ColorDown{0xFF, 0xCF, 0x6C};
    QColor BorderColor{0xC2, 0x9B, 0x29};
};

// The application's tool button. A click first gives the focus to the button's parent, so the
// control that had the focus finishes its editing before the click runs; the click then runs once,
// whatever that editing set off (the button itself may have held the focus). A style scheme applied
// with SetComponentStyle takes the button's rounded corners away, except on a button whose Tag
// is 10, which keeps the look it was designed with. A button that runs an action shows and hides
// with it (a hidden action is never offered as a greyed button).
class TLumoAdvToolButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kKeepLookTag = 10;

    explicit TLumoAdvToolButton(QWidget* parent = nullptr);

    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    bool Rounded() const { return FRounded; }
    void SetRounded(bool value);
    const TLumoToolButtonStyle& ComponentStyle() const { return FStyle; }
    void SetComponentStyle(const TLumoToolButtonStyle& AStyle);
    // The action the button runs, shown and enabled as the action is.
    void SetAction(QAction* AAction);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FocusParent();
    // Moves the focus, then completes the click by AOwnRelease, or by a click of its own when the
    // focus change let the button go.
    void FocusParentThenClick(const std::function<void()>& AOwnRelease);
    void FollowAction();

    int FTag = 0;
    bool FRounded = true;
    TLumoToolButtonStyle FStyle;
};
