/*
 * Simulates ripples on a grid of heights and uses them to bend the picture of a label. On each
 * timer step TImageWaterEffect may drop a random blob, moves the water one step and renders the
 * kept picture into a new image for the label. Mouse moves add blobs to the current field between
 * those steps. The kept picture itself is never bent, so the distortion doesn't build up from
 * frame to frame.
 */
#include "shell/about/WaterEffect.h"

#include "shell/frames/LumoConnect.h"

#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

#include <algorithm>

// The sizes are declared before the buffers and so are set first, which the buffer size relies on.
// Both fields start at zero, which is still water. The time seed makes runs differ; SetSeed makes
// them repeatable.
TWaterEffect::TWaterEffect(int AWidth, int AHeight)
    : FWidth(std::max(AWidth, 1)), FHeight(std::max(AHeight, 1)), FBuff1(std::size_t(FWidth) * FHeight),
      FBuff2(FBuff1.size()), FRandom(quint32(QDateTime::currentMSecsSinceEpoch())) {
    Q_UNUSED(FLightModifier);
}

void TWaterEffect::SetDamping(TWaterDamping value) { FDamping = std::clamp(value, 1, 99); }

// Clamping lets border cells be read like inner ones: At(field, -1, 3) gives the cell (0, 3).
int TWaterEffect::At(const std::vector<qint32>& field, int X, int Y) const {
    X = std::clamp(X, 0, FWidth - 1);
    Y = std::clamp(Y, 0, FHeight - 1);
    return field[std::size_t(Y) * FWidth + X];
}

void TWaterEffect::Blob(int X, int Y, int ARadius, int AHeight) {
    // Tick passes (-1, -1) on purpose to get a random place.
    if (X < 0 || X >= FWidth || Y < 0 || Y >= FHeight) {
        const int spanX = FWidth - 2 * ARadius - 1;
        const int spanY = FHeight - 2 * ARadius - 1;
        if (spanX <= 0 || spanY <= 0)
            return; // no room for a blob of that size
        // With a width of 100 and a radius of 1, spanX is 97 and X falls in 2 ... 98, so the blob
        // covers at most columns 1 ... 99 and is not cut off.
        X = Random(32767) % spanX + ARadius + 1;
        Y = Random(32767) % spanY + ARadius + 1;
    }
    auto& field = Current();
    const int r2 = ARadius * ARadius;
    for (int dy = -ARadius; dy <= ARadius; ++dy) {
        const int y = Y + dy;
        if (y < 0 || y >= FHeight)
            continue;
        for (int dx = -ARadius; dx <= ARadius; ++dx) {
            const int x = X + dx;
            // The test cuts a disc out of the square: for radius 1 the centre and its four direct
            // neighbours pass, while the diagonals give 2 > 1.
            if (x < 0 || x >= FWidth || dx * dx + dy * dy > r2)
                continue;
            field[std::size_t(y) * FWidth + x] += AHeight;
        }
    }
}

void TWaterEffect::CalcWater() {
    const auto& cur = Current();
    // Until it is overwritten, next still holds the heights from before the current field, and the
    // wave formula needs them.
    auto& next = FFirstIsCurrent ? FBuff2 : FBuff1;
    // The share of the height kept per step, in 256ths: damping 20 gives 80 * 256 / 100 = 204. The
    // range 1 ... 99 keeps it between 253 and 2.
    const int k = ((100 - FDamping) * 256) / 100;
    for (int y = 0; y < FHeight; ++y) {
        for (int x = 0; x < FWidth; ++x) {
            const int sum = At(cur, x - 1, y - 1) + At(cur, x, y - 1) + At(cur, x + 1, y - 1) + At(cur, x - 1, y) +
                            At(cur, x + 1, y) + At(cur, x - 1, y + 1) + At(cur, x, y + 1) + At(cur, x + 1, y + 1);
            qint32& cell = next[std::size_t(y) * FWidth + x];
            // A lone height of 100 next to a still cell gives 100 / 4 - 0 = 25, then 25 * 204 /
            // 256 = 19. The division cuts towards zero, so small ripples die out. The product is
            // taken in 64 bits to keep it from overflowing.
            cell = qint32(qint64(sum / 4 - cell) * k / 256);
        }
    }
    FFirstIsCurrent = !FFirstIsCurrent;
}

