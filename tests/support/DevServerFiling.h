#pragma once

#include "tests/support/DevServerSession.h"

#include <QString>

#include <memory>

class TCardApplyFrame;

// The signed-in user hands every card he holds over as a person files it in 交接锁申请: the cards
// picked with the title check box, lisi named department manager and qianyi receiver, a reason
// typed, 提交 clicked. The filed form's apply id; empty, with the test failed, when it was not
// filed with all ACards cards.
QString FileHandOverToQianYi(TDevServerFrames& ABench, int ACards);

// The signed-in user files a personal sales card application of one line of two cards, lisi
// named department manager, as a person files it in 个人销售类加密锁申请. The form's apply id and
// the line's card use and type; an empty id, with the test failed, when it was not filed.
struct TFiledCardApplication {
    QString ApplyId;
    int CardUse = 0;
    int CardType = 0;
};
TFiledCardApplication FileCardApplication(TDevServerFrames& ABench);
// The card application AApplyId of kind AType (a personal sales one unless told) opened in AMode
// at approval step AStep.
std::unique_ptr<TCardApplyFrame> OpenCardApplication(TDevServerFrames& ABench, const QString& AApplyId,
                                                     TLumoApplyMode AMode, int AStep,
                                                     TLumoCardApplyType AType = catPersonCardApply);

// The signed-in zhangsan opens his stored 外部体验锁 form HC-GF-20260106-D, which names zhouba as
// 分管领导, switches it to 内部试用锁 (the manager then reads "(无)", its id still in the form) and
// clicks 提交, as a person does in 个人非销售类加密锁申请. The prompts 提交 raised; the test fails
// when the draft does not name zhouba or the manager is not hidden.
QStringList SubmitWithHiddenCeo(TDevServerFrames& ABench);
