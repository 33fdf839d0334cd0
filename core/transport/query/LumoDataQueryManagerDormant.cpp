/*
 * Runs one server exchange per method: a request object is filled from the arguments, Post sends
 * it to a fixed relative path, and the typed response is copied into the caller's output
 * parameters. Product replies arrive as object lists and are converted record by record, while
 * tabular replies arrive as one byte array that TLumoDataUtils loads into the caller's memory
 * table. Request and response are locals, so these methods pass nothing to one another and can be
 * called in any order.
 */
#include "core/transport/query/LumoDataQueryManager.h"

#include "core/transport/query/LumoQueryCardIntfs.h"
#include "core/transport/text/LumoDataUtils.h"

// Older query operations that nothing in the client calls at present; they stay working.

using namespace LumoDataIntfs;

namespace {

// The card-apply look-up of the older transport. Its wire pair is also declared by the
// application manager's unit; this one stays private to this file.
class TQueryCardApplyInfoRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TQueryCardApplyInfoRequest, TLumoBaseRequest,
        (QString, CardDeviceNum))
    // clang-format on
};

class TQueryCardApplyInfoResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TQueryCardApplyInfoResponse, TLumoBaseResponse,
        (QString, CardApplyFormCode),
        (QString, CardApplyRemark))
    // clang-format on
};

} // namespace

// True means only that Post returned; a search without hits also gives true, with an empty list.
// Just the id, type and name are carried over, so the other members of each TLumoProductInfo keep
// their initial values.
bool TLumoDataQueryManager::SearchProductInformation(TLumoSearchProductType AMathType, TLumoProductType AProductType,
                                                     const QString& AMatch, QList<TLumoProductInfo>& AProductInfos) {
    // Emptied before the request, so a Post that throws leaves an empty list and not the results
    // of an earlier search.
    AProductInfos.clear();
    TLumoSearchProductInformationRequest request;
    TLumoSearchProductInformationResponse response;
    request.SetSearchProductType(AMathType);
    request.SetMatch(AMatch);
    request.SetProductType(AProductType);
    Post(QStringLiteral("data/product/search"), request, response);
    for (const TLumoProduct& product : response.Products()) {
        TLumoProductInfo info;
        info.ProductId = product.ProductId();
        info.ProductType = product.ProductType();
        info.ProductName = product.ProductName();
        AProductInfos.append(info);
    }
    return true;
}

// AProductInfos is both input and output. Records the reply does not contain are dropped, and the
// order can change: with A, B, C sent and only B and C returned, C moves into A's place and the
// result is C, B. Callers must not keep indexes into the list across this call.
void TLumoDataQueryManager::FillProductInfos(const QString& APackageDeviceTypeName,
                                             QList<TLumoProductInfo>& AProductInfos) {
    TLumoFillProductInfosRequest request;
    TLumoFillProductInfosResponse response;
    // Only the id and type go out, because that pair is the key by which the reply is matched
    // below.
    for (const TLumoProductInfo& info : AProductInfos) {
        TLumoProduct& product = request.ProductInfos().Add();
        product.SetProductId(info.ProductId);
        product.SetProductType(info.ProductType);
    }
    request.SetPackageDeviceTypeName(APackageDeviceTypeName);
    Post(QStringLiteral("data/fillproductinfos"), request, response);

    qsizetype i = 0;
    // The size is read again on each turn because the list can shrink. Every turn either advances
    // i or removes one record, so the loop ends, and an empty list skips it.
    while (i < AProductInfos.size()) {
        TLumoProductInfo& info = AProductInfos[i];
        const TLumoProduct* match = nullptr;
        // Both id and type must agree. If the reply repeats a pair, the first occurrence wins. The
        // pointer refers into response, which stays alive and unchanged until the method returns.
        for (const TLumoProduct& product : response.ProductInfos()) {
            if (product.ProductId() == info.ProductId && product.ProductType() == info.ProductType) {
                match = &product;
                break;
            }
        }
        if (!match) {
            // The last record takes the place of the unmatched one and is examined next.
            AProductInfos.swapItemsAt(i, AProductInfos.size() - 1);
            // i stays where it is, so the record swapped in gets its own look-up. When the
            // unmatched record is already the last one, it is swapped with itself and its removal
            // ends the loop.
            AProductInfos.removeLast();
            continue;
        }
        info.ProductName = match->ProductName();
        info.ParentCode = match->ParentCode();
        info.ProductCode = match->ProductCode();
        info.ID = match->ID();
        ++i;
    }
}

