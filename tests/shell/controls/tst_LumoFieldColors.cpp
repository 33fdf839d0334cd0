// Fields the user may not change are still read: their text keeps the normal colour, whether the
// form made them read-only or disabled them.
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QtTest>

using namespace LumoModuleWidgets;

namespace {
// The darkest pixel of the widget's picture, as grey level.
int DarkestGrey(QWidget* widget) {
    // The grab paints the field as it looks in its present state, so the picture shows the colours
    // really used, which the palette alone would not prove.
    const QImage image = widget->grab().toImage();
    // Starts at white, the highest grey, so a field that paints no text cannot pass a check for
    // dark pixels.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}
} // namespace

class TestLumoFieldColors : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The font is set only where it is installed; elsewhere the application keeps its default
        // font and the tests still run.
        if (QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")))
            QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 12));
    }

    void unchangeableTextKeepsItsColour_data() {
        QTest::addColumn<bool>("memo");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("readOnlyColour");
        QTest::newRow("read-only memo") << true << false << true;
        // The one row that disables a field without making it read-only, so the disabled state is
        // tested by itself.
        QTest::newRow("disabled memo, editable colour") << true << true << false;
        QTest::newRow("disabled memo, read-only colour") << true << true << true;
        QTest::newRow("read-only edit") << false << false << true;
        QTest::newRow("disabled edit") << false << true << true;
    }
    void unchangeableTextKeepsItsColour() {
        QFETCH(bool, memo);
        QFETCH(bool, disabled);
        QFETCH(bool, readOnlyColour);
        QWidget window;
        window.resize(320, 120);
        QWidget* field = nullptr;
        if (memo) {
            auto* reason = new TMemo(&window);
            reason->setPlainText(QStringLiteral("申请理由：岗位调整，需要更多的加密锁"));
            field = reason;
        } else {
            field = new QLineEdit(QStringLiteral("申请理由：岗位调整"), &window);
        }
        field->setGeometry(10, 10, 300, memo ? 100 : 30);
        // The colour goes on first, so the read-only and disabling steps below act on a field that
        // already has one.
        SetFieldColor(field, clMoneyGreen);
        if (readOnlyColour)
            SetEditorReadOnly(field, true);
        if (disabled)
            field->setEnabled(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Qt paints a disabled widget from the Disabled group of its palette. The text stays the
        // same on disabling only if that group holds the same text colour as the Active one, and
        // this is asked of the read-only rows too.
        QCOMPARE(field->palette().color(QPalette::Disabled, QPalette::Text),
                 field->palette().color(QPalette::Active, QPalette::Text));
        // Black glyphs, not the grey of a hint or of a disabled control.
        QVERIFY2(DarkestGrey(field) < 60, qPrintable(QString::number(DarkestGrey(field))));
    }
};

QTEST_MAIN(TestLumoFieldColors)
#include "tst_LumoFieldColors.moc"
