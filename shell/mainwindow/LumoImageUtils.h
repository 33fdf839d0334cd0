#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QIODevice;
class QLabel;
class QPainter;
class QPixmap;

// Picture kinds told apart by their first bytes; anything else is left to the image readers.
enum TLumoGraphicFileType { gftUnknown = 0, gftBitmap = 1, gftGif = 2, gftPng = 3, gftJpeg = 4 };

// The kind of the picture at the stream's position; the position is restored afterwards.
TLumoGraphicFileType GetGraphicFileType(QIODevice& stream);

// Loads the picture from position 0 of a stream of more than 3 bytes; False (and a null
// picture) for a missing or short stream or one that does not decode.
bool LoadGraphicFromStream(QIODevice* stream, QImage& picture);
// False when the file does not exist or does not decode.
bool LoadGraphicFromFile(const QString& fileName, QImage& picture);
// The picture in Base64 text (the stored form of the user's photo).
bool LoadGraphicFromBase64(const QString& text, QImage& picture);
// Loads the Base64 picture and fits it into the label keeping its proportions; False when the
// picture does not load (the label is then left as it was).
bool LoadImageFromBase64(const QString& text, QLabel* image);
// The size a picture of pictureSize gets when fitted into a control of controlSize.
QSize FitPictureSize(const QSize& pictureSize, const QSize& controlSize);

// Copies the bitmap unscaled side by side over the rectangle (the painter clips the last
// copies); a bitmap without width or height fills the rectangle sky blue instead.
void TileDrawBitmap(const QPixmap& bitmap, QPainter& canvas, const QRect& rect);

// The sky blue of an empty background.
inline constexpr QRgb clSkyBlue = 0xFFA6CAF0;
