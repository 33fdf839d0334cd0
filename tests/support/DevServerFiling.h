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
// The personal sales card application AApplyId opened in AMode at approval step AStep.
std::unique_ptr<TCardApplyFrame> OpenCardApplication(TDevServerFrames& ABench, const QString& AApplyId,
                                                     TLumoApplyMode AMode, int AStep);
