// The main window on small and wide screens: its size is kept where it fits, otherwise it fills
// the screen's available area, frame and title bar included.
#include "shell/mainwindow/MainFrm.h"
#include "tests/support/OffscreenScreens.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Returns null when no screen has the name, so the caller has to check the result before using it.
QScreen* ScreenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}
} // namespace

// The first test checks the placement arithmetic on plain rectangles, with no window at all. The
// second shows the real form on each screen that main sets up and measures what came out.
class TestMainFrmScreens : public QObject {
    Q_OBJECT

private slots:
    void fitWindowRect_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("size");
        // Left, top, right, bottom: the frame takes 8 pixels of width and 36 of height. A full
        // 1024x768 screen therefore leaves 1024 - 8 = 1016 by 768 - 36 = 732 for the window's own
        // area.
        const QMargins titled(4, 32, 4, 4);
        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << titled << QSize(1016, 732);
        QTest::newRow("1024x768 less a task bar") << QRect(0, 0, 1024, 728) << titled << QSize(1016, 692);
        // Each direction is limited by itself: 1180 + 8 fits into 1280, so the width is kept,
        // while the height shrinks to 760 - 36 = 724.
        QTest::newRow("1280x800 less a task bar") << QRect(0, 0, 1280, 760) << titled << QSize(1180, 724);
        QTest::newRow("1280x800") << QRect(0, 0, 1280, 800) << titled << QSize(1180, 760);
        // The available area starts at x = 1280, so a placement that ignored the screen's origin
        // would fail the containment check.
        QTest::newRow("1920x1080 beside another") << QRect(1280, 0, 1920, 1040) << titled << QSize(1180, 760);
        // Without a frame the preferred height of 760 fits into 768 and only the width is cut.
        QTest::newRow("no frame") << QRect(0, 0, 1024, 768) << QMargins() << QSize(1024, 760);
    }
    void fitWindowRect() {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QSize, size);
        const QRect placed = TMainForm::FitWindowRect(TMainForm::PreferredSize(), available, frame);
        QCOMPARE(placed.size(), size);
        // The returned rectangle leaves the frame out. The margins are added back because the
        // window with its title bar is what must lie on the screen.
        const QRect outer = placed.marginsAdded(frame);
        QVERIFY2(
            available.contains(outer),
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(outer.x()).arg(outer.y()).arg(outer.width()).arg(outer.height())));
        // Centred: the room left over is split evenly (to a pixel).
        QVERIFY(qAbs((outer.left() - available.left()) - (available.right() - outer.right())) <= 1);
        // At 1280x800 the outer height is 760 + 36 = 796, so 4 pixels remain, 2 above and 2 below.
        // An odd remainder cannot be halved, hence the tolerance of 1.
        QVERIFY(qAbs((outer.top() - available.top()) - (available.bottom() - outer.bottom())) <= 1);
    }

    // The real window, shown on each screen of the test's display.
    void theWindowLiesInsideTheScreen_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("keepsItsSize");
        QTest::newRow("1024x768") << QStringLiteral("small") << false;
        QTest::newRow("1280x800") << QStringLiteral("wide") << true;
    }
    void theWindowLiesInsideTheScreen() {
        QFETCH(QString, screen);
        QFETCH(bool, keepsItsSize);
        QScreen* target = ScreenNamed(screen);
        QVERIFY(target);
        QPointer<TMainForm> form = new TMainForm();
        form->PlaceOnScreen(target);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->screen(), target);
        const QRect available = target->availableGeometry();
        // frameGeometry includes the title bar and borders, which geometry would leave out.
        QVERIFY2(available.contains(form->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                           .arg(form->frameGeometry().x())
                                                                           .arg(form->frameGeometry().y())
                                                                           .arg(form->frameGeometry().width())
                                                                           .arg(form->frameGeometry().height())));
        // Compares two booleans, so the small screen must change the preferred size just as surely
        // as the wide one must keep it.
        QCOMPARE(form->size() == TMainForm::PreferredSize(), keepsItsSize);
        // Whatever the form holds fits in it: no control lies outside the window.
        const QRect inside = form->rect();
        // findChildren goes down through all levels, so each child's corner is mapped to the
        // form's coordinates first. Hidden children and those that are windows of their own are
        // passed over.
        for (QWidget* child : form->findChildren<QWidget*>())
            if (child->isVisible() && !child->isWindow())
                QVERIFY2(inside.contains(QRect(child->mapTo(form, QPoint(0, 0)), child->size())),
                         qPrintable(child->objectName()));
        delete form.data();
    }
};

// Two screens side by side, a small and a wide one, for the offscreen platform.
int main(int argc, char* argv[]) {
    // The wide screen starts at x = 1024, where the small one ends. The names are those the data
    // rows look up, and a dpr of 1 keeps the sizes in plain pixels.
    return RunOnOffscreenScreens<TestMainFrmScreens>(argc, argv, R"([
  {"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
  {"name": "wide", "x": 1024, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
])");
}

#include "tst_MainFrmScreens.moc"
