#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

// The mailbox filter: the lists the user chooses from, the filter record sent with a page query
// and the fingerprint that tells whether the filter changed since the last query.
namespace LumoMailBoxFilter {

// One entry of the kind list: its text and the apply type and child type it stands for.
struct TMailApplyTypeItem {
    QString Name;
    int ApplyType = 0;
    int ApplyChildType = 0;
};

// The kinds, in the order the list shows them.
QList<TMailApplyTypeItem> ApplyTypeItems();
// The state texts, in list order, and the state a text stands for (matched without regard to
// case); -1 for any other text.
QStringList ApplyStateTexts();
int ApplyStateOfText(const QString& AText);
// "已审批", "未审批", "他人已审批", "申请人已撤回": the my-approval choices 0 to 3.
QStringList MyApprovalTexts();

// What the user has chosen; -1 or empty where nothing is chosen.
struct TMailFilterInput {
    QString Topic;
    QString Code;
    int ApplyType = -1;
    int ApplyChildType = 0;
    QString ApplyStateText;
    int MyApproval = -1;
    QString Applicant;
    bool HasRange = false;
    platform::TDateTime BeginTime;
    platform::TDateTime EndTime;
};

// The process states a page query asks for: those of the my-approval choice, or the box's own
// set when nothing is chosen.
TTLumoProcessStateTypeSet ProcessStates(TLumoMailType AMailType, int AMyApproval);
// The record GetMailInformation sends.
TLumoMailInfoSearchConditionInfo SearchConditionInfo(TLumoMailType AMailType, const TMailFilterInput& AInput);
// The filter's fingerprint (never sent); AUserId is the signed-in user's id.
QString SearchFingerprint(const TMailFilterInput& AInput, int AUserId);

} // namespace LumoMailBoxFilter
