// The query frames by hand against the development server, as scripts/run serves it: forms of
// every kind with their export, the deleted records of a card and the customers' accounts.
#include "modules/query/AccountQueryFram.h"
#include "modules/query/ApplyFormQueryFram.h"
#include "modules/query/DeletedCardQueryFram.h"

#include "platform/memtable/MemTableEh.h"
#include "platform/xlsx/XlsxReader.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "tests/support/DevServerSession.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestQueryDevServer : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;
    QTemporaryDir FDir;

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        FBench = std::make_unique<TDevServerFrames>(QStringLiteral("demo"));
    }
    void cleanupTestCase() { FBench.reset(); }

    void formsOfOneKindAndTheirExport() {
        auto frame = FBench->Open<TApplyFormQueryFrame>();
        QCOMPARE(frame->PageFrame()->RecordCount(), 88); // every filed sample form
        frame->cbApplyType()->setCurrentIndex(3);        // 增删产品申请
        frame->acSearch()->trigger();
        QCOMPARE(frame->PageFrame()->RecordCount(), 8);
        const QString fileName = FDir.filePath(QStringLiteral("forms.xlsx"));
        TLumoPromptScript prompts({IDYES});
        prompts.AddFileName(fileName);
        frame->acExport()->trigger();
        QCOMPARE(prompts.Messages().last(), QStringLiteral("导出完成，共 8 条记录！"));
        const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(fileName);
        QCOMPARE(sheet.LastRow(), 8); // one row for the one card each sample product form names
        // A row of the details layout: a form of the kind asked for, with its applicant.
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("表单编号"));
        QVERIFY2(sheet.Text(1, 0).startsWith(QStringLiteral("CP-")), qPrintable(sheet.Text(1, 0)));
        QCOMPARE(sheet.Text(0, 1), QStringLiteral("表单类型"));
        QVERIFY(!sheet.Text(1, 1).isEmpty()); // the server's own text for the kind, as it stands
        QVERIFY(!sheet.Text(1, 6).isEmpty());
        // The card as the form names it: its device number, not the counter the card query writes.
        QCOMPARE(sheet.Text(0, 3), QStringLiteral("锁号"));
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]{2}\\d+$")).match(sheet.Text(1, 3)).hasMatch(),
                 qPrintable(sheet.Text(1, 3)));
    }

    void deletedTwice() {
        std::unique_ptr<TDeletedCardQueryFrame> frame(CreateFrame<TDeletedCardQueryFrame>(FBench->Host()));
        frame->edtCardNum()->setText(QStringLiteral("HX100201"));
        frame->acQuery()->trigger();
        QCOMPARE(frame->mtCards()->RecordCount(), 2);
        QCOMPARE(frame->DeletedCardsInfo().at(1).Products.size(), 2);
    }

    void accountsOfACustomer() {
        auto frame = FBench->Open<TAccountQueryFrame>();
        QCOMPARE(frame->PageFrame()->RecordCount(), 6);
        frame->edtCustomerName()->setText(QStringLiteral("星河"));
        frame->acSearch()->trigger();
        QCOMPARE(frame->mtAccounts()->RecordCount(), 2);
        QCOMPARE(frame->mtAccounts()->AsString(0, QStringLiteral("customer_id")), QStringLiteral("CU-001"));
    }
};

QTEST_MAIN(TestQueryDevServer)
#include "tst_QueryDevServer.moc"
