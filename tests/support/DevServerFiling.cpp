#include "tests/support/DevServerFiling.h"

#include "modules/apply/HandCardFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoPrompt.h"
#include "tests/support/forms/ModalScript.h"

#include <QAction>
#include <QtTest>

QString FileHandOverToQianYi(TDevServerFrames& ABench, int ACards) {
    auto frame = ABench.Open<THandCardFrame>();
    TModalScript overlays({PickAllOwnCards, PickSampleUser(SampleUser::LiSi), PickSampleUser(SampleUser::QianYi)});
    frame->AddCards();
    frame->PickDepartmentManager();
    frame->PickHandler();
    frame->mmoReasonContent()->setPlainText(QStringLiteral("岗位调整"));
    TLumoPromptScript prompts;
    frame->acSubmit()->trigger();
    const int cards = frame->mtCards()->RecordCount();
    const QStringList messages = prompts.Messages();
    [&] {
        QCOMPARE(cards, ACards);
        QCOMPARE(messages, QStringList{QStringLiteral("提交成功")});
        QVERIFY(overlays.Done());
    }();
    return QTest::currentTestFailed() ? QString() : frame->ApplyId();
}
