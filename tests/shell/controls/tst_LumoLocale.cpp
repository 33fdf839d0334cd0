// What a user meets of Qt's own texts and formats: message-box buttons, file dialogs, calendars
// and dates, under a machine locale that is not Chinese.
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoFileDialogUtils.h"
#include "shell/controls/LumoLocale.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QtTest>

namespace {
// Two Latin letters in a row count as a word, so "OK" or "Cancel" is caught while the single
// shortcut letter in "取消(&C)" is let through.
bool HasLatinWord(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    return word.match(text).hasMatch();
}

// Visibility is asked relative to the dialog, so buttons the dialog itself hides are left out
// whether or not it is on screen. Buttons with only an icon have no text to check.
QStringList ButtonTexts(QWidget* dialog) {
    QStringList texts;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(dialog) && !button->text().isEmpty())
            texts << button->text();
    return texts;
}
} // namespace

class TestLumoLocale : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, and what it sets holds for the whole process. The English
    // default must come before the install, or the tests would not show that the install overrides
    // it.
    void initTestCase() {
        // The machine speaks English; the program must not.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        if (QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")))
            QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
        InstallLumoLocale();
        InstallLumoLocale(); // a second call installs nothing more
    }

    void messageBoxButtonsAreChinese_data() {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ok") << int(MB_OK) << QStringList{QStringLiteral("确定")};
        QTest::newRow("ok cancel") << int(MB_OKCANCEL) << QStringList{QStringLiteral("确定"), QStringLiteral("取消")};
        QTest::newRow("yes no") << int(MB_YESNO) << QStringList{QStringLiteral("是"), QStringLiteral("否")};
    }
    void messageBoxButtonsAreChinese() {
        QFETCH(int, flags);
        QFETCH(QStringList, expected);
        QStringList texts;
        // The handler gets the prepared dialog in place of a user and its return value is the
        // answer. It captures locals by reference, so the previous handler has to be put back
        // before this function ends.
        auto previous = SetPromptHandler([&](TLumoPrompt& prompt) {
            auto* box = qobject_cast<QMessageBox*>(prompt.Dialog);
            if (!box)
                return IDCANCEL;
            box->show();
            // Drops the shortcut mark together with its brackets, or a lone ampersand: "是(&Y)" and
            // "&是" both become "是". The expected texts therefore hold no shortcuts.
            for (QAbstractButton* button : box->buttons())
                texts << button->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
            // Only the yes/no row leaves a picture. The result of saving is not checked, so a
            // folder that cannot be written does not fail the test.
            if (flags == MB_YESNO) {
                const QString folder = QStringLiteral(LUMO_ARTIFACT_DIR);
                QDir().mkpath(folder);
                box->grab().save(folder + QStringLiteral("/message-box.png"));
            }
            box->hide();
            return IDOK;
        });
        RunMessageBox(QStringLiteral("您确认要退出当前应用程序么？"), QStringLiteral("确认"), flags | MB_ICONQUESTION);
        SetPromptHandler(previous);
        // The order of buttons in a box depends on the platform's style, so both lists are sorted
        // and only their contents count.
        texts.sort();
        expected.sort();
        QCOMPARE(texts, expected);
    }

    void fileDialogTextsAreChinese_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save as") << true;
    }
    void fileDialogTextsAreChinese() {
        QFETCH(bool, save);
        QStringList texts;
        bool own = false;
        auto previous = SetPromptHandler([&](TLumoPrompt& prompt) {
            auto* dialog = qobject_cast<QFileDialog*>(prompt.Dialog);
            if (!dialog)
                return IDCANCEL;
            // The texts of a native dialog come from the operating system and are not child
            // widgets, so neither the translation nor the searches below would reach them. The
            // dialog must be Qt's own.
            own = dialog->testOption(QFileDialog::DontUseNativeDialog);
            dialog->show();
            texts << ButtonTexts(dialog) << dialog->windowTitle();
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisibleTo(dialog) && !label->text().isEmpty())
                    texts << label->text();
            dialog->hide();
            // Answers as a user who cancels, so no file needs to exist or be chosen.
            return IDCANCEL;
        });
        QString fileName = QStringLiteral("卡片.xlsx");
        const QString filter = QStringLiteral("Excel files (*.xlsx)|*.xlsx");
        save ? ExecuteSaveDialog(nullptr, QStringLiteral(".xlsx"), filter, fileName)
             : ExecuteOpenDialog(nullptr, QStringLiteral(".xlsx"), filter, fileName);
        SetPromptHandler(previous);
        // Stays false if the handler never ran or was given something other than a file dialog,
        // cases in which the loop below would have nothing to check.
        QVERIFY(own);
        QVERIFY(texts.size() >= 3);
        // The message lists all collected texts, so a failure shows the Latin word among its
        // neighbours.
        for (const QString& text : texts)
            QVERIFY2(!HasLatinWord(text), qPrintable(texts.join(QStringLiteral(" | "))));
        // The match is exact, so the cancel button has to read so without a shortcut mark, which
        // this test does not strip.
        QVERIFY(texts.contains(QStringLiteral("取消")));
    }

    void calendarIsChinese() {
        // A widget without a parent or a locale of its own takes the default locale, so this sees
        // what the install put in place of the English one.
        QCalendarWidget calendar;
        QCOMPARE(calendar.locale().language(), QLocale::Chinese);
        QVERIFY(!HasLatinWord(calendar.locale().monthName(12)));
        QVERIFY(!HasLatinWord(calendar.locale().dayName(1, QLocale::ShortFormat)));
    }

    // A grid's date cells show, and edit, as yyyy-mm-dd.
    void gridDatesShowAsYearMonthDay_data() {
        // The values are real dates and not strings; the expected text has to come from the grid's
        // formatting.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << QVariant(QDate(2027, 12, 16)) << QStringLiteral("2027-12-16");
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 12, 16), QTime(9, 5, 7)))
                                   << QStringLiteral("2026-12-16 09:05:07");
    }
    void gridDatesShowAsYearMonthDay() {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QStandardItemModel model(1, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("申请时间"), QStringLiteral("备注")});
        // A standard item keeps one value for its edit and display roles, so the display role read
        // below returns the date itself, still to be turned into text.
        model.setData(model.index(0, 0), value, Qt::EditRole);
        TLumoDBGrid grid;
        grid.setModel(&model);
        grid.resize(500, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(LumoDisplayText(model.index(0, 0).data(Qt::DisplayRole)), shown);
        const QRect cell = grid.visualRect(model.index(0, 0));
        // The cell's rectangle is in viewport coordinates, so the clicks go to the viewport and
        // not to the grid around it.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        // Editors are children of the viewport. A QDateEdit is also a QDateTimeEdit, so this finds
        // the editor for either row.
        auto* editor = grid.viewport()->findChild<QDateTimeEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), shown);
        QVERIFY(editor->calendarPopup());
        // The column is wide enough for the whole text.
        QVERIFY(grid.columnWidth(0) > grid.fontMetrics().horizontalAdvance(shown));
    }
};

QTEST_MAIN(TestLumoLocale)
#include "tst_LumoLocale.moc"
