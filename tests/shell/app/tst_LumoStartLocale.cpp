// What a user reads of Qt's own texts from the first window on, on a machine whose locale is
// English: the start-up (stand-alone and plug-in alike) makes everything Chinese before any widget
// exists, also the widgets of the main form and what is shown before it.
#include "modules/pickers/product/ProductWidgets.h"
#include "shell/app/LumoApplication.h"
#include "shell/controls/DateTimeSelectFram.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoFileDialogUtils.h"
#include "shell/controls/LumoLocale.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/mainwindow/MainFrm.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {
// Two Latin letters in a row count as a word: "Cancel" matches, while "2027" or a lone letter does
// not. A size such as "2.93 kB" would match as well, so the rows of the file list are compared by
// patterns of their own and not passed here.
bool HasLatinWord(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    return word.match(text).hasMatch();
}

// The shortcut may stand in brackets after the text or as a bare ampersand within it: "是(&Y)"
// becomes "是" and "&Cancel" becomes "Cancel". Without this a shortcut letter would make the
// comparison with the expected texts fail.
QString WithoutMnemonic(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&"))); }

// The calendar a user opens from a date field: the arrow at its right end.
QCalendarWidget* OpenCalendar(QDateTimeEdit* edit) {
    // Six pixels from the right edge, at half the height, lies on the arrow. The field can return
    // a calendar that is not open, so visibility is what proves that the click worked; otherwise
    // the caller gets null.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 6, edit->height() / 2));
    QCalendarWidget* calendar = edit->calendarWidget();
    return calendar && calendar->isVisible() ? calendar : nullptr;
}
} // namespace

