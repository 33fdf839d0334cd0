// Every application frame shows its dates in one form, as a user reads the sample forms of the
// development server: dates as yyyy-mm-dd, date-times as yyyy-mm-dd hh:mm:ss, a whole day (a
// return day) without a time, in fields wide enough for their text.
#include "modules/apply/HandCardFram.h"
#include "modules/apply/account/AccountApplyFram.h"
#include "modules/apply/account/AccountHandOverFram.h"
#include "modules/apply/account/ActivityApplyFram.h"
#include "modules/apply/account/CustomerAssetApplyFram.h"
#include "modules/apply/card/CardApplyFram.h"
#include "modules/apply/product/LostCardApplyFram.h"
#include "modules/apply/product/ProductApplyFram.h"
#include "modules/apply/product/ReturnCardApplyFram.h"
#include "shell/controls/LumoLocale.h"
#include "tests/support/DevServerSession.h"

#include <QAbstractItemView>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QtTest>

#include <functional>

namespace {
using TOpen = std::function<std::unique_ptr<TBaseFrame>(const TDevServerFrames&, const QString&)>;

// The lambda hides the concrete frame and context types behind TBaseFrame, so that forms of
// different classes fit one data column. A form opened this way is in view mode with approval
// number 0.
template <class TFrame, class TContext> TOpen Opener() {
    return [](const TDevServerFrames& bench, const QString& applyId) -> std::unique_ptr<TBaseFrame> {
        return bench.OpenForm<TFrame, TContext>(applyId, amView, 0);
    };
}

// Text that a user reads as a date or a date-time: it begins with a year and a month (a form
// number such as "JJ-20260105-0001" or an id such as "{03A415F6-0CE4-...}" does not).
bool LooksLikeADate(const QString& text) {
    // This is loose on purpose, so that a badly written date is still recognised and then fails
    // the strict check: "2026/1/6" matches here but not in InTheOneForm. "20260105-0001" does not
    // match, since its fifth character is a digit and not a separator.
    static const QRegularExpression date(QStringLiteral("^\\s*\\d{4}\\s*[-/.年]\\s*\\d{1,2}"));
    return date.match(text).hasMatch();
}

// The one form: a date, or a date-time whose time is not midnight.
bool InTheOneForm(const QString& text) {
    // Only the shape is checked, not the calendar. "2026-01-06" and "2026-01-06 09:30:00" pass,
    // "2026-1-6" fails for its single digits, and "2026-01-06 00:00:00" fits the pattern but is
    // refused by its ending.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d:\\d\\d)?$"));
    return form.match(text).hasMatch() && !text.endsWith(QLatin1String(" 00:00:00"));
}
} // namespace
// The test data table stores its values by meta type, so a std::function needs this declaration
// before it can be a column. It must stand outside the namespace.
Q_DECLARE_METATYPE(TOpen)

class TestApplyFrameDates : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;

