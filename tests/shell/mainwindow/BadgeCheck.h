#pragma once

#include "shell/mainwindow/LumoBadgeUtils.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>

namespace BadgeCheck {

// The badge is filled with pure red; the icons beneath it may be reddish.
inline bool IsRed(QRgb c) { return qAlpha(c) > 200 && qRed(c) > 235 && qGreen(c) < 40 && qBlue(c) < 40; }
inline bool IsWhite(QRgb c) { return qAlpha(c) > 200 && qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) > 150; }

// The white (text) pixels inside the area that lie between red ones of their row: the count
// inside its box, not what shows beside the box's rounded ends.
inline QRect WhiteInk(const QImage& AImage, const QRect& AArea) {
    QRect ink;
    for (int y = AArea.top(); y <= AArea.bottom(); ++y) {
        int first = -1;
        int last = -1;
        for (int x = AArea.left(); x <= AArea.right(); ++x)
            if (IsRed(AImage.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
            }
        for (int x = first + 1; first >= 0 && x < last; ++x)
            if (IsWhite(AImage.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
    }
    return ink;
}

// What is wrong with the badge of the count on an icon as a person sees it, empty when nothing is:
// the red box lies inside the icon, the count measured in the badge's font fits the box, and the
// white count drawn in the box is as wide as the same text drawn alone (nothing of it cut off)
// and reaches neither side of the box.
inline QString BadgeProblem(const QImage& AIcon, int ACount) {
    const QImage icon = AIcon.convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (IsRed(icon.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    if (box.isEmpty())
        return QStringLiteral("no badge on the %1 x %2 icon").arg(icon.width()).arg(icon.height());
    const QString where = QStringLiteral("the box %1,%2 %3x%4 on the %5 x %6 icon")
                              .arg(box.x())
                              .arg(box.y())
                              .arg(box.width())
                              .arg(box.height())
                              .arg(icon.width())
                              .arg(icon.height());
    if (!icon.rect().contains(box) || box.width() < 4 || box.height() < 4)
        return where + QStringLiteral(" is not in sight");
    const QString text = TLumoBadgeImage::BadgeText(ACount);
    const QFont font = TLumoBadgeImage::BadgeFont(icon.size(), text);
    const qreal measured = QFontMetricsF(font).horizontalAdvance(text);
    if (measured > box.width() - 2)
        return QStringLiteral("\"%1\" needs %2 px in %3").arg(text).arg(measured).arg(where);
    const QRect ink = WhiteInk(icon, box);
    if (ink.isEmpty())
        return QStringLiteral("no count in ") + where;
    if (ink.left() <= box.left() || ink.right() >= box.right())
        return QStringLiteral("the count touches a side of ") + where;
    // The same text alone, on red, in the same font.
    QImage alone(int(measured) + 20, int(QFontMetricsF(font).height()) + 10, QImage::Format_ARGB32);
    alone.fill(QColor(255, 0, 0));
    {
        QPainter p(&alone);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(alone.rect(), Qt::AlignCenter, text);
    }
    const QRect whole = WhiteInk(alone, alone.rect());
    if (ink.width() + 1 < whole.width())
        return QStringLiteral("\"%1\" shows %2 of its %3 px in %4")
            .arg(text)
            .arg(ink.width())
            .arg(whole.width())
            .arg(where);
    return {};
}

} // namespace BadgeCheck
