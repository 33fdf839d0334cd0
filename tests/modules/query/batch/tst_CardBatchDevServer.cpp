// The card query's batch actions by hand against the development server, as scripts/run serves
// it: the sample user's cards handed over in one application, and a batch change from a list
// that holds one unknown number.
#include "core/office/LumoExcelImport.h"
#include "modules/apply/HandCardFram.h"
#include "modules/query/CardQueryFram.h"
#include "modules/query/batch/CardBatchFramesRegistration.h"
#include "modules/query/batch/CardBatchOperations.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "tests/support/DevServerSession.h"

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

// One bench and one temporary folder serve the whole run, while each test opens its own query
// frame through Open().
class TestCardBatchDevServer : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;
    QTemporaryDir FDir;

    std::unique_ptr<TCardQueryFrame> Open() { return FBench->Open<TCardQueryFrame>(); }

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        FBench = std::make_unique<TDevServerFrames>(QStringLiteral("demo"));
        RegisterCardBatchFrames();
    }
    void cleanupTestCase() {
        // The extension is set on the class, not on a frame, so it would outlast the bench if it
        // were not cleared here.
        TCardQueryFrame::SetFrameExtension({});
        FBench.reset();
    }

    void handOverOpensOneApplicationWithTheCards() {
        auto frame = Open();
        TLumoPromptScript prompts({IDYES});
        TCardBatchOperations::Of(*frame)->acHand()->trigger();
        QCOMPARE(FBench->Service()->DetailRequests().size(), 1);
        // The request holds the frame under a general type, so the cast also proves that a
        // hand-over application was opened.
        auto* hand = qobject_cast<THandCardFrame*>(FBench->Service()->DetailRequests().last().Frame.data());
        QVERIFY(hand);
        QVERIFY(hand->IsBatchHand());
        hand->UpdateUI(); // as the main frame does when it shows the tab
        QCOMPARE(hand->mtCards()->RecordCount(), 3);
        QCOMPARE(hand->mtCards()->AsString(0, QStringLiteral("card_devicenum")), QStringLiteral("HX105001"));
    }

    void batchChangeWritesTheUnknownNumber() {
        auto frame = Open();
        // A target state has to be chosen before the trigger, since a change with neither region
        // nor state is refused.
        frame->cbBatchChangeCardState()->setCurrentIndex(int(dstStopUse));
        const QString import = FDir.filePath(QStringLiteral("cards.xlsx"));
        // The error sheet writer doubles as the maker of the import list: one number the server
        // knows and one it does not.
        TLumoExcelImport::WriteErrorDeviceNums(import, {QStringLiteral("HX105001"), QStringLiteral("HX999999")});
        TLumoPromptScript prompts({IDOK, IDYES});
        prompts.AddFileName(import);
        TCardBatchOperations::Of(*frame)->acBatchChangeCardInfo()->trigger();
        // The first recorded entry belongs to the file dialog, so the comparison starts at the
        // second.
        QCOMPARE(prompts.Messages().mid(1), (QStringList{QStringLiteral("请确认是否要修改锁信息"),
                                                         QStringLiteral("批量修改锁信息成功，共有1条锁号错误")}));
        // The number went in as HX999999 and comes back as 999999, without its letters. HX105001
        // was found and must not be listed.
        QCOMPARE(TLumoExcelImport::ReadDeviceNumTexts(TCardBatchOperations::ErrorSheetFileName(import)),
                 QStringList{QStringLiteral("999999")});
    }
};

QTEST_MAIN(TestCardBatchDevServer)
#include "tst_CardBatchDevServer.moc"
