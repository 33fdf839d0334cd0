/*
 * Keeps pictures in the order they were added and never removes one, so an index Add returned
 * stays valid afterwards.
 */
#include "shell/controls/LumoImageList.h"

int TLumoImageList::Add(const QPixmap& image) {
    FImages.append(image);
    return int(FImages.size()) - 1;
}

void TLumoImageList::Replace(int index, const QPixmap& image) {
    if (index < 0 || index >= Count())
        return;
    FImages[index] = image;
    emit Changed(index);
}

QPixmap TLumoImageList::Image(int index) const { return index >= 0 && index < Count() ? FImages.at(index) : QPixmap(); }
