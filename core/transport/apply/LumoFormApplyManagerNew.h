#pragma once

#include "core/transport/apply/LumoApplyExtendData.h"
#include "core/transport/apply/LumoFormApplyContexts.h"
#include "core/transport/client/LumoBaseClientNew.h"
#include "platform/memtable/MemTableEh.h"

#include <QList>
#include <QString>

namespace LumoFormApplyManagerNew {

// Every operation of the current API on application forms: filing (store as draft or submit),
// loading, approval steps, withdrawal, workflow status, and the look-ups and statistics that
// belong to forms. Each operation is one POST to a path beginning "api/v1/apply/".
//
// Unless an operation says otherwise it catches nothing: "Connect Failed", server failures
// (ELumoException with the server's message and code) and failures below HTTP leave it as
// exceptions; out values are then empty. A reply without "Result" gives False.
//
// The identity the server acts on is always the signed-in user of the session: filing sends the
// session user as creator (card, account, customer-asset and activity applications) or as
// applicant (the kinds whose applicant is never chosen), and approval steps and withdrawals act
// as the session user.
class TLumoFormApplyNewManager : public TLumoBaseNewClient {
public:
    explicit TLumoFormApplyNewManager(const QString& AServerAddress = {}, int AServerPort = 0,
                                      const QString& ABaseURL = {});

    // Filing. Each answers the reply's "Result"; out ids are emptied first.
    bool CardApply(const TLumoCardApplyContext& AContext, QString& ACardApplyId);
    bool ProductOperaterApply(const TLumoProductOperaterApplyContext& AContext);
    bool ReturnCardApply(const TLumoReturnCardApplyContext& AContext);
    bool HandCardApply(const TLumoHandCardApplyContext& AContext);
    bool LostCardApply(const TLumoLostCardApplyContext& AContext, bool& bLostCardApplySubmitted);
    bool AccountApply(const TLumoAccountApplyContext& AContext, QString& AAccountApplyId);
    bool CustomerAssetApply(const TLumoCustomerAssetApplyContext& AContext, QString& ACustomerAssetApplyId);
    bool ActivityApply(const TLumoActivityApplyContext& AContext, QString& AActivityApplyId);
    bool AccountHandOver(const TLumoAccountHandOverContext& AContext, QString& AAccountHandOverId);
    bool ReceiveAccountHandOver(const QString& AApplyId);
    bool CardApplyApproval(const TLumoCardApplyCardsContext& AContext, TLumoApplyType AApplyType,
                           bool& ACardDistributedByOthers, bool& ACardApplyConductedByOthers, bool& ACardApplyRevoked);
    bool SetReturnCardApplyCardState(const QString& AApply, const QList<TLumoCardInfo>& ACardInfos);

    // Loading. Both records are reset first; they are filled from the reply and the reply's
    // "Result" is answered. Card, account, customer-asset and activity forms are filled only when
    // "Result" is true (the records stay empty otherwise).
    bool GetCardApply(const QString& ACardApplyId, TLumoCardApplyContext& AContext, TLumoApplyStateContext& AStateContext);
    bool GetProductOperaterApply(const QString& ACardApplyId, TLumoProductOperaterApplyContext& AContext,
                                 TLumoApplyStateContext& AStateContext);
    bool GetReturnCardApply(const QString& ACardApplyId, TLumoReturnCardApplyContext& AContext,
                            TLumoApplyStateContext& AStateContext);
    bool GetHandCardApply(const QString& ACardApplyId, TLumoHandCardApplyContext& AContext,
                          TLumoApplyStateContext& AStateContext);
    bool GetLostCardApply(const QString& ACardApplyId, TLumoLostCardApplyContext& AContext,
                          TLumoApplyStateContext& AStateContext);
    bool GetAccountApply(const QString& AAcountApplyId, TLumoAccountApplyContext& AContext,
                         TLumoApplyStateContext& AStateContext);
    bool GetAccountHandOver(const QString& AApplyId, TLumoAccountHandOverContext& AAccountHandOverContext,
                            TLumoApplyStateContext& AApplyStateContext);
    bool GetCustomerAssetApply(const QString& ACustomerAssetApplyId, TLumoCustomerAssetApplyContext& AContext,
                               TLumoApplyStateContext& AStateContext);
    bool GetActivityApply(const QString& AActivityApplyId, TLumoActivityApplyContext& AContext,
                          TLumoApplyStateContext& AStateContext);
    bool GetCardApplyApproval(const QString& ACardApplyId, TLumoCardApplyCardsContext& AContext);

    // Approval step as the session user. Never raises: a failure answers False with its message
    // ("未知错误" for a failure that is not the server's); the server codes "1015" and "1042"
    // count as success. A remark above 500 characters is refused without a request.
    bool PostWorkFlowStatus(TLumoApplyType AApplyType, const QString& AApplyId, TLumoWorkFlowType AWorkFlowType,
                            int AApproverNum, const QString& ARemark, TLumoActionType AAction,
                            TLumoWireObject* AData, QString& AErrorMessage);
    // Withdrawal as the session user. Never raises; as PostWorkFlowStatus without the codes.
    bool RevokeApplyForm(TLumoApplyType AApplyType, const QString& AApplyId, TLumoWorkFlowType AWorkFlowType,
                         QString& AErrorMessage);

    // Look-ups and statistics. The dataset operations empty ADataSet first.
    bool GetApplyFormDetails(const QList<TLumoApplyFormInfo>& AApplyFormInfos, platform::TMemTableEh& ADataSet);
    bool GetApplyIdByFormNumber(TLumoApplyType AApplyType, const QString& AFormNumber, QString& AApplyId);
    bool GetRevokeRoleApproverNum(TLumoWorkFlowType AWorkFlowType, int& ACanRevokeRoleApproverNum);
    void GetWorkFlowStatus(TLumoApplyType AApplyType, const QString& AApplyId, TLumoWorkFlowType AWorkFlowType,
                           platform::TMemTableEh& ADataSet, QString& ANextApprovalNames, int& ANextApprovalNum);
    TLumoUserUnApprovalInfo LoadUnApproval(int AUserId);
    bool QueryCardApplyInfo(const QString& ACardDeviceNum, QString& ACardApplyFormCode, QString& ACardApplyRemark);
    void QueryCardApplyStatistics(const QString& AApplySubmitBeginTime, const QString& AApplySubmitEndTime,
                                  int APageIndex, int ARecordCountPerPage, platform::TMemTableEh& ADataSet,
                                  int& ARecordCount);
    void QueryCustomerProduct(const QString& ApplyId, const QString& AssetNumber, QList<TLumoProductInfo>& AProducts);
};

// Texts of the approval step and the withdrawal.
namespace LumoApplyTexts {
inline const QString RemarkTooLong = QStringLiteral("备注最大限制为500字以内，请减少备注内容！");
inline const QString UnknownError = QStringLiteral("未知错误");
inline const QString ApprovalSucceeded = QStringLiteral("审批成功");
inline const QString ApprovalFailed = QStringLiteral("审批失败");
inline const QString RevokeSucceeded = QStringLiteral("撤回成功");
inline const QString RevokeFailed = QStringLiteral("撤回失败");
inline constexpr int RemarkMaxLength = 500;
} // namespace LumoApplyTexts

} // namespace LumoFormApplyManagerNew
