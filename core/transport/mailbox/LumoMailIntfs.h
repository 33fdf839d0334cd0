#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

#include <QStringList>

// Requests and replies of the current API's mailbox.
namespace LumoDataIntfsNew {

// The process states travel as one text of ordinals, each followed by ",".
class TLumoGetMailInfomationRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetMailInfomationRequest, TLumoBaseRequest,
        (int, UserId),
        (TLumoMailType, MailType),
        (int, CurrentPage),
        (int, RecordCountPerPage),
        (QString, MailTopic),
        (QString, MailCreateBeginDate),
        (QString, MailCreateEndDate),
        (QString, ApplyCode),
        (int, ApplyType),
        (int, ApplyChildType),
        (QString, ApplyApplicant),
        (int, ApplyState),
        (QString, ProcessStateList),
        (QString, ApplyCreateBeginDate),
        (QString, ApplyCreateEndDate))
public:
    void LoadProcessStateList(const QStringList& AStates);
    void SaveProcessStateList(QStringList& AStates) const;
};

class TLumoGetMailInfomationResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetMailInfomationResponse, TLumoBaseResponse,
        (TLumoObjectList<TLomuMailSearchData>, DataList, "dataList"),
        (int, RecordCount),
        (int, NotApprovalCount))
};

class TLumoSetMailReadedRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoSetMailReadedRequest, TLumoBaseRequest,
        (int, MailID))
};

class TLumoSetMailReadedResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoSetMailReadedResponse, TLumoBaseResponse,
        (bool, Result))
};

// The ids travel as one comma-delimited text.
class TLumoDeleteMailByIdsRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoDeleteMailByIdsRequest, TLumoBaseRequest,
        (QString, Ids),
        (TLumoMailType, MailType))
public:
    void LoadMailIds(const QStringList& AIds);
    void SaveMailIds(QStringList& AIds) const;
};

class TLumoDeleteMailByIdsResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoDeleteMailByIdsResponse, TLumoBaseResponse,
        (bool, Result))
};

} // namespace LumoDataIntfsNew
