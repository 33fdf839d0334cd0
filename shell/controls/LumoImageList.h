#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>

// A list of same-sized pictures addressed by index, as navigation bars, tabs and buttons use them.
// Replacing a picture (a badge on a module icon) tells every viewer through Changed.
class TLumoImageList : public QObject {
    Q_OBJECT

public:
    TLumoImageList(const QSize& size, QObject* parent = nullptr) : QObject(parent), FSize(size) {}

    QSize ImageSize() const { return FSize; }
    int Count() const { return int(FImages.size()); }
    int Add(const QPixmap& image);
    void Replace(int index, const QPixmap& image);
    // An empty picture for an index out of range.
    QPixmap Image(int index) const;
    QIcon Icon(int index) const { return QIcon(Image(index)); }

signals:
    void Changed(int index);

private:
    QSize FSize;
    QList<QPixmap> FImages;
};
