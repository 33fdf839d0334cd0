/*
 * Checks two patches that can be installed and removed at run time: one puts a search glyph on the
 * button of a tagged edit, the other makes a smooth button square when a style is applied. The
 * patched cases have an unpatched counterpart, which shows that the effect comes from the patch
 * and not from the control. An installed patch acts on controls made afterwards, so it is shared
 * state and is removed after every case.
 */
#include "shell/controls/patches/LumoAdvEditBtn.h"
#include "shell/controls/patches/LumoAdvSmoothButton.h"

#include <QToolButton>
#include <QtTest>

namespace {
// Images compare as equal only in the same format, so both sides are brought to ARGB32 first.
QImage GlyphOf(const TEditButton& AEdit) {
    return AEdit.Button()->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

class TestEditSmoothPatches : public QObject {
    Q_OBJECT
private slots:
    // Runs after every case, also after a failed one, so that no patch reaches the rows without
    // it.
    void cleanup() {
        RemoveAdvEditBtnPatch();
        RemoveAdvSmoothButtonPatch();
    }

    void theSearchGlyphIsAResourceOfTheProgram() {
        const QPixmap glyph = LumoSearchGlyph();
        QCOMPARE(glyph.size(), QSize(16, 16));
        // A glyph without any colour, such as a plain black or grey picture, fails here.
        QVERIFY(!glyph.toImage().allGray());
    }

    void refreshEnablesTheButtonOfAnEditableEdit_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("buttonEnabled");
        // The button is enabled just when the edit is enabled and not read-only. No refresh is
        // called by hand: the two setters must bring it about.
        QTest::newRow("editable") << true << false << true;
        QTest::newRow("read-only") << true << true << false;
        QTest::newRow("disabled") << false << false << false;
    }
    void refreshEnablesTheButtonOfAnEditableEdit() {
        QFETCH(bool, enabled);
        QFETCH(bool, readOnly);
        QFETCH(bool, buttonEnabled);
        TEditButton edit;
        edit.setEnabled(enabled);
        edit.SetReadOnly(readOnly);
        QCOMPARE(edit.Button()->isEnabled(), buttonEnabled);
    }

    void tag1001ShowsTheSearchGlyphAfterEachRefresh_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("glyph");
        QTest::newRow("patched, tagged") << true << 1001 << true;
        QTest::newRow("patched, other tag") << true << 0 << false;
        QTest::newRow("not patched, tagged") << false << 1001 << false;
    }
    void tag1001ShowsTheSearchGlyphAfterEachRefresh() {
        QFETCH(bool, installed);
        QFETCH(int, tag);
        QFETCH(bool, glyph);
        if (installed)
            InstallAdvEditBtnPatch();
        TEditButton edit;
        edit.SetTag(tag);
        // Setting the tag does not show the glyph by itself; it appears with the next refresh,
        // which the change to read-only causes.
        QVERIFY(edit.Button()->icon().isNull());
        edit.SetReadOnly(true); // a refresh
        QCOMPARE(!edit.Button()->icon().isNull(), glyph);
        if (glyph) {
            QCOMPARE(GlyphOf(edit), LumoSearchGlyph().toImage().convertToFormat(QImage::Format_ARGB32));
            // A later refresh (the edit disabled) puts it back after a glyph was changed.
            edit.Button()->setIcon(QIcon());
            edit.setEnabled(false);
            QVERIFY(!edit.Button()->icon().isNull());
        }
    }

    void removingThePatchStopsTheGlyph() {
        InstallAdvEditBtnPatch();
        QVERIFY(AdvEditBtnPatchInstalled());
        RemoveAdvEditBtnPatch();
        QVERIFY(!AdvEditBtnPatchInstalled());
        TEditButton edit;
        edit.SetTag(TEditButton::kSearchGlyphTag);
        // Asks for the refresh directly, so the missing icon is due to the removed patch and not
        // to a refresh that never ran.
        edit.UpdateButtonState();
        QVERIFY(edit.Button()->icon().isNull());
    }

    void aStyleLeavesTheSmoothButtonSquare_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("rounding");
        QTest::newRow("patched") << true << 0;
        // Without the patch the style must leave the rounding at its default.
        QTest::newRow("not patched") << false << int(TAdvSmoothButton::kDefaultRounding);
    }
    void aStyleLeavesTheSmoothButtonSquare() {
        QFETCH(bool, installed);
        QFETCH(int, rounding);
        if (installed)
            InstallAdvSmoothButtonPatch();
        TAdvSmoothButton button;
        button.resize(80, 30);
        // In both rows the button starts out rounded: the patch acts when a style is set, not when
        // the button is made.
        QCOMPARE(button.Rounding(), int(TAdvSmoothButton::kDefaultRounding));
        TAdvSmoothButtonStyle style;
        style.Color = QColor(0x20, 0x40, 0x80);
        button.SetComponentStyle(style);
        QCOMPARE(button.ComponentStyle().Color, style.Color);
        QCOMPARE(button.Rounding(), rounding);
        // The fill reaches the corner only when it is square.
        const QImage picture = button.grab().toImage();
        QCOMPARE(picture.pixelColor(1, 1) == style.Color, rounding == 0);
    }
};

QTEST_MAIN(TestEditSmoothPatches)
#include "tst_LumoEditSmoothPatches.moc"
