/*
 * Shows product lists in the view frame and checks the table, the ticking and copying of rows, and
 * the export to a workbook. Each test hands its products to View, which runs the frame modally
 * while a lambda triggers the frame's actions and ends it with confirm or cancel. What outlives
 * the frame is checked afterwards: the products copied to the session, the recorded prompts and
 * the written file. One server, host widget and frame service are shared by all tests.
 */
#include "ProductFrameTest.h"
#include "ProductTestServer.h"
#include "modules/pickers/product/LumoProductTable.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "modules/pickers/product/ProductSessionManager.h"
#include "platform/memtable/MemTableEh.h"
#include "platform/rtl/Exception.h"
#include "platform/xlsx/XlsxReader.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tests/support/BoundaryCapture.h"

#include <QAction>
#include <QTemporaryDir>

using namespace LumoProductTable;
using platform::TDateTime;

namespace {

// A package with two members, and a product without an end date.
QList<TLumoProductInfo> CardProducts() {
    // The package comes first with its members behind it, so row 0 is G1, rows 1 and 2 are its
    // members and row 3 is C103; the tests address rows by these positions.
    QList<TLumoProductInfo> list = {MakeProduct(10, 900, ptGroup, "G1", {}, true),
                                    MakeProduct(1, 101, ptApp, "C101", "G1"), MakeProduct(2, 102, ptDek, "C102", "G1"),
                                    MakeProduct(3, 103, ptYun, "C103")};
    for (TLumoProductInfo& p : list)
        p.TrialEndDate = TDateTime::FromDate(2025, 6, 30);
    list[3].TrialEndDate = TDateTime(0);
    return list;
}

// With these arguments showsRowsAndUnsetEndDate expects the day column hidden and the float column
// shown.
void View(const QList<TLumoProductInfo>& AProducts, const std::function<void(TProductDataViewFrame*)>& AAnswer) {
    OnShown<TProductDataViewFrame>(AAnswer, [&] { TProductDataViewFrame::Execute(AProducts, pttDate, true); });
}

} // namespace

class TestProductDataViewFram : public QObject {
    Q_OBJECT
    TProductFrameFixture F;
    QTemporaryDir FDir;

private slots:
    void initTestCase() { F.Start(); }
    void cleanupTestCase() { F.Stop(); }

    void showsRowsAndUnsetEndDate() {
        View(CardProducts(), [](TProductDataViewFrame* frame) {
            platform::TMemTableEh* table = frame->mtProduct();
            QCOMPARE(table->RecordCount(), 4);
            // A zero end date is not shown as day 0 but as 43830.99999, which is day 43830 just
            // short of midnight.
            QCOMPARE(table->AsDateTime(3, table->FieldByName(fTrialEndDate)).Value(), 43830.99999);
            QCOMPARE(frame->dgProduct()->model()->index(0, 3).data().toString(), QStringLiteral("组合"));
            QVERIFY(frame->dgProduct()->isColumnHidden(table->FieldByName(fTrialDay)));
            QVERIFY(!frame->dgProduct()->isColumnHidden(table->FieldByName(fFloatCount)));
            QVERIFY(!(frame->dgProduct()->model()->flags(frame->dgProduct()->model()->index(1, 0)) &
                      Qt::ItemIsUserCheckable));
            // The title check ticks top-level rows only.
            frame->dgProduct()->SetChecked(true);
            emit frame->dgProduct()->TitleBtnClick(0);
            QCOMPARE((QList<bool>{table->AsBoolean(0, 0), table->AsBoolean(1, 0), table->AsBoolean(3, 0)}),
                     (QList<bool>{true, false, true}));
            frame->actCopyProducts()->trigger();
            frame->acConfirm()->trigger();
        });
        QStringList copied;
        for (const TLumoProductInfo& p : TProductSessionManager::Instance()->ProductInfos())
            copied << p.ProductCode;
        // The ticked top-level rows come first in table order, then the members of the ticked
        // package, so C103 stands before C101. The members are copied although they were not
        // ticked themselves.
        QCOMPARE(copied, (QStringList{"G1", "C103", "C101", "C102"}));
    }

    void exportLeavesPackagesOut() {
        const QString file = FDir.filePath(QStringLiteral("view.xlsx"));
        TLumoPromptScript prompts;
        prompts.AddFileName(file);
        View(CardProducts(), [](TProductDataViewFrame* frame) {
            frame->actExport()->trigger();
            frame->acCancel()->trigger();
        });
        QCOMPARE(BoxMessages(prompts), QStringList{QStringLiteral("导出完成，共 3 条记录！")});
        QCOMPARE(F.Service->ProgressDepth(), 0);
        const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(file);
        QCOMPARE(sheet.LastRow(), 3);
        // Column 0 holds the type number followed by the product number: 1 and 101 give 1101, 4
        // and 103 give 4103.
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("1101"));
        QCOMPARE(sheet.Text(3, 0), QStringLiteral("4103"));
        QCOMPARE(sheet.Text(3, 5), QString::number(43830)); // the unset end as shown, without its time
    }

    // A file that cannot be written reports only its error, never a completion.
    void failedExportReportsOnlyTheError() {
        TLumoPromptScript prompts;
        prompts.AddFileName(FDir.filePath(QStringLiteral("missing/folder/view.xlsx")));
        View(CardProducts(), [](TProductDataViewFrame* frame) {
            QVERIFY_RAISED_AT_BOUNDARY(frame->actExport()->trigger());
            frame->acCancel()->trigger();
        });
        QVERIFY(BoxMessages(prompts).isEmpty());
        // Progress has to end on the error path too; a depth left above 0 would carry over into
        // the next test, since the service is shared.
        QCOMPARE(F.Service->ProgressDepth(), 0);
    }

    void largeExportAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("no") << int(IDNO) << false;
        QTest::newRow("yes") << int(IDYES) << true;
    }
    void largeExportAsksFirst() {
        QFETCH(int, answer);
        QFETCH(bool, written);
        QList<TLumoProductInfo> many;
        for (int i = 0; i < 201; ++i)
            many << MakeProduct(i + 1, 1000 + i, ptApp, QStringLiteral("P%1").arg(i));
        // The answer is part of the name, so the refused run cannot find a file left by the
        // accepted one.
        const QString file = FDir.filePath(QStringLiteral("many-%1.xlsx").arg(answer));
        TLumoPromptScript prompts({answer});
        prompts.AddFileName(file);
        View(many, [](TProductDataViewFrame* frame) {
            frame->actExport()->trigger();
            frame->acCancel()->trigger();
        });
        QCOMPARE(prompts.Messages().first(), QStringLiteral("当前记录高达 201 条，处理速度可能较慢，是否继续？"));
        QCOMPARE(QFile::exists(file), written);
        // A yes leads through the question, the file dialog and the completion message, which
        // makes 3 prompts; a no stops after the question, before a file name is asked for.
        QCOMPARE(prompts.Count(), written ? 3 : 1);
    }
};

QTEST_MAIN(TestProductDataViewFram)
#include "tst_ProductDataViewFram.moc"
