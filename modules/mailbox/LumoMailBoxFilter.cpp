/*
 * Turns one set of mailbox filter inputs into two forms: a condition record with typed fields, and
 * an SQL-style condition text. SearchConditionInfo builds the record and takes the mailbox type
 * into account, while SearchFingerprint builds the text from the inputs and a user id alone. Both
 * resolve the state text through ApplyStateOfText, and the fixed lists supply the texts and
 * numbers of the choices. Nothing is stored between calls.
 */
#include "modules/mailbox/LumoMailBoxFilter.h"

#include "core/transport/query/LumoQueryUtils.h"

namespace LumoMailBoxFilter {

namespace {

QString LikePiece(const QString& AField, const QString& AValue) {
    // Both values go in through one arg call, so a "%1" typed by the user stays text and is not
    // replaced. Field topic with value abc gives topic like '%abc%'.
    return QStringLiteral("%1 like '%2'").arg(AField, QLatin1Char('%') + AValue + QLatin1Char('%'));
}

QString KindPiece(const TMailFilterInput& AInput) {
    QString piece = QStringLiteral("%1 = %2").arg(QStringLiteral("apply_type_id")).arg(AInput.ApplyType);
    // Only the card application and the card return have sub-kinds.
    if (AInput.ApplyType == atCardApply || AInput.ApplyType == atReturnApply)
        piece = LumoQueryUtils::AndCondition(
            piece, QStringLiteral("%1 = %2").arg(QStringLiteral("apply_child_type")).arg(AInput.ApplyChildType));
    return piece;
}

QString StatePiece(int AState) {
    // The in-approval state covers two stored ids, 2 and 1; any other state lists only itself.
    if (AState == asInApproval)
        return QStringLiteral("%1 in (%2, %3)").arg(QStringLiteral("apply_state_id")).arg(2).arg(1);
    return QStringLiteral("%1 in (%2)").arg(QStringLiteral("apply_state_id")).arg(AState);
}

QString MyApprovalPiece(int AChoice, int AUserId) {
    // The choices follow the order of MyApprovalTexts, as do the cases in ProcessStates, so all
    // three must change together.
    switch (AChoice) {
    case 0:
        return QStringLiteral(" wf_user_id = %1 ").arg(AUserId);
    case 1:
        return QStringLiteral(" wf_user_id is null and apply_state_id <> 5 ");
    case 2:
        // In SQL a null wf_user_id does not satisfy <>, so rows without a user drop out here;
        // choice 1 picks those up.
        return QStringLiteral(" wf_user_id <> %1 ").arg(AUserId);
    case 3:
        return QStringLiteral(" apply_state_id  = 5 ");
    default:
        return {};
    }
}

} // namespace

QList<TMailApplyTypeItem> ApplyTypeItems() {
    // The first number alone does not identify an entry: 0 occurs three times and 2 twice, told
    // apart by the second number.
    return {
        {QStringLiteral("分支加密锁申请"), 0, 0},
        {QStringLiteral("个人销售类加密锁申请"), 0, 1},
        {QStringLiteral("个人非销售类加密锁申请"), 0, 2},
        {QStringLiteral("增删产品申请"), 1, 0},
        {QStringLiteral("交接锁申请"), 3, 0},
        {QStringLiteral("退锁申请"), 2, 0},
        {QStringLiteral("大客户退锁"), 2, 1},
        {QStringLiteral("丢锁申请"), 4, 0},
        {QStringLiteral("申请国外云账号及产品"), 5, 0},
        {QStringLiteral("申请国内云账号及产品"), 7, 0},
        {QStringLiteral("交接客户账号"), 6, 0},
        {QStringLiteral("申请试用授权活动"), 8, 0},
    };
}

QStringList ApplyStateTexts() {
    return {QStringLiteral("已结案_同意"), QStringLiteral("审批中"), QStringLiteral("已结案_拒绝"),
            QStringLiteral("已结案_撤回")};
}

int ApplyStateOfText(const QString& AText) {
    // Paired by position with ApplyStateTexts: the third text, "已结案_拒绝", has index 2 and yields 4.
    // A text added there needs its number here, or the loop reads past the array.
    static const int states[] = {3, 2, 4, 5};
    const QStringList texts = ApplyStateTexts();
    for (int i = 0; i < texts.size(); ++i)
        if (texts.at(i).compare(AText, Qt::CaseInsensitive) == 0)
            return states[i];
    // Also the result for an empty text; SearchFingerprint then adds no state condition.
    return -1;
}

QStringList MyApprovalTexts() {
    return {QStringLiteral("已审批"), QStringLiteral("未审批"), QStringLiteral("他人已审批"),
            QStringLiteral("申请人已撤回")};
}

TTLumoProcessStateTypeSet ProcessStates(TLumoMailType AMailType, int AMyApproval) {
    // A choice from 0 to 3 decides alone, whatever the mailbox; the mailbox sets the states only
    // when no such choice is made.
    switch (AMyApproval) {
    case 0:
        return {pstApprovalAgree, pstApprovalReject};
    case 1:
        return {pstInApproval};
    case 2:
        return {pstApprovedByOther};
    case 3:
        return {pstApprovedByRevoked};
    default:
        break;
    }
    switch (AMailType) {
    case mtInBox:
        return {pstInApproval, pstApprovalAgree, pstApprovalReject, pstApprovedByOther, pstApprovedByRevoked};
    case mtOriginalBox:
        return {pstSubmit};
    case mtDraftBox:
        return {pstTempStore};
    case mtNotificationBox:
        break;
    }
    return {};
}

TLumoMailInfoSearchConditionInfo SearchConditionInfo(TLumoMailType AMailType, const TMailFilterInput& AInput) {
    TLumoMailInfoSearchConditionInfo info;
    info.MailTopic = AInput.Topic;
    info.ApplyCode = AInput.Code;
    info.ApplyType = AInput.ApplyType;
    // A negative type means no type is selected, so a leftover child type is dropped.
    info.ApplyChildType = AInput.ApplyType < 0 ? 0 : AInput.ApplyChildType;
    info.ApplyState = ApplyStateOfText(AInput.ApplyStateText);
    info.ProcessStateList = ProcessStates(AMailType, AInput.MyApproval);
    info.ApplyApplicant = AInput.Applicant;
    if (AInput.HasRange) {
        info.MailCreateBeginDate = AInput.BeginTime.ToWireText();
        // The popup hands over calendar days; the end day counts whole, as in the fingerprint.
        info.MailCreateEndDate =
            LumoQueryUtils::FormatQueryDate(AInput.EndTime.DateOnly()) + QStringLiteral(" 23:59:59");
    }
    return info;
}

QString SearchFingerprint(const TMailFilterInput& AInput, int AUserId) {
    using LumoQueryUtils::AndCondition;
    QString result;
    if (const QString topic = AInput.Topic.trimmed(); !topic.isEmpty())
        result = AndCondition(result, LikePiece(QStringLiteral("topic"), topic));
    if (const QString code = AInput.Code.trimmed(); !code.isEmpty())
        result = AndCondition(result, LikePiece(QStringLiteral("code"), code));
    // Zero is a real type in ApplyTypeItems, so only negative values skip the condition.
    if (AInput.ApplyType >= 0)
        result = AndCondition(result, KindPiece(AInput));
    if (const int state = ApplyStateOfText(AInput.ApplyStateText); state >= 0)
        result = AndCondition(result, StatePiece(state));
    // Joined without a check: a choice outside 0 to 3 hands AndCondition an empty piece.
    result = AndCondition(result, MyApprovalPiece(AInput.MyApproval, AUserId));
    if (const QString applicant = AInput.Applicant.trimmed(); !applicant.isEmpty())
        result = AndCondition(result, LikePiece(QStringLiteral("applior_name"), applicant));
    if (AInput.HasRange)
        result = AndCondition(result,
                              QStringLiteral("%1 between '%2' and '%3'")
                                  .arg(QStringLiteral("create_time"), LumoQueryUtils::FormatQueryDate(AInput.BeginTime),
                                       LumoQueryUtils::FormatQueryDate(AInput.EndTime) + QStringLiteral(" 23:59:59")));
    return result;
}

} // namespace LumoMailBoxFilter
