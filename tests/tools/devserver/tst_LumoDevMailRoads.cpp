// Approval roads walked the way a person walks them with scripts/run, only through the client's
// frames: the applicant submits a draft from 草稿箱 or files a new form; each approver signs in,
// searches 收件箱 for the form's number, finds it 未审批, opens it with a double-click on its row
// and clicks the decision's tool button; the next approver then finds it, and at the end the
// applicant's 原稿箱 shows how the form closed.
#include "modules/apply/ApplyFramesRegistration.h"
#include "modules/apply/HandCardFram.h"
#include "modules/apply/LumoApplyFram.h"
#include "modules/apply/account/AccountApplyFramesRegistration.h"
#include "modules/apply/card/CardApplyFram.h"
#include "modules/apply/card/CardApplyFramesRegistration.h"
#include "modules/apply/product/ProductApplyFramesRegistration.h"
#include "modules/mailbox/MailBoxFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/frames/ModalFram.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/InboxRoad.h"
#include "tests/support/forms/ModalScript.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

int RowOf(const TMailBoxFrame& ABox, const QString& ANumber) { return TInboxRoad::RowOf(ABox, ANumber); }
QString Shown(const TMailBoxFrame& ABox, int ARow, const char* AField) { return TInboxRoad::Shown(ABox, ARow, AField); }

// In the user picker, the listed users, and the one named AUserName made current and confirmed.
QStringList GPickerUsers;
void PickUserNamed(TBaseFrame* AFrame, const QString& AUserName) {
    auto* picker = qobject_cast<TUserSelectFrame*>(AFrame);
    QVERIFY(picker);
    GPickerUsers.clear();
    for (int row = 0; row < picker->mtUser()->RecordCount(); ++row) {
        GPickerUsers << picker->mtUser()->AsString(row, QStringLiteral("user_name"));
        if (GPickerUsers.last() == AUserName)
            picker->dgUser()->setCurrentIndex(picker->dgUser()->model()->index(row, 2));
    }
    picker->acOk()->trigger();
}

} // namespace

class TestLumoDevMailRoads : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;
    std::unique_ptr<TInboxRoad> FRoad;

    void SignIn(const QString& AUser) const { FBench->SignIn(AUser); }

    template <class TBox> TMailBoxFrame* Box() { return FRoad->Box<TBox>(); }
    static void Search(TMailBoxFrame* ABox, const QString& ANumber) { TInboxRoad::Search(ABox, ANumber); }
    TLumoApplyFrame* DoubleClick(TMailBoxFrame* ABox, int ARow) { return FRoad->DoubleClick(ABox, ARow); }
    static QStringList Click(QWidget* AFrame, const QString& AText) { return ClickToolButton(AFrame, AText); }
    // AUser signs in, finds ANumber 未审批 in 收件箱, opens it and clicks AButton.
    void Decide(const QString& AUser, const QString& ANumber, const QString& AButton) {
        const QStringList messages = FRoad->Decide(AUser, ANumber, AButton);
        QVERIFY2(messages.size() == 1 && messages.first().endsWith(QStringLiteral("审批成功")),
                 qPrintable(QStringLiteral("%1 %2: %3").arg(AUser, AButton, messages.join(QLatin1Char('|')))));
        TMailBoxFrame* inbox = FRoad->LastBox();
        // The decided mail now reads as decided by this user.
        Search(inbox, ANumber);
        QCOMPARE(Shown(*inbox, RowOf(*inbox, ANumber), "process_state"), QStringLiteral("已审批"));
    }
    // The state the applicant's 原稿箱 shows for ANumber.
    QString OriginalState(const QString& AOwner, const QString& ANumber) {
        SignIn(AOwner);
        TMailBoxFrame* original = Box<TMailOriginalBoxFrame>();
        Search(original, ANumber);
        const int row = RowOf(*original, ANumber);
        return row < 0 ? QStringLiteral("(none)") : Shown(*original, row, "apply_state_id");
    }
    // AOwner submits the draft of kind AKindIndex (in the box's kind list) from 草稿箱; its number.
    QString SubmitDraft(const QString& AOwner, int AKindIndex) {
        SignIn(AOwner);
        TMailBoxFrame* drafts = Box<TMailDraftBoxFrame>();
        drafts->cbApplyType()->setCurrentIndex(AKindIndex);
        QTest::mouseClick(drafts->findChild<QToolButton*>(QStringLiteral("btnSearch")), Qt::LeftButton);
        if (drafts->mtMail()->RecordCount() != 1)
            return QStringLiteral("(%1 drafts)").arg(drafts->mtMail()->RecordCount());
        TLumoApplyFrame* draft = DoubleClick(drafts, 0);
        if (!draft || draft->ApplyMode() != amEdit)
            return QStringLiteral("(draft not opened)");
        const QStringList messages = Click(draft, QStringLiteral("提交"));
        if (messages != QStringList{QStringLiteral("提交成功")})
            return messages.join(QLatin1Char('|'));
        return draft->edtFormNum()->text();
    }

