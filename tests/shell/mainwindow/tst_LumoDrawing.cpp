/*
 * Tests picture loading, tiling, badges, gradients, caption layout, shadows and blurring by
 * running them on small generated pictures and reading sizes and pixels back. Solid makes the
 * pictures and Encoded turns them into file bytes, which go through Base64 into the loaders. The
 * badge tests work on an image list that the badge painter changes in place and has to put back,
 * so the list must outlive the painter. The shadow tests tie a shadow to a sibling widget and
 * compare both its position and its blended colours.
 */
#include "core/vocabulary/LumoUtils.h"
#include "shell/controls/LumoImageList.h"
#include "shell/mainwindow/GBlur2.h"
#include "shell/mainwindow/GraphicsEx.h"
#include "shell/mainwindow/LumoBadgeUtils.h"
#include "shell/mainwindow/LumoImageUtils.h"
#include "shell/mainwindow/LumoShadowBox.h"
#include "tests/shell/mainwindow/BadgeCheck.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QtTest>

namespace {
// Writes the picture through an in-memory device, with the format name choosing the encoder. The
// result of save is not checked, so an unsupported format shows up as a failed load in the test
// that uses the bytes.
QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// RGB32 pixels read back with full alpha, so they can be compared directly with qRgb values, which
// are opaque too.
QImage Solid(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}
} // namespace

