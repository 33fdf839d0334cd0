#include "shell/mainwindow/LumoBadgeUtils.h"

#include "shell/controls/LumoImageList.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

TLumoBadgeImage::TLumoBadgeImage(TLumoImageList* imageList) : FImageList(imageList) {}

TLumoBadgeImage::~TLumoBadgeImage() { RestoreBadge(); }

QString TLumoBadgeImage::BadgeText(int count) { return count < 100 ? QString::number(count) : QStringLiteral(">99"); }

namespace {
// The size the badge's box was made for: 30 x 14 at (32, 2) on 64 px icons.
constexpr int kFullSizeIcon = 62;
// Room between the count and the rounded ends of its box.
constexpr int kTextPadding = 3;
// The smallest font a count is written in.
constexpr int kSmallestFontPixels = 6;

bool IsSmallIcon(const QSize& imageSize) { return imageSize.width() < kFullSizeIcon; }

// Pixel sizes, so that the box measured here is the one painted on any bitmap: 8 pt at the 96 dpi
// the full-size box was made for, and on small icons a font of their scale.
int FontPixels(const QSize& imageSize) {
    return IsSmallIcon(imageSize) ? std::max(kSmallestFontPixels, imageSize.height() * 9 / 32) : 11;
}

QFont FontOfPixels(int pixels) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    return font;
}

// The box's height on a small icon: its share of the icon, at least one line of the font.
int SmallBoxHeight(const QSize& imageSize) {
    const int line = int(std::ceil(QFontMetricsF(FontOfPixels(FontPixels(imageSize))).height()));
    return std::clamp(std::max(imageSize.height() * 11 / 32, line), 1, std::max(1, imageSize.height()));
}

int TextWidth(const QFont& font, const QString& text) {
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 2 * kTextPadding;
}
} // namespace

QFont TLumoBadgeImage::BadgeFont(const QSize& imageSize, const QString& text) {
    int pixels = FontPixels(imageSize);
    QFont font = FontOfPixels(pixels);
    // A count wider than the icon is written smaller rather than cut.
    while (pixels > kSmallestFontPixels && TextWidth(font, text) > imageSize.width())
        font = FontOfPixels(--pixels);
    return font;
}

QRect TLumoBadgeImage::BadgeRect(const QSize& imageSize, const QString& text) {
    const int textWidth = TextWidth(BadgeFont(imageSize, text), text);
    if (!IsSmallIcon(imageSize)) {
        // The box ends where it was made to end; a count wider than it takes room to the left.
        const int width = std::min(kFullSizeIcon, std::max(30, textWidth));
        return QRect(kFullSizeIcon - width, 2, width, 14);
    }
    // On a small icon the box takes the top-right corner, as wide as its count needs, and the
    // picture moves below it (PictureRect).
    const int height = SmallBoxHeight(imageSize);
    const int width = std::min(imageSize.width(), std::max({imageSize.width() / 2, height, textWidth}));
    return QRect(imageSize.width() - width, 0, width, height);
}

QRect TLumoBadgeImage::PictureRect(const QSize& imageSize) {
    if (!IsSmallIcon(imageSize))
        return QRect(QPoint(0, 0), imageSize);
    // Drawn smaller in the bottom-left corner, below the box, the whole picture stays in sight.
    QSize size = imageSize * 11 / 16;
    const int room = std::max(1, imageSize.height() - SmallBoxHeight(imageSize));
    if (size.height() > room)
        size = size.scaled(imageSize.width(), room, Qt::KeepAspectRatio);
    return QRect(QPoint(0, imageSize.height() - size.height()), size);
}

void TLumoBadgeImage::ReplaceBadge(int imageIndex, int count) {
    if (!FImageList)
        return;
    if (FSaveIndex >= 0 && FSaveIndex != imageIndex)
        RestoreBadge();
    const QPixmap plain = FSaveIndex == imageIndex ? FSaveImage : FImageList->Image(imageIndex);
    FSaveBadgeNum = count;
    FSaveIndex = imageIndex;
    FSaveImage = plain;

    QImage bitmap(FImageList->ImageSize(), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(PictureRect(bitmap.size()), plain);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString text = BadgeText(count);
    const QRectF box = BadgeRect(bitmap.size(), text);
    const qreal r = std::min(std::round(16 / 2.5), std::min(box.width(), box.height()) / 2);
    QPainterPath path;
    path.arcMoveTo(box.left(), box.top(), 2 * r, 2 * r, 180);
    path.arcTo(box.left(), box.top(), 2 * r, 2 * r, 180, -90);
    path.arcTo(box.right() - 2 * r, box.top(), 2 * r, 2 * r, 90, -90);
    path.arcTo(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r, 0, -90);
    path.arcTo(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r, 270, -90);
    path.closeSubpath();
    p.fillPath(path, QColor(255, 0, 0));
    p.setFont(BadgeFont(bitmap.size(), text));
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
    p.end();
    FImageList->Replace(imageIndex, QPixmap::fromImage(bitmap));
}

void TLumoBadgeImage::RestoreBadge() {
    if (FSaveIndex >= 0 && FImageList)
        FImageList->Replace(FSaveIndex, FSaveImage);
    FSaveImage = QPixmap();
    FSaveIndex = -1;
}

void TLumoBadgeImage::ClearImage(QImage& bitmap) { bitmap.fill(Qt::white); }