// ACardDeviceNum must not refer to either output string, since both are cleared before it is read.
void TLumoDataQueryManager::QueryCardApplyInfo(const QString& ACardDeviceNum, QString& ACardApplyFormCode,
                                               QString& ACardApplyRemark) {
    ACardApplyFormCode.clear();
    ACardApplyRemark.clear();
    TQueryCardApplyInfoRequest request;
    TQueryCardApplyInfoResponse response;
    request.SetCardDeviceNum(ACardDeviceNum);
    Post(QStringLiteral("api/v1/apply/querycardapplyinfo"), request, response);
    ACardApplyFormCode = response.CardApplyFormCode();
    ACardApplyRemark = response.CardApplyRemark();
}

// The table and the count are touched only after Post has returned, so a throwing request leaves
// the caller's previous page in place.
void TLumoDataQueryManager::QueryCardApplyStatistics(const QString& ASearchTime, int APageIndex,
                                                     int ARecordCountPerPage, platform::TMemTableEh& ADataSet,
                                                     int& ARecordCount) {
    TLumoQueryCardApplyStatisticsRequest request;
    TLumoQueryCardApplyStatisticsResponse response;
    request.SetSearchTime(ASearchTime);
    request.SetPageIndex(APageIndex);
    request.SetRecordCountPerPage(ARecordCountPerPage);
    Post(QStringLiteral("api/v1/apply/cardapplystatistics"), request, response);
    // The byte array is handed over as an rvalue and may be emptied by the loader, so it must not
    // be read from response afterwards.
    TLumoDataUtils::LoadDataSetFromJsonData(ADataSet, std::move(response.CardApplyDataSet()));
    // The count is the reply's own figure, not the number of rows loaded into ADataSet.
    ARecordCount = response.RecordAmount();
}

// Types and states are sent as sets and the submit time as one string. TLumoDataQueryManagerNew
// has a method of the same name and path text whose request uses other members, such as
// CurrentPage in place of PageIndex, so the two request classes are not interchangeable.
void TLumoDataQueryManager::SearchApplyData(const TLumoApplyFormQueryContext& AContext, int APageIndex,
                                            int ARecordCountPerPage, platform::TMemTableEh& ADataSet,
                                            int& ARecordCount) {
    TLumoSearchApplyDataRequest request;
    TLumoSearchApplyDataResponse response;
    request.SetApplyTypeSet(AContext.ApplyTypeSet);
    request.SetApplyStateSet(AContext.ApplyStateSet);
    request.SetApplyChildType(AContext.ApplyChildType);
    request.SetReceiver(AContext.Receiver);
    request.SetSearchContent(AContext.SearchContent);
    request.SetPageIndex(APageIndex);
    request.SetRecordCountPerPage(ARecordCountPerPage);
    request.SetSubmitTimeSearch(AContext.SubmitTimeSearch);
    Post(QStringLiteral("api/v1/apply/searchapplydata"), request, response);
    TLumoDataUtils::LoadDataSetFromJsonData(ADataSet, std::move(response.ApplyDataDataSet()));
    ARecordCount = response.RecordAmount();
}

void TLumoDataQueryManager::GetWorkFlowStatus(TLumoApplyType AApplyType, const QString& AApplyId,
                                              TLumoWorkFlowType AWorkFlowType, platform::TMemTableEh& ADataSet,
                                              QString& ANextApprovalNames, int& ANextApprovalNum) {
    // Only the names are cleared up front; ANextApprovalNum keeps the caller's value if the
    // request or the table load throws.
    ANextApprovalNames.clear();
    TLumoGetWorkFlowStatusRequest request;
    TLumoGetWorkFlowStatusResponse response;
    request.SetApplyType(AApplyType);
    request.SetApplyId(AApplyId);
    request.SetWorkFlowType(AWorkFlowType);
    Post(QStringLiteral("data/workflow"), request, response);
    TLumoDataUtils::LoadDataSetFromJsonData(ADataSet, std::move(response.WorkFlowDataSet()));
    ANextApprovalNames = response.NextApprovalNames();
    ANextApprovalNum = response.NextApprovalNum();
}

// The reply's Result is not passed on, so a caller learns of a failure only through an exception.
// An empty list is still posted.
void TLumoDataQueryManager::PostNetSpeed(const QList<TLumoNetSpeedInfo>& ANetSpeeds,
                                         const std::optional<QString>& AAccessToken) {
    TLumoPostNetSpeedRequest request;
    TLumoPostNetSpeedResponse response;
    for (const TLumoNetSpeedInfo& info : ANetSpeeds) {
        // Add returns a reference to an element held by the request, so the setters fill the
        // outgoing list directly and nothing has to be added afterwards.
        TLumoNetSpeed& item = request.NetSpeedList().Add();
        item.SetNetServer(info.NetServer);
        item.SetRemoteIp(info.RemoteIp);
        item.SetDataSize(info.DataSize);
        item.SetDuration(info.Duration);
        item.SetDomainName(info.DomainName);
        item.SetUserId(info.UserId);
    }
    Post(QStringLiteral("data/net"), request, response, AAccessToken);
}