class TestLumoDrawing : public QObject {
    Q_OBJECT

private slots:
    void graphicFileTypeFromTheFirstBytes_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("type");
        // The length is given because the text contains zero bytes, and the one-argument
        // constructor would stop at the first of them.
        QTest::newRow("bitmap") << QByteArray("BM\0\0", 4) << int(gftBitmap);
        QTest::newRow("gif") << QByteArray("GIF89a") << int(gftGif);
        QTest::newRow("png") << QByteArray("\x89PNG\r\n") << int(gftPng);
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0") << int(gftJpeg);
        QTest::newRow("other") << QByteArray("RIFF") << int(gftUnknown);
        // A single byte is less than any of the signatures, so it has to end as unknown even
        // though it matches the first letter of a bitmap.
        QTest::newRow("short") << QByteArray("B") << int(gftUnknown);
    }
    void graphicFileTypeFromTheFirstBytes() {
        QFETCH(QByteArray, head);
        QFETCH(int, type);
        // Two bytes are put in front and skipped with seek, which shows that detection starts at
        // the current position and not at the start of the device. The position must be back at 2
        // afterwards, so that a decoder can read the same bytes.
        QByteArray bytes = "xx" + head;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(2);
        QCOMPARE(int(GetGraphicFileType(buffer)), type);
        QCOMPARE(buffer.pos(), qint64(2));
    }

    void picturesLoadFromBase64_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loads");
        QTest::newRow("png") << Base64Encode(Encoded(Solid(8, 4, Qt::red), "PNG")) << true;
        QTest::newRow("jpeg") << Base64Encode(Encoded(Solid(8, 4, Qt::red), "JPEG")) << true;
        QTest::newRow("bitmap") << Base64Encode(Encoded(Solid(8, 4, Qt::red), "BMP")) << true;
        QTest::newRow("not base64") << QStringLiteral("!!!!") << false;
        // The text decodes and starts like a bitmap, but three bytes are too few for a picture.
        QTest::newRow("three bytes") << Base64Encode(QByteArray("BMx")) << false;
        QTest::newRow("not a picture") << Base64Encode(QByteArray("hello world, not a picture")) << false;
        // Twenty bytes hold the 8-byte PNG signature, the length and name of the first chunk and
        // the width. The type is recognisable, yet the header is cut off, so decoding has to fail.
        QTest::newRow("truncated png") << Base64Encode(Encoded(Solid(8, 4, Qt::red), "PNG").left(20)) << false;
    }
    void picturesLoadFromBase64() {
        QFETCH(QString, text);
        QFETCH(bool, loads);
        QImage picture;
        QCOMPARE(LoadGraphicFromBase64(text, picture), loads);
        // The picture starts out null for each row, so a failed load must not leave anything in
        // it.
        QCOMPARE(picture.isNull(), !loads);
    }

    void photoIsFittedKeepingItsProportions() {
        QLabel label;
        label.resize(40, 40);
        QVERIFY(LoadImageFromBase64(Base64Encode(Encoded(Solid(80, 40, Qt::blue), "PNG")), &label));
        // 80 x 40 is limited by its width: the factor 40/80 gives 40 x 20. In the next check the
        // height is the limit, and 40/60 turns 30 x 60 into 20 x 40.
        QCOMPARE(label.pixmap().size(), QSize(40, 20));
        QCOMPARE(FitPictureSize(QSize(30, 60), QSize(40, 40)), QSize(20, 40));
        // A copied QPixmap shares its data and cache key, so an equal key later proves that the
        // failed load left the label's picture alone.
        const QPixmap before = label.pixmap();
        QVERIFY(!LoadImageFromBase64(QStringLiteral("bad"), &label));
        QCOMPARE(label.pixmap().cacheKey(), before.cacheKey());
    }

    void tilingCopiesTheBitmapUnscaled() {
        // A 100 x 100 picture over 250 x 120 is drawn 3 x 2 times, the last copies clipped.
        QImage tile = Solid(100, 100, Qt::white);
        // One red pixel in the corner marks each copy. The copies start at x = 0, 100, 200 and y =
        // 0, 100, so six marks are expected; scaling or a shifted start would change that count.
        tile.setPixel(0, 0, qRgb(255, 0, 0));
        QImage canvas = Solid(250, 120, Qt::black);
        QPainter p(&canvas);
        TileDrawBitmap(QPixmap::fromImage(tile), p, canvas.rect());
        p.end();
        int corners = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 250; ++x)
                corners += canvas.pixel(x, y) == qRgb(255, 0, 0);
        QCOMPARE(corners, 6);
        // The last pixel belongs to the clipped copy at (200, 100), so white here shows that the
        // tiles reach the far corner.
        QCOMPARE(canvas.pixel(249, 119), qRgb(255, 255, 255));
        QImage empty = Solid(10, 10, Qt::black);
        QPainter q(&empty);
        // With a null picture there is nothing to repeat, and the area is filled with a plain
        // colour instead. The constant has its alpha bits added to match an opaque pixel.
        TileDrawBitmap(QPixmap(), q, empty.rect());
        q.end();
        QCOMPARE(empty.pixel(5, 5), clSkyBlue | 0xFF000000);
    }

    void badgeTexts_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("7") << 7 << QStringLiteral("7");
        QTest::newRow("99") << 99 << QStringLiteral("99");
        // 100 is the first count that is shortened; 99 still shows as a number.
        QTest::newRow("100") << 100 << QStringLiteral(">99");
        QTest::newRow("1000") << 1000 << QStringLiteral(">99");
    }
    void badgeTexts() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(TLumoBadgeImage::BadgeText(count), text);
    }

    void badgeIsPaintedAndRestored() {
        TLumoImageList list(QSize(64, 32));
        list.Add(QPixmap::fromImage(Solid(64, 32, Qt::white)));
        list.Add(QPixmap::fromImage(Solid(64, 32, Qt::green)));
        // Taken from the list and not from Solid, so later comparisons start from what the list
        // itself hands out.
        const QImage plain = list.Image(1).toImage();
        QSignalSpy changed(&list, &TLumoImageList::Changed);
        {
            TLumoBadgeImage badge(&list);
            badge.ReplaceBadge(1, 7);
            // The badge is painted into the existing entry, so the list must not grow.
            QCOMPARE(list.Count(), 2);
            const QImage badged = list.Image(1).toImage();
            // Qt::green has a red part of 0, so 255 at this place has to come from the badge.
            QCOMPARE(QColor(badged.pixel(34, 9)).red(), 255);
            QCOMPARE(badged.pixel(5, 20), plain.pixel(5, 20));
            badge.ReplaceBadge(1, 8); // a second badge starts from the plain icon again
            badge.RestoreBadge();
            // QImage treats pictures of different formats as unequal, so the restored one is
            // converted before the comparison.
            QCOMPARE(list.Image(1).toImage().convertToFormat(plain.format()), plain);
            QCOMPARE(badge.SaveIndex(), -1);
            // The badge is left in place when the block ends, which puts the restoring to the
            // destructor.
            badge.ReplaceBadge(1, 100);
        } // destroying the painter restores the icon
        QCOMPARE(list.Image(1).toImage().convertToFormat(plain.format()), plain);
        QCOMPARE(list.Count(), 2);
        // Three replacements, one restore and the restore on destruction change the list. The
        // check asks for at least four signals, not an exact number.
        QVERIFY(changed.count() >= 4);
    }

    // Every count shows whole in its box, on every icon size: the 32 px module icons of the start
    // view and the navigation bar, the full-size icons the box was made for, and the sizes between.
    void badgeShowsItsCountWhole_data() {
        // Five sizes with four counts make twenty rows. 100 and 4321 show the same shortened text,
        // while 7 and 99 give a one-digit and a two-digit box.
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("count");
        for (int side : {16, 24, 32, 48, 64})
            for (int count : {7, 99, 100, 4321})
                QTest::addRow("%d px, %d", side, count) << side << count;
    }
    void badgeShowsItsCountWhole() {
        QFETCH(int, side);
        QFETCH(int, count);
        TLumoImageList list(QSize(side, side));
        list.Add(QPixmap::fromImage(Solid(side, side, QColor(40, 90, 200))));
        TLumoBadgeImage badge(&list);
        badge.ReplaceBadge(0, count);
        const QImage badged = list.Image(0).toImage();
        // An empty text means that no problem was found; otherwise it becomes the failure message.
        const QString problem = BadgeCheck::BadgeProblem(badged, count);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QRect box = TLumoBadgeImage::BadgeRect(badged.size(), TLumoBadgeImage::BadgeText(count));
        QVERIFY(badged.rect().contains(box));
        // Beside the box the picture is still there.
        QVERIFY(!TLumoBadgeImage::PictureRect(badged.size()).isEmpty());
    }

    // On the 32 px module icons the badge sits in the corner beside the whole picture: the white
    // glyph of the icon shows, nowhere under or against the red box.
    void badgeLeavesASmallIconsPictureInSight_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("4") << 4;
        QTest::newRow(">99") << 120;
    }
    void badgeLeavesASmallIconsPictureInSight() {
        QFETCH(int, count);
        QImage tile = Solid(32, 32, QColor(40, 90, 200));
        {
            QPainter p(&tile);
            QFont font = p.font();
            // A size in pixels keeps the glyph the same on screens of different resolution and
            // leaves a margin inside the 32-pixel tile.
            font.setPixelSize(20);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(tile.rect(), Qt::AlignCenter, QStringLiteral("收"));
        }
        TLumoImageList list(QSize(32, 32));
        list.Add(QPixmap::fromImage(tile));
        TLumoBadgeImage badge(&list);
        badge.ReplaceBadge(0, count);
        const QImage badged = list.Image(0).toImage();
        // The limits are loose so that blended edge pixels count as well. The tile's own colour
        // (40, 90, 200) meets neither test because its red part is too low.
        auto isRed = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90; };
        auto isWhite = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; };
        QRect box;
        for (int y = 0; y < badged.height(); ++y)
            for (int x = 0; x < badged.width(); ++x)
                if (isRed(badged.pixel(x, y)))
                    box |= QRect(x, y, 1, 1);
        QVERIFY(!box.isEmpty());
        // This second pass needs the finished box from the first one: the badge's digits are white
        // too, and only their place inside the box tells them from the icon's glyph.
        QRect glyph;
        int glyphPixels = 0;
        for (int y = 0; y < badged.height(); ++y)
            for (int x = 0; x < badged.width(); ++x)
                if (!box.contains(x, y) && isWhite(badged.pixel(x, y))) {
                    glyph |= QRect(x, y, 1, 1);
                    ++glyphPixels;
                }
        // Without this check a vanished glyph would pass, because an empty rectangle intersects
        // nothing.
        QVERIFY(glyphPixels > 20);
        // The box is grown by one pixel on each side, so a glyph that merely touches the badge
        // fails as well.
        QVERIFY2(!glyph.intersects(box.adjusted(-1, -1, 1, 1)),
                 qPrintable(QStringLiteral("glyph %1,%2 %3x%4 against the badge %5,%6 %7x%8")
                                .arg(glyph.x())
                                .arg(glyph.y())
                                .arg(glyph.width())
                                .arg(glyph.height())
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())));
        badge.RestoreBadge();
        QCOMPARE(list.Image(0).toImage().convertToFormat(tile.format()), tile);
    }

    void gradientRendersOncePerSize() {
        TGradient gradient;
        QImage canvas = Solid(200, 100, Qt::black);
        QPainter p(&canvas);
        gradient.DrawGradient(&p, QRect(0, 0, 50, 40));
        // Same size at another place: the rendered bitmap is reused, so the count stays at 1.
        gradient.DrawGradient(&p, QRect(100, 50, 50, 40));
        QCOMPARE(gradient.RenderCount(), 1);
        gradient.SetEndColor(QColor(183, 200, 223)); // the same value still counts as a change
        gradient.DrawGradient(&p, QRect(100, 50, 50, 40));
        QCOMPARE(gradient.RenderCount(), 2);
        p.end();
        // Bands overlap by up to one row, so the first row shows one of the first few colours.
        QVERIFY(QColor(canvas.pixel(100, 50)).blue() >= 250);
        QVERIFY(qAbs(QColor(canvas.pixel(120, 89)).red() - 183) <= 1);
        // The row just above the second rectangle, and to the right of the first, must keep the
        // black of the canvas.
        QCOMPARE(canvas.pixel(120, 49), qRgb(0, 0, 0));
    }

    void gradientEdgeCases() {
        TGradient gradient;
        gradient.SetBeginColor(QColor(97, 134, 194));
        gradient.SetEndColor(QColor(97, 134, 194));
        // Without a painter the call just renders the bitmap. With equal end colours each pixel
        // must have that colour, even when 3 rows are far fewer than the colour table's entries.
        gradient.DrawGradient(nullptr, QRect(0, 0, 30, 3));
        QCOMPARE(gradient.GradientBitmap().pixel(29, 2), qRgb(97, 134, 194));
        QCOMPARE(gradient.GradientBitmap().pixel(0, 0), qRgb(97, 134, 194));
        // The right edge lies left of the left edge, so the width is 5 - 10 + 1 = -4, and the
        // bitmap must come out empty.
        gradient.DrawGradient(nullptr, QRect(QPoint(10, 10), QPoint(5, 20)));
        QCOMPARE(gradient.GradientBitmap().size(), QSize(0, 0));
        gradient.SetBeginColor(Qt::black);
        gradient.SetEndColor(Qt::white);
        gradient.SetDrawStyle(gtVerticalToCenter);
        // In this style the table runs from the begin colour to the end colour by entry 127 and
        // back again by entry 255. The inverse direction swaps the two, so entry 0 turns white.
        QCOMPARE(gradient.ColorTableEntry(0), qRgb(0, 0, 0));
        QCOMPARE(gradient.ColorTableEntry(127), qRgb(255, 255, 255));
        QCOMPARE(gradient.ColorTableEntry(255), qRgb(0, 0, 0));
        gradient.SetDirection(gdInverse);
        QCOMPARE(gradient.ColorTableEntry(0), qRgb(255, 255, 255));
    }

    void emptyCaptionKeepsOneLineForCentring() {
        QImage canvas = Solid(100, 100, Qt::white);
        QPainter p(&canvas);
        const QRect rect(0, 0, 100, 100);
        // An empty text is still laid out as one line high, so its top matches that of a real
        // one-line caption.
        const QRect empty = TGraphics::LayoutRect(p, rect, QString(), taCenter, false, tlCenter, true);
        const QRect text = TGraphics::LayoutRect(p, rect, QStringLiteral("Demo"), taCenter, false, tlCenter, true);
        QCOMPARE(empty.top(), text.top());
        QVERIFY(empty.top() > 30);
        const QRect bottom = TGraphics::LayoutRect(p, rect, QStringLiteral("Demo"), taCenter, false, tlBottom, true);
        QCOMPARE(bottom.top() - rect.top(), 2 * (text.top() - rect.top()) + ((100 - p.fontMetrics().height()) % 2));
    }

    void shadowFollowsItsControl() {
        QWidget parent;
        parent.resize(400, 300);
        auto* control = new QWidget(&parent);
        control->setGeometry(50, 40, 100, 60);
        // The shadow sits on the stack although it has a parent, so it must be declared after it.
        // It is then destroyed first and leaves the parent's child list before the parent deletes
        // its children.
        TLumoShadowBox shadow(&parent);
        shadow.SetDrawAlpha(100);
        shadow.SetControl(control);
        parent.show();
        // The shadow reaches 8 pixels past the control on each side: 50 - 8 = 42, and 100 + 16 =
        // 116.
        QCOMPARE(shadow.geometry(), QRect(42, 32, 116, 76));
        control->move(120, 90);
        QCOMPARE(shadow.geometry(), QRect(112, 82, 116, 76));
        control->hide();
        QVERIFY(!shadow.isVisible());
        control->show();
        QVERIFY(shadow.isVisible());
        const QImage picture = TLumoShadowBox::RenderShadow(QSize(116, 76), 100);
        QCOMPARE(qAlpha(picture.pixel(58, 38)), 255); // inside the rounded box: full shadow
        QVERIFY(qAlpha(picture.pixel(0, 0)) < 8);     // the corner stays nearly clear
    }

    // The shadow is a premultiplied grey (strength x darkness / 255) blended with the strength
    // as constant alpha: on white, dst = grey x D / 255 + 255 x (1 - darkness x D / 255^2).
    void shadowBlendsPremultipliedGreyWithBothAlphas() {
        constexpr int D = 100;
        QWidget parent;
        QPalette white = parent.palette();
        white.setColor(QPalette::Window, Qt::white);
        parent.setPalette(white);
        // The parent has to paint its white background, because the formula below takes 255 as the
        // colour under the shadow.
        parent.setAutoFillBackground(true);
        parent.resize(200, 140);
        auto* control = new QWidget(&parent);
        control->setGeometry(50, 40, 100, 60);
        TLumoShadowBox shadow(&parent);
        shadow.SetDrawAlpha(D);
        shadow.SetControl(control);
        QCOMPARE(shadow.geometry(), QRect(42, 32, 116, 76));
        const QImage screen = parent.grab().toImage();
        const QImage picture = TLumoShadowBox::RenderShadow(shadow.size(), D);
        // The points cover the middle, the left and top edges and a corner, so the formula is
        // tried at different degrees of darkness.
        for (const QPoint at : {QPoint(58, 38), QPoint(2, 38), QPoint(4, 38), QPoint(58, 3), QPoint(0, 0)}) {
            const int darkness = qAlpha(picture.pixel(at));
            QCOMPARE(qRed(picture.pixel(at)), D * darkness / 255);
            // The grey is divided as an integer first, as in the stored picture. At full darkness
            // it is 100, which gives 100 x 100 / 255 + 255 x (1 - 25500 / 65025), about 39.2 + 155
            // = 194.2.
            const double expected = (D * darkness / 255) * D / 255.0 + 255.0 * (1.0 - darkness * D / 65025.0);
            // The picture has its own origin, so the shadow's position is added to find the same
            // pixel in the grabbed parent.
            const int painted = qRed(screen.pixel(at + shadow.pos()));
            QVERIFY2(
                qAbs(painted - expected) <= 1.5,
                qPrintable(
                    QStringLiteral("at %1,%2: %3, formula %4").arg(at.x()).arg(at.y()).arg(painted).arg(expected)));
        }
        // The core of the shadow on white: about 194.
        QVERIFY(qAbs(qRed(screen.pixel(QPoint(58, 38) + shadow.pos())) - 194) <= 1);
    }

    void blurNeedsA24BitPicture() {
        // ARGB32 has 32 bits per pixel, so the blur must refuse it with an exception.
        QImage wrong(10, 10, QImage::Format_ARGB32);
        QVERIFY_THROWS_EXCEPTION(platform::Exception, GBlur(wrong, 3.0));
        QImage picture(20, 20, QImage::Format_RGB888);
        picture.fill(Qt::white);
        // One black pixel on white shows the spread: it fades to above 200, its neighbour darkens
        // a little, and the corner 10 pixels away stays pure white.
        picture.setPixelColor(10, 10, Qt::black);
        GBlur(picture, 3.0);
        QVERIFY(QColor(picture.pixel(10, 10)).red() > 200);
        QVERIFY(QColor(picture.pixel(11, 10)).red() < 255);
        QCOMPARE(QColor(picture.pixel(0, 0)).red(), 255);
    }
};

// Pixmaps and widgets need an application object, which this macro creates before the tests run.
QTEST_MAIN(TestLumoDrawing)
#include "tst_LumoDrawing.moc"
