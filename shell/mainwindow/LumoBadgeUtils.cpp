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

QRect TLumoBadgeImage::BadgeRect(const QSize& imageSize) {
    // The box is 30 x 14 at (32, 2) on the 64 px icons it was made for; on smaller icons it
    // keeps its size and moves left so that it stays inside the picture.
    const int width = std::min(30, imageSize.width());
    const int x = imageSize.width() >= 62 ? 32 : std::max(0, imageSize.width() - width);
    return QRect(x, 2, width, 14);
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
    p.drawPixmap(0, 0, plain);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = BadgeRect(bitmap.size());
    const qreal r = std::round(16 / 2.5);
    QPainterPath path;
    path.arcMoveTo(box.left(), box.top(), 2 * r, 2 * r, 180);
    path.arcTo(box.left(), box.top(), 2 * r, 2 * r, 180, -90);
    path.arcTo(box.right() - 2 * r, box.top(), 2 * r, 2 * r, 90, -90);
    path.arcTo(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r, 0, -90);
    path.arcTo(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r, 270, -90);
    path.closeSubpath();
    p.fillPath(path, QColor(255, 0, 0));
    QFont font(QStringLiteral("Tahoma"));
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
