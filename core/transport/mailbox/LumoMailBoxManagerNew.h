#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/transport/client/LumoBaseClientNew.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/memtable/MemTableEh.h"

#include <QString>
#include <QStringList>

// The current API's mailbox: one page of one box's mails under a filter, marking a mail read,
// deleting mails. Failures pass through as exceptions.
class TLumoMailBoxManagerNew : public TLumoBaseNewClient {
public:
    explicit TLumoMailBoxManagerNew(const QString& AServerAddress = {}, int AServerPort = 0,
                                    const QString& ABaseURL = {});

    // One page of mails into ADataSet (emptied first, once the reply is complete; a failed call
    // leaves table and counts as they were). Columns: "topic", "code", "readed" (1 or 0),
    // "create_time", "apply_type_id", "apply_id", "workflow_num", "id", "apply_state_id",
    // "next_approval_names", "applior_name", "process_state", "workflow_type", "apply_child_type".
    void GetMailInformation(int AUserId, TLumoMailType AMailType, int ACurrentPage, int ARecordCountPerPage,
                            const TLumoMailInfoSearchConditionInfo& AConditionInfo, platform::TMemTableEh& ADataSet,
                            int& ARecordCount, int& ANotApprovalCount);
    bool SetMailReadedState(int AMailID);
    // The ids travel joined by "," (an id holding a blank, comma or quote is quoted).
    bool DeleteMailByIds(const QStringList& AIds, TLumoMailType AMailType);
};
