#pragma once

#include <QColor>
#include <QPushButton>

// The colours a style scheme gives a smooth button.
struct TAdvSmoothButtonStyle {
    QColor Color{0xDB, 0xE6, 0xF4};
    QColor ColorDown{0xFF, 0xCF, 0x6C};
    QColor BorderColor{0x8D, 0xB2, 0xE3};
};

// The smooth button: a push button painted as a filled, by default rounded, panel. A style
// scheme applied with SetComponentStyle sets its colours.
class TAdvSmoothButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kDefaultRounding = 8;

    explicit TAdvSmoothButton(QWidget* parent = nullptr);

    // The corner radius of the button's fill, in pixels.
    int Rounding() const { return FRounding; }
    void SetRounding(int value);
    const TAdvSmoothButtonStyle& ComponentStyle() const { return FStyle; }
    void SetComponentStyle(const TAdvSmoothButtonStyle& AStyle);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FRounding = kDefaultRounding;
    TAdvSmoothButtonStyle FStyle;
};

// While installed, a style applied to a smooth button leaves its fill square (rounding 0).
void InstallAdvSmoothButtonPatch();
void RemoveAdvSmoothButtonPatch();
bool AdvSmoothButtonPatchInstalled();