// The locale and the translations are set once for the whole process, and Qt Test runs the slots
// in the order of their declaration. The message and file dialog cases therefore stand before the
// date popups: they require that no main form exists yet, and the date case creates one. A new
// case that needs a main form belongs after them.
class TestLumoStartLocale : public QObject {
    Q_OBJECT

private slots:
    // The default locale is forced to English first, so that a machine with a Chinese locale
    // cannot make the checks pass without the start-up doing its part.
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // With no translator for this context, translate() gives the source text back. This proves
        // the starting point: if Chinese texts were loaded already, the cases below would say
        // nothing about the start-up.
        QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") == QLatin1String("Cancel"));
        // What main() and the plug-in's entry both do first.
        InitializeLumoModule();
    }

    // Before the first main form: a message of the start-up or of a host's Navigate.
    void messageBeforeTheMainFormIsChinese_data() {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ok") << int(MB_OK) << QStringList{QStringLiteral("确定")};
        // The expected texts stand in code point order, not in the order of the buttons, because
        // the test sorts what it collects: 取消, 否, 是, 确定.
        QTest::newRow("ok cancel") << int(MB_OKCANCEL) << QStringList{QStringLiteral("取消"), QStringLiteral("确定")};
        QTest::newRow("yes no") << int(MB_YESNO) << QStringList{QStringLiteral("否"), QStringLiteral("是")};
        QTest::newRow("yes no cancel") << int(MB_YESNOCANCEL)
                                       << QStringList{QStringLiteral("取消"), QStringLiteral("否"),
                                                      QStringLiteral("是")};
    }
    void messageBeforeTheMainFormIsChinese() {
        QFETCH(int, flags);
        QFETCH(QStringList, expected);
        // With a main form alive the case would no longer show that the start-up alone is enough.
        QCOMPARE(TMainForm::InstanceCount(), 0);
        QStringList texts;
        // The handler takes the place of a user: it receives the prepared dialog, reads the button
        // texts and answers at once, so the call below returns without waiting for a click. If the
        // dialog is not a QMessageBox the list stays empty and the comparison fails.
        auto previous = SetPromptHandler([&](TLumoPrompt& prompt) {
            if (auto* box = qobject_cast<QMessageBox*>(prompt.Dialog)) {
                box->show();
                for (QAbstractButton* button : box->buttons())
                    texts << WithoutMnemonic(button->text());
                box->hide();
            }
            // The answer is the same for all rows, also for those without an OK button; the result
            // of the message box is not looked at.
            return IDOK;
        });
        RunMessageBox(QStringLiteral("消息"), QStringLiteral("确认"), flags | MB_ICONQUESTION);
        // Restored before the comparison: a failing QCOMPARE leaves the method at once, and the
        // handler refers to local variables that end with it.
        SetPromptHandler(previous);
        texts.sort();
        QCOMPARE(texts, expected);
    }

    // The file list of the open dialog: its column titles, a folder's type, sizes and dates.
    void fileDialogBeforeTheMainFormIsChinese() {
        QCOMPARE(TMainForm::InstanceCount(), 0);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("卡片")));
        QFile file(folder.filePath(QStringLiteral("产品.xlsx")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 3000 bytes divided by 1024 are 2.93, which gives the "2.93 kB" expected below.
        file.write(QByteArray(3000, 'x'));
        file.close();
        QStringList headers, rows, texts;
        // Each early return leaves the headers and rows empty or incomplete, so a dialog of
        // another kind, a missing list or a timeout shows up in the comparisons after the call.
        auto previous = SetPromptHandler([&](TLumoPrompt& prompt) {
            auto* dialog = qobject_cast<QFileDialog*>(prompt.Dialog);
            if (!dialog)
                return IDCANCEL;
            dialog->setDirectory(folder.path());
            dialog->setViewMode(QFileDialog::Detail);
            dialog->show();
            auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            if (!list)
                return IDCANCEL;
            QAbstractItemModel* model = list->model();
            // The file system model reads a folder in the background, so the rows arrive some time
            // after the dialog is shown. Two are expected, the folder and the file made above.
            if (!QTest::qWaitFor([&] { return model->rowCount(list->rootIndex()) == 2; }, 3000))
                return IDCANCEL; // the folder never listed: the rows compared below are missing
            for (int c = 0; c < model->columnCount(list->rootIndex()); ++c)
                headers << model->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < model->rowCount(list->rootIndex()); ++r) {
                QStringList row;
                // Name, size, type and date become one string. A folder has no size, so its row
                // has two bars in a row: "卡片||文件夹|" and then the date.
                for (int c = 0; c < 4; ++c)
                    row << model->index(r, c, list->rootIndex()).data().toString();
                rows << row.join(QLatin1Char('|'));
            }
            // What is hidden within the dialog is left out, since a user does not read it. Tool
            // tips are collected too, because a button with just an icon has no other text.
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->isVisibleTo(dialog))
                    texts << WithoutMnemonic(button->text()) << button->toolTip();
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisibleTo(dialog))
                    texts << label->text();
            dialog->hide();
            return IDCANCEL;
        });
        QString fileName;
        ExecuteOpenDialog(nullptr, QStringLiteral(".xlsx"), QStringLiteral("Excel files (*.xlsx)|*.xlsx"), fileName);
        SetPromptHandler(previous);
        QCOMPARE(headers, (QStringList{QStringLiteral("名称"), QStringLiteral("体积"), QStringLiteral("类型"),
                                       QStringLiteral("修改日期")}));
        // Sorting makes the order independent of the model's: 产 comes before 卡 by code point, so
        // row 0 is the file and row 1 the folder.
        rows.sort();
        QCOMPARE(rows.size(), 2);
        const QString day = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");
        // The type of the file may be any text that is not empty, while that of the folder is
        // fixed. The date must be all digits, as in "2027-12-16 08:30:00", so a month name or an
        // AM/PM mark fails.
        QVERIFY2(QRegularExpression(QStringLiteral("^产品\\.xlsx\\|2\\.93 kB\\|[^|]+\\|%1$").arg(day))
                     .match(rows[0])
                     .hasMatch(),
                 qPrintable(rows[0]));
        QVERIFY2(QRegularExpression(QStringLiteral("^卡片\\|\\|文件夹\\|%1$").arg(day)).match(rows[1]).hasMatch(),
                 qPrintable(rows[1]));
        // Proves that texts were collected at all; the loop below would pass on an empty list.
        QVERIFY(texts.contains(QStringLiteral("取消")));
        for (const QString& text : texts)
            QVERIFY2(!HasLatinWord(text), qPrintable(texts.join(QStringLiteral(" | "))));
    }

    // Every date popup of the main form: the field of the product picker, the date-range popup
    // of the queries and a date cell of a grid.
    void datePopupsOfTheMainFormAreChinese_data() {
        QTest::addColumn<QString>("popup");
        QTest::newRow("product picker's date field") << QStringLiteral("field");
        QTest::newRow("date-range popup") << QStringLiteral("range");
        QTest::newRow("grid's date cell") << QStringLiteral("cell");
    }
    void datePopupsOfTheMainFormAreChinese() {
        QFETCH(QString, popup);
        // A fixed day gives a known month and year to compare, whatever today is.
        const QDate day(2027, 12, 16);
        QPointer<TMainForm> form = new TMainForm();
        form->resize(1000, 700);
        auto* page = new QWidget(form->pnlClient());
        page->resize(800, 400);
        QCalendarWidget* calendar = nullptr;
        QStandardItemModel rows(1, 1);
        if (popup == QLatin1String("field")) {
            QDateTimeEdit* start = nullptr;
            QDateTimeEdit* end = nullptr;
            // The panel hands its two date fields back through the last two arguments; the end
            // field is the one opened here.
            QWidget* panel = ProductWidgets::NewTrialDatePanel(page, "pnlTrialDate", start, end);
            panel->adjustSize();
            end->setDate(day);
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            calendar = OpenCalendar(end);
        } else if (popup == QLatin1String("range")) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            DateRangeFrame()->Popup(page, {});
            calendar = DateRangeFrame()->MonthCalendarBegin();
            // There is no date field to take the day from, so it is set on the calendar itself,
            // which then turns to December 2027.
            calendar->setSelectedDate(day);
        } else {
            auto* grid = new TLumoDBGrid(page);
            rows.setHorizontalHeaderLabels({QStringLiteral("归还时间")});
            // The cell holds a QDate and not a text; the double click below must open a date
            // editor for it, which is looked up inside the viewport.
            rows.setData(rows.index(0, 0), day, Qt::EditRole);
            grid->setModel(&rows);
            grid->resize(400, 200);
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            const QRect cell = grid->visualRect(rows.index(0, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            auto* editor = grid->viewport()->findChild<QDateTimeEdit*>();
            QVERIFY(editor);
            calendar = OpenCalendar(editor);
        }
        QVERIFY(calendar);
        QCOMPARE(calendar->locale().language(), QLocale::Chinese);
        // These are the object names Qt itself gives to the two buttons in the calendar's
        // navigation bar.
        auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        QVERIFY(month && year);
        QCOMPARE(month->text(), QStringLiteral("十二月"));
        QCOMPARE(year->text(), QStringLiteral("2027"));
        QVERIFY(month->menu());
        // An empty text has no Latin word either, so it is ruled out separately.
        for (QAction* choice : month->menu()->actions())
            QVERIFY2(!HasLatinWord(choice->text()) && !choice->text().isEmpty(), qPrintable(choice->text()));
        auto* days = calendar->findChild<QTableView*>();
        QVERIFY(days);
        QStringList heads;
        // Row 0 of the calendar's table holds the weekday titles; the days follow below it.
        for (int c = 0; c < days->model()->columnCount(); ++c)
            heads << days->model()->index(0, c).data().toString();
        heads.removeAll(QString()); // the week-number column
        QCOMPARE(heads.size(), 7);
        QVERIFY(heads.contains(QStringLiteral("周日")));
        for (const QString& head : heads)
            QVERIFY2(!HasLatinWord(head), qPrintable(heads.join(QLatin1Char(' '))));
        if (DateRangeFrame()->isVisible())
            DateRangeFrame()->hide();
        // Deleting the form takes the page and the grid with it while the local model the grid
        // shows still exists.
        delete form.data();
    }
};

QTEST_MAIN(TestLumoStartLocale)
#include "tst_LumoStartLocale.moc"
