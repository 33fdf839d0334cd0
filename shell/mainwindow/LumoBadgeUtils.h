#pragma once

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>

class TLumoImageList;

// Paints a count badge into one picture of an image list and puts the plain picture back.
class TLumoBadgeImage {
public:
    explicit TLumoBadgeImage(TLumoImageList* imageList);
    ~TLumoBadgeImage(); // restores the plain picture first
    TLumoBadgeImage(const TLumoBadgeImage&) = delete;
    TLumoBadgeImage& operator=(const TLumoBadgeImage&) = delete;

    // Draws the badge with the count on the picture at the index (an earlier badge is dropped).
    void ReplaceBadge(int imageIndex, int count);
    void RestoreBadge();
    // Overwrites the picture with plain white.
    static void ClearImage(QImage& bitmap);

    // "7", "99", ">99" from 100 on.
    static QString BadgeText(int count);
    // The font the count is written in on a picture of that size.
    static QFont BadgeFont(const QSize& imageSize, const QString& text);
    // Where the badge with that text goes on a picture of that size: the top-right corner, wide
    // enough for the text in BadgeFont.
    static QRect BadgeRect(const QSize& imageSize, const QString& text);
    // Where the plain picture is drawn under the badge: the whole icon, or on icons smaller than
    // the badge was made for, a smaller copy beside the badge's box.
    static QRect PictureRect(const QSize& imageSize);

    int SaveIndex() const { return FSaveIndex; }
    int SaveBadgeNum() const { return FSaveBadgeNum; }

private:
    QPointer<TLumoImageList> FImageList;
    QPixmap FSaveImage;
    int FSaveIndex = -1;
    int FSaveBadgeNum = 0;
};
