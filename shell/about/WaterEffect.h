#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>

#include <vector>

class QLabel;
class QTimer;

using TWaterDamping = int; // 1 ... 99

// Ripples on two height fields of 32-bit values; Render bends a picture by the current field.
class TWaterEffect {
public:
    TWaterEffect(int AWidth, int AHeight);

    // Adds AHeight to every cell within ARadius of (X, Y); a point outside the field is replaced
    // by a random one at least ARadius + 1 from the left and top edges.
    void Blob(int X, int Y, int ARadius, int AHeight);
    // One step of the wave: the other field from the current one, then the two swap roles.
    void CalcWater();
    // ATarget from ASource (both 24-bit RGB of the field's size): each pixel is the source pixel
    // the slope points at, darkened by the horizontal slope, or the pixel itself when that lies
    // outside the picture.
    void Render(const QImage& ASource, QImage& ATarget) const;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TWaterDamping Damping() const { return FDamping; }
    void SetDamping(TWaterDamping value);
    // The current field, row-major.
    int HeightAt(int X, int Y) const { return Current()[std::size_t(Y) * FWidth + X]; }
    void SetHeightAt(int X, int Y, int AValue) { Current()[std::size_t(Y) * FWidth + X] = AValue; }
    void SetSeed(quint32 ASeed) { FRandom.seed(ASeed); }
    int Random(int ABound) { return ABound > 0 ? int(FRandom.bounded(ABound)) : 0; }

private:
    const std::vector<qint32>& Current() const { return FFirstIsCurrent ? FBuff1 : FBuff2; }
    std::vector<qint32>& Current() { return FFirstIsCurrent ? FBuff1 : FBuff2; }
    int At(const std::vector<qint32>& field, int X, int Y) const;

    int FLightModifier = 10; // kept for the picture's owners; the rendering does not use it
    int FWidth;
    int FHeight;
    std::vector<qint32> FBuff1;
    std::vector<qint32> FBuff2;
    bool FFirstIsCurrent = true;
    TWaterDamping FDamping = 20;
    QRandomGenerator FRandom;
};

// The ripple running on a label's picture: while active the label shows the bent picture, mouse
// moves over it drop blobs and a 50 ms timer moves the water.
class TImageWaterEffect : public QObject {
    Q_OBJECT
public:
    explicit TImageWaterEffect(QLabel* AImage);
    ~TImageWaterEffect() override;

    bool Active() const { return FActive; }
    void SetActive(bool value);
    TWaterEffect* Water() const { return FWater.get(); }
    // One timer step (also what the timer runs).
    void Tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FActive = false;
    QImage FBmp; // the label's own picture while active
    QPointer<QLabel> FImage;
    std::unique_ptr<TWaterEffect> FWater;
    QTimer* FTimer = nullptr;
};
