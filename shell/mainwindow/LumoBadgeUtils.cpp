#include "shell/mainwindow/LumoBadgeUtils.h"

#include "shell/controls/LumoImageList.h"

#include <QFont>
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

bool IsSmallIcon(const QSize& imageSize) { return imageSize.width() < kFullSizeIcon; }
} // namespace

QRect TLumoBadgeImage::BadgeRect(const QSize& imageSize) {
    if (!IsSmallIcon(imageSize))
        return QRect(32, 2, 30, 14);
    // On a small icon a box of that size would hide the top of the picture: the box takes the
    // top-right corner only, and the picture moves aside (PictureRect).
    const int width = std::max(1, imageSize.width() / 2);
    const int height = std::max(1, imageSize.height() * 11 / 32);
    return QRect(imageSize.width() - width, 0, width, height);
}

QRect TLumoBadgeImage::PictureRect(const QSize& imageSize) {
    if (!IsSmallIcon(imageSize))
        return QRect(QPoint(0, 0), imageSize);
    // Drawn smaller in the bottom-left corner, the whole picture stays in sight beside the box.
    const QSize size = imageSize * 11 / 16;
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
    const QRectF box = BadgeRect(bitmap.size());
    const qreal r = std::min(std::round(16 / 2.5), std::min(box.width(), box.height()) / 2);
    QPainterPath path;
    path.arcMoveTo(box.left(), box.top(), 2 * r, 2 * r, 180);
    path.arcTo(box.left(), box.top(), 2 * r, 2 * r, 180, -90);
    path.arcTo(box.right() - 2 * r, box.top(), 2 * r, 2 * r, 90, -90);
    path.arcTo(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r, 0, -90);
    path.arcTo(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r, 270, -90);
    path.closeSubpath();
    p.fillPath(path, QColor(255, 0, 0));
    QFont font(QStringLiteral("Tahoma"));
    if (IsSmallIcon(bitmap.size()))
        font.setPixelSize(std::max(6, int(box.height()) - 2));
    else
        font.setPointSize(8);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, BadgeText(count));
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
