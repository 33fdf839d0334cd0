// The product frames by hand against the development server: the catalogue filtered to packages,
// packages added with their members and the overlap of a shared member, the products with
// features.
#include "ProductFrameTest.h"
#include "modules/pickers/product/ProductFeatureSelectFram.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/PageControlFram.h"
#include "tests/support/DevServerSession.h"

#include <QAction>
#include <QComboBox>

// The expected counts 34, 4, 5, 9 and 3 describe the data held by the development server, so the
// tests fail when that data changes even if the frames work as before.
class TestProductDevServer : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;

private slots:
    void initTestCase() { FBench = std::make_unique<TDevServerFrames>(QStringLiteral("demo")); }
    void cleanupTestCase() { FBench.reset(); }

    void packagesWithMembers() {
        TLumoPromptScript prompts;
        QList<TLumoProductInfo> result;
        bool confirmed = false;
        OnShown<TProductSelectFrame>(
            [](TProductSelectFrame* frame) {
                // This is the count before any filter; the search below narrows the table to 4
                // rows.
                QCOMPARE(frame->PageFrame()->RecordCount(), 34);
                frame->cbProductType()->setCurrentIndex(4); // packages
                frame->acSearch()->trigger();
                QCOMPARE(frame->mtProduct()->RecordCount(), 4);
                frame->mtProduct()->SetBoolean(0, 0, true);
                frame->acAdd()->trigger();
                // One ticked row adds five entries, since the package brings its members along.
                QCOMPARE(frame->AllRightProducts().size(), 5);
                frame->mtProduct()->SetBoolean(1, 0, true); // shares a member with the first
                frame->acAdd()->trigger();
                frame->acConfirm()->trigger();
            },
            [&] {
                confirmed = TProductSelectFrame::Execute({}, result, platform::TDateTime(45000),
                                                         platform::TDateTime(46000), ltNet);
            });
        QVERIFY(confirmed);
        // The overlap is announced once and does not block the add: the 5 entries grow to 9.
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("所选产品或产品包有重叠，已做重复处理！")});
        QCOMPARE(result.size(), 9);
    }

    void consumptionProducts() {
        TProductFeatureSelectContext context;
        // The context asks for day mode with a ceiling of 30 days. The test neither fills an
        // editor nor confirms, so it checks just the offered products and that cancel makes
        // Execute return false.
        context.SetCommonTrialType(pttDay);
        context.SetMaxTrialDay(30);
        OnShown<TTProductFeatureSelectFrame>(
            [](TTProductFeatureSelectFrame* frame) {
                QCOMPARE(frame->cbProductFeature()->count(), 3);
                frame->acCancel()->trigger();
            },
            [&] { QVERIFY(!TTProductFeatureSelectFrame::Execute(&context)); });
    }
};

QTEST_MAIN(TestProductDevServer)
#include "tst_ProductDevServer.moc"