private slots:
    void initTestCase() {
        // The user is named once here because the rows only view forms and none of them signs in
        // as another.
        FBench = std::make_unique<TDevServerFrames>(QStringLiteral("demo"));
        // The test gives its frame this same size, so the field widths are judged at 1000 by 700.
        FBench->Host()->resize(1000, 700);
    }
    void cleanupTestCase() { FBench.reset(); }

    // A row pairs a form id with the frame and context types that open it. The three must belong
    // together. The two kinds of return share a context type but have different frames.
    void everyDateInOneForm_data() {
        QTest::addColumn<QString>("applyId");
        QTest::addColumn<TOpen>("open");
        QTest::newRow("branch cards") << "HC-FZ-20260106-A" << Opener<TOrgCardApplyFrame, TCardApplyFrameContext>();
        QTest::newRow("adding or removing products")
            << "HC-CP-20260106-A" << Opener<TProductApplyFrame, TProductApplyFrameContext>();
        QTest::newRow("return") << "HC-TS-20260106-A"
                                << Opener<TNormalReturnCardApplyFrame, TReturnCardApplyFrameContext>();
        QTest::newRow("big-customer return")
            << "HC-DT-20260106-A" << Opener<TBigCustomReturnCardApplyFrame, TReturnCardApplyFrameContext>();
        QTest::newRow("hand-over of cards") << "HC-JJ-20260106-A" << Opener<THandCardFrame, THandCardFrameContext>();
        QTest::newRow("lost card") << "HC-DS-20260106-A" << Opener<TLostCardApplyFrame, TLostCardApplyFrameContext>();
        QTest::newRow("overseas account")
            << "HC-GW-20260106-A" << Opener<TAccountApplyFrame, TAccountApplyFrameContext>();
        QTest::newRow("hand-over of accounts")
            << "HC-ZH-20260106-A" << Opener<TAccountHandOverFrame, TAccountHandOverFrameContext>();
        QTest::newRow("domestic account")
            << "HC-GN-20260106-A" << Opener<TCustomerAssetApplyFrame, TCustomerAssetApplyFrameContext>();
        QTest::newRow("trial activity") << "HC-HD-20260106-A"
                                        << Opener<TActivityApplyFrame, TActivityApplyFrameContext>();
    }
    void everyDateInOneForm() {
        QFETCH(QString, applyId);
        QFETCH(TOpen, open);
        std::unique_ptr<TBaseFrame> frame = open(*FBench, applyId);
        QVERIFY(frame);
        // The size is set before the host is shown and exposed, so the layout has given the fields
        // their final widths when the text is measured.
        frame->resize(FBench->Host()->size());
        FBench->Host()->show();
        QVERIFY(QTest::qWaitForWindowExposed(FBench->Host()));
        // Texts read as dates go into the first list and the offending ones into the second. The
        // first is needed to tell a correct form from one that shows no dates.
        QStringList dates, wrong;
        for (QLineEdit* edit : frame->findChildren<QLineEdit*>()) {
            // A date-time edit holds a line edit of its own. It is passed over here because the
            // next loop reads the same text through the date-time edit.
            if (qobject_cast<QDateTimeEdit*>(edit->parentWidget()) || !LooksLikeADate(edit->text()))
                continue;
            dates << edit->text();
            // A text with " to " in it, such as a span of two dates, counts as a date shown but is
            // not held to the form for a single date.
            if (!InTheOneForm(edit->text()) && !edit->text().contains(QLatin1String(" to ")) &&
                !edit->text().startsWith(QLatin1Char('[')))
                wrong << edit->objectName() + QLatin1Char('=') + edit->text();
        }
        for (QDateTimeEdit* edit : frame->findChildren<QDateTimeEdit*>()) {
            // Date fields hidden within the form are left out, whereas the line edits above are
            // read whether visible or not. isVisibleTo asks about the state inside the frame, not
            // about the window.
            if (!edit->isVisibleTo(frame.get()))
                continue;
            dates << edit->text();
            // No test for looking like a date comes first here, so a visible date field with an
            // empty text is reported as wrong.
            if (!InTheOneForm(edit->text()))
                wrong << edit->objectName() + QLatin1Char('=') + edit->text();
            auto* text = edit->findChild<QLineEdit*>();
            // Four pixels are taken off the width before the comparison: a field 80 wide leaves
            // 76, so a text 78 wide is reported as too narrow.
            if (text && text->width() - 4 < text->fontMetrics().horizontalAdvance(edit->text()))
                wrong << edit->objectName() + QStringLiteral(" too narrow");
        }
        // The headers of a table are item views too and share its model, so one wrong cell can be
        // named more than once in the message.
        for (QAbstractItemView* grid : frame->findChildren<QAbstractItemView*>()) {
            QAbstractItemModel* model = grid->model();
            if (!model)
                continue;
            // The model is walked, not the screen, so cells scrolled out of sight or in hidden
            // columns are checked as well.
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column) {
                    // As the grid's delegate writes it.
                    const QString text = LumoDisplayText(model->index(row, column).data(Qt::DisplayRole));
                    // A cell that begins like a date but holds '@' is dropped altogether, so
                    // unlike a span in a line edit it does not count as a date shown.
                    if (!LooksLikeADate(text) || text.contains(QLatin1Char('@')))
                        continue;
                    dates << text;
                    if (!InTheOneForm(text))
                        wrong << QStringLiteral("%1[%2, %3]=%4")
                                     .arg(grid->objectName(), model->headerData(column, Qt::Horizontal).toString())
                                     .arg(row)
                                     .arg(text);
                }
        }
        // Without this a form that opened empty would pass, having nothing wrong in it.
        QVERIFY2(!dates.isEmpty(), "the form shows no date at all");
        // The offenders are gathered first and reported together, so one run names them all with
        // their field or cell.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        FBench->Host()->hide();
    }
};

QTEST_MAIN(TestApplyFrameDates)
#include "tst_ApplyFrameDates.moc"
