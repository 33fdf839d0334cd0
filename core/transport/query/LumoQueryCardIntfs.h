#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

#include <QStringList>

// Requests and replies of the older API's card, product and reference-data queries. The older
// unit declares several names that the current API's unit declares again with other members,
// so each unit's classes live in a namespace of the unit's name.
namespace LumoDataIntfs {

class TLumoQueryCardStocksRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardStocksRequest, TLumoBaseRequest,
        (QString, CardCondition),
        (QString, CountryCondition),
        (int, PageIndex),
        (QString, CardRangeCondition),
        (int, RecordCountPerPage))
    // clang-format on
};

class TLumoQueryCardStocksResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardStocksResponse, TLumoBaseResponse,
        (QByteArray, CardsDataSet),
        (int, RecordCount))
    // clang-format on
};

class TLumoQueryCardsByOwnerUserIdRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardsByOwnerUserIdRequest, TLumoBaseRequest,
        (bool, UseRecoverTable),
        (int, UserId),
        (QString, UserCondition),
        (QString, CardCondition),
        (QString, CountryCondition),
        (QString, CardRangeCondition),
        (int, CurrentPage),
        (int, RecordCountPerPage),
        (bool, ListAll))
    // clang-format on
};

class TLumoQueryCardsByOwnerUserIdResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardsByOwnerUserIdResponse, TLumoBaseResponse,
        (QByteArray, DataSetStream),
        (int, RecordCount))
    // clang-format on
};

// Device numbers and allowed states travel as text, one entry a line, each line ended by CR LF.
class TLumoCheckDeviceStateRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCheckDeviceStateRequest, TLumoBaseRequest,
        (int, UserId),
        (QString, DeviceNums),
        (QString, LimitStateSet),
        (bool, UseRecoverTable))
    // clang-format on
public:
    void LoadParams(const QStringList& ADeviceNums, TLumoDeviceStateTypeSet ALimitStateSet);
    void ParseParams(QStringList& ADeviceNums, TLumoDeviceStateTypeSet& ALimitStateSet) const;
};

class TLumoCheckDeviceStateResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoCheckDeviceStateResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoCard>, LumoCardList, "CardList"),
        (TLumoObjectList<TLumoDataCheckResult>, DataCheckResults),
        (bool, Result))
    // clang-format on
};

class TLumaChangeCardStateRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumaChangeCardStateRequest, TLumoBaseRequest,
        (int, CardId),
        (TLumoDeviceStateType, CardState),
        (int, UserId))
    // clang-format on
};

class TLumaChangeCardStateResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumaChangeCardStateResponse, TLumoBaseResponse,
        (bool, Result))
    // clang-format on
};

class TLumaChangeCardCountryRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumaChangeCardCountryRequest, TLumoBaseRequest,
        (int, CardId),
        (int, CountryId),
        (int, UserId))
    // clang-format on
};

class TLumaChangeCardCountryResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumaChangeCardCountryResponse, TLumoBaseResponse,
        (bool, Result))
    // clang-format on
};

class TLumaBatchChangeCardInfoRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumaBatchChangeCardInfoRequest, TLumoBaseRequest,
        (QString, CardIds),
        (int, CountryId),
        (TLumoDeviceStateType, CardState),
        (int, UserId),
        (bool, BatchChangeCountry),
        (bool, BatchChangeState))
    // clang-format on
};

class TLumaBatchChangeCardInfoResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumaBatchChangeCardInfoResponse, TLumoBaseResponse,
        (bool, Result),
        (bool, UpdateCardsCountrySuccess),
        (bool, UpdateCardsStateSuccess))
    // clang-format on
};

// One deleted card with the products it carried.
class TLumoDeletedCardsProducts : public TLumoBaseData {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoDeletedCardsProducts, TLumoBaseData,
        (QString, GUID),
        (int, CardID),
        (TLumoDeviceType, CardType),
        (TLumoDeviceUse, CardUse),
        (TLumoDeviceStateType, CardState),
        (QString, CountryName),
        (QString, InitTime),
        (QString, SellTime),
        (bool, CardStatus),
        (platform::TDateTime, DeleteOperationTime),
        (int, ProductCount),
        (TLumoObjectList<TLumoProduct>, Products))
    // clang-format on
};

class TLumoQueryDeletedCardRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryDeletedCardRequest, TLumoBaseRequest,
        (int, CardId))
    // clang-format on
};

class TLumoQueryDeletedCardResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryDeletedCardResponse, TLumoBaseResponse,
        (bool, Result),
        (TLumoObjectList<TLumoDeletedCardsProducts>, CardList))
    // clang-format on
};

class TLumoGetCardProductsResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetCardProductsResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, Products))
    // clang-format on
};

class TLumoQueryCardInventoryRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardInventoryRequest, TLumoBaseRequest,
        (int, CountryID))
    // clang-format on
};

class TLumoQueryCardInventoryResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardInventoryResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoCardStatistics>, CardInventorys, "CardInventoryData"))
    // clang-format on
};

class TLumoQueryCardStatisticsRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardStatisticsRequest, TLumoBaseRequest,
        (platform::TDateTime, Month),
        (int, CountryID))
    // clang-format on
};

class TLumoQueryCardStatisticsResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardStatisticsResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoCardStatistics>, CardStatisticss, "CardStatisticsData"))
    // clang-format on
};

class TLumoGetProductDataSetRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetProductDataSetRequest, TLumoBaseRequest,
        (QString, Condition),
        (int, CurrentPage),
        (int, RecordCountPerPage),
        (QString, DeviceType),
        (TLumoProductPackageType, PackageType))
    // clang-format on
};

class TLumoGetProductDataSetResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetProductDataSetResponse, TLumoBaseResponse,
        (QByteArray, ProductDataSet),
        (int, RecordCount))
    // clang-format on
};

class TLumoGetProductListRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetProductListRequest, TLumoBaseRequest,
        (QString, Match),
        (TLumoQueryProductMethod, Method))
    // clang-format on
};

class TLumoGetProductListResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetProductListResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, Products),
        (bool, Result))
    // clang-format on
};

class TLumoGetProductPackageDetailRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetProductPackageDetailRequest, TLumoBaseRequest,
        (QString, ProductCode))
    // clang-format on
};

class TLumoGetProductPackageDetailResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetProductPackageDetailResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, ProductPackageDetailInfoList, "ProductPackageInfo"),
        (bool, Result))
    // clang-format on
};

class TLumoGetSequenceNumResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetSequenceNumResponse, TLumoBaseResponse,
        (QString, SequenceNum),
        (platform::TDateTime, ServerTime))
    // clang-format on
};

class TLumoGetCountyInfoResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetCountyInfoResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoContry>, CountryList))
    // clang-format on
};

class TLumoSearchProductInformationRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSearchProductInformationRequest, TLumoBaseRequest,
        (TLumoSearchProductType, SearchProductType),
        (QString, Match),
        (TLumoProductType, ProductType))
    // clang-format on
};

class TLumoSearchProductInformationResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSearchProductInformationResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, Products, "ProductInformation"))
    // clang-format on
};

class TLumoFillProductInfosRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoFillProductInfosRequest, TLumoBaseRequest,
        (TLumoObjectList<TLumoProduct>, ProductInfos),
        (QString, PackageDeviceTypeName))
    // clang-format on
};

class TLumoFillProductInfosResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoFillProductInfosResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, ProductInfos))
    // clang-format on
};

class TLumoQueryCardApplyStatisticsRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardApplyStatisticsRequest, TLumoBaseRequest,
        (QString, SearchTime),
        (int, PageIndex),
        (int, RecordCountPerPage))
    // clang-format on
};

class TLumoQueryCardApplyStatisticsResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoQueryCardApplyStatisticsResponse, TLumoBaseResponse,
        (QByteArray, CardApplyDataSet),
        (int, RecordAmount))
    // clang-format on
};

class TLumoSearchApplyDataRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSearchApplyDataRequest, TLumoBaseRequest,
        (TLumoApplyTypeSet, ApplyTypeSet),
        (int, ApplyChildType),
        (TLumoApplyStateSet, ApplyStateSet),
        (QString, Receiver),
        (QString, SearchContent),
        (int, PageIndex),
        (int, RecordCountPerPage),
        (QString, SubmitTimeSearch))
    // clang-format on
};

class TLumoSearchApplyDataResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoSearchApplyDataResponse, TLumoBaseResponse,
        (QByteArray, ApplyDataDataSet),
        (int, RecordAmount))
    // clang-format on
};

class TLumoGetWorkFlowStatusRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetWorkFlowStatusRequest, TLumoBaseRequest,
        (TLumoApplyType, ApplyType),
        (QString, ApplyId),
        (TLumoWorkFlowType, WorkFlowType))
    // clang-format on
};

class TLumoGetWorkFlowStatusResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoGetWorkFlowStatusResponse, TLumoBaseResponse,
        (QByteArray, WorkFlowDataSet),
        (QString, NextApprovalNames),
        (int, NextApprovalNum))
    // clang-format on
};

class TLumoPostNetSpeedRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoPostNetSpeedRequest, TLumoBaseRequest,
        (TLumoObjectList<TLumoNetSpeed>, NetSpeedList, "NetSpeeds"))
    // clang-format on
};

class TLumoPostNetSpeedResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoPostNetSpeedResponse, TLumoBaseResponse,
        (bool, Result))
    // clang-format on
};

} // namespace LumoDataIntfs
