#pragma once

#include "core/transport/apply/LumoApplyExtendData.h"
#include "core/transport/apply/LumoFormApplyContexts.h"
#include "core/transport/apply/LumoFormApplyOperations.h"
#include "core/transport/client/LumoBaseClientNew.h"
#include "platform/memtable/MemTableEh.h"

#include <QList>
#include <QString>

namespace LumoFormApplyManagerNew {

// Every operation of the current API on application forms: filing (store as draft or submit),
// loading, approval steps, withdrawal, workflow status, and the look-ups and statistics that
// belong to forms. Each operation is one POST to a path beginning "api/v1/apply/". The operations
// that the older manager shares, and the rules they follow, are those of TLumoFormApplyOperations.
class TLumoFormApplyNewManager : public TLumoFormApplyOperations<TLumoBaseNewClient, TLumoCardApplyContext, true> {
public:
    explicit TLumoFormApplyNewManager(const QString& AServerAddress = {}, int AServerPort = 0,
                                      const QString& ABaseURL = {});

    // Lost cards, filed in the session user's name and loaded as the reply comes.
    bool LostCardApply(const TLumoLostCardApplyContext& AContext, bool& bLostCardApplySubmitted);
    bool GetLostCardApply(const QString& ACardApplyId, TLumoLostCardApplyContext& AContext,
                          TLumoApplyStateContext& AStateContext);

    // Approval step as the session user. Never raises: a failure answers False with its message
    // ("未知错误" for a failure that is not the server's); the server codes "1015" and "1042"
    // count as success. A remark above 500 characters is refused without a request.
    bool PostWorkFlowStatus(TLumoApplyType AApplyType, const QString& AApplyId, TLumoWorkFlowType AWorkFlowType,
                            int AApproverNum, const QString& ARemark, TLumoActionType AAction, TLumoWireObject* AData,
                            QString& AErrorMessage);
    // Withdrawal as the session user. Never raises; as PostWorkFlowStatus without the codes.
    bool RevokeApplyForm(TLumoApplyType AApplyType, const QString& AApplyId, TLumoWorkFlowType AWorkFlowType,
                         QString& AErrorMessage);

    // Look-ups and statistics. The dataset operations empty ADataSet first.
    bool GetApplyFormDetails(const QList<TLumoApplyFormInfo>& AApplyFormInfos, platform::TMemTableEh& ADataSet);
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
// The server's message, or the failure text when it sent none: a failure is never silent.
inline QString FailureText(const QString& AServerMessage, const QString& AFallback) {
    return AServerMessage.isEmpty() ? AFallback : AServerMessage;
}
} // namespace LumoApplyTexts

} // namespace LumoFormApplyManagerNew
