/*
 * Runs the hit-test, drawing, pattern and shared-resource routines of the drawing unit on small
 * inputs with known answers. The geometry tests take their rows from a paired _data slot, while
 * the drawing tests paint into an in-memory image, close the painter and then read single pixels
 * back. The resource tests follow reference counts: an entry found again gains a reference, and
 * giving back its last one takes it off the list. The inverting routines are drawn twice on one
 * image, so the order of draws and reads matters there.
 */
#include "shell/mainwindow/GraphicsEx.h"
#include "shell/mainwindow/GraphicsExResources.h"

#include <QPainter>
#include <QtTest>

#include <cstring>

namespace {

using TPoints = QList<QPoint>;

// The fill is needed because a new QImage holds uninitialised pixels. RGB32 has no transparency,
// so a pixel read back compares equal to an opaque QColor.
QImage White(int w = 40, int h = 40) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QColor At(const QImage& AImage, int x, int y) { return AImage.pixelColor(x, y); }

// A 24-byte description whose first 32 bits are the handle.
struct TPenData {
    // This has to stay the first member: the manager test expects the entry's Handle to be 7 when
    // the record starts with 7.
    quint32 Handle;
    quint32 Style;
    quint32 Width;
    quint32 Color;
    // Brings the record up to 24 bytes. These bytes are hashed along with the rest, so they need a
    // fixed value for two equal pens to match.
    quint32 Reserved[2];
};
// The managers below are built with a literal 24. A larger record would be hashed only in part,
// and a smaller one would be read past its end.
static_assert(sizeof(TPenData) == 24);

// Sets each member, the reserved ones to zero, so that two calls with the same arguments give the
// same bytes and therefore the same shared entry.
TPenData Pen(quint32 handle, quint32 color) { return TPenData{handle, 0, 1, color, {0, 0}}; }

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name without the suffix.
class TestGraphicsEx : public QObject {
    Q_OBJECT
private slots:
    void pointsOnLines_data() {
        QTest::addColumn<QPoint>("pt1");
        QTest::addColumn<QPoint>("pt2");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("inside");
        QTest::newRow("on the segment") << QPoint(0, 0) << QPoint(10, 0) << 2 << QPoint(5, 0) << true;
        QTest::newRow("within the offset") << QPoint(0, 0) << QPoint(10, 0) << 2 << QPoint(5, 2) << true;
        // Three pixels off the line with an offset of 2; the row above, at exactly 2, still
        // counts, so the limit is inclusive.
        QTest::newRow("beyond the offset") << QPoint(0, 0) << QPoint(10, 0) << 2 << QPoint(5, 3) << false;
        // The point lies on the endless line through both ends but 3 pixels past the last one, so
        // the offset of 2 also limits how far a hit may overshoot.
        QTest::newRow("past the end, on the line") << QPoint(0, 0) << QPoint(10, 0) << 2 << QPoint(13, 0) << false;
        QTest::newRow("near the end") << QPoint(0, 0) << QPoint(10, 0) << 2 << QPoint(11, 1) << true;
        // The distance here is 1/√2, about 0.7, which is within 1. For (3, 7) in the next row it
        // is 4/√2, about 2.8.
        QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(10, 10) << 1 << QPoint(5, 6) << true;
        QTest::newRow("off the diagonal") << QPoint(0, 0) << QPoint(10, 10) << 1 << QPoint(3, 7) << false;
        // Both ends coincide, so there is no direction to measure against, and a point one pixel
        // away must still be a hit.
        QTest::newRow("a point for a segment") << QPoint(4, 4) << QPoint(4, 4) << 1 << QPoint(5, 4) << true;
    }
    void pointsOnLines() {
        QFETCH(QPoint, pt1);
        QFETCH(QPoint, pt2);
        QFETCH(int, offset);
        QFETCH(QPoint, point);
        QFETCH(bool, inside);
        QCOMPARE(TGraphics::PtInLine(pt1, pt2, offset, point), inside);
        // An extra leading point turns the segment into a two-part line. The added part can itself
        // pass near the probe, as it does for (5, 4) beside the end at (4, 4), so the expected
        // value joins both parts with "or".
        QCOMPARE(TGraphics::PtInPolyLine({QPoint(-50, -50), pt1, pt2}, offset, point),
                 inside || TGraphics::PtInLine(QPoint(-50, -50), pt1, offset, point));
    }

