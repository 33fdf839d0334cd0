/*
 * Works the water surface on fields small enough to calculate by hand, then the effect that shows
 * it on a label. Blob() raises a disc of cells, CalcWater() moves the waves on by one step, and
 * Render() uses the slope at each cell to choose which source pixel is shown there. The label
 * effect joins these steps on each tick and gives the label its picture back when it is destroyed.
 */
#include "shell/about/WaterEffect.h"

#include <QLabel>
#include <QPixmap>
#include <QtTest>

namespace {

// Goes row by row, so the expected lists can be laid out like the field itself.
QList<int> Field(const TWaterEffect& water) {
    QList<int> cells;
    for (int y = 0; y < water.Height(); ++y)
        for (int x = 0; x < water.Width(); ++x)
            cells << water.HeightAt(x, y);
    return cells;
}

} // namespace

class TestWaterEffect : public QObject {
    Q_OBJECT
private slots:
    // A cell belongs to the disc if dx * dx + dy * dy is at most the square of the radius: with
    // radius 1 that is the centre and its four direct neighbours, while a diagonal cell, at 2,
    // stays out.
    void blobFillsTheDisc() {
        TWaterEffect water(5, 5);
        water.Blob(2, 2, 1, 30);
        QCOMPARE(Field(water), (QList<int>{0, 0,  0,  0,  0, //
                                           0, 0,  30, 0,  0, //
                                           0, 30, 30, 30, 0, //
                                           0, 0,  30, 0,  0, //
                                           0, 0,  0,  0,  0}));
        water.Blob(0, 0, 1, 5); // clipped at the corner, added to what is there
        QCOMPARE(water.HeightAt(0, 0), 5);
        QCOMPARE(water.HeightAt(1, 0), 5);
        QCOMPARE(water.HeightAt(0, 1), 5);
        QCOMPARE(water.HeightAt(1, 1), 0);
    }

    void blobOutsideLandsInside() {
        TWaterEffect water(8, 6);
        water.SetSeed(3);
        for (int i = 0; i < 50; ++i)
            water.Blob(-1, 100, 1, 1);
        int total = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                total += water.HeightAt(x, y);
                if (water.HeightAt(x, y))
                    QVERIFY2(x >= 1 && y >= 1, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        // Each disc of radius 1 covers five cells, so 250 means that not one of the fifty was
        // clipped at an edge.
        QCOMPARE(total, 50 * 5);
        TWaterEffect tiny(2, 2);
        tiny.Blob(-5, -5, 1, 9); // no room for it: nothing happens
        QCOMPARE(Field(tiny), (QList<int>{0, 0, 0, 0}));
    }

    // The neighbour sum reaches across the edges to the opposite side. In the second step the
    // corner gets 49, seven cells of 7; its neighbours inside the field, 7, 7 and 0, would give
    // only 14.
    void waveStepsOnASmallField() {
        TWaterEffect water(3, 3);
        water.SetHeightAt(1, 1, 40);
        water.CalcWater();
        // k = 204: each cell next to the peak sees 40 / 4 = 10 -> 10 * 204 / 256 = 7.
        QCOMPARE(Field(water), (QList<int>{7, 7, 7, 7, 0, 7, 7, 7, 7}));
        // What is subtracted is the height from before the previous step: 40 in the centre, 0 in
        // the corner.
        water.CalcWater();
        // centre: 56 / 4 - 40 = -26 -> -20 (towards zero); corner: 49 / 4 - 0 = 12 -> 9.
        QCOMPARE(water.HeightAt(1, 1), -20);
        QCOMPARE(water.HeightAt(0, 0), 9);
    }

    // Values out of range are moved to the nearest limit, not refused.
    void dampingIsBounded() {
        TWaterEffect water(3, 3);
        water.SetDamping(0);
        QCOMPARE(water.Damping(), 1);
        water.SetDamping(150);
        QCOMPARE(water.Damping(), 99);
    }

    void renderBendsByTheSlope() {
        QImage source(3, 3, QImage::Format_RGB888);
        // Every pixel has its own colour, so the result tells which source pixel was taken.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                source.setPixelColor(x, y, QColor(100 + 10 * x, 50 + 10 * y, 200));
        TWaterEffect water(3, 3);
        QImage flat(3, 3, QImage::Format_RGB888);
        water.Render(source, flat);
        QCOMPARE(flat, source);

        water.SetHeightAt(0, 1, 1); // centre: dx = 1 - 0 = 1, dy = 0
        QImage bent(3, 3, QImage::Format_RGB888);
        // The centre takes the pixel one to its right, (2, 1) with 120, 60, 200, and the slope of
        // 1 also darkens each channel by 1.
        water.Render(source, bent);
        QCOMPARE(bent.pixelColor(1, 1), QColor(120 - 1, 60 - 1, 200 - 1));
        water.SetHeightAt(0, 1, 5); // centre: dx = 5 points past the right edge: the pixel itself
        water.Render(source, bent);
        QCOMPARE(bent.pixelColor(1, 1), source.pixelColor(1, 1));
    }

    void imageEffectPutsThePictureBack() {
        QLabel label;
        QImage picture(40, 20, QImage::Format_RGB888);
        picture.fill(QColor(10, 20, 30));
        label.setPixmap(QPixmap::fromImage(picture));
        {
            // Declared after the label and in an inner block: the effect ends first, and the check
            // after the block sees what its destructor left.
            TImageWaterEffect effect(&label);
            effect.SetActive(true);
            QVERIFY(effect.Water());
            QCOMPARE(effect.Water()->Width(), 40);
            effect.Water()->Blob(20, 10, 2, 8);
            effect.Tick();
            // The picture has one colour, so bending alone would not show; the difference comes
            // from the shading. Both sides are brought to RGB888 because a pixmap may hand back
            // another format.
            QVERIFY(label.pixmap().toImage().convertToFormat(QImage::Format_RGB888) != picture);
        }
        QCOMPARE(label.pixmap().toImage().convertToFormat(QImage::Format_RGB888), picture);
    }
};

QTEST_MAIN(TestWaterEffect)
#include "tst_WaterEffect.moc"
