#pragma once

#include <QImage>
#include <QProxyStyle>

// Disabled pictures drawn as a brightened grey copy of the picture, for every icon of the
// application: each of red, green and blue is raised by 20 (at most 255), then
// grey = (77 * red + 150 * green + 29 * blue) >> 8 on all three; transparency is kept.
QRgb LumoDisabledPixel(QRgb APixel);
QImage LumoDisabledImage(const QImage& AImage);

// The style that draws disabled icons with LumoDisabledImage; everything else is its base's.
class TLumoShadowDrawStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    QPixmap generatedIconPixmap(QIcon::Mode iconMode, const QPixmap& pixmap, const QStyleOption* option) const override;
};

// Wraps the application's style in TLumoShadowDrawStyle (once); RemoveShadowDrawPatch puts a fresh
// copy of the base style back.
void InstallShadowDrawPatch();
void RemoveShadowDrawPatch();
