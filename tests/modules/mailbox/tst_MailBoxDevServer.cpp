// The mailbox and administration frames by hand against the development server, as scripts/run
// serves it: the inbox with its badge and read marks, the draft box's deletion, the roles, the
// region grants and the assistants.
#include "modules/admin/UserAssistsManagerFram.h"
#include "modules/admin/UserRightsManagerFram.h"
#include "modules/admin/UserRoleManagerFram.h"
#include "modules/mailbox/MailBoxFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "tests/support/DevServerSession.h"

#include <QAction>
#include <QComboBox>
#include <QtTest>

class TestMailBoxDevServer : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;

    template <class T> std::unique_ptr<T> Open() { return FBench->Open<T>(); }

private slots:
    void initTestCase() {
        FBench = std::make_unique<TDevServerFrames>(QStringLiteral("demo"));
        TMailBoxFrame::SetServer(QStringLiteral("http://127.0.0.1"), FBench->Server().CurrentApiPort());
    }
    void cleanupTestCase() {
        TMailBoxFrame::SetServer(QString(), 0);
        FBench.reset();
    }

    void inboxBadgeAndReadMark() {
        auto frame = Open<TMailInBoxFrame>();
        // demo is asked at one step: the department manager's of the hand-over JJ-20260105-0001.
        QCOMPARE(frame->PageFrame()->RecordCount(), 1);
        QCOMPARE(frame->mtMail()->AsString(0, QStringLiteral("code")), QStringLiteral("JJ-20260105-0001"));
        QCOMPARE(FBench->Service()->Notifications().last().Message, 1);
        frame->OpenMail(0);
        frame->acSearch()->trigger();
        QCOMPARE(frame->mtMail()->AsInteger(0, QStringLiteral("readed")), 1);
    }

    void draftDeletion() {
        FBench->SignIn(QStringLiteral("zhangsan")); // the owner of the sample drafts
        auto frame = Open<TMailDraftBoxFrame>();
        QCOMPARE(frame->PageFrame()->RecordCount(), 11);
        frame->mtMail()->SetBoolean(0, 0, true);
        TLumoPromptScript prompts({IDYES});
        frame->acDelete()->trigger();
        QCOMPARE(prompts.Messages().last(), QStringLiteral("删除成功"));
        QCOMPARE(frame->PageFrame()->RecordCount(), 10);
        FBench->SignIn(QStringLiteral("demo"));
    }

    void administration() {
        auto roles = Open<TUserRoleManagerFrame>();
        QCOMPARE(roles->cbbRole()->count(), 10); // the roles the store lists
        auto rights = Open<TUserRightsManagerFrame>();
        QCOMPARE(rights->mtUserRights()->RecordCount(), 5); // the sample grants of demo, zhangsan, lisi and qianyi
        QCOMPARE(rights->cbbCountry()->count() > 0, true);
        auto assists = Open<TUserAssistsManagerFrame>();
        QCOMPARE(assists->mtUserAssists()->RecordCount(), 0);
    }
};

QTEST_MAIN(TestMailBoxDevServer)
#include "tst_MailBoxDevServer.moc"
