#pragma once

#include <QAbstractButton>
#include <QFlags>
#include <QPixmap>

class QAction;

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

enum TPngOption { pngBlendOnDisabled = 0x1, pngGrayscaleOnDisabled = 0x2 };
using TPngOptions = QFlags<TPngOption>;

// A flat picture button with a picture per state (normal, disabled, down, hot); a state without
// its own picture shows the normal one, a disabled button without one shows it blended or grey.
class TPngShapeButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit TPngShapeButton(QWidget* parent = nullptr);

    const QPixmap& PngImage() const { return FPngImage; }
    void SetPngImage(const QPixmap& value);
    const QPixmap& PngImageDisabled() const { return FPngImageDisabled; }
    void SetPngImageDisabled(const QPixmap& value);
    const QPixmap& PngImageDown() const { return FPngImageDown; }
    void SetPngImageDown(const QPixmap& value);
    const QPixmap& PngImageHot() const { return FPngImageHot; }
    void SetPngImageHot(const QPixmap& value);
    TPngOptions PngOptions() const { return FPngOptions; }
    void SetPngOptions(TPngOptions value);
    bool IgnoreTextLayout() const { return FIgnoreTextLayout; }
    void SetIgnoreTextLayout(bool value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return FMargin; } // -1: picture and caption centred together
    void SetMargin(int value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

    // Follows the action (caption, state, clicks); the action's icon becomes the normal picture
    // unless the button has a picture of its own.
    void SetAction(QAction* action);

    // The picture the current state paints (hot, down, disabled or normal).
    QPixmap CurrentPicture() const;
    // Where picture and caption go in the button for the current layout.
    void CalcLayout(QRect& pictureRect, QRect& textRect) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap FPngImage, FPngImageDisabled, FPngImageDown, FPngImageHot;
    TPngOptions FPngOptions = pngBlendOnDisabled;
    bool FIgnoreTextLayout = false;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
    bool FTransparent = false;
    bool FHot = false;
    bool FPngImageFromAction = false;
};
