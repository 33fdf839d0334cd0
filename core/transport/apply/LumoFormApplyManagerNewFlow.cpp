/*
 * Carries out the approval step, the withdrawal and the look-ups of the current API. The first two
 * turn an exception raised while building, sending or reading the request into a return value and
 * a message, whereas the look-ups let it pass to the caller. The three operations that fill a
 * dataset post first and then share FillTable, which pairs a list of column names with a row
 * function by position. Output parameters other than the dataset are reset before the request, so
 * after a failed call they hold no old values.
 */
#include "core/transport/apply/LumoApplyIdentity.h"
#include "core/transport/apply/LumoApplyLineCopy.h"
#include "core/transport/apply/LumoApplyWorkFlowIntfs.h"
#include "core/transport/apply/LumoFormApplyManagerNew.h"

#include <QVariant>

#include <vector>

using namespace LumoDataIntfs;

namespace LumoFormApplyManagerNew {

using LumoApplyTexts::FailureText;

namespace {

// Server codes with which an approval step counts as done (the server has already recorded it).
bool IsApprovalSuccessCode(const QString& ACode) {
    return ACode == QLatin1String("1015") || ACode == QLatin1String("1042");
}

// Replaces the dataset's rows by one row per item, in reply order; ARowOf gives the values of
// AFields in their order (integers for the integer fields, texts for the rest).
template <class TItem, class TRowOf>
void FillTable(platform::TMemTableEh& ADataSet, const TLumoObjectList<TItem>& AItems,
               std::initializer_list<const char*> AFields, TRowOf ARowOf) {
    // Column names are resolved to indexes once, before any row is touched: a throw during this
    // lookup leaves the dataset's rows as they were, and the loop below needn't search by name for
    // each cell.
    std::vector<int> fields;
    for (const char* name : AFields) {
        fields.push_back(ADataSet.FieldByName(QString::fromLatin1(name)));
    }
    ADataSet.BeginUpdate();
    try {
        // The old rows go only at this point, after the caller's Post has returned, so a failed
        // request leaves the previous table in place. An empty reply list gives an empty table.
        ADataSet.EmptyTable();
        for (const TItem& item : AItems) {
            const QVariantList values = ARowOf(item);
            const int row = ADataSet.AppendRow();
            // Name i belongs to value i, so ARowOf must return at least as many values as there
            // are names. A column added to one list needs its partner at the same position in the
            // other, or the later values land in the wrong columns.
            for (std::size_t i = 0; i < fields.size(); ++i) {
                ADataSet.SetValue(row, fields[i], values.at(static_cast<qsizetype>(i)));
            }
        }
    } catch (...) {
        // Pairs with BeginUpdate on the failure path. Rows appended before the exception stay in
        // the dataset; nothing restores the old ones.
        ADataSet.EndUpdate();
        throw;
    }
    ADataSet.EndUpdate();
}

} // namespace

bool TLumoFormApplyNewManager::PostWorkFlowStatus(TLumoApplyType AApplyType, const QString& AApplyId,
                                                  TLumoWorkFlowType AWorkFlowType, int AApproverNum,
                                                  const QString& ARemark, TLumoActionType AAction,
                                                  TLumoWireObject* AData, QString& AErrorMessage) {
    AErrorMessage.clear();
    // QString counts UTF-16 units, so a character outside the basic plane, such as an emoji,
    // counts as two. A length of 500 is sent, 501 is refused before any request is made.
    if (ARemark.length() > LumoApplyTexts::RemarkMaxLength) {
        AErrorMessage = LumoApplyTexts::RemarkTooLong;
        return false;
    }
    try {
        TLumoPostWorkFlowStatusRequest request;
        TLumoPostWorkFlowStatusResponse response;
        request.SetApplyType(AApplyType);
        request.SetApplyId(AApplyId);
        request.SetUserId(LumoApplyIdentity::SessionUserId());
        request.SetWorkFlowType(AWorkFlowType);
        request.SetRemark(ARemark);
        request.SetAction(AAction);
        request.SetApproverNum(AApproverNum);
        request.SetExtendData(AData);
        Post(QStringLiteral("api/v1/apply/workflow"), request, response);
        if (response.Result()) {
            AErrorMessage = LumoApplyTexts::ApprovalSucceeded;
            return true;
        }
        AErrorMessage = FailureText(response.ErrorMessage(), LumoApplyTexts::ApprovalFailed);
        return false;
    } catch (const ELumoException& e) {
        // The success codes are looked at only when they arrive as an ELumoException; a normal
        // reply with a false Result is a refusal. For code "1015" the method answers true with the
        // exception's message unchanged, even if that is empty, while another code answers false
        // with the message or ApprovalFailed.
        if (IsApprovalSuccessCode(e.ExceptCode())) {
            AErrorMessage = e.Message();
            return true;
        }
        AErrorMessage = FailureText(e.Message(), LumoApplyTexts::ApprovalFailed);
        return false;
    } catch (...) {
        // Anything that isn't an ELumoException ends here, so its own text doesn't reach the user.
        AErrorMessage = LumoApplyTexts::UnknownError;
        return false;
    }
}

bool TLumoFormApplyNewManager::RevokeApplyForm(TLumoApplyType AApplyType, const QString& AApplyId,
                                               TLumoWorkFlowType AWorkFlowType, QString& AErrorMessage) {
    AErrorMessage.clear();
    try {
        TLumoRevokeApplyFormRequest request;
        TLumoRevokeApplyFormResponse response;
        request.SetApplyType(static_cast<int>(AApplyType));
        request.SetApplyId(AApplyId);
        request.SetWorkFlowType(AWorkFlowType);
        request.SetUserId(LumoApplyIdentity::SessionUserId());
        Post(QStringLiteral("api/v1/apply/revokeapplyform"), request, response);
        if (response.Result()) {
            AErrorMessage = LumoApplyTexts::RevokeSucceeded;
            return true;
        }
        AErrorMessage = FailureText(response.ErrorMessage(), LumoApplyTexts::RevokeFailed);
        return false;
    } catch (const ELumoException& e) {
        // No code is checked here: an ELumoException with "1015", which counts as success for an
        // approval step, is a failure for a withdrawal.
        AErrorMessage = FailureText(e.Message(), LumoApplyTexts::RevokeFailed);
        return false;
    } catch (...) {
        AErrorMessage = LumoApplyTexts::UnknownError;
        return false;
    }
}

bool TLumoFormApplyNewManager::GetApplyFormDetails(const QList<TLumoApplyFormInfo>& AApplyFormInfos,
                                                   platform::TMemTableEh& ADataSet) {
    TLumoGetApplyFormDetailsRequestEx request;
    TLumoGetApplyFormDetailsResponseEx response;
    LumoApplyLineCopy::SendApplyForms(AApplyFormInfos, request.FormApplyList());
    Post(QStringLiteral("api/v1/apply/getapplyformdetails"), request, response);
    // Twelve names and twelve values, matched by position: "department_name", the third, takes
    // d.Department(), and "admin_name", the last, takes d.AdminName().
    FillTable(ADataSet, response.DataList(),
              {"code", "user_name", "department_name", "card_use", "card_devicenum", "card_type",
               "estimate_return_time", "apply_type", "apply_state", "customer_name", "license_type", "admin_name"},
              [](const TLumoApplyFormDetailData& d) {
                  return QVariantList{d.Code(),          d.UserName(),     d.Department(),         d.CardUse(),
                                      d.CardDeviceNum(), d.CardType(),     d.EstimateReturnTime(), d.ApplyType(),
                                      d.ApplyState(),    d.CustomerName(), d.LicenseType(),        d.AdminName()};
              });
    return true;
}

void TLumoFormApplyNewManager::GetWorkFlowStatus(TLumoApplyType AApplyType, const QString& AApplyId,
                                                 TLumoWorkFlowType AWorkFlowType, platform::TMemTableEh& ADataSet,
                                                 QString& ANextApprovalNames, int& ANextApprovalNum) {
    // Reset before the request and assigned only after the table is filled, so an exception from
    // either step leaves an empty text and 0.
    ANextApprovalNames.clear();
    ANextApprovalNum = 0;
    TLumoGetWorkFlowRequest request;
    TLumoGetWorkFlowResponse response;
    request.SetApplyType(AApplyType);
    request.SetApplyId(AApplyId);
    request.SetWorkFlowType(AWorkFlowType);
    Post(QStringLiteral("api/v1/apply/getworkflow"), request, response);
    FillTable(ADataSet, response.WorkFlowDataList(),
              {"num", "role_name", "user_id", "process_time", "user_name", "action_name", "remark", "node_flag",
               "action_result"},
              [](const TLomuGetWorkFlowData& d) {
                  return QVariantList{d.WorkFlowNum(), d.RoleName(), d.UserId(),   d.ProcessTime(), d.UserName(),
                                      d.ActionName(),  d.Remark(),   d.NodeFlag(), d.ActionResult()};
              });
    ANextApprovalNames = response.NextApprovalNames();
    ANextApprovalNum = response.NextApprovalNum();
}

TLumoUserUnApprovalInfo TLumoFormApplyNewManager::LoadUnApproval(int AUserId) {
    TLumoLoadUnApprovalRequest request;
    TLumoLoadUnApprovalResponse response;
    request.SetUserId(AUserId);
    Post(QStringLiteral("api/v1/apply/loadunapproval"), request, response);
    // The count is copied into a plain record, so callers don't depend on the wire class.
    TLumoUserUnApprovalInfo info;
    info.NotApprovalCount = response.NotApprovalCount();
    return info;
}

bool TLumoFormApplyNewManager::QueryCardApplyInfo(const QString& ACardDeviceNum, QString& ACardApplyFormCode,
                                                  QString& ACardApplyRemark) {
    ACardApplyFormCode.clear();
    ACardApplyRemark.clear();
    TLumoQueryCardApplyInfoRequest request;
    TLumoQueryCardApplyInfoResponse response;
    request.SetCardDeviceNum(ACardDeviceNum);
    Post(QStringLiteral("api/v1/apply/querycardapplyinfo"), request, response);
    ACardApplyFormCode = response.CardApplyFormCode();
    ACardApplyRemark = response.CardApplyRemark();
    return true;
}

void TLumoFormApplyNewManager::QueryCardApplyStatistics(const QString& AApplySubmitBeginTime,
                                                        const QString& AApplySubmitEndTime, int APageIndex,
                                                        int ARecordCountPerPage, platform::TMemTableEh& ADataSet,
                                                        int& ARecordCount) {
    ARecordCount = 0;
    TLumoQueryCardApplyStatisticsRequestEx request;
    TLumoQueryCardApplyStatisticsResponseEx response;
    // The two bounds travel as the producer approval period, in the text form in which the caller
    // gives them.
    request.SetProducerApprovalBeginTime(AApplySubmitBeginTime);
    request.SetProducerApprovalEndTime(AApplySubmitEndTime);
    request.SetPageIndex(APageIndex);
    request.SetRecordCountPerPage(ARecordCountPerPage);
    Post(QStringLiteral("api/v1/apply/cardapplystatistics"), request, response);
    FillTable(ADataSet, response.CardApplyStatisticsDataList(),
              {"code", "apply_submit_time", "applior_name", "domain_name", "department", "producer_approval_time",
               "card_apply_type", "card_use", "card_type", "card_count"},
              [](const TLumoCardApplyStatisticsData& d) {
                  return QVariantList{d.ApplyCode(),
                                      d.ApplySubmitTime(),
                                      d.ApplicantName(),
                                      d.ApplicantDomainName(),
                                      d.ApplicantDepartment(),
                                      d.ProducerApprovalTime(),
                                      d.CardApplyType(),
                                      d.CardUse(),
                                      d.CardType(),
                                      d.CardCount()};
              });
    // Taken from the reply and not counted from the dataset, which holds just the rows this reply
    // carried for the requested page.
    ARecordCount = response.RecordAmount();
}

void TLumoFormApplyNewManager::QueryCustomerProduct(const QString& ApplyId, const QString& AssetNumber,
                                                    QList<TLumoProductInfo>& AProducts) {
    // Emptied first, so a throw from Post leaves no products of an earlier query; the converted
    // list replaces it as a whole.
    AProducts.clear();
    TLumoQueryCustomerProductRequest request;
    TLumoQueryCustomerProductResponse response;
    request.SetapplyId(ApplyId);
    request.SetassetNum(AssetNumber);
    Post(QStringLiteral("api/v1/apply/querycustomerproduct"), request, response);
    AProducts = LumoApplyLineCopy::LoadProducts(response.productList(),
                                                LumoApplyLineCopy::peIsGroup | LumoApplyLineCopy::peFloatCount);
}

} // namespace LumoFormApplyManagerNew
