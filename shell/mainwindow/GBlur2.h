#pragma once

class QImage;

// Separable Gaussian blur of a 24-bit picture (QImage::Format_RGB888); raises platform::Exception "GBlur only works for 24-bit bitmaps" otherwise.
void GBlur(QImage& bitmap, double radius);
