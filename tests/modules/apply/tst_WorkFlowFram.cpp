/*
 * Feeds a five-row approval chain through the static functions of TWorkFlowFrame, without creating
 * a frame. Fill writes the chain into a fresh memory table, BuildStepData turns the rows into
 * steps, and Render paints those steps on a white image whose pixels the tests then sample. The
 * row filter is checked on the same table, and the shortened approver text on plain strings.
 */
#include "modules/apply/WorkFlowFram.h"

#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoModuleWidgets.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// The member order is the order of the braces in kChain. NodeFlag stands second here but goes into
// the fifth table column.
struct TRow {
    int Num;
    int NodeFlag;
    QString Role, User, Action;
    int Result;
};

// Adds the columns itself, so the table passed in has to be new and without fields.
void Fill(platform::TMemTableEh& table, const QList<TRow>& rows) {
    LumoModuleWidgets::AddFields(table, {{QStringLiteral("num"), platform::ftInteger},
                                         {QStringLiteral("role_name"), platform::ftString},
                                         {QStringLiteral("user_name"), platform::ftString},
                                         {QStringLiteral("action_name"), platform::ftString},
                                         {QStringLiteral("node_flag"), platform::ftInteger},
                                         {QStringLiteral("action_result"), platform::ftInteger}});
    for (const TRow& r : rows) {
        const int row = table.AppendRow();
        // The numbers 0 to 5 are positions in the AddFields list above. A column moved there has
        // to be moved here too, or values land in the wrong field.
        table.SetInteger(row, 0, r.Num);
        table.SetText(row, 1, r.Role);
        table.SetText(row, 2, r.User);
        table.SetText(row, 3, r.Action);
        table.SetInteger(row, 4, r.NodeFlag);
        table.SetInteger(row, 5, r.Result);
    }
}

// Reads column 0, which Fill made "num", from top to bottom, so a comparison checks the order of
// the rows as well as which ones are left.
QList<int> Nums(const platform::TMemTableEh& table) {
    QList<int> nums;
    for (int row = 0; row < table.RecordCount(); ++row)
        nums << int(table.AsInteger(row, 0));
    return nums;
}

// A running chain: start (done), department manager (agreed), CEO (rejected), producer (pending), end.
const QList<TRow> kChain = {
    {1, ssBegin, QStringLiteral("申请人"), QStringLiteral("张三"), QStringLiteral("提交"), 1},
    {2, ssProcessing, QStringLiteral("部门经理"), QStringLiteral("李四"), QStringLiteral("同意"), 1},
    {3, ssProcessing, QStringLiteral("分管领导"), QStringLiteral("王五"), QStringLiteral("驳回"), 0},
    {4, ssProcessing, QStringLiteral("生产"), QString(), QString(), 0},
    {5, ssEnd, QString(), QString(), QString(), 0}};

QImage Render(const QList<TStepData>& steps) {
    QImage image(640, 200, QImage::Format_ARGB32);
    // The image starts uninitialised. A white ground gives unpainted spots a known colour to
    // compare with.
    image.fill(Qt::white);
    QPainter painter(&image);
    TWorkFlowFrame::PaintFlow(painter, steps);
    // Painting has to end before the image is handed out, as the painter must not outlive or
    // overlap the use of its device.
    painter.end();
    return image;
}

} // namespace

class TestWorkFlowFram : public QObject {
    Q_OBJECT

private slots:
    void stepsFromRows() {
        platform::TMemTableEh table;
        Fill(table, kChain);
        const QList<TStepData> steps = TWorkFlowFrame::BuildStepData(table);
        QCOMPARE(steps.size(), 5);
        QCOMPARE(steps[2].NodeName, QStringLiteral("分管领导"));
        QVERIFY(steps[2].IsProcessed && !steps[2].ActionResult);
        // Rows 3 and 4 of the chain both carry result 0, so the result alone cannot tell rejected
        // from pending. Row 4 has neither user nor action.
        QVERIFY(!steps[3].IsProcessed);
        QCOMPARE(steps[4].NodeFlag, ssEnd);
        QCOMPARE(TWorkFlowFrame::StepColor(steps[1]), TWorkFlowFrame::ResultOneColor);
        QCOMPARE(TWorkFlowFrame::StepColor(steps[2]), TWorkFlowFrame::OtherResultColor);
        QCOMPARE(TWorkFlowFrame::StepColor(steps[3]), TWorkFlowFrame::NotProcessedColor);
    }

