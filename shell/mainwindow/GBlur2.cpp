/*
 * Blurs a 24-bit image in place. One normalised, one-dimensional Gaussian kernel is built per
 * call, then run along each row and afterwards along each column of the row result. Both passes
 * use the same line routine, which sees only a list of pixel pointers and so needs no notion of
 * direction.
 */
#include "shell/mainwindow/GBlur2.h"

#include "platform/rtl/Exception.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
std::vector<double> Kernel(double radius) {
    constexpr int MaxK = 100;
    std::vector<double> weight(2 * MaxK + 1);
    double sum = 0;
    for (int j = -MaxK; j <= MaxK; ++j) {
        weight[size_t(j + MaxK)] = std::exp(-(j / radius) * (j / radius) / 2);
        sum += weight[size_t(j + MaxK)];
    }
    for (double& w : weight)
        w /= sum;
    // Drop the tail whose weight cannot change a channel value.
    int k = MaxK;
    double tail = 0;
    while (k > 1 && tail + 2 * weight[size_t(k + MaxK)] < 1.0 / (2 * 255)) {
        tail += 2 * weight[size_t(k + MaxK)];
        --k;
    }
    std::vector<double> result(weight.begin() + (MaxK - k), weight.begin() + (MaxK + k + 1));
    // Normalise again, or the dropped tail would darken the picture slightly.
    sum = 0;
    for (double w : result)
        sum += w;
    for (double& w : result)
        w /= sum;
    return result;
}

// Results collect in scratch because later pixels still need their neighbours' old values.
// Positions beyond either end repeat the edge pixel.
void BlurLine(std::vector<uchar*>& pixels, const std::vector<double>& kernel, std::vector<uchar>& scratch) {
    const int count = int(pixels.size());
    const int k = int(kernel.size() / 2);
    scratch.resize(size_t(count) * 3);
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c) {
            double value = 0;
            for (int n = -k; n <= k; ++n)
                value += kernel[size_t(n + k)] * pixels[size_t(std::clamp(i - n, 0, count - 1))][c];
            // The weights sum to 1 only up to rounding; a plain area must keep its value.
            scratch[size_t(i) * 3 + size_t(c)] = uchar(std::clamp(int(value + 1e-9), 0, 255));
        }
    }
    for (int i = 0; i < count; ++i)
        std::copy_n(&scratch[size_t(i) * 3], 3, pixels[size_t(i)]);
}
} // namespace

void GBlur(QImage& bitmap, double radius) {
    if (bitmap.format() != QImage::Format_RGB888)
        throw platform::Exception(QStringLiteral("GBlur only works for 24-bit bitmaps"));
    const std::vector<double> kernel = Kernel(radius);
    std::vector<uchar> scratch;
    std::vector<uchar*> line;
    for (int y = 0; y < bitmap.height(); ++y) {
        line.clear();
        // The first scanLine call detaches a shared image, so the collected pointers stay within
        // one buffer.
        for (int x = 0; x < bitmap.width(); ++x)
            line.push_back(bitmap.scanLine(y) + x * 3);
        BlurLine(line, kernel, scratch);
    }
    for (int x = 0; x < bitmap.width(); ++x) {
        line.clear();
        for (int y = 0; y < bitmap.height(); ++y)
            line.push_back(bitmap.scanLine(y) + x * 3);
        BlurLine(line, kernel, scratch);
    }
}
