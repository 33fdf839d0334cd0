/*
 * Recognises pictures by their first bytes, decodes them and draws them. The loaders form a chain:
 * Base64 text and files are turned into a device and handed to LoadGraphicFromStream, which asks
 * GetGraphicFileType which decoder to use. Each loader nulls the caller's image first, so a failed
 * load leaves no older picture in it. LoadImageFromBase64 adds the fitting into a label, and
 * TileDrawBitmap works on its own.
 */
#include "shell/mainwindow/LumoImageUtils.h"

#include "core/vocabulary/LumoUtils.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <cmath>

TLumoGraphicFileType GetGraphicFileType(QIODevice& stream) {
    // The read moves the stream, so the position is put back and the decoder starts at the
    // signature again.
    const qint64 position = stream.pos();
    const QByteArray head = stream.read(4);
    stream.seek(position);
    // The length is compared first, so a stream shorter than the signature does not match.
    auto bytes = [&](const char* signature, int count) {
        return head.size() >= count && head.left(count) == QByteArray(signature, count);
    };
    if (bytes("GIF8", 4))
        return gftGif;
    if (bytes("\x89PNG", 4))
        return gftPng;
    if (bytes("BM", 2))
        return gftBitmap;
    if (bytes("\xFF\xD8", 2))
        return gftJpeg;
    return gftUnknown;
}

bool LoadGraphicFromStream(QIODevice* stream, QImage& picture) {
    picture = QImage();
    if (!stream || stream->size() <= 3)
        return false;
    stream->seek(0);
    // Indexed by the value of TLumoGraphicFileType, so the order must follow that enum: gftPng is
    // 3 and picks "PNG".
    static const char* const formats[] = {"", "BMP", "GIF", "PNG", "JPEG"};
    QImageReader reader(stream, formats[GetGraphicFileType(*stream)]);
    // Pictures come from files and from the server; the reader's allocation limit bounds them.
    if (!reader.read(&picture)) {
        picture = QImage();
        return false;
    }
    return true;
}

bool LoadGraphicFromFile(const QString& fileName, QImage& picture) {
    picture = QImage();
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    return LoadGraphicFromStream(&file, picture);
}

bool LoadGraphicFromBase64(const QString& text, QImage& picture) {
    QByteArray bytes = Base64Decode(text);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadGraphicFromStream(&buffer, picture);
}

// Compares the two width-to-height ratios to find the side that limits the picture. A 200x100
// picture in a 100x100 control has p = 2 and q = 1, so the width is taken whole and the height
// becomes 100 / 2 = 50; a 100x200 picture gives 50x100. Both heights must be above zero, which
// LoadImageFromBase64 checks beforehand.
QSize FitPictureSize(const QSize& pictureSize, const QSize& controlSize) {
    const double q = double(controlSize.width()) / controlSize.height();
    const double p = double(pictureSize.width()) / pictureSize.height();
    if (q > p)
        return QSize(int(std::floor(p * controlSize.height())), controlSize.height());
    return QSize(controlSize.width(), int(std::floor(controlSize.width() / p)));
}

bool LoadImageFromBase64(const QString& text, QLabel* image) {
    QImage picture;
    if (!LoadGraphicFromBase64(text, picture))
        return false;
    if (picture.width() == 0 || picture.height() == 0) {
        image->clear();
        return true;
    }
    // A label that has no size yet keeps its content, and the call still returns True because the
    // picture did load.
    if (image->width() > 0 && image->height() > 0) {
        const QSize target = FitPictureSize(picture.size(), image->size());
        QImage fitted(target, QImage::Format_RGB32);
        // The target format has no alpha, so transparent parts of the picture come out white.
        fitted.fill(Qt::white);
        QPainter p(&fitted);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), target), picture);
        // The painter has to be finished before the image it paints on is converted.
        p.end();
        image->setPixmap(QPixmap::fromImage(fitted));
    }
    return true;
}

void TileDrawBitmap(const QPixmap& bitmap, QPainter& canvas, const QRect& rect) {
    if (bitmap.width() == 0 || bitmap.height() == 0) {
        canvas.fillRect(rect, QColor::fromRgb(clSkyBlue));
        return;
    }
    // The division rounds down and the loops include the last index, so a partly covered strip
    // gets a copy too: a 250 px wide rectangle and a 100 px bitmap give columns = 2 and copies at
    // 0, 100 and 200.
    const int columns = rect.width() / bitmap.width();
    const int rows = rect.height() / bitmap.height();
    for (int i = 0; i <= columns; ++i)
        for (int j = 0; j <= rows; ++j)
            canvas.drawPixmap(rect.left() + i * bitmap.width(), rect.top() + j * bitmap.height(), bitmap);
}
