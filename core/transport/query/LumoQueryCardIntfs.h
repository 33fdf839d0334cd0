#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"

#include <QStringList>

// Requests and replies of the older API's card, product and reference-data queries. The older
// unit declares several names that the current API's unit declares again with other members,
// so each unit's classes live in a namespace of the unit's name.
namespace LumoDataIntfs {

class TLumoQueryCardStocksRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoQueryCardStocksRequest, TLumoBaseRequest,
        (QString, CardCondition),
        (QString, CountryCondition),
        (int, PageIndex),
        (QString, CardRangeCondition),
        (int, RecordCountPerPage))
};

class TLumoQueryCardStocksResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoQueryCardStocksResponse, TLumoBaseResponse,
        (QByteArray, CardsDataSet),
        (int, RecordCount))
};

class TLumoQueryCardsByOwnerUserIdRequest : public TLumoBaseRequest {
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
};

class TLumoQueryCardsByOwnerUserIdResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoQueryCardsByOwnerUserIdResponse, TLumoBaseResponse,
        (QByteArray, DataSetStream),
        (int, RecordCount))
};

// Device numbers and allowed states travel as text, one entry a line, each line ended by CR LF.
class TLumoCheckDeviceStateRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoCheckDeviceStateRequest, TLumoBaseRequest,
        (int, UserId),
        (QString, DeviceNums),
        (QString, LimitStateSet),
        (bool, UseRecoverTable))
public:
    void LoadParams(const QStringList& ADeviceNums, TLumoDeviceStateTypeSet ALimitStateSet);
    void ParseParams(QStringList& ADeviceNums, TLumoDeviceStateTypeSet& ALimitStateSet) const;
};

class TLumoCheckDeviceStateResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoCheckDeviceStateResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoCard>, LumoCardList, "CardList"),
        (TLumoObjectList<TLumoDataCheckResult>, DataCheckResults),
        (bool, Result))
};

class TLumaChangeCardStateRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumaChangeCardStateRequest, TLumoBaseRequest,
        (int, CardId),
        (TLumoDeviceStateType, CardState),
        (int, UserId))
};

class TLumaChangeCardStateResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumaChangeCardStateResponse, TLumoBaseResponse,
        (bool, Result))
};

class TLumaChangeCardCountryRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumaChangeCardCountryRequest, TLumoBaseRequest,
        (int, CardId),
        (int, CountryId),
        (int, UserId))
};

class TLumaChangeCardCountryResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumaChangeCardCountryResponse, TLumoBaseResponse,
        (bool, Result))
};

class TLumaBatchChangeCardInfoRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumaBatchChangeCardInfoRequest, TLumoBaseRequest,
        (QString, CardIds),
        (int, CountryId),
        (TLumoDeviceStateType, CardState),
        (int, UserId),
        (bool, BatchChangeCountry),
        (bool, BatchChangeState))
};

class TLumaBatchChangeCardInfoResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumaBatchChangeCardInfoResponse, TLumoBaseResponse,
        (bool, Result),
        (bool, UpdateCardsCountrySuccess),
        (bool, UpdateCardsStateSuccess))
};

// One deleted card with the products it carried.
class TLumoDeletedCardsProducts : public TLumoBaseData {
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
};

class TLumoQueryDeletedCardRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoQueryDeletedCardRequest, TLumoBaseRequest,
        (int, CardId))
};

class TLumoQueryDeletedCardResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoQueryDeletedCardResponse, TLumoBaseResponse,
        (bool, Result),
        (TLumoObjectList<TLumoDeletedCardsProducts>, CardList))
};

class TLumoGetCardProductsResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetCardProductsResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, Products))
};

class TLumoQueryCardInventoryRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoQueryCardInventoryRequest, TLumoBaseRequest,
        (int, CountryID))
};

class TLumoQueryCardInventoryResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoQueryCardInventoryResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoCardStatistics>, CardInventorys, "CardInventoryData"))
};

class TLumoQueryCardStatisticsRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoQueryCardStatisticsRequest, TLumoBaseRequest,
        (platform::TDateTime, Month),
        (int, CountryID))
};

class TLumoQueryCardStatisticsResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoQueryCardStatisticsResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoCardStatistics>, CardStatisticss, "CardStatisticsData"))
};

class TLumoGetProductDataSetRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetProductDataSetRequest, TLumoBaseRequest,
        (QString, Condition),
        (int, CurrentPage),
        (int, RecordCountPerPage),
        (QString, DeviceType),
        (TLumoProductPackageType, PackageType))
};

class TLumoGetProductDataSetResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetProductDataSetResponse, TLumoBaseResponse,
        (QByteArray, ProductDataSet),
        (int, RecordCount))
};

class TLumoGetProductListRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetProductListRequest, TLumoBaseRequest,
        (QString, Match),
        (TLumoQueryProductMethod, Method))
};

class TLumoGetProductListResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetProductListResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, Products),
        (bool, Result))
};

class TLumoGetProductPackageDetailRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetProductPackageDetailRequest, TLumoBaseRequest,
        (QString, ProductCode))
};

class TLumoGetProductPackageDetailResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetProductPackageDetailResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, ProductPackageDetailInfoList, "ProductPackageInfo"),
        (bool, Result))
};

class TLumoGetSequenceNumResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetSequenceNumResponse, TLumoBaseResponse,
        (QString, SequenceNum),
        (platform::TDateTime, ServerTime))
};

class TLumoGetCountyInfoResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetCountyInfoResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoContry>, CountryList))
};

class TLumoSearchProductInformationRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoSearchProductInformationRequest, TLumoBaseRequest,
        (TLumoSearchProductType, SearchProductType),
        (QString, Match),
        (TLumoProductType, ProductType))
};

class TLumoSearchProductInformationResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoSearchProductInformationResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, Products, "ProductInformation"))
};

class TLumoFillProductInfosRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoFillProductInfosRequest, TLumoBaseRequest,
        (TLumoObjectList<TLumoProduct>, ProductInfos),
        (QString, PackageDeviceTypeName))
};

class TLumoFillProductInfosResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoFillProductInfosResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoProduct>, ProductInfos))
};

class TLumoQueryCardApplyStatisticsRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoQueryCardApplyStatisticsRequest, TLumoBaseRequest,
        (QString, SearchTime),
        (int, PageIndex),
        (int, RecordCountPerPage))
};

class TLumoQueryCardApplyStatisticsResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoQueryCardApplyStatisticsResponse, TLumoBaseResponse,
        (QByteArray, CardApplyDataSet),
        (int, RecordAmount))
};

class TLumoSearchApplyDataRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoSearchApplyDataRequest, TLumoBaseRequest,
        (TLumoApplyTypeSet, ApplyTypeSet),
        (int, ApplyChildType),
        (TLumoApplyStateSet, ApplyStateSet),
        (QString, Receiver),
        (QString, SearchContent),
        (int, PageIndex),
        (int, RecordCountPerPage),
        (QString, SubmitTimeSearch))
};

class TLumoSearchApplyDataResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoSearchApplyDataResponse, TLumoBaseResponse,
        (QByteArray, ApplyDataDataSet),
        (int, RecordAmount))
};

class TLumoGetWorkFlowStatusRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoGetWorkFlowStatusRequest, TLumoBaseRequest,
        (TLumoApplyType, ApplyType),
        (QString, ApplyId),
        (TLumoWorkFlowType, WorkFlowType))
};

class TLumoGetWorkFlowStatusResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoGetWorkFlowStatusResponse, TLumoBaseResponse,
        (QByteArray, WorkFlowDataSet),
        (QString, NextApprovalNames),
        (int, NextApprovalNum))
};

class TLumoPostNetSpeedRequest : public TLumoBaseRequest {
    LUMO_WIRE_CLASS(TLumoPostNetSpeedRequest, TLumoBaseRequest,
        (TLumoObjectList<TLumoNetSpeed>, NetSpeedList, "NetSpeeds"))
};

class TLumoPostNetSpeedResponse : public TLumoBaseResponse {
    LUMO_WIRE_CLASS(TLumoPostNetSpeedResponse, TLumoBaseResponse,
        (bool, Result))
};

} // namespace LumoDataIntfs
