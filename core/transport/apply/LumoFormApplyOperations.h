#pragma once

#include "core/transport/apply/LumoFormApplyContexts.h"

#include <QList>
#include <QString>

// The operations on application forms that both application managers offer in the same form,
// over either base client: filing, loading, the distributed cards of a card application, the id
// of a form by its number and the withdrawal limit. Each operation is one POST to a path beginning
// "api/v1/apply/".
//
// They catch nothing: "Connect Failed", server failures (ELumoException with the server's message
// and code) and failures below HTTP leave them as exceptions, and out values are then empty. A
// reply without "Result" gives False.
//
// The identity the server acts on is always the session's signed-in user: filing sends the session
// user as creator (card, account, customer-asset and activity applications) and as applicant of
// the kinds whose applicant is never chosen (a branch card application, product, return-card,
// hand-card, lost-card applications and account hand-overs).
//
// TCardApplyContext is the manager's card-application record; ACleanApproverIds tells whether
// the state record's "NextApproverIds" loses its blanks and brackets.
template <class TClient, class TCardApplyContext, bool ACleanApproverIds>
class TLumoFormApplyOperations : public TClient {
public:
    using TClient::TClient;

    // Filing. Each answers the reply's "Result"; out values are emptied first.
    bool CardApply(const TCardApplyContext& AContext, QString& ACardApplyId);
    bool ProductOperaterApply(const LumoFormApplyManagerNew::TLumoProductOperaterApplyContext& AContext);
    bool ReturnCardApply(const LumoFormApplyManagerNew::TLumoReturnCardApplyContext& AContext);
    bool HandCardApply(const LumoFormApplyManagerNew::TLumoHandCardApplyContext& AContext);
    bool AccountApply(const LumoFormApplyManagerNew::TLumoAccountApplyContext& AContext, QString& AAccountApplyId);
    bool CustomerAssetApply(const LumoFormApplyManagerNew::TLumoCustomerAssetApplyContext& AContext,
                            QString& ACustomerAssetApplyId);
    bool ActivityApply(const LumoFormApplyManagerNew::TLumoActivityApplyContext& AContext, QString& AActivityApplyId);
    bool AccountHandOver(const LumoFormApplyManagerNew::TLumoAccountHandOverContext& AContext,
                         QString& AAccountHandOverId);
    bool ReceiveAccountHandOver(const QString& AApplyId);
    bool CardApplyApproval(const LumoFormApplyManagerNew::TLumoCardApplyCardsContext& AContext,
                           TLumoApplyType AApplyType, bool& ACardDistributedByOthers, bool& ACardApplyConductedByOthers,
                           bool& ACardApplyRevoked);
    bool SetReturnCardApplyCardState(const QString& AApply, const QList<TLumoCardInfo>& ACardInfos);

    // Loading. Both records are reset first; the reply's "Result" is answered. Card, account,
    // customer-asset and activity forms are filled only when "Result" is true (the records stay
    // empty otherwise); the other kinds are filled as the reply comes.
    bool GetCardApply(const QString& ACardApplyId, TCardApplyContext& AContext,
                      LumoFormApplyManagerNew::TLumoApplyStateContext& AStateContext);
    bool GetProductOperaterApply(const QString& ACardApplyId,
                                 LumoFormApplyManagerNew::TLumoProductOperaterApplyContext& AContext,
                                 LumoFormApplyManagerNew::TLumoApplyStateContext& AStateContext);
    bool GetReturnCardApply(const QString& ACardApplyId, LumoFormApplyManagerNew::TLumoReturnCardApplyContext& AContext,
                            LumoFormApplyManagerNew::TLumoApplyStateContext& AStateContext);
    bool GetHandCardApply(const QString& ACardApplyId, LumoFormApplyManagerNew::TLumoHandCardApplyContext& AContext,
                          LumoFormApplyManagerNew::TLumoApplyStateContext& AStateContext);
    bool GetAccountApply(const QString& AAcountApplyId, LumoFormApplyManagerNew::TLumoAccountApplyContext& AContext,
                         LumoFormApplyManagerNew::TLumoApplyStateContext& AStateContext);
    bool GetAccountHandOver(const QString& AApplyId,
                            LumoFormApplyManagerNew::TLumoAccountHandOverContext& AAccountHandOverContext,
                            LumoFormApplyManagerNew::TLumoApplyStateContext& AApplyStateContext);
    bool GetCustomerAssetApply(const QString& ACustomerAssetApplyId,
                               LumoFormApplyManagerNew::TLumoCustomerAssetApplyContext& AContext,
                               LumoFormApplyManagerNew::TLumoApplyStateContext& AStateContext);
    bool GetActivityApply(const QString& AActivityApplyId, LumoFormApplyManagerNew::TLumoActivityApplyContext& AContext,
                          LumoFormApplyManagerNew::TLumoApplyStateContext& AStateContext);
    // The cards distributed to the lines of a card application; filled only when "Result" is true.
    bool GetCardApplyApproval(const QString& ACardApplyId,
                              LumoFormApplyManagerNew::TLumoCardApplyCardsContext& AContext);

    // AApplyId receives "ApplyId" only when "Result" is true.
    bool GetApplyIdByFormNumber(TLumoApplyType AApplyType, const QString& AFormNumber, QString& AApplyId);
    // The approval step up to which the owner may still withdraw a form of that workflow type,
    // whatever "Result" says.
    bool GetRevokeRoleApproverNum(TLumoWorkFlowType AWorkFlowType, int& ACanRevokeRoleApproverNum);
};
