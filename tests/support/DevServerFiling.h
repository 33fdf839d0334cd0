#pragma once

#include "tests/support/DevServerSession.h"

#include <QString>

// The signed-in user hands every card he holds over as a person files it in 交接锁申请: the cards
// picked with the title check box, lisi named department manager and qianyi receiver, a reason
// typed, 提交 clicked. The filed form's apply id; empty, with the test failed, when it was not
// filed with all ACards cards.
QString FileHandOverToQianYi(TDevServerFrames& ABench, int ACards);
