#pragma once

#include "core/transport/apply/LumoFormApplyContexts.h"
#include "core/transport/apply/LumoFormApplyOperations.h"
#include "core/transport/client/LumoBaseClient.h"
#include "core/transport/query/LumoDeletedCardsProductsContext.h"
#include "platform/memtable/MemTableEh.h"

#include <QList>
#include <QString>

// The older application manager: the same operations on the same paths, sent through the older
// API's client (its server and base path, the token in "Access-Token" and in the body). Nothing in
// the system creates it; it is kept for the records it declares and as the older API's twin.
namespace LumoFormApplyManager {

using LumoFormApplyManagerNew::TLumoAccountApplyContext;
using LumoFormApplyManagerNew::TLumoAccountHandOverContext;
using LumoFormApplyManagerNew::TLumoActivityApplyContext;
using LumoFormApplyManagerNew::TLumoApplyStateContext;
using LumoFormApplyManagerNew::TLumoCardApplyCardsContext;
using LumoFormApplyManagerNew::TLumoCardApplyCardsItemContext;
using LumoFormApplyManagerNew::TLumoCardProductsContext;
using LumoFormApplyManagerNew::TLumoCustomerAssetApplyContext;
using LumoFormApplyManagerNew::TLumoHandCardApplyContext;
using LumoFormApplyManagerNew::TLumoProductOperaterApplyContext;
using LumoFormApplyManagerNew::TLumoReturnCardApplyContext;
// What the deleted-card query returns.
using ::TLumoDeletedCardsProductsContext;

// The card application as the older API knows it: no cost attribution and no card flag.
using TLumoCardApplyContext = LumoFormApplyManagerNew::TLumoCardApplyBaseContext;

// Loading passes "NextApproverIds" into the state record unchanged. The approval step and the
// withdrawal catch nothing.
class TLumoFormApplyManager : public TLumoFormApplyOperations<TLumoBaseClient, TLumoCardApplyContext, false> {
public:
    explicit TLumoFormApplyManager(const QString& AServerAddress = {}, const QString& ABaseURL = {});

    // An approval step as the session user, without extend data; AErrorMessage receives the
    // reply's "ErrorMessage", or a failure text when a refusal comes without one.
    bool PostWorkFlowStatus(TLumoApplyType AApplyType, const QString& AApplyId, TLumoWorkFlowType AWorkFlowType,
                            int AApproverNum, const QString& ARemark, TLumoActionType AAction, QString& AErrorMessage);
    // A withdrawal that names the step limit instead of the user.
    bool RevokeApplyForm(TLumoApplyType AApplyType, const QString& AApplyId, TLumoWorkFlowType AWorkFlowType,
                         int ACanRevokeRoleApproverNum, QString& AErrorMessage);
    // The reply's table text is appended to the dataset, field by field by name.
    bool GetApplyFormDetails(const QList<TLumoApplyFormInfo>& AApplyFormInfos, platform::TMemTableEh& ADataSet);
    // Marks a mail as read: a POST to "apply/readed".
    bool SetMailReadedState(int AMailID);
};

} // namespace LumoFormApplyManager
