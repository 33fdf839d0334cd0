#pragma once

#include <QPointer>
#include <QWidget>

// A soft drop shadow behind a control: a blurred rounded rectangle 8 px larger on every side,
// which follows the control when it moves, resizes, changes parent or hides.
class TLumoShadowBox : public QWidget {
    Q_OBJECT

public:
    explicit TLumoShadowBox(QWidget* owner = nullptr);

    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* value);
    int DrawAlpha() const { return FDrawAlpha; }
    void SetDrawAlpha(int value);

    // The shadow picture for a box of that size and strength (premultiplied): the grey
    // drawAlpha x alpha / 255 with the blurred box's darkness as alpha.
    static QImage RenderShadow(const QSize& size, int drawAlpha);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateBounds();

    QPointer<QWidget> FControl;
    int FDrawAlpha = 255;
};
