/*
 * Translates mailbox calls into requests of the current API and their replies into table rows,
 * counts or a plain result. Each method fills a local request, posts it and reads a local
 * response, so nothing is kept between calls. The caller's table and counts are touched only after
 * Post has returned, because Post throws on failure.
 */
#include "core/transport/mailbox/LumoMailBoxManagerNew.h"

#include "core/transport/mailbox/LumoMailIntfs.h"
#include "core/transport/query/LumoReplyTable.h"

using namespace LumoDataIntfsNew;

TLumoMailBoxManagerNew::TLumoMailBoxManagerNew(const QString& AServerAddress, int AServerPort, const QString& ABaseURL)
    : TLumoBaseNewClient(AServerAddress, AServerPort, ABaseURL) {}

// The filter's fields are copied as they are, without checks on dates or page numbers. Only the
// set of process states needs converting, first to ordinals and then to one text.
void TLumoMailBoxManagerNew::GetMailInformation(int AUserId, TLumoMailType AMailType, int ACurrentPage,
                                                int ARecordCountPerPage,
                                                const TLumoMailInfoSearchConditionInfo& AConditionInfo,
                                                platform::TMemTableEh& ADataSet, int& ARecordCount,
                                                int& ANotApprovalCount) {
    TLumoGetMailInfomationRequest request;
    TLumoGetMailInfomationResponse response;
    request.SetUserId(AUserId);
    request.SetMailType(AMailType);
    request.SetCurrentPage(ACurrentPage);
    request.SetRecordCountPerPage(ARecordCountPerPage);
    request.SetMailTopic(AConditionInfo.MailTopic);
    request.SetMailCreateBeginDate(AConditionInfo.MailCreateBeginDate);
    request.SetMailCreateEndDate(AConditionInfo.MailCreateEndDate);
    request.SetApplyCode(AConditionInfo.ApplyCode);
    request.SetApplyType(AConditionInfo.ApplyType);
    request.SetApplyChildType(AConditionInfo.ApplyChildType);
    request.SetApplyApplicant(AConditionInfo.ApplyApplicant);
    request.SetApplyState(AConditionInfo.ApplyState);
    request.SetApplyCreateBeginDate(AConditionInfo.ApplyCreateBeginDate);
    request.SetApplyCreateEndDate(AConditionInfo.ApplyCreateEndDate);
    QStringList states;
    // Walks the enumeration from 0, so the ordinals come out ascending whatever the order of
    // selection, and the values must run without gaps. A set holding ordinals 0 and 2 gives "0"
    // and "2", sent as "0,2,"; an empty set sends an empty text.
    for (int ordinal = 0; ordinal < LumoEnumCount<TLumoProcessStateType>; ++ordinal) {
        if (AConditionInfo.ProcessStateList.Contains(static_cast<TLumoProcessStateType>(ordinal)))
            states.append(QString::number(ordinal));
    }
    request.LoadProcessStateList(states);
    Post(QStringLiteral("api/v1/mail/search"), request, response);

    // Every column filled in the loop below is named here; a new column needs an entry in both
    // places.
    TLumoReplyTable rows(ADataSet, {"topic", "code", "readed", "create_time", "apply_type_id", "apply_id",
                                    "workflow_num", "id", "apply_state_id", "next_approval_names", "applior_name",
                                    "process_state", "workflow_type", "apply_child_type"});
    rows.Begin();
    // Rows keep the reply's order. Several columns differ in name from the property they take:
    // "apply_type_id" holds ApplyType, and "process_state" holds UserProcessState.
    for (const TLomuMailSearchData& mail : response.DataList()) {
        rows.Append();
        rows.Text("topic", mail.Topic());
        rows.Text("code", mail.Code());
        rows.Integer("readed", mail.Readed() ? 1 : 0);
        rows.Text("create_time", mail.CreateTime());
        rows.Integer("apply_type_id", mail.ApplyType());
        rows.Text("apply_id", mail.ApplyId());
        rows.Integer("workflow_num", mail.WorkFlowNum());
        rows.Text("id", mail.Id());
        rows.Integer("apply_state_id", mail.ApplyState());
        rows.Text("next_approval_names", mail.NextApprovalNames());
        rows.Text("applior_name", mail.AppliorName());
        rows.Integer("process_state", mail.UserProcessState());
        rows.Integer("workflow_type", mail.WorkFlowType());
        rows.Integer("apply_child_type", mail.ApplyChildType());
    }
    rows.End();
    // Both counts come from the reply's own fields, not from the number of rows added, so they
    // need not equal the size of this page.
    ARecordCount = response.RecordCount();
    ANotApprovalCount = response.NotApprovalCount();
}

// False means that the server answered normally with a false Result; a failed call throws instead.
// The same holds for DeleteMailByIds.
bool TLumoMailBoxManagerNew::SetMailReadedState(int AMailID) {
    TLumoSetMailReadedRequest request;
    TLumoSetMailReadedResponse response;
    request.SetMailID(AMailID);
    Post(QStringLiteral("api/v1/mail/readed"), request, response);
    return response.Result();
}

// An empty list is not caught here: the request is still sent, with an empty id text. Ids "7" and
// "8" travel as "7,8".
bool TLumoMailBoxManagerNew::DeleteMailByIds(const QStringList& AIds, TLumoMailType AMailType) {
    TLumoDeleteMailByIdsRequest request;
    TLumoDeleteMailByIdsResponse response;
    request.LoadMailIds(AIds);
    request.SetMailType(AMailType);
    Post(QStringLiteral("api/v1/mail/delete"), request, response);
    return response.Result();
}
