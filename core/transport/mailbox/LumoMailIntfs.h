#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

#include <QStringList>

// Requests and replies of the current API's mailbox.
namespace LumoDataIntfsNew {

// The process states travel as one text of ordinals, each followed by ",".
class TLumoGetMailInfomationRequest : public TLumoBaseRequest {
    // clang-format off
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
    // clang-format on
public:
    void LoadProcessStateList(const QStringList& AStates);
    void SaveProcessStateList(QStringList& AStates) const;
};

class TLumoGetMailInfomationResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetMailInfomationResponse, TLumoBaseResponse,
        (TLumoObjectList<TLomuMailSearchData>, DataList, "dataList"),
        (int, RecordCount),
        (int, NotApprovalCount))
    // clang-format on
};

class TLumoSetMailReadedRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSetMailReadedRequest, TLumoBaseRequest,
        (int, MailID))
    // clang-format on
};

class TLumoSetMailReadedResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSetMailReadedResponse, TLumoBaseResponse,
        (bool, Result))
    // clang-format on
};

// The ids travel as one comma-delimited text.
class TLumoDeleteMailByIdsRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoDeleteMailByIdsRequest, TLumoBaseRequest,
        (QString, Ids),
        (TLumoMailType, MailType))
    // clang-format on
public:
    void LoadMailIds(const QStringList& AIds);
    void SaveMailIds(QStringList& AIds) const;
};

class TLumoDeleteMailByIdsResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoDeleteMailByIdsResponse, TLumoBaseResponse,
        (bool, Result))
    // clang-format on
};

} // namespace LumoDataIntfsNew
