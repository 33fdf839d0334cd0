// The assistants a user sets in 设置辅助功能 act on the development server, walked through the
// client's frames: an approval proxy finds the user's waiting step in his own 收件箱, decides it
// and the workflow diagram names him; a closing notifier finds the closed form in his 通知箱.
#include "modules/admin/AddUserAssistsFram.h"
#include "modules/admin/UserAssistsManagerFram.h"
#include "modules/apply/ApplyFramesRegistration.h"
#include "modules/apply/WorkFlowFram.h"
#include "modules/apply/product/ProductApplyFramesRegistration.h"
#include "modules/mailbox/MailBoxFram.h"
#include "platform/memtable/MemTableEh.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/InboxRoad.h"
#include "tests/support/forms/ModalScript.h"

#include <QAction>
#include <QComboBox>
#include <QtTest>

#include <memory>

class TestLumoDevAssistRoads : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;
    std::unique_ptr<TInboxRoad> FRoad;

    // AOwner opens 设置辅助功能, adds the sample user AAssistId for AFunction from today to today
    // through the dialog and its user picker; the list then shows that assistant.
    void SetAssistant(const QString& AOwner, TLumoFunctionType AFunction, int AAssistId) {
        FBench->SignIn(AOwner);
        auto frame = FBench->Open<TUserAssistsManagerFrame>();
        TModalScript script({[AFunction](TBaseFrame* AFrame) {
                                 auto* dialog = qobject_cast<TAddUserAssistsFrame*>(AFrame);
                                 QVERIFY(dialog);
                                 dialog->cbFunction()->setCurrentIndex(int(AFunction));
                                 dialog->ChooseUser();
                                 dialog->acConfirm()->trigger();
                             },
                             PickSampleUser(AAssistId)});
        frame->acAdd()->trigger();
        QVERIFY(script.Done());
        platform::TMemTableEh* list = frame->mtUserAssists();
        QCOMPARE(list->RecordCount(), 1);
        QCOMPARE(list->AsInteger(0, QStringLiteral("assist_id")), AAssistId);
        QCOMPARE(list->AsInteger(0, QStringLiteral("function_type")), int(AFunction));
    }

    // The row of ANumber in the box AUser opens, -1 when it lists none.
    template <class TBox> int Listed(const QString& AUser, const QString& ANumber) {
        FBench->SignIn(AUser);
        TMailBoxFrame* box = FRoad->Box<TBox>();
        TInboxRoad::Search(box, ANumber);
        return TInboxRoad::RowOf(*box, ANumber);
    }

private slots:
    void initTestCase() {
        RegisterApplyFrames();
        RegisterProductApplyFrames();
    }
    void init() {
        FBench = std::make_unique<TDevServerFrames>();
        FBench->Host()->resize(1400, 900);
        FBench->Host()->show();
        TMailBoxFrame::SetServer(QStringLiteral("http://127.0.0.1"), FBench->Server().CurrentApiPort());
        FRoad = std::make_unique<TInboxRoad>(*FBench);
    }
    void cleanup() {
        for (const auto& request : FBench->Service()->DetailRequests())
            delete request.Frame.data();
        FRoad.reset();
        TMailBoxFrame::SetServer(QString(), 0);
        FBench.reset();
    }

    // zhangsan's product application waits at lisi's department-manager step.
    void aProxyDecidesFromHisOwnInbox() {
        const QString number = QStringLiteral("CP-20260106-2");
        QCOMPARE(Listed<TMailInBoxFrame>(QStringLiteral("qianyi"), number), -1);
        SetAssistant(QStringLiteral("lisi"), fntApplyProxy, SampleUser::QianYi);
        const QStringList said = FRoad->Decide(QStringLiteral("qianyi"), number, QStringLiteral("同意"));
        QVERIFY2(said.size() == 1 && said.first().endsWith(QStringLiteral("审批成功")), qPrintable(said.join('|')));
        // The diagram the applicant opens records who decided lisi's step.
        FBench->SignIn(QStringLiteral("zhangsan"));
        QString decidedBy;
        TModalScript diagram({[&decidedBy](TBaseFrame* AFrame) {
            auto* flow = qobject_cast<TWorkFlowFrame*>(AFrame);
            QVERIFY(flow);
            for (int row = 0; row < flow->mtWorkFlow()->RecordCount(); ++row)
                if (flow->mtWorkFlow()->AsInteger(row, QStringLiteral("num")) == 2)
                    decidedBy = flow->mtWorkFlow()->AsString(row, QStringLiteral("user_name"));
            flow->acCancel()->trigger();
        }});
        TWorkFlowFrame::Execute(atProductApply, QStringLiteral("HC-") + number, wfOperateProduct2Apply);
        QVERIFY(diagram.Done());
        QCOMPARE(decidedBy, QStringLiteral("qianyi"));
        // The form went on to the next step: lisi has nothing left to decide on it.
        const int row = Listed<TMailInBoxFrame>(QStringLiteral("lisi"), number);
        QVERIFY(row >= 0);
        QVERIFY(TInboxRoad::Shown(*FRoad->LastBox(), row, "process_state") != QStringLiteral("未审批"));
    }

    // zhangsan's product application waits at its last step, sunqi's.
    void aClosingNotifierGetsTheMail() {
        const QString number = QStringLiteral("CP-20260106-4");
        SetAssistant(QStringLiteral("zhangsan"), fntApplyInform, SampleUser::Demo);
        QCOMPARE(Listed<TMailNotificationBoxFrame>(QStringLiteral("demo"), number), -1);
        const QStringList said = FRoad->Decide(QStringLiteral("sunqi"), number, QStringLiteral("同意"));
        QVERIFY2(said.size() == 1 && said.first().endsWith(QStringLiteral("审批成功")), qPrintable(said.join('|')));
        const int row = Listed<TMailNotificationBoxFrame>(QStringLiteral("demo"), number);
        QVERIFY(row >= 0);
        QCOMPARE(TInboxRoad::Shown(*FRoad->LastBox(), row, "apply_state_id"), QStringLiteral("已结案_同意"));
        // Only the notifier: another user hears nothing of it.
        QCOMPARE(Listed<TMailNotificationBoxFrame>(QStringLiteral("qianyi"), number), -1);
    }
};

QTEST_MAIN(TestLumoDevAssistRoads)
#include "tst_LumoDevAssistRoads.moc"
