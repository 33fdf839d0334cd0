/*
 * Swaps the application's style for a proxy that turns disabled icons into brightened grey copies
 * and leaves other icon modes to the base style. Installing and removing both replace the whole
 * application style, and the type of the current style is the only record of which state holds.
 */
#include "shell/controls/patches/LumoShadowDrawPatch.h"

#include <QApplication>
#include <QPixmap>
#include <QStyleFactory>

#include <algorithm>

QRgb LumoDisabledPixel(QRgb APixel) {
    const int r = std::min(qRed(APixel) + 20, 255);
    const int g = std::min(qGreen(APixel) + 20, 255);
    const int b = std::min(qBlue(APixel) + 20, 255);
    // The weights add up to 256, so the shift keeps the result within 0 to 255. For (200, 100, 50)
    // the raised values 220, 120, 70 give 36970 >> 8 = 144.
    const int grey = (77 * r + 150 * g + 29 * b) >> 8;
    return qRgba(grey, grey, grey, qAlpha(APixel));
}

QImage LumoDisabledImage(const QImage& AImage) {
    // Straight (not premultiplied) colour, so the grey is that of the picture, not of its blend.
    QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = LumoDisabledPixel(line[x]);
    }
    return image;
}

QPixmap TLumoShadowDrawStyle::generatedIconPixmap(QIcon::Mode iconMode, const QPixmap& pixmap,
                                                  const QStyleOption* option) const {
    if (iconMode != QIcon::Disabled)
        return QProxyStyle::generatedIconPixmap(iconMode, pixmap, option);
    QPixmap grey = QPixmap::fromImage(LumoDisabledImage(pixmap.toImage()));
    grey.setDevicePixelRatio(pixmap.devicePixelRatio());
    return grey;
}

void InstallShadowDrawPatch() {
    if (qobject_cast<TLumoShadowDrawStyle*>(QApplication::style()))
        return;
    const QString name = QApplication::style()->name();
    // The proxy owns its base and setStyle deletes the style it replaces, so the base must be a
    // new instance made by name.
    QApplication::setStyle(new TLumoShadowDrawStyle(QStyleFactory::create(name)));
}

void RemoveShadowDrawPatch() {
    auto* patched = qobject_cast<TLumoShadowDrawStyle*>(QApplication::style());
    if (!patched)
        return;
    QApplication::setStyle(QStyleFactory::create(patched->baseStyle()->name()));
}
