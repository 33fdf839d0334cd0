// The signed-in program on a 1024x768 screen against the development server, as a new user meets
// it: the inbox, a new card application and the product picker with its calendar open. The
// pictures are kept as test artefacts (test-artifacts/ in the build tree) for a reviewer to look
// at; the checks are what a person would see wrong in them.
#include "app/LumoModuleList.h"
#include "core/session/LumoSessionManager.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "platform/settings/Config.h"
#include "shell/app/LumoApplication.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoFrameRegisterCenter.h"
#include "shell/mainwindow/MainFrm.h"
#include "shell/mainwindow/ModuleFram.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/GridTexts.h"
#include "tests/support/OffscreenScreens.h"
#include "tests/support/forms/ModalScript.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The picture of the window with its open popups drawn where they lie on the screen.
QImage WindowPicture(QWidget* window, const QList<QWidget*>& popups = {}) {
    // grab() paints the window and its children. A popup is a window of its own and would be
    // missing, so it is painted on top afterwards.
    QImage picture = window->grab().toImage();
    QPainter painter(&picture);
    // The place is the difference of the two screen positions: a popup at (500, 300) over a window
    // at (10, 20) is painted at (490, 280). Null or hidden popups are skipped.
    for (QWidget* popup : popups)
        if (popup && popup->isVisible())
            painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), popup->grab());
    return picture;
}

// A date field shows its whole text: the digits end before the calendar button.
void CheckDateFieldWideEnough(QDateTimeEdit* edit) {
    // The date field draws its text in an inner line edit, whose width already leaves out the
    // calendar button.
    auto* text = edit->findChild<QLineEdit*>();
    QVERIFY(text);
    const int needed = text->fontMetrics().horizontalAdvance(edit->text());
    // Four pixels are kept off the width for the margins inside the line edit: a text of 96 px
    // needs a line edit of at least 100 px. The message carries the name, both widths and the
    // text, so a failure can be judged without the picture.
    QVERIFY2(text->width() - 4 >= needed, qPrintable(QStringLiteral("%1: %2 px for %3 px of \"%4\"")
                                                         .arg(edit->objectName())
                                                         .arg(text->width())
                                                         .arg(needed)
                                                         .arg(edit->text())));
}
} // namespace

// All cases share one signed-in main form and one server session, made in initTestCase. The form
// is not reset between cases: each opens its own module or picker over what the previous one left.
// A picker case must therefore close what it opened, or the next case starts beneath it.
class TestScreenshotsAt1024x768 : public QObject {
    Q_OBJECT

private:
    // The folder comes from the build as a macro; initTestCase creates it before the first picture
    // is saved.
    QString FFolder = QStringLiteral(LUMO_ARTIFACT_DIR);
    std::unique_ptr<TDevServerSession> FSession;
    // Becomes null by itself if the form is deleted elsewhere, so the delete in cleanupTestCase
    // then does nothing.
    QPointer<TMainForm> FForm;

    // A failed check in this helper leaves the helper alone: the case is marked as failed, but its
    // next lines still run.
    void Save(const QImage& picture, const QString& name) {
        QVERIFY(!picture.isNull());
        QVERIFY(picture.save(FFolder + QLatin1Char('/') + name));
    }

