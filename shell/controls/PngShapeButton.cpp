/*
 * Draws a push button from a picture per state, an optional caption and palette colours. Setters
 * store a property and schedule a repaint. paintEvent then asks CurrentPicture which pixmap fits
 * the state and CalcLayout where picture and caption go. Size and layout are computed from the
 * normal picture alone, so a state picture of another size is scaled into the normal one's
 * rectangle. A linked action can supply the normal picture, and FPngImageFromAction records that
 * origin.
 */
#include "shell/controls/PngShapeButton.h"

#include "shell/controls/LumoActionLink.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QImage>
#include <QPainter>

namespace {
// Places a block of the given size in the span [0, extent) at margin, or centred for margin -1.
int Place(int extent, int size, int margin) { return margin < 0 ? (extent - size) / 2 : margin; }
} // namespace

TPngShapeButton::TPngShapeButton(QWidget* parent) : QAbstractButton(parent) { setAttribute(Qt::WA_Hover); }

void TPngShapeButton::SetAction(QAction* action) {
    LinkButtonToAction(this, action);
    // Runs once now and again on each change of the action. An action without an icon leaves the
    // picture as it is, and a picture set through SetPngImage is not replaced; one taken from the
    // action earlier is refreshed.
    auto takeIcon = [this, action] {
        if (action->icon().isNull() || (!FPngImage.isNull() && !FPngImageFromAction))
            return;
        // The first icon is requested at 16x16; a later one at the size of the picture it
        // replaces, so the button keeps its proportions.
        const QSize size = FPngImage.isNull() ? QSize(16, 16) : FPngImage.deviceIndependentSize().toSize();
        SetPngImage(action->icon().pixmap(size));
        // Must follow SetPngImage, which clears the flag. Otherwise the icon would count as the
        // button's own picture and later icon changes would be ignored.
        FPngImageFromAction = true;
    };
    takeIcon();
    LumoConnect(action, &QAction::changed, this, takeIcon);
}

void TPngShapeButton::SetPngImage(const QPixmap& value) {
    FPngImageFromAction = false;
    FPngImage = value;
    // sizeHint reads this picture, so the surrounding layout has to ask again. The other state
    // pictures do not enter the hint and need only a repaint.
    updateGeometry();
    update();
}

void TPngShapeButton::SetPngImageDisabled(const QPixmap& value) {
    FPngImageDisabled = value;
    update();
}

void TPngShapeButton::SetPngImageDown(const QPixmap& value) {
    FPngImageDown = value;
    update();
}

void TPngShapeButton::SetPngImageHot(const QPixmap& value) {
    FPngImageHot = value;
    update();
}

void TPngShapeButton::SetPngOptions(TPngOptions value) {
    FPngOptions = value;
    update();
}

void TPngShapeButton::SetIgnoreTextLayout(bool value) {
    FIgnoreTextLayout = value;
    update();
}

void TPngShapeButton::SetLayout(TButtonLayout value) {
    FLayout = value;
    update();
}

void TPngShapeButton::SetMargin(int value) {
    FMargin = value;
    update();
}

void TPngShapeButton::SetSpacing(int value) {
    FSpacing = value;
    update();
}

void TPngShapeButton::SetTransparent(bool value) {
    FTransparent = value;
    update();
}

// Disabled wins over down or checked, and those win over hot, so a checked button under the mouse
// shows the down picture.
QPixmap TPngShapeButton::CurrentPicture() const {
    const QPixmap* specific = nullptr;
    if (!isEnabled())
        specific = &FPngImageDisabled;
    else if (isDown() || isChecked())
        specific = &FPngImageDown;
    else if (FHot)
        specific = &FPngImageHot;
    return specific && !specific->isNull() ? *specific : FPngImage;
}

