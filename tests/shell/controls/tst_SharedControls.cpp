/*
 * Checks the shell's shared controls one by one, each through its public calls and, where looks
 * matter, through the pixels it paints. Pictures of one solid colour show which image a button or
 * list uses, and grabs taken with and without a hint show whether it was really drawn. A
 * TLumoPromptScript in scope answers dialogs and keeps what they were asked, so it has to be
 * created before the call that opens one. The date popup and the icon form are shared instances
 * that live on from test to test.
 */
#include "shell/controls/DateTimeSelectFram.h"
#include "shell/controls/HintEdit.h"
#include "shell/controls/IconFrm.h"
#include "shell/controls/LumoFileDialogUtils.h"
#include "shell/controls/LumoImageList.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PngShapeButton.h"
#include "shell/controls/WriteResultFrm.h"

#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// One colour all over lets a test tell pictures apart by a single pixel. The fill is needed
// because a new QPixmap of a given size starts with undefined contents.
QPixmap Filled(const QColor& color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return pixmap;
}
} // namespace

class TestSharedControls : public QObject {
    Q_OBJECT

private slots:
    void dateRangePopup_data() {
        // The tag both finds the button and decides which caption it must carry: 1 confirms, 0
        // cancels.
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("called");
        QTest::newRow("确认") << 1 << true;
        QTest::newRow("取消") << 0 << false;
    }
    void dateRangePopup() {
        QFETCH(int, tag);
        QFETCH(bool, called);
        QLineEdit edit;
        edit.show();
        TDateRangeFrame* popup = DateRangeFrame();
        // A second request must return the same popup, not build another.
        QCOMPARE(DateRangeFrame(), popup);
        QList<QVariantList> calls;
        popup->Popup(&edit, [&](QObject* sender, platform::TDateTime start, platform::TDateTime end) {
            // Only the dates are kept, so the time of day in start and end plays no part in the
            // checks.
            calls << QVariantList{QVariant::fromValue(sender), start.Date(), end.Date()};
        });
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->CurrentControl(), &edit);
        popup->MonthCalendarBegin()->setSelectedDate(QDate(2026, 1, 5));
        popup->MonthCalendarEnd()->setSelectedDate(QDate(2026, 2, 10));
        QPushButton* button = popup->ButtonByTag(tag);
        QCOMPARE(button->text(), tag ? QStringLiteral("确认") : QStringLiteral("取消"));
        button->click();
        // Both buttons close the popup; they differ only in whether the handler runs.
        QVERIFY(!popup->isVisible());
        // Leaves here after a cancel, because the checks below index into a list that is then
        // empty.
        if (!called) {
            QVERIFY(calls.isEmpty());
            return;
        }
        QCOMPARE(calls.size(), 1);
        // The sender passed on is the edit the popup was opened for, not the popup or its button.
        QCOMPARE(calls[0][0].value<QObject*>(), &edit);
        QCOMPARE(calls[0][1].toDate(), QDate(2026, 1, 5));
        QCOMPARE(calls[0][2].toDate(), QDate(2026, 2, 10));
    }

    void dateRangePopupClosesWhenTheCursorLeaves() {
        TDateRangeFrame* popup = DateRangeFrame();
        // Opened for no control and with no handler, since only the geometry is tested here.
        popup->Popup(nullptr, {});
        const QPoint centre = popup->mapToGlobal(popup->rect().center());
        QVERIFY(!popup->CursorOutside(centre));
        // 5 pixels to the left still counts as inside, so the cursor may stray a little without
        // closing the popup. The points 200 pixels away lie beyond that margin.
        QVERIFY(!popup->CursorOutside(popup->mapToGlobal(QPoint(-5, 5))));
        QVERIFY(popup->CursorOutside(popup->mapToGlobal(QPoint(popup->width() + 200, 5))));
        QVERIFY(popup->CursorOutside(popup->mapToGlobal(QPoint(5, -200))));
        // The popup is shared, so it must not stay open for the next test.
        popup->hide();
    }

    void hintEdit_data() {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("visible");
        QTest::newRow("empty edit") << "请输入锁号"
                                    << "" << true;
        QTest::newRow("with text") << "请输入锁号"
                                   << "123" << false;
        QTest::newRow("no hint") << ""
                                 << "" << false;
    }
    void hintEdit() {
        QFETCH(QString, hint);
        QFETCH(QString, text);
        QFETCH(bool, visible);
        THintEdit edit;
        edit.resize(200, 24);
        edit.SetStartHint(hint);
        edit.setText(text);
        edit.show();
        QCOMPARE(edit.HintVisible(), visible);
        QImage painted = edit.grab().toImage();
        edit.SetStartHint(QString());
        // Taking the hint away must change the picture exactly when the hint was visible. With
        // "123" in the edit both grabs show the same text and are equal, so HintVisible is checked
        // against what is painted.
        QCOMPARE(edit.grab().toImage() != painted, visible);
    }

    void hintEditHidesTheHintWhileFocused() {
        QWidget window;
        auto* edit = new THintEdit(&window);
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        edit->SetStartHint(QStringLiteral("提示"));
        window.show();
        QApplication::setActiveWindow(&window);
        // A widget has keyboard focus only in an active window, so the test waits for that before
        // it calls setFocus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        QVERIFY(!edit->HintVisible());
        other->setFocus();
        QVERIFY(edit->HintVisible());
    }

    void hintEditPlacesAndPublishesItsHint() {
        THintEdit edit;
        edit.resize(200, 24);
        QCOMPARE(edit.StartAlignment(), taRightJustify);
        edit.SetStartHint(QStringLiteral("开始"));
        QCOMPARE(edit.toolTip(), QStringLiteral("开始"));
        edit.SetStartHint(QStringLiteral("另一个"));
        // The tooltip keeps the first hint: a later one changes what is drawn in the edit but not
        // this text.
        QCOMPARE(edit.toolTip(), QStringLiteral("开始"));
        const QRect client = edit.contentsRect();
        // QRect::right is the last column inside, so the 1 turns it into the edge just past the
        // hint. With a client area from 0 to 199, the hint's last column is 196.
        QCOMPARE(edit.HintRect().right() + 1, client.right() - 2);
        edit.SetStartAlignment(taLeftJustify);
        QCOMPARE(edit.HintRect().left(), client.left() + 2);
        edit.SetStartAlignment(taCenter);
        // QRect::center rounds to whole pixels, hence the tolerance of 1.
        QVERIFY(qAbs(edit.HintRect().center().x() - client.center().x()) <= 1);
    }

    void memoHint_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("visible");
        // The hint needs a memo that is editable, enabled and empty. Each row after this one
        // breaks a single condition.
        QTest::newRow("editable and empty") << false << true << "" << true;
        QTest::newRow("read-only") << true << true << "" << false;
        QTest::newRow("disabled") << false << false << "" << false;
        QTest::newRow("with text") << false << true << "原因" << false;
    }
    void memoHint() {
        QFETCH(bool, readOnly);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        QFETCH(bool, visible);
        TMemo memo;
        memo.resize(200, 80);
        memo.SetTextHint(QStringLiteral("请输入少于200字的内容"));
        memo.setReadOnly(readOnly);
        memo.setEnabled(enabled);
        memo.setPlainText(text);
        memo.show();
        QCOMPARE(memo.HintVisible(), visible);
        // The viewport is grabbed rather than the memo, since that is where a scrolling text
        // widget paints its contents.
        QImage painted = memo.viewport()->grab().toImage();
        memo.SetTextHint(QString());
        QCOMPARE(memo.viewport()->grab().toImage() != painted, visible);
    }

    void resultFormShowsTheMessageAndCopiesTheFullOne() {
        TLumoPromptScript prompts;
        // The short message is what the form shows and the second text is kept as its detail. The
        // script records both.
        TWriteResultForm::Execute(QStringLiteral("成功 3 条，失败 1 条"), QStringLiteral("全部结果"));
        QCOMPARE(prompts.Count(), 1);
        QCOMPARE(int(prompts.Prompts()[0].Kind), int(pkResultForm));
        QCOMPARE(prompts.Prompts()[0].Message, QStringLiteral("成功 3 条，失败 1 条"));
        QCOMPARE(prompts.Prompts()[0].Detail, QStringLiteral("全部结果"));

        // Created directly and never shown: copying works from the stored full message, without
        // the form being open.
        TWriteResultForm form;
        form.SetAllMessage(QStringLiteral("第 1 行：锁号不存在"));
        form.acCopyResult()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("第 1 行：锁号不存在"));
    }

    void fileDialogs() {
        const QString filter = QStringLiteral("Excel files (*.xlsx)|*.xlsx");
        // Passed in as the suggested name and written back as the result, so each block starts
        // from what the one before left.
        QString name = QStringLiteral("/tmp/卡片.xlsx");
        {
            TLumoPromptScript cancel({IDCANCEL});
            QVERIFY(!ExecuteSaveDialog(nullptr, "xlsx", filter, name));
            // Cancelling a save leaves the caller's name untouched.
            QCOMPARE(name, QStringLiteral("/tmp/卡片.xlsx"));
            QCOMPARE(cancel.Prompts()[0].FileName, QStringLiteral("/tmp/卡片.xlsx"));
            QCOMPARE(int(cancel.Prompts()[0].Kind), int(pkSaveFile));
        }
        {
            TLumoPromptScript confirm({IDOK});
            // The path the scripted dialog hands back when it is confirmed.
            confirm.AddFileName(QStringLiteral("/tmp/other.xlsx"));
            QVERIFY(ExecuteSaveDialog(nullptr, "xlsx", filter, name));
            QCOMPARE(name, QStringLiteral("/tmp/other.xlsx"));
        }
        {
            TLumoPromptScript cancel({IDCANCEL});
            QVERIFY(!ExecuteOpenDialog(nullptr, "xlsx", filter, name));
            // Cancelling an open empties the name, unlike cancelling a save, so a caller that
            // needs the old one must keep a copy.
            QCOMPARE(name, QString());
            // Created while the cancelling script is still in scope, and the next dialog must take
            // its answer from this newer one.
            TLumoPromptScript open({IDOK});
            open.AddFileName(QStringLiteral("/tmp/in.xlsx"));
            QVERIFY(ExecuteOpenDialog(nullptr, "xlsx", filter, name));
            QCOMPARE(name, QStringLiteral("/tmp/in.xlsx"));
        }
    }

    void fileDialogFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("filters");
        // Titles and patterns alternate between the bars. A title that already shows its pattern
        // is taken as it is, and the pattern after it is not added again.
        QTest::newRow("excel") << "Excel files (*.xlsx)|*.xlsx" << QStringList{"Excel files (*.xlsx)"};
        // A title without patterns gets them in brackets, with semicolons turned into the blanks
        // Qt expects: *.txt;*.csv becomes (*.txt *.csv).
        QTest::newRow("patterns added") << "文本|*.txt;*.csv|全部|*.*"
                                        << QStringList{"文本 (*.txt *.csv)", "全部 (*.*)"};
        // Without a bar there is nothing to pair up, so the text passes through unchanged.
        QTest::newRow("qt style") << "Images (*.png)" << QStringList{"Images (*.png)"};
    }
    void fileDialogFilters() {
        QFETCH(QString, filter);
        QFETCH(QStringList, filters);
        QCOMPARE(FileDialogFilters(filter), filters);
    }

    void imageLists() {
        TIconForm* icons = TIconForm::Instance();
        QCOMPARE(TIconForm::Instance(), icons);
        QCOMPARE(icons->ModuleImageList()->Count(), 23);
        QCOMPARE(icons->PageImageList()->Count(), 43);
        QVERIFY(!icons->PageImageList()->Image(TIconForm::StartPageImage).isNull());
        QVERIFY(!icons->PageImageList()->Image(TIconForm::DetailPageImage).isNull());
        // The 23 pictures have indexes 0 to 22, so 23 is the first one outside and must give a
        // null picture.
        QVERIFY(icons->ModuleImageList()->Image(23).isNull());
        QSignalSpy changed(icons->ModuleImageList(), &TLumoImageList::Changed);
        // Changes the shared list itself, and picture 0 stays red afterwards, so a check of its
        // original look cannot follow this line.
        icons->ModuleImageList()->Replace(0, Filled(Qt::red));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 0);
    }

    void pictureButtonStates() {
        TPngShapeButton button;
        button.SetPngImage(Filled(Qt::blue));
        button.SetPngImageDown(Filled(Qt::green));
        QCOMPARE(button.CurrentPicture().toImage().pixelColor(1, 1), QColor(Qt::blue));
        button.setDown(true);
        QCOMPARE(button.CurrentPicture().toImage().pixelColor(1, 1), QColor(Qt::green));
        button.setDown(false);
        button.setEnabled(false); // no disabled picture: the normal one, blended when painted
        QCOMPARE(button.CurrentPicture().toImage().pixelColor(1, 1), QColor(Qt::blue));
        // Set while the button is already disabled, and must take the place of the normal picture
        // at once.
        button.SetPngImageDisabled(Filled(Qt::gray));
        QCOMPARE(button.CurrentPicture().toImage().pixelColor(1, 1), QColor(Qt::gray));
        // Having a disabled picture of its own does not switch the blend option off.
        QVERIFY(button.PngOptions() & pngBlendOnDisabled);
    }

    void pictureButtonTakesTheActionsIcon() {
        // Declared before the button, so it is destroyed after it and the button never outlives
        // its action.
        QAction action(QIcon(Filled(Qt::red)), QStringLiteral("提交"));
        TPngShapeButton button;
        button.SetAction(&action);
        QCOMPARE(button.text(), QStringLiteral("提交"));
        QCOMPARE(button.PngImage().toImage().pixelColor(1, 1), QColor(Qt::red));
        action.setIcon(QIcon(Filled(Qt::green))); // still the action's picture: follows it
        QCOMPARE(button.PngImage().toImage().pixelColor(1, 1), QColor(Qt::green));
        button.SetPngImage(Filled(Qt::blue)); // a picture of its own wins
        action.setIcon(QIcon(Filled(Qt::red)));
        QCOMPARE(button.PngImage().toImage().pixelColor(1, 1), QColor(Qt::blue));
        action.setEnabled(false);
        QVERIFY(!button.isEnabled());
        int triggered = 0;
        // A disabled button ignores click, so the action has to be enabled again before the click
        // below.
        action.setEnabled(true);
        connect(&action, &QAction::triggered, [&] { ++triggered; });
        button.click();
        // One click must reach the action once, neither lost nor doubled by the button's own
        // signal.
        QCOMPARE(triggered, 1);
    }

    void pictureButtonLayout() {
        TPngShapeButton button;
        button.resize(120, 40);
        button.SetPngImage(Filled(Qt::blue));
        button.setText(QStringLiteral("提交"));
        QRect picture, text;
        button.CalcLayout(picture, text);
        // QRect::right is the last column inside, so the text starts one column further on plus
        // the spacing. A picture over columns 30 to 45 with a spacing of 4 puts the text at 50.
        QCOMPARE(text.left(), picture.right() + 1 + button.Spacing());
        button.SetLayout(blGlyphTop);
        button.CalcLayout(picture, text);
        QCOMPARE(text.top(), picture.bottom() + 1 + button.Spacing());
        button.SetLayout(blGlyphLeft);
        // From here the picture is placed as if there were no text. In a button 120 wide the
        // centre is column 59, and the picture takes it.
        button.SetIgnoreTextLayout(true);
        button.CalcLayout(picture, text);
        QCOMPARE(picture.center().x(), QRect(0, 0, 120, 40).center().x());
        // The text is centred on its own and moved right by the spacing alone, so it may lie over
        // the picture.
        QCOMPARE(text.center().x(), QRect(0, 0, 120, 40).center().x() + button.Spacing());
    }
};

QTEST_MAIN(TestSharedControls)
#include "tst_SharedControls.moc"