    // Looks the module up by group and item title among the registered frame classes, so it works
    // only after InitializeLumoModule has been given the registrations. The events and the short
    // wait afterwards let the new frame finish its layout before it is measured or painted.
    void Open(const QString& group, const QString& item) {
        const TLumoFrameClassGroup* found = TLumoFrameClassManager::Instance()->FindGroup(group);
        QVERIFY(found);
        const TLumoFrameClassItem* module = found->FindItem(item);
        QVERIFY2(module, qPrintable(item));
        FForm->MainFrame()->OpenModule(module);
        QCoreApplication::processEvents();
        QTest::qWait(50);
    }

private slots:
    // The order matters: font, settings and module registrations come before the main form, and
    // the server session before the sign-in that needs it.
    void initTestCase() {
        QVERIFY(QDir().mkpath(FFolder));
        // Text widths depend on the font. A missing font stops the run here, before a substitute
        // could change what fits and what is cut.
        QVERIFY2(QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")),
                 "fonts-wqy-microhei is missing");
        QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
        // Points the analytics at the local machine before the start-up, so that a test run does
        // not report to a configured endpoint.
        platform::config::SetValue(QString::fromLatin1(platform::config::kAnalyticsEndpoint),
                                   QStringLiteral("http://127.0.0.1:9/collect"));
        InitializeLumoModule(LumoModuleRegistrations());
        FSession = std::make_unique<TDevServerSession>();
        FForm = new TMainForm();
        FForm->PlaceOnScreen(QGuiApplication::primaryScreen());
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm));
        // The form must begin with its login frame; the three lines after this fill it in and
        // trigger its action as a user would.
        QVERIFY(FForm->LoginFrame());
        FForm->LoginFrame()->edtUserName()->setText(QStringLiteral("demo"));
        FForm->LoginFrame()->edtPassWord()->setText(QStringLiteral("demo123"));
        FForm->LoginFrame()->acOk()->trigger();
        // The main frame appears once the sign-in has succeeded. QTRY_VERIFY keeps events running
        // while it waits, which a plain check would not do.
        QTRY_VERIFY(FForm->MainFrame());
        // Comes after the sign-in, so this address stands whatever the sign-in may have stored.
        TLumoSessionManager::Instance()->SetLastServer(FSession->OlderApiUrl());
        // The frame geometry includes the title bar and borders, so a form that reaches past any
        // edge of the small screen fails here, before any picture is taken.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(FForm->frameGeometry()));
    }
    void cleanupTestCase() {
        // The form goes first, while the server session its frames worked with still exists.
        delete FForm.data();
        FSession.reset();
    }

    // Each box as its first page shows: every value of every column whole.
    void boxes_data() {
        // The box title serves as the row name and as the item to open; the file names differ, so
        // no row overwrites another's picture.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("file");
        QTest::newRow("收件箱") << QStringLiteral("收件箱") << QStringLiteral("inbox-1024x768.png");
        QTest::newRow("原稿箱") << QStringLiteral("原稿箱") << QStringLiteral("original-box-1024x768.png");
        QTest::newRow("通知箱") << QStringLiteral("通知箱") << QStringLiteral("notification-box-1024x768.png");
    }
    void boxes() {
        QFETCH(QString, box);
        QFETCH(QString, file);
        Open(QStringLiteral("稿件箱"), box);
        auto* grid = FForm->MainFrame()->ActiveFrame()->findChild<TLumoDBGrid*>();
        QVERIFY(grid && grid->isVisible());
        QTest::qWait(50);
        // Saved before the check, so that the picture is there to look at also when a cell turns
        // out to be cut.
        Save(WindowPicture(FForm), file);
        const QStringList cut = GridTexts::CutCells(grid);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    void cardApplication() {
        Open(QStringLiteral("工作流—锁授权"), QStringLiteral("分支加密锁申请"));
        // Hidden fields are left out: the layout may not have given them their real size.
        for (QDateTimeEdit* edit : FForm->MainFrame()->ActiveFrame()->findChildren<QDateTimeEdit*>())
            if (edit->isVisible())
                CheckDateFieldWideEnough(edit);
        Save(WindowPicture(FForm), QStringLiteral("card-application-1024x768.png"));
        // Before its first line the lines grid's titles read as those of a grid that takes lines.
        auto* grid = FForm->MainFrame()->ActiveFrame()->findChild<TLumoDBGrid*>();
        // The grid must be empty here, because the title check below is about its look before the
        // first line.
        QVERIFY(grid && grid->isVisible() && grid->model()->rowCount() == 0);
        const QImage titles = grid->horizontalHeader()->grab().toImage();
        // Starts at white and goes down to the darkest pixel of the header, which lies in the
        // strokes of the title texts.
        int darkest = 255;
        for (int y = 0; y < titles.height(); ++y)
            for (int x = 0; x < titles.width(); ++x)
                darkest = qMin(darkest, qGray(titles.pixel(x, y)));
        // The title may be at most 40 grey steps lighter than the normal text colour, since
        // smoothed thin strokes seldom reach the full colour. With black text the limit is 40, so
        // titles painted in a mid grey of about 120 fail.
        const int text = qGray(grid->palette().color(QPalette::Active, QPalette::WindowText).rgb());
        QVERIFY2(darkest <= text + 40, qPrintable(QStringLiteral("the darkest title pixel is %1").arg(darkest)));
    }

    // The product picker as it opens: the pager's texts whole, every value of its lists whole.
    void productPicker() {
        // Set as the last check is passed. A failing check inside the script leaves just the
        // script, and a picker that never opens runs none of them; in both cases the flag stays
        // false.
        bool shown = false;
        // The script must exist before Execute is called: it is run with the picker's frame while
        // Execute is still waiting, and ends that wait through LeaveModalFrame.
        TModalScript overlays({[&](TBaseFrame* frame) {
            auto* picker = qobject_cast<TProductSelectFrame*>(frame);
            QVERIFY(picker);
            auto* grid = picker->findChild<TLumoDBGrid*>(QStringLiteral("dgProduct"));
            QVERIFY(grid);
            // The rows come from the development server, hence the long limit. Without rows the
            // check for cut cells would pass on an empty list.
            QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() > 0, 20000);
            QTest::qWait(50);
            Save(WindowPicture(FForm), QStringLiteral("product-picker-1024x768.png"));
            auto* pager = picker->findChild<TPageControlFrame*>();
            QVERIFY(pager && pager->isVisible());
            for (QLabel* label : pager->findChildren<QLabel*>()) {
                const int needed = label->fontMetrics().horizontalAdvance(label->text());
                QVERIFY2(label->contentsRect().width() >= needed,
                         qPrintable(QStringLiteral("%1: %2 px for %3 px of \"%4\"")
                                        .arg(label->objectName())
                                        .arg(label->contentsRect().width())
                                        .arg(needed)
                                        .arg(label->text())));
                // A label can be wide enough for its text and still reach out of the pager. One
                // that ends at x = 410 in a pager 400 px wide fails here.
                QVERIFY(pager->rect().contains(QRect(label->mapTo(pager, QPoint(0, 0)), label->size())));
            }
            const QStringList cut = GridTexts::CutCells(grid);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
            shown = true;
            GetFormService()->LeaveModalFrame(frame, mrCancel);
        }});
        QList<TLumoProductInfo> picked;
        const platform::TDateTime today = platform::TDateTime::Today();
        // The value counts days, so the period runs from today to 365 days later. What lands in
        // the list of picked products is not looked at, as the picker is cancelled.
        TProductSelectFrame::Execute({}, picked, today, platform::TDateTime(today.Value() + 365), ltLocal);
        QVERIFY(shown);
    }

    // A run of its own, since the picture needs the calendar lying over the picker; the product
    // list is not waited for.
    void productPickerWithItsCalendarOpen() {
        bool shown = false;
        TModalScript overlays({[&](TBaseFrame* frame) {
            auto* picker = qobject_cast<TProductSelectFrame*>(frame);
            QVERIFY(picker);
            auto* end = picker->findChild<QDateTimeEdit*>(QStringLiteral("edtEndTime"));
            QVERIFY(end && end->isVisible());
            for (QDateTimeEdit* edit : picker->findChildren<QDateTimeEdit*>())
                if (edit->isVisible())
                    CheckDateFieldWideEnough(edit);
            QTest::mouseClick(end, Qt::LeftButton, {}, QPoint(end->width() - 6, end->height() / 2));
            QCalendarWidget* calendar = end->calendarWidget();
            QVERIFY(calendar && calendar->isVisible());
            QTest::qWait(50);
            // The calendar sits inside a popup window. That window is passed on, because the
            // picture of the main form alone would not show it.
            Save(WindowPicture(FForm, {calendar->window()}), QStringLiteral("product-picker-calendar-1024x768.png"));
            // An open popup takes the mouse and keyboard input, so it is closed before the picker
            // is left.
            calendar->window()->hide();
            shown = true;
            GetFormService()->LeaveModalFrame(frame, mrCancel);
        }});
        QList<TLumoProductInfo> picked;
        const platform::TDateTime today = platform::TDateTime::Today();
        TProductSelectFrame::Execute({}, picked, today, platform::TDateTime(today.Value() + 365), ltLocal);
        QVERIFY(shown);
    }
};

// The offscreen display as one 1024x768 screen.
int main(int argc, char* argv[]) {
    // Stands in for QTEST_MAIN because the screen layout must be known before the application
    // object is made. At 96 dpi and a ratio of 1, one layout pixel is one pixel of the picture, so
    // the widths in the messages can be measured there.
    return RunOnOffscreenScreens<TestScreenshotsAt1024x768>(argc, argv, R"([
  {"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
])");
}

#include "tst_ScreenshotsAt1024x768.moc"