void TPngShapeButton::CalcLayout(QRect& pictureRect, QRect& textRect) const {
    const QSize pic = FPngImage.isNull() ? QSize(0, 0) : FPngImage.deviceIndependentSize().toSize();
    const QSize txt = text().isEmpty() ? QSize(0, 0) : fontMetrics().size(Qt::TextSingleLine, text());
    const QRect r = rect();
    const bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    // Picture and caption share one row or column only when both exist. With just one of them, or
    // with FIgnoreTextLayout, each is centred and FMargin has no effect.
    const bool together = !FIgnoreTextLayout && !pic.isEmpty() && !txt.isEmpty();
    const int gap = together ? FSpacing : 0;
    if (!together) {
        // Each laid out alone, centred; the caption then moves away from the picture by Spacing.
        pictureRect = QRect(QPoint(Place(r.width(), pic.width(), -1), Place(r.height(), pic.height(), -1)), pic);
        textRect = QRect(QPoint(Place(r.width(), txt.width(), -1), Place(r.height(), txt.height(), -1)), txt);
        if (FIgnoreTextLayout && !pic.isEmpty()) {
            // Indexed by FLayout, so the entries must keep the order of TButtonLayout: left,
            // right, top, bottom. With the glyph left, the caption moves right.
            const QPoint shift[] = {{FSpacing, 0}, {-FSpacing, 0}, {0, FSpacing}, {0, -FSpacing}};
            textRect.translate(shift[FLayout]);
        }
        return;
    }
    const int total = horizontal ? pic.width() + gap + txt.width() : pic.height() + gap + txt.height();
    // The pair is placed as one block along the layout axis. Width 100, picture 16, caption 40,
    // spacing 4 and margin -1 give total 60 and start 20: glyph left puts the picture at 20 and
    // the caption at 40, glyph right the caption at 20 and the picture at 64.
    const int start = Place(horizontal ? r.width() : r.height(), total, FMargin);
    if (horizontal) {
        const bool picFirst = FLayout == blGlyphLeft;
        const int picX = picFirst ? start : start + txt.width() + gap;
        const int txtX = picFirst ? start + pic.width() + gap : start;
        pictureRect = QRect(QPoint(picX, Place(r.height(), pic.height(), -1)), pic);
        textRect = QRect(QPoint(txtX, Place(r.height(), txt.height(), -1)), txt);
    } else {
        const bool picFirst = FLayout == blGlyphTop;
        const int picY = picFirst ? start : start + txt.height() + gap;
        const int txtY = picFirst ? start + pic.height() + gap : start;
        pictureRect = QRect(QPoint(Place(r.width(), pic.width(), -1), picY), pic);
        textRect = QRect(QPoint(Place(r.width(), txt.width(), -1), txtY), txt);
    }
}

QSize TPngShapeButton::sizeHint() const {
    const QSize pic = FPngImage.isNull() ? QSize(0, 0) : FPngImage.deviceIndependentSize().toSize();
    const QSize txt = text().isEmpty() ? QSize(0, 0) : fontMetrics().size(Qt::TextSingleLine, text());
    const bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    const int gap = !pic.isEmpty() && !txt.isEmpty() ? FSpacing : 0;
    const QSize content = horizontal ? QSize(pic.width() + gap + txt.width(), qMax(pic.height(), txt.height()))
                                     : QSize(qMax(pic.width(), txt.width()), pic.height() + gap + txt.height());
    // Leaves 4 pixels on each side when centred: a 16x16 picture beside a 40x14 caption with
    // spacing 4 gives 60x16, so the hint is 68x24.
    return content + QSize(8, 8);
}

void TPngShapeButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap picture = CurrentPicture();
    const bool exclusiveDown = isChecked() && autoExclusive();
    // A button with no picture to show gets a translucent highlight and a frame as its hover
    // feedback, in place of the plain background.
    if (picture.isNull() && FHot && isEnabled()) {
        QColor highlight = palette().color(QPalette::Highlight);
        highlight.setAlpha(40);
        p.fillRect(rect(), highlight);
        p.setPen(palette().color(QPalette::Highlight));
        // The one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's
        // size, so it is shrunk to keep them inside the button.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    } else if (!FTransparent) {
        p.fillRect(rect(), palette().color(QPalette::Button));
    }
    // Only a checked button of an auto-exclusive group gets this pattern; it lies under the
    // picture and caption drawn next.
    if (exclusiveDown)
        p.fillRect(rect(), QBrush(palette().color(QPalette::Light), Qt::Dense4Pattern));
    QRect pictureRect, textRect;
    CalcLayout(pictureRect, textRect);
    if (!picture.isNull()) {
        // CurrentPicture has fallen back to the normal picture here, so the disabled look is made
        // while painting. Greyscale takes precedence when both options are set; with neither, the
        // picture is drawn unchanged.
        if (!isEnabled() && FPngImageDisabled.isNull()) {
            if (FPngOptions & pngGrayscaleOnDisabled) {
                p.drawImage(pictureRect, picture.toImage().convertToFormat(QImage::Format_Grayscale8));
            } else {
                p.setOpacity(FPngOptions & pngBlendOnDisabled ? 0.5 : 1.0);
                p.drawPixmap(pictureRect, picture);
                // Back to full opacity, or the caption below would be blended too.
                p.setOpacity(1.0);
            }
        } else {
            p.drawPixmap(pictureRect, picture);
        }
    }
    if (!text().isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::ButtonText : QPalette::Shadow));
        p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

void TPngShapeButton::enterEvent(QEnterEvent* event) {
    FHot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TPngShapeButton::leaveEvent(QEvent* event) {
    FHot = false;
    update();
    QAbstractButton::leaveEvent(event);
}