    // Colours sampled at the node centres: nodes of 50 from x 50, 120 apart; heads of the
    // processing nodes at (x + 25, 60); the end node a circle of 30 centred on the arrows' line.
    void drawnColours() {
        platform::TMemTableEh table;
        Fill(table, kChain);
        const QImage image = Render(TWorkFlowFrame::BuildStepData(table));
        // The first centre is 50 + 25 = 75 on both axes. Each further node adds 120 to x: 195,
        // 315, 435.
        QCOMPARE(image.pixelColor(75, 75), TWorkFlowFrame::ResultOneColor);
        QCOMPARE(image.pixelColor(195, 60), TWorkFlowFrame::ResultOneColor);
        QCOMPARE(image.pixelColor(315, 60), TWorkFlowFrame::OtherResultColor);
        QCOMPARE(image.pixelColor(435, 60), TWorkFlowFrame::NotProcessedColor);
        QCOMPARE(image.pixelColor(545, 75), TWorkFlowFrame::NotProcessedColor); // end node at x 530
        // Centred on y 75, a circle of 30 spans 60 to 90 and leaves 58 white, while one of 50
        // would span 50 to 100 and cover it.
        QCOMPARE(image.pixelColor(545, 58), QColor(Qt::white));                 // diameter 30, not 50
        // The first node ends at x 100 and the second begins at 170, so 135 is the middle of the
        // gap.
        QCOMPARE(image.pixelColor(135, 75), QColor(Qt::black));                 // arrow shaft
        QCOMPARE(image.pixelColor(195, 75), TWorkFlowFrame::ResultOneColor);    // the figure's arms
    }

    // The node name: in the node's colour, from y = 50 + 1.2 * 50, centred under the node.
    void nodeNameCentredUnderTheNode() {
        platform::TMemTableEh table;
        Fill(table, kChain);
        const QImage image = Render(TWorkFlowFrame::BuildStepData(table));
        // Start values outside the scanned area: if no pixel matches, right stays below left and
        // the first check reports the missing name.
        int left = 1000, right = -1, top = 1000;
        // The scan begins at y 100, where the node itself ends (50 + 50), and stops before the
        // second node at x 170.
        for (int y = 100; y < 140; ++y)
            for (int x = 30; x < 130; ++x)
                if (image.pixelColor(x, y) == TWorkFlowFrame::ResultOneColor) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                }
        QVERIFY2(right > left, "no name drawn");
        QVERIFY(top >= 110);
        // A few pixels of play, since glyphs need not fill their box evenly on both sides.
        QVERIFY(qAbs((left + right) / 2 - 75) <= 3);
    }

    void emptyChainDrawsNothing() {
        const QImage image = Render({});
        // QImage compares size and format as well as pixels, so the reference copies both.
        QImage white(image.size(), image.format());
        white.fill(Qt::white);
        QCOMPARE(image, white);
    }

    void filterRows_data() {
        QTest::addColumn<int>("next");
        QTest::addColumn<QList<int>>("kept");
        // With -1 the user decides: row 4 has a role but no user and goes. With a step number the
        // number decides, so 4 keeps that same row.
        QTest::newRow("finished chain: rows with a user") << -1 << QList<int>{1, 2, 3};
        QTest::newRow("running: up to the next step") << 4 << QList<int>{1, 2, 3, 4};
        QTest::newRow("next 3") << 3 << QList<int>{1, 2, 3};
    }
    void filterRows() {
        QFETCH(int, next);
        QFETCH(QList<int>, kept);
        // The filter changes the table in place, hence a new one for each data row.
        platform::TMemTableEh table;
        Fill(table, kChain); // the end row has no role name and always goes
        TWorkFlowFrame::FilterWorkFlowRows(table, next);
        QCOMPARE(Nums(table), kept);
    }

    void nextApprovers_data() {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one") << "张三"
                             << "张三";
        QTest::newRow("two as they come") << "张三;李四"
                                          << "张三;李四";
        QTest::newRow("three: first two and 等") << "张三;李四;王五"
                                                 << "张三;李四等";
        // The blank makes three names of this text, so it is shortened like the row above, and the
        // two shown are joined with a semicolon.
        QTest::newRow("blank splits too") << "张三 李四;王五"
                                          << "张三;李四等";
        // Quotes hold a name with a blank together. This counts as two names, is not shortened,
        // and keeps its quotes.
        QTest::newRow("quoted blank kept") << "\"张 三\";李四"
                                           << "\"张 三\";李四";
        QTest::newRow("empty") << ""
                               << "";
    }
    void nextApprovers() {
        QFETCH(QString, names);
        QFETCH(QString, shown);
        QCOMPARE(TWorkFlowFrame::FormatNextApprovers(names), shown);
    }
};

QTEST_MAIN(TestWorkFlowFram)
#include "tst_WorkFlowFram.moc"
