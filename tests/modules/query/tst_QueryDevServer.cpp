// The query frames by hand against the development server, as scripts/run serves it: forms of
// every kind with their export, the deleted records of a card and the customers' accounts.
#include "modules/query/AccountQueryFram.h"
#include "modules/query/ApplyFormQueryFram.h"
#include "modules/query/DeletedCardQueryFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "core/transport/user/LumoUserManagerNew.h"
#include "platform/memtable/MemTableEh.h"
#include "platform/xlsx/XlsxReader.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tools/devserver/LumoDevServer.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class TestQueryDevServer : public QObject {
    Q_OBJECT
    std::unique_ptr<TLumoDevServer> FServer;
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;
    QTemporaryDir FDir;

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0});
        LumoServerEndpoints::SetTestPorts(FServer->CurrentApiPort(), FServer->SignOnPort());
        FHost = std::make_unique<QWidget>();
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
        LumoUserManagerNew::TLumoUserManager::Instance()->Login(QStringLiteral("demo"), QStringLiteral("demo123"));
        TLumoSessionManager::Instance()->SetLastServer(
            QStringLiteral("http://127.0.0.1:%1").arg(FServer->OlderApiPort()));
    }
    void cleanupTestCase() {
        FService.reset();
        FHost.reset();
        LumoServerEndpoints::SetTestPorts(0, 0);
        FServer.reset();
    }

    void formsOfOneKindAndTheirExport() {
        std::unique_ptr<TApplyFormQueryFrame> frame(CreateFrame<TApplyFormQueryFrame>(FHost.get()));
        frame->UpdateUI();
        QCOMPARE(frame->PageFrame()->RecordCount(), 64);
        frame->cbApplyType()->setCurrentIndex(3); // 增删产品申请
        frame->acSearch()->trigger();
        QCOMPARE(frame->PageFrame()->RecordCount(), 7);
        const QString fileName = FDir.filePath(QStringLiteral("forms.xlsx"));
        TLumoPromptScript prompts({IDYES});
        prompts.AddFileName(fileName);
        frame->acExport()->trigger();
        QCOMPARE(prompts.Messages().last(), QStringLiteral("导出完成，共 14 条记录！"));
        QCOMPARE(platform::XlsxReader::ReadFirstSheet(fileName).LastRow(), 14);
    }

    void deletedTwice() {
        std::unique_ptr<TDeletedCardQueryFrame> frame(CreateFrame<TDeletedCardQueryFrame>(FHost.get()));
        frame->edtCardNum()->setText(QStringLiteral("HX100201"));
        frame->acQuery()->trigger();
        QCOMPARE(frame->mtCards()->RecordCount(), 2);
        QCOMPARE(frame->DeletedCardsInfo().at(1).Products.size(), 2);
    }

    void accountsOfACustomer() {
        std::unique_ptr<TAccountQueryFrame> frame(CreateFrame<TAccountQueryFrame>(FHost.get()));
        frame->UpdateUI();
        QCOMPARE(frame->PageFrame()->RecordCount(), 6);
        frame->edtCustomerName()->setText(QStringLiteral("星河"));
        frame->acSearch()->trigger();
        QCOMPARE(frame->mtAccounts()->RecordCount(), 2);
        QCOMPARE(frame->mtAccounts()->AsString(0, QStringLiteral("customer_id")), QStringLiteral("CU-001"));
    }
};

QTEST_MAIN(TestQueryDevServer)
#include "tst_QueryDevServer.moc"