private slots:
    void initTestCase() {
        FBench = std::make_unique<TDevServerFrames>();
        FBench->Host()->resize(1400, 900);
        FBench->Host()->show();
        TMailBoxFrame::SetServer(QStringLiteral("http://127.0.0.1"), FBench->Server().CurrentApiPort());
        RegisterApplyFrames();
        RegisterCardApplyFrames();
        RegisterProductApplyFrames();
        RegisterAccountApplyFrames();
    }
    void init() { FRoad = std::make_unique<TInboxRoad>(*FBench); }
    void cleanup() {
        for (const auto& request : FBench->Service()->DetailRequests())
            delete request.Frame.data();
        FRoad.reset();
    }
    void cleanupTestCase() {
        TMailBoxFrame::SetServer(QString(), 0);
        FBench.reset();
    }

    // Each approver finds the form only once it reaches the step, then it closes agreed.
    void draftWalksItsChain_data() {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<int>("kind"); // index in the mailbox's kind list
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("steps"); // "user:button"
        QTest::newRow("personal non-sales cards")
            << QStringLiteral("zhangsan") << 2 << QStringLiteral("GF-20260106-D")
            << QStringList{QStringLiteral("lisi:同意"), QStringLiteral("zhouba:同意"), QStringLiteral("sunqi:同意"),
                           QStringLiteral("zhaoliu:同意"), QStringLiteral("zhangsan:领用")};
        QTest::newRow("products") << QStringLiteral("zhangsan") << 3 << QStringLiteral("CP-20260106-D")
                                  << QStringList{QStringLiteral("lisi:同意"), QStringLiteral("zhouba:同意"),
                                                 QStringLiteral("sunqi:同意")};
    }
    void draftWalksItsChain() {
        QFETCH(QString, owner);
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(QStringList, steps);
        QCOMPARE(SubmitDraft(owner, kind), number);
        QCOMPARE(OriginalState(owner, number), QStringLiteral("审批中"));
        for (int i = 0; i < steps.size(); ++i) {
            const QString user = steps[i].section(QLatin1Char(':'), 0, 0);
            // The next approver has nothing of it before its turn.
            if (i + 1 < steps.size() && steps[i + 1].section(QLatin1Char(':'), 0, 0) != owner) {
                SignIn(steps[i + 1].section(QLatin1Char(':'), 0, 0));
                TMailBoxFrame* early = Box<TMailInBoxFrame>();
                Search(early, number);
                QCOMPARE(RowOf(*early, number), -1);
            }
            Decide(user, number, steps[i].section(QLatin1Char(':'), 1));
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(OriginalState(owner, number), QStringLiteral("已结案_同意"));
    }

    // The overseas account is rejected at its last step; the applicant sees it closed and copies
    // it into a new form.
    void rejectedAndCopied() {
        const QString number = SubmitDraft(QStringLiteral("zhangsan"), 8);
        QCOMPARE(number, QStringLiteral("GW-20260106-D"));
        Decide(QStringLiteral("lisi"), number, QStringLiteral("同意"));
        Decide(QStringLiteral("zhengshi"), number, QStringLiteral("驳回"));
        QCOMPARE(OriginalState(QStringLiteral("zhangsan"), number), QStringLiteral("已结案_拒绝"));
        TMailBoxFrame* original = FRoad->LastBox();
        TLumoApplyFrame* view = DoubleClick(original, RowOf(*original, number));
        QVERIFY(view);
        QCOMPARE(view->ApplyMode(), amView);
        const int before = int(FBench->Service()->DetailRequests().size());
        QCOMPARE(Click(view, QStringLiteral("复制")), QStringList());
        QCOMPARE(FBench->Service()->DetailRequests().size(), before + 1);
        auto* copy = qobject_cast<TLumoApplyFrame*>(FBench->Service()->DetailRequests().last().Frame);
        QVERIFY(copy);
        copy->UpdateUI();
        QVERIFY(copy->edtFormNum()->text() != number);
    }

    // A new hand-over of cards: the department manager picker lists the department managers
    // only; the filed form carries its kind's prefix; the owner withdraws it while it waits, and
    // the manager's mail then reads 申请人已撤回.
    void newFormWithdrawn() {
        SignIn(QStringLiteral("zhangsan"));
        auto frame = FBench->Open<THandCardFrame>();
        frame->setGeometry(0, 0, 1100, 800);
        frame->show();
        const QString shown = frame->edtFormNum()->text();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}-\\d{4}$")).match(shown).hasMatch(), qPrintable(shown));
        {
            TModalScript overlays({PickAllOwnCards, [](TBaseFrame* f) { PickUserNamed(f, QStringLiteral("lisi")); },
                                   [](TBaseFrame* f) { PickUserNamed(f, QStringLiteral("qianyi")); }});
            frame->AddCards();
            frame->PickDepartmentManager();
            QStringList managers = GPickerUsers;
            managers.sort();
            QCOMPARE(managers, (QStringList{QStringLiteral("fengyi"), QStringLiteral("lisi")}));
            frame->PickHandler();
            QCOMPARE(GPickerUsers.size(), 15);
        }
        frame->mmoReasonContent()->setPlainText(QStringLiteral("岗位调整"));
        QCOMPARE(Click(frame.get(), QStringLiteral("提交")), QStringList{QStringLiteral("提交成功")});
        const QString number = QStringLiteral("JJ-") + shown;

        SignIn(QStringLiteral("lisi"));
        TMailBoxFrame* inbox = Box<TMailInBoxFrame>();
        Search(inbox, shown);
        QCOMPARE(inbox->mtMail()->RecordCount(), 1);
        QCOMPARE(inbox->mtMail()->AsString(0, QStringLiteral("code")), number);
        QCOMPARE(Shown(*inbox, 0, "process_state"), QStringLiteral("未审批"));

        QCOMPARE(OriginalState(QStringLiteral("zhangsan"), number), QStringLiteral("审批中"));
        TMailBoxFrame* original = FRoad->LastBox();
        TLumoApplyFrame* view = DoubleClick(original, RowOf(*original, number));
        QVERIFY(view);
        QCOMPARE(view->ApplyMode(), amView);
        QCOMPARE(view->edtFormNum()->text(), number);
        QCOMPARE(Click(view, QStringLiteral("撤回")), QStringList{QStringLiteral("撤回成功")});
        QCOMPARE(OriginalState(QStringLiteral("zhangsan"), number), QStringLiteral("已结案_撤回"));

        SignIn(QStringLiteral("lisi"));
        inbox = Box<TMailInBoxFrame>();
        Search(inbox, number);
        QCOMPARE(inbox->mtMail()->RecordCount(), 1);
        QCOMPARE(Shown(*inbox, 0, "process_state"), QStringLiteral("申请人已撤回"));
    }
};

QTEST_MAIN(TestLumoDevMailRoads)
#include "tst_LumoDevMailRoads.moc"
