/*
 * Drives the application frames the way a user would, so that tests can start from forms really
 * filed on the development server. Each helper opens a frame on the bench, fills its controls,
 * triggers the submit and collects the prompts it raised. Answers for the pick dialogs are queued
 * before the calls that open them. Checks sit in small lambdas, after which the helper looks at
 * the test's state and returns an empty or marked result on failure.
 */
#include "tests/support/DevServerFiling.h"

#include "modules/apply/HandCardFram.h"
#include "modules/apply/card/CardApplyFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "tests/support/forms/ModalScript.h"

#include <QAction>
#include <QComboBox>
#include <QtTest>

QString FileHandOverToQianYi(TDevServerFrames& ABench, int ACards) {
    auto frame = ABench.Open<THandCardFrame>();
    // Answers are listed in the order of the three calls below: the cards, then the department
    // manager, then the receiver. Swapping two calls would give a dialog the wrong answer.
    TModalScript overlays({PickAllOwnCards, PickSampleUser(SampleUser::LiSi), PickSampleUser(SampleUser::QianYi)});
    frame->AddCards();
    frame->PickDepartmentManager();
    frame->PickHandler();
    frame->mmoReasonContent()->setPlainText(QStringLiteral("岗位调整"));
    TLumoPromptScript prompts;
    frame->acSubmit()->trigger();
    const int cards = frame->mtCards()->RecordCount();
    const QStringList messages = prompts.Messages();
    // A failed QCOMPARE returns without a value, which a function returning QString does not
    // allow. The lambda takes that return.
    [&] {
        QCOMPARE(cards, ACards);
        QCOMPARE(messages, QStringList{QStringLiteral("提交成功")});
        QVERIFY(overlays.Done());
    }();
    // Looks at the whole test's state, so a check that failed before this call also yields an
    // empty id.
    return QTest::currentTestFailed() ? QString() : frame->ApplyId();
}

TFiledCardApplication FileCardApplication(TDevServerFrames& ABench) {
    auto* context = new TCardApplyFrameContext();
    context->SetCardApplyType(catPersonCardApply);
    context->SetFreeOnRelease(true);
    auto frame = ABench.Open<TCardApplyFrame>(context);
    frame->cbCostAttribution()->setCurrentIndex(1);
    frame->AddLine();
    // Written through the grid's model, as an edit in the cell would be: column 5 of the first
    // line, counted from zero, receives the number of cards.
    frame->dgCardApply()->model()->setData(frame->dgCardApply()->model()->index(0, 5), QStringLiteral("2"));
    TModalScript overlays({PickSampleUser(SampleUser::LiSi)});
    frame->PickDepManager();
    TLumoPromptScript prompts;
    frame->acSubmit()->trigger();
    const QStringList messages = prompts.Messages();
    [&] { QCOMPARE(messages, QStringList{QStringLiteral("提交成功")}); }();
    // An empty result has no apply id and zeros for card use and type.
    if (QTest::currentTestFailed())
        return {};
    // Use and type are read from the line just filed, so callers need not know which defaults the
    // frame chose.
    return {frame->ApplyId(), int(frame->mtCardApply()->AsInteger(0, QStringLiteral("card_use_id"))),
            int(frame->mtCardApply()->AsInteger(0, QStringLiteral("card_type_id")))};
}

std::unique_ptr<TCardApplyFrame> OpenCardApplication(TDevServerFrames& ABench, const QString& AApplyId,
                                                     TLumoApplyMode AMode, int AStep, TLumoCardApplyType AType) {
    auto* context = new TCardApplyFrameContext(AApplyId, AMode, AStep, aemRemain);
    context->SetCardApplyType(AType);
    context->SetFreeOnRelease(true);
    return ABench.Open<TCardApplyFrame>(context);
}

QStringList SubmitWithHiddenCeo(TDevServerFrames& ABench) {
    auto frame = OpenCardApplication(ABench, QStringLiteral("HC-GF-20260106-D"), amEdit, 1, catPersonCardproductApply);
    frame->resize(1100, 800);
    frame->show();
    frame->UpdateUI();
    [&] {
        QCOMPARE(frame->bedtManager()->text(), QStringLiteral("zhouba"));
        // Looked up by its stored value, so the test does not depend on the order of the entries.
        // findData gives -1 when the entry is absent.
        const int inside = frame->cbCardUse()->findData(int(gduInsideAuthorized));
        QVERIFY(inside >= 0);
        frame->cbCardUse()->setCurrentIndex(inside);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is raised by hand to run the frame's handler.
        emit frame->cbCardUse()->activated(inside);
        frame->UpdateUI();
        QCOMPARE(frame->bedtManager()->text(), QStringLiteral("(无)"));
    }();
    // A marked entry instead of an empty list, so the caller cannot take a failed switch for a
    // submit without prompts.
    if (QTest::currentTestFailed())
        return {QStringLiteral("(not switched)")};
    return ClickToolButton(frame.get(), QStringLiteral("提交"));
}