void TWaterEffect::Render(const QImage& ASource, QImage& ATarget) const {
    if (ASource.format() != QImage::Format_RGB888 || ATarget.format() != QImage::Format_RGB888)
        return; // the rows are read as 3 bytes a pixel
    const auto& cur = Current();
    // The smallest of the three sizes keeps every row and pixel access inside both images.
    const int w = std::min({FWidth, ASource.width(), ATarget.width()});
    const int h = std::min({FHeight, ASource.height(), ATarget.height()});
    for (int y = 0; y < h; ++y) {
        uchar* out = ATarget.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // With 30 on the left and 10 on the right dx is 20: the pixel is fetched 20 columns to
            // the right and darkened by 20. A negative dx brightens it.
            const int dx = At(cur, x - 1, y) - At(cur, x + 1, y);
            const int dy = At(cur, x, y - 1) - At(cur, x, y + 1);
            const int sx = x + dx;
            const int sy = y + dy;
            uchar* px = out + 3 * x;
            if (sx >= 0 && sx < w && sy >= 0 && sy < h) {
                const uchar* in = ASource.constScanLine(sy) + 3 * sx;
                for (int c = 0; c < 3; ++c)
                    px[c] = uchar(std::clamp(int(in[c]) - dx, 0, 255));
            } else {
                const uchar* in = ASource.constScanLine(y) + 3 * x;
                px[0] = in[0];
                px[1] = in[1];
                px[2] = in[2];
            }
        }
    }
}

TImageWaterEffect::TImageWaterEffect(QLabel* AImage) : QObject(AImage), FImage(AImage) {}

TImageWaterEffect::~TImageWaterEffect() { SetActive(false); }

void TImageWaterEffect::SetActive(bool value) {
    if (value == FActive || !FImage)
        return;
    FActive = value;
    if (value) {
        FBmp = FImage->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
        if (FBmp.isNull())
            FBmp = QImage(FImage->size(), QImage::Format_RGB888);
        QImage blank(FBmp.size(), QImage::Format_RGB888);
        blank.fill(Qt::black);
        FImage->setPixmap(QPixmap::fromImage(blank));
        FWater = std::make_unique<TWaterEffect>(FBmp.width(), FBmp.height());
        // Without tracking, Qt sends move events only while a button is held.
        FImage->setMouseTracking(true);
        FImage->installEventFilter(this);
        FTimer = new QTimer(this);
        FTimer->setInterval(50);
        LumoConnect(FTimer, &QTimer::timeout, this, &TImageWaterEffect::Tick);
        FTimer->start();
    } else {
        delete FTimer;
        FTimer = nullptr;
        // The label gets its picture back here, so this must run before FBmp is cleared.
        FImage->setPixmap(QPixmap::fromImage(FBmp));
        FImage->removeEventFilter(this);
        FWater.reset();
        FBmp = QImage();
    }
}

void TImageWaterEffect::Tick() {
    if (!FWater || !FImage)
        return;
    // On average one step in eight, or about every 0.4 seconds, drops a blob of height 50 ... 549.
    if (FWater->Random(8) == 0)
        FWater->Blob(-1, -1, 1, 50 + FWater->Random(500));
    FWater->CalcWater();
    QImage target(FBmp.size(), QImage::Format_RGB888);
    FWater->Render(FBmp, target);
    FImage->setPixmap(QPixmap::fromImage(target));
}

bool TImageWaterEffect::eventFilter(QObject* watched, QEvent* event) {
    // The label's own handling runs as well: the filter only watches.
    if (watched == FImage && event->type() == QEvent::MouseMove && FWater) {
        const auto* move = static_cast<QMouseEvent*>(event);
        const QPoint at = move->position().toPoint();
        // Label coordinates serve directly as field cells. A point beyond the field, as when the
        // label is larger than its picture, makes Blob pick a random place.
        FWater->Blob(at.x(), at.y(), 1, (move->buttons() & Qt::LeftButton) ? 60 : 30);
    }
    return QObject::eventFilter(watched, event);
}
