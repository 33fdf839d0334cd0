/*
 * Draws a soft shadow by placing a sibling widget directly beneath the control it belongs to.
 * SetControl installs the box as an event filter on the control, and the filter then keeps parent,
 * geometry and visibility in step through UpdateBounds. Painting renders the shadow afresh at the
 * current size: a black rounded rectangle is blurred and its darkness is turned into alpha.
 */
#include "shell/mainwindow/LumoShadowBox.h"

#include "shell/mainwindow/GBlur2.h"

#include <QEvent>
#include <QPainter>

TLumoShadowBox::TLumoShadowBox(QWidget* owner) : QWidget(owner) {
    // The box reaches beyond the control, so clicks on its margin have to pass through to the
    // widgets below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("ShadowBox"));
}

void TLumoShadowBox::SetControl(QWidget* value) {
    if (value == this || value == FControl)
        return;
    // Without this the former control would go on moving and hiding the box.
    if (FControl)
        FControl->removeEventFilter(this);
    FControl = value;
    if (FControl) {
        FControl->installEventFilter(this);
        setParent(FControl->parentWidget());
        UpdateBounds();
        // setParent hides a widget, so the visibility is set again after it. isHidden speaks of
        // the control itself, so a control that was shown inside a parent not yet on screen counts
        // as visible here.
        setVisible(FControl->isVisible() || !FControl->isHidden());
    }
}

void TLumoShadowBox::SetDrawAlpha(int value) {
    FDrawAlpha = value;
    update();
}

void TLumoShadowBox::UpdateBounds() {
    if (!FControl)
        return;
    // A 100x40 control at (20, 20) gets a 116x56 box at (12, 12).
    setGeometry(FControl->geometry().adjusted(-8, -8, 8, 8));
    // Stacking works among siblings, so the box must already have the control's parent.
    stackUnder(FControl);
}

bool TLumoShadowBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FControl) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            UpdateBounds();
            break;
        case QEvent::ParentChange:
            setParent(FControl->parentWidget());
            UpdateBounds();
            // Changing the parent has hidden the box, so it must be shown again.
            show();
            break;
        case QEvent::Show:
            show();
            UpdateBounds();
            break;
        case QEvent::Hide:
            hide();
            break;
        default:
            break;
        }
    }
    // The events are only observed; the control still receives them.
    return QWidget::eventFilter(watched, event);
}

QImage TLumoShadowBox::RenderShadow(const QSize& size, int drawAlpha) {
    QImage bitmap(size, QImage::Format_RGB888);
    bitmap.fill(Qt::white);
    {
        QPainter p(&bitmap);
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        // The rectangle keeps 5 px from the edges, which leaves the blur room to fade out within
        // the picture.
        p.drawRoundedRect(QRect(5, 5, size.width() - 10, size.height() - 10), 5, 5);
    }
    GBlur(bitmap, 3.0);
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        // Rows are fetched one by one because QImage pads each row to a multiple of 4 bytes, so
        // 3-byte pixels do not run on from row to row.
        const uchar* in = bitmap.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int r = in[x * 3], g = in[x * 3 + 1], b = in[x * 3 + 2];
            // White paper becomes transparent and black opaque. A blurred grey of 200 gives alpha
            // 55, and with a drawAlpha of 128 the grey below is 128 * 55 / 255 = 27. A
            // premultiplied colour may not exceed its alpha, which holds for a drawAlpha from 0 to
            // 255.
            const int alpha = (r == 0 && g == 0 && b == 0)         ? 255
                              : (r == 255 && g == 255 && b == 255) ? 0
                                                                   : 255 - (r + g + b) / 3;
            // A premultiplied grey of the box's strength whose alpha is the darkness; painting
            // applies the strength once more as the constant alpha.
            const int grey = drawAlpha * alpha / 255;
            out[x] = qRgba(grey, grey, grey, alpha);
        }
    }
    return shadow;
}

void TLumoShadowBox::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    if (width() <= 10 || height() <= 10)
        return;
    QPainter p(this);
    p.setOpacity(FDrawAlpha / 255.0);
    p.drawImage(0, 0, RenderShadow(size(), FDrawAlpha));
}