    void pointsInPolygons_data() {
        QTest::addColumn<TPoints>("points");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("winding");
        QTest::addColumn<bool>("crossings");
        const TPoints square{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
        // An L: the notch is outside.
        const TPoints ell{{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {0, 20}};
        // A five-pointed star drawn in one stroke: its centre is inside by winding, outside by
        // counting crossings.
        const TPoints star{{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
        QTest::newRow("square, inside") << square << QPoint(10, 10) << true << true;
        QTest::newRow("square, outside") << square << QPoint(25, 10) << false << false;
        QTest::newRow("ell, in the foot") << ell << QPoint(15, 15) << true << true;
        QTest::newRow("ell, in the notch") << ell << QPoint(15, 5) << false << false;
        QTest::newRow("star, a point") << star << QPoint(50, 10) << true << true;
        // To the right of (50, 50) the outline is met at about x = 66 and x = 77, both times
        // running downwards. The winding number is therefore 2, which is inside, while two
        // crossings are an even count, which is outside.
        QTest::newRow("star, centre") << star << QPoint(50, 50) << true << false;
        QTest::newRow("star, outside") << star << QPoint(5, 80) << false << false;
        // Two points enclose no area, so both routines answer false although (5, 5) lies right
        // between them.
        QTest::newRow("too few points") << TPoints{{0, 0}, {10, 10}} << QPoint(5, 5) << false << false;
    }
    void pointsInPolygons() {
        QFETCH(TPoints, points);
        QFETCH(QPoint, point);
        QFETCH(bool, winding);
        QFETCH(bool, crossings);
        QCOMPARE(TGraphics::PtInPolygon(points, point), winding);
        QCOMPARE(TGraphics::PtInPolygonEx(points, point), crossings);
    }

    void pointsInArrows_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");
        // Tip at (50, 50), 10 long, 10 wide.
        QTest::newRow("up") << int(drTop) << QPoint(50, 58) << QPoint(50, 45);
        // The body trails behind the tip: for an arrow pointing down, y = 42 is 8 pixels back
        // inside it, and y = 55 is 5 pixels ahead of the tip.
        QTest::newRow("down") << int(drBottom) << QPoint(50, 42) << QPoint(50, 55);
        QTest::newRow("left") << int(drLeft) << QPoint(58, 50) << QPoint(45, 50);
        QTest::newRow("right") << int(drRight) << QPoint(42, 50) << QPoint(55, 50);
    }
    void pointsInArrows() {
        QFETCH(int, direction);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        const auto dir = TDirection(direction);
        QVERIFY(TGraphics::PtInArrow(inside, QPoint(50, 50), dir, 10, 10));
        QVERIFY(!TGraphics::PtInArrow(outside, QPoint(50, 50), dir, 10, 10));
        // drAny names no side to point to, so even a point that is inside the directed arrow is
        // refused.
        QVERIFY(!TGraphics::PtInArrow(inside, QPoint(50, 50), drAny, 10, 10));
        // Drawn, the arrow covers its inside point and leaves the outside one.
        QImage image = White(100, 100);
        {
            QPainter p(&image);
            // Without a pen the shape is the bare fill; an outline could widen it towards the
            // point that must stay white.
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            TGraphics::DrawArrow(p, QPoint(50, 50), dir, 10, 10);
        }
        QCOMPARE(At(image, inside.x(), inside.y()), QColor(Qt::black));
        QCOMPARE(At(image, outside.x(), outside.y()), QColor(Qt::white));
    }

    void inflateRegion_data() {
        QTest::addColumn<TPoints>("points");
        QTest::addColumn<int>("amount");
        QTest::addColumn<bool>("result");
        QTest::addColumn<TPoints>("inflated");
        const TPoints square{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
        // A positive amount moves the points inwards, towards the middle of their bounding box: 0
        // becomes 3 and 20 becomes 17.
        QTest::newRow("square by 3") << square << 3 << true << TPoints{{3, 3}, {17, 3}, {17, 17}, {3, 17}};
        QTest::newRow("a point on the centre line stays on it")
            << TPoints{{0, 0}, {20, 10}, {0, 20}} << 2 << true << TPoints{{2, 2}, {18, 10}, {2, 18}};
        // Taking 10 from both sides uses up the whole width of 20, so the call reports false and
        // leaves the list as it was.
        QTest::newRow("box too small") << square << 10 << false << square;
        QTest::newRow("no points") << TPoints{} << 1 << false << TPoints{};
    }
    void inflateRegion() {
        QFETCH(TPoints, points);
        QFETCH(int, amount);
        QFETCH(bool, result);
        QFETCH(TPoints, inflated);
        // The list is changed in place, so the comparison with the expected points has to follow
        // the call. It runs for failing rows too, which shows that they were left untouched.
        QCOMPARE(TGraphics::InflateRegion(points, amount), result);
        QCOMPARE(points, inflated);
    }

    void yValue_data() {
        QTest::addColumn<QPoint>("pt1");
        QTest::addColumn<QPoint>("pt2");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("rising") << QPoint(0, 0) << QPoint(10, 20) << 5 << 10;
        // The line is extended past its ends: the slope is -1, so x = 15 gives 10 - 15 = -5.
        QTest::newRow("falling, beyond the points") << QPoint(0, 10) << QPoint(10, 0) << 15 << -5;
        // A vertical line has no slope to divide by; the answer is the y of the first point, 7 and
        // not 9.
        QTest::newRow("vertical") << QPoint(3, 7) << QPoint(3, 9) << 3 << 7;
    }
    void yValue() {
        QFETCH(QPoint, pt1);
        QFETCH(QPoint, pt2);
        QFETCH(int, x);
        QFETCH(int, y);
        QCOMPARE(TGraphics::YValue(pt1, pt2, x), y);
    }

    void focusDragHandle() {
        const QRect rect(10, 10, 20, 20); // right 29, bottom 29; grown by 1: 30, 30
        // The handle is a 5 x 5 square centred on (30, 30), so it covers 28 to 32 both ways. That
        // makes (32, 32) its last pixel and 33 the first one outside.
        QCOMPARE(TGraphics::FocusDragRect(rect), QRect(28, 28, 5, 5));
        QVERIFY(TGraphics::ptInFocusDragRect(rect, QPoint(30, 30)));
        QVERIFY(TGraphics::ptInFocusDragRect(rect, QPoint(32, 32)));
        QVERIFY(!TGraphics::ptInFocusDragRect(rect, QPoint(20, 20)));
        QVERIFY(!TGraphics::ptInFocusDragRect(rect, QPoint(33, 30)));
    }

    // The inverting routines: drawn once they invert their frame, drawn twice they leave the
    // picture as it was.
    void bordersAndFocusFramesInvert() {
        QImage image = White();
        QImage original = image;
        {
            QPainter p(&image);
            // The white brush flips the pixels under the 4-pixel frame. The second rectangle keeps
            // rows 10 to 14 out of it, so (1, 12) stays white although it lies in the left side of
            // the frame.
            TGraphics::DrawBorder(p, QRect(0, 0, 40, 40), QBrush(Qt::white), QRect(0, 10, 40, 5), 4);
        }
        QCOMPARE(At(image, 1, 1), QColor(Qt::black));   // the frame
        QCOMPARE(At(image, 20, 20), QColor(Qt::white)); // the inside
        QCOMPARE(At(image, 1, 12), QColor(Qt::white));  // left out
        {
            QPainter p(&image);
            // Undoing the frame takes exactly the same arguments; a different excluded strip or
            // thickness would leave inverted pixels behind.
            TGraphics::DrawBorder(p, QRect(0, 0, 40, 40), QBrush(Qt::white), QRect(0, 10, 40, 5), 4);
        }
        QCOMPARE(image, original);
        {
            QPainter p(&image);
            TGraphics::DrawFocusRectEx(p, QRect(10, 10, 20, 20), true);
        }
        QCOMPARE(At(image, 9, 9), QColor(Qt::black));   // the frame starts one pixel out
        QCOMPARE(At(image, 11, 11), QColor(Qt::black)); // and is three thick
        QCOMPARE(At(image, 12, 12), QColor(Qt::white));
        // The outer edge of the frame is at 30, so a black pixel at (32, 32) can come only from
        // the handle.
        QCOMPARE(At(image, 32, 32), QColor(Qt::black)); // the handle reaches out
        QCOMPARE(At(image, 33, 20), QColor(Qt::white));
        {
            QPainter p(&image);
            TGraphics::DrawFocusRectEx(p, QRect(10, 10, 20, 20), true);
        }
        QCOMPARE(image, original);
        // The outline inverts every other pixel of its frame.
        {
            QPainter p(&image);
            TGraphics::DrawBorderOutline(p, QRect(0, 0, 40, 40), 2);
        }
        // The pixels are compared with each other and not with a fixed colour, so the chequered
        // pattern may start on either phase.
        QVERIFY(At(image, 0, 0) != At(image, 1, 0));
        QCOMPARE(At(image, 0, 0), At(image, 1, 1));
        QCOMPARE(At(image, 20, 20), QColor(Qt::white));
    }

    void focusLinesUseNotXorAndRestoreTheMode() {
        QImage image = White();
        // One black pixel in the path of the line shows that the result depends on what is already
        // there and is not plain black paint.
        image.setPixelColor(20, 5, Qt::black);
        QPainter p(&image);
        p.setPen(Qt::black);
        TGraphics::DrawFocusLine(p, QPoint(0, 5), QPoint(39, 5));
        // The mode has to be read while the painter is still active, hence before end().
        QCOMPARE(p.compositionMode(), QPainter::CompositionMode_SourceOver);
        p.end();
        QCOMPARE(At(image, 10, 5), QColor(Qt::black)); // not (black xor white)
        QCOMPARE(At(image, 20, 5), QColor(Qt::white)); // not (black xor black)
        QCOMPARE(At(image, 10, 6), QColor(Qt::white));
    }

    void hatchFillsAndExpandBoxes() {
        QImage image = White();
        {
            QPainter p(&image);
            // Set bits of the hatch take the first colour and clear bits the second. The four
            // rectangles start at multiples of 8, so an 8 x 8 pattern shows the same columns
            // whether it is anchored to the image or to the rectangle.
            TGraphics::FillRect(p, QRect(0, 0, 16, 16), Qt::red, Qt::blue, hsGray50);
            TGraphics::FillRect(p, QRect(16, 0, 8, 8), Qt::red, Qt::blue, hsSolid);
            TGraphics::FillRect(p, QRect(24, 0, 8, 8), Qt::red, Qt::blue, hsClear);
            TGraphics::FillRect(p, QRect(0, 16, 8, 8), Qt::red, Qt::blue, hsLightVertical);
        }
        QCOMPARE(At(image, 0, 0), QColor(Qt::red)); // 0xAA: the first bit set
        QCOMPARE(At(image, 1, 0), QColor(Qt::blue));
        QCOMPARE(At(image, 0, 1), QColor(Qt::blue));
        // Column 9 is column 1 of the repeated pattern. Row 1 starts with a clear bit, so its
        // second bit is set.
        QCOMPARE(At(image, 9, 1), QColor(Qt::red));
        QCOMPARE(At(image, 20, 5), QColor(Qt::red));
        QCOMPARE(At(image, 28, 4), QColor(Qt::white)); // a clear hatch draws nothing
        QCOMPARE(At(image, 4, 20), QColor(Qt::red));   // 0x88: columns 0 and 4
        QCOMPARE(At(image, 5, 20), QColor(Qt::blue));

        QImage box = White(11, 11);
        {
            QPainter p(&box);
            TGraphics::DrawOutPlus(p, box.rect());
        }
        QCOMPARE(At(box, 0, 0), QColor(128, 128, 128));
        QCOMPARE(At(box, 5, 5), QColor(Qt::black));
        QCOMPARE(At(box, 5, 2), QColor(Qt::black)); // the plus's upright
        QCOMPARE(At(box, 2, 2), QColor(Qt::white));
        {
            QPainter p(&box);
            // The minus is drawn over the plus without clearing the image first, so it has to
            // repaint the inside for the old upright to disappear.
            TGraphics::DrawOutMinus(p, box.rect());
        }
        QCOMPARE(At(box, 3, 5), QColor(Qt::black));
        QCOMPARE(At(box, 5, 2), QColor(Qt::white)); // no upright
    }

    void patternBitmapsFollowTheBuiltInRows() {
        const QImage bitmap = TGraphics::AllocPatternBitmap(hsDiagonalCross);
        QCOMPARE(bitmap.size(), QSize(8, 8));
        // pixelIndex gives the raw bit, so the check does not depend on the colour table. 0x81 is
        // 10000001, which sets columns 0 and 7.
        QCOMPARE(bitmap.pixelIndex(0, 0), 1); // 0x81
        QCOMPARE(bitmap.pixelIndex(7, 0), 1);
        QCOMPARE(bitmap.pixelIndex(1, 0), 0);
        QCOMPARE(bitmap.pixelIndex(3, 3), 1); // 0x18
        QCOMPARE(TGraphics::GetPatternBitmap(hsDiagonalCross).size(), QSize(8, 8));
        const QImage brush = TGraphics::GetPatternBrush(hsSolid).textureImage();
        QCOMPARE(brush.pixelColor(3, 3), QColor(Qt::black));
    }

    void resourcesAreSharedByDescription() {
        // Declared before the manager, so it outlives the callback that writes into it.
        QList<quint32> deleted;
        TResourceManager manager(24, [&deleted](quint32 handle) { deleted << handle; });
        const TPenData red = Pen(7, 0xFF0000), blue = Pen(9, 0x0000FF);
        TExtResource* first = manager.AllocResource(&red);
        // Equal bytes lead to the existing entry with one more reference, not to a copy.
        TExtResource* again = manager.AllocResource(&red);
        QCOMPARE(again, first);
        QCOMPARE(first->RefCount, 2);
        QCOMPARE(first->Handle, 7u);
        QCOMPARE(first->HashCode, TResourceManager::HashResData(&red, 24));
        TExtResource* other = manager.AllocResource(&blue);
        QVERIFY(other != first);
        QCOMPARE(manager.ResList(), other); // new entries go to the head
        QCOMPARE(manager.Count(), 2);
        manager.FreeResource(first);
        QCOMPARE(manager.Count(), 2);
        QVERIFY(deleted.isEmpty());
        // Both names point to one entry, and this gives back its second and last reference. The
        // entry goes and its handle reaches the callback, so neither pointer may be used after
        // this.
        manager.FreeResource(again);
        QCOMPARE(manager.Count(), 1);
        QCOMPARE(deleted, QList<quint32>{7});
        manager.FreeResource(other);
        QCOMPARE(manager.Count(), 0);
        QCOMPARE(deleted, (QList<quint32>{7, 9}));
    }

    void hashRotatesAndXors() {
        const uchar bytes[] = {0x01, 0x02};
        // 0 -> rotl5 = 0, ^1 = 0x0001 -> rotl5 = 0x0020, ^2 = 0x0022
        QCOMPARE(TResourceManager::HashResData(bytes, 2), quint16(0x0022));
        uchar high[4] = {0xFF, 0, 0, 0};
        // 0xFF rotated left by 5 three times wraps the high bits round to the low ones.
        quint16 expected = 0xFF;
        // The three zero bytes change nothing in the xor, so only the rotations remain: 0x00FF,
        // 0x1FE0, 0xFC03, 0x807F.
        for (int i = 0; i < 3; ++i)
            expected = quint16((expected << 5) | (expected >> 11));
        QCOMPARE(TResourceManager::HashResData(high, 4), expected);
    }

    void graphicsObjectsChangeWithTheirResource() {
        TResourceManager manager(24);
        TGraphicsObject object;
        int changes = 0;
        object.OnChange = [&changes](TGraphicsObject*) { ++changes; };
        QVERIFY(!object.HandleAllocated());
        const TPenData red = Pen(7, 0xFF0000), noHandle = Pen(0, 0);
        manager.ChangeResource(object, &red);
        QCOMPARE(changes, 1);
        QVERIFY(object.HandleAllocated());
        // The lookup finds the entry the object already holds. OnChange must stay silent and the
        // count must remain 1, so no extra reference may be left over.
        manager.ChangeResource(object, &red); // the same entry: no change
        QCOMPARE(changes, 1);
        QCOMPARE(object.Resource()->RefCount, 1);
        TExtResource* shared = manager.AllocResource(&noHandle);
        // The object takes a reference of its own beside the one from AllocResource, which makes
        // 2. The handle in this record is 0, so the object has a resource but reports no allocated
        // handle.
        manager.AssignResource(object, shared);
        QCOMPARE(changes, 2);
        QVERIFY(!object.HandleAllocated());
        QCOMPARE(shared->RefCount, 2);
        QCOMPARE(manager.Count(), 1); // the red entry went with its last reference
        manager.AssignResource(object, shared);
        QCOMPARE(shared->RefCount, 2);
        // Two references are open, one taken by this test and one held by the object, and both
        // have to be given back before the list is empty.
        manager.FreeResource(shared);
        manager.FreeResource(object.Resource());
        QCOMPARE(manager.Count(), 0);
    }

    void patternsAreMadeOncePerStyle() {
        TPatternManager patterns;
        TPattern* gray = patterns.AllocPattern(hsGray50);
        QCOMPARE(patterns.AllocPattern(hsGray50), gray);
        TPattern* grid = patterns.AllocPattern(hsSmallGrid);
        QVERIFY(grid != gray);
        QCOMPARE(patterns.List(), grid);
        QCOMPARE(grid->PnStyleRef, hsSmallGrid);
        QCOMPARE(grid->BrushHandle.textureImage().pixelColor(0, 0), QColor(Qt::black)); // 0xFF row
        // Ends the patterns behind gray and grid, so the checks on them come before this call.
        patterns.FreePatterns();
        QCOMPARE(patterns.List(), nullptr);
        TGraphicsExUnit& unit = GraphicsExUnit();
        // The expected sizes are cast because QCOMPARE wants the same type on both sides.
        QCOMPARE(unit.ExtPens.ResDataSize(), quint16(24));
        QCOMPARE(unit.HatchBrushes.ResDataSize(), quint16(12));
        QCOMPARE(unit.BlackPen.color(), QColor(Qt::black));
        QCOMPARE(unit.NullBrush.style(), Qt::NoBrush);
    }
};

// Creates the application object before the slots run. The .moc include that follows is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestGraphicsEx)
#include "tst_GraphicsEx.moc"
