/*
 * Turns typed calls into requests to the card, product and reference-data endpoints and copies the
 * replies into the caller's lists, tables and scalars. A typical method builds a request and a
 * response on the stack, fills the request, and lets the inherited Post or Get fill the response
 * before anything is read from it. Record lists are then copied field by field or through shared
 * helpers, while tabular data goes through TLumoDataUtils with a separately reported record count.
 * Nothing is kept between calls and no exception is caught here, so a failed exchange skips the
 * output steps that follow it.
 */
#include "core/transport/query/LumoDataQueryManager.h"

#include "core/transport/query/LumoQueryCardIntfs.h"
#include "core/transport/query/LumoQueryRecords.h"
#include "core/transport/text/LumoDataUtils.h"

using namespace LumoDataIntfs;

TLumoDataQueryManager::TLumoDataQueryManager(const QString& AServerAddress, const QString& ABaseURL)
    : TLumoBaseClient(AServerAddress, ABaseURL) {}

// Page index and page size go out unchanged, so whether the first page is 0 or 1 is a convention
// the caller has to share with the server. If Post throws, neither ADataSet nor ARecordCount has
// been touched.
void TLumoDataQueryManager::QueryCardStocks(const QString& ACardCondition, const QString& AContryCondition,
                                            const QString& ACardRangeCondition, int APageIndex, int ARecordCountPerPage,
                                            platform::TMemTableEh& ADataSet, int& ARecordCount) {
    TLumoQueryCardStocksRequest request;
    TLumoQueryCardStocksResponse response;
    request.SetCardCondition(ACardCondition);
    request.SetCountryCondition(AContryCondition);
    request.SetPageIndex(APageIndex);
    request.SetCardRangeCondition(ACardRangeCondition);
    request.SetRecordCountPerPage(ARecordCountPerPage);
    Post(QStringLiteral("data/card"), request, response);
    // The stream is passed as an rvalue so that the loader may take it over instead of copying it.
    // Treat the response's data set as used up from here on.
    TLumoDataUtils::LoadDataSetFromJsonData(ADataSet, std::move(response.CardsDataSet()));
    // This is the count the server states in its own field, not the number of rows just loaded. On
    // a paged query the two can differ, so one must not stand in for the other.
    ARecordCount = response.RecordCount();
}

// AListAll is sent along with the page values, not in place of them: both page fields go out even
// when it is true, and how they combine is decided by the server.
void TLumoDataQueryManager::QueryCardsByOwnerUserId(bool AUseRecoverTable, int AUserId, const QString& ACardCondition,
                                                    const QString& ACountryCondition, const QString& AUserCondition,
                                                    const QString& ACardRangeCondition, bool AListAll, int ACurrentPage,
                                                    int ARecordCountPerPage, platform::TMemTableEh& ADataSet,
                                                    int& ARecordCount) {
    TLumoQueryCardsByOwnerUserIdRequest request;
    TLumoQueryCardsByOwnerUserIdResponse response;
    request.SetUseRecoverTable(AUseRecoverTable);
    request.SetUserId(AUserId);
    request.SetUserCondition(AUserCondition);
    request.SetCardCondition(ACardCondition);
    request.SetCountryCondition(ACountryCondition);
    request.SetCardRangeCondition(ACardRangeCondition);
    request.SetCurrentPage(ACurrentPage);
    request.SetRecordCountPerPage(ARecordCountPerPage);
    request.SetListAll(AListAll);
    Post(QStringLiteral("data/owner/card"), request, response);
    // The table is loaded before the count is written, so an exception while loading leaves
    // ARecordCount at the caller's old value.
    TLumoDataUtils::LoadDataSetFromJsonData(ADataSet, std::move(response.DataSetStream()));
    ARecordCount = response.RecordCount();
}

// Sends all device numbers in one request and splits the single reply into two lists, card details
// and check messages. The lists are filled independently and may differ in length, so an index in
// one says nothing about the other.
void TLumoDataQueryManager::CheckDeviceState(bool AUseRecoverTable, int AUserID, const QStringList& ADeviceNums,
                                             TLumoDeviceStateTypeSet ALimitStateSet, QList<TLumoCardInfo>& ACardInfos,
                                             QList<TLumoDataCheckResultInfo>& ACheckResults) {
    // Both lists are emptied before the exchange, so after an exception the caller holds empty
    // lists and not the result of an earlier check.
    ACardInfos.clear();
    ACheckResults.clear();
    TLumoCheckDeviceStateRequest request;
    TLumoCheckDeviceStateResponse response;
    request.SetUserId(AUserID);
    request.SetUseRecoverTable(AUseRecoverTable);
    request.LoadParams(ADeviceNums, ALimitStateSet);
    Post(QStringLiteral("data/devicecheck"), request, response);
    for (const TLumoCard& card : response.LumoCardList()) {
        TLumoCardInfo info;
        info.CardId = card.CardID();
        info.DeviceNum = card.DeviceNum();
        info.DeviceType = card.DeviceType();
        info.DeviceUse = card.DeviceUse();
        info.ReturnTime = card.ReturnTime();
        info.CountryName = card.CountryName();
        info.CardState = card.CardState();
        info.ProductCount = card.ProductCount();
        ACardInfos.append(info);
    }
    for (const TLumoDataCheckResult& check : response.DataCheckResults()) {
        TLumoDataCheckResultInfo info;
        info.ErrorMessage = check.ErrorMessage();
        info.Tag = check.Tag();
        ACheckResults.append(info);
    }
}

// False means a complete reply in which the server declined the change. A failed exchange leaves
// by exception instead, so callers have two outcomes to handle besides success.
bool TLumoDataQueryManager::ChangeCardState(int ACardId, TLumoDeviceStateType ACardState, int AUserId) {
    TLumaChangeCardStateRequest request;
    TLumaChangeCardStateResponse response;
    request.SetCardId(ACardId);
    request.SetCardState(ACardState);
    request.SetUserId(AUserId);
    Post(QStringLiteral("data/changecardstate"), request, response);
    return response.Result();
}

// All three arguments are plain integers, so a swapped card, country or user id compiles without
// complaint; keep the order in mind when adding a call.
bool TLumoDataQueryManager::ChangeCardCountry(int ACardId, int ACountryId, int AUserId) {
    TLumaChangeCardCountryRequest request;
    TLumaChangeCardCountryResponse response;
    request.SetCardId(ACardId);
    request.SetCountryId(ACountryId);
    request.SetUserId(AUserId);
    Post(QStringLiteral("data/changecardcountry"), request, response);
    return response.Result();
}

// Both new values are sent whatever the two bBatchChange flags say, and the flags travel with
// them. The return value ignores the partial flag of a kind not asked for. Take a reply with
// Result true, country false and state true: a call asking only for the state change returns true,
// while a call asking for both returns false.
bool TLumoDataQueryManager::BatchChangeCardInfo(const QString& ACardIds, int ACountryId,
                                                TLumoDeviceStateType ACardState, int AUserId, bool bBatchChangeCountry,
                                                bool bBatchChangeState, TLumoBatchChangeCardInfoResult* AOutcome) {
    TLumaBatchChangeCardInfoRequest request;
    TLumaBatchChangeCardInfoResponse response;
    request.SetCardIds(ACardIds);
    request.SetCountryId(ACountryId);
    request.SetCardState(ACardState);
    request.SetUserId(AUserId);
    request.SetBatchChangeCountry(bBatchChangeCountry);
    request.SetBatchChangeState(bBatchChangeState);
    // A server may answer with "Result" alone: a flag it leaves out keeps this value (a reply
    // never empties what the response holds), so only a flag sent as false is a failure.
    response.SetUpdateCardsCountrySuccess(true);
    response.SetUpdateCardsStateSuccess(true);
    Post(QStringLiteral("data/batchchangecardinfo"), request, response);
    // The outcome is optional, and it is filled on a declined change too, so a caller that gets
    // false can tell which part failed. It stays untouched if Post throws.
    if (AOutcome) {
        AOutcome->Result = response.Result();
        AOutcome->UpdateCardsCountrySuccess = response.UpdateCardsCountrySuccess();
        AOutcome->UpdateCardsStateSuccess = response.UpdateCardsStateSuccess();
    }
    // A change of the region that failed while the state change went through (or the other way
    // round) is not a success the caller may report as one.
    return response.Result() && (!bBatchChangeCountry || response.UpdateCardsCountrySuccess()) &&
           (!bBatchChangeState || response.UpdateCardsStateSuccess());
}

// Builds a two-level copy: one context per deleted card, each with its own product list. The
// output is emptied first, so a reply without success leaves it empty, just as a successful reply
// with no cards does.
void TLumoDataQueryManager::QueryDeletedCard(int ACardId, QList<TLumoDeletedCardsProductsContext>& ADeletedCardsInfo) {
    ADeletedCardsInfo.clear();
    TLumoQueryDeletedCardRequest request;
    TLumoQueryDeletedCardResponse response;
    request.SetCardId(ACardId);
    Post(QStringLiteral("data/deletedcards"), request, response);
    if (!response.Result())
        return;
    for (const TLumoDeletedCardsProducts& item : response.CardList()) {
        TLumoDeletedCardsProductsContext card;
        card.GUID = item.GUID();
        card.CardId = item.CardID();
        card.CardType = item.CardType();
        card.CardUse = item.CardUse();
        card.CardState = item.CardState();
        card.CountryName = item.CountryName();
        card.InitTime = item.InitTime();
        card.SellTime = item.SellTime();
        card.CardStatus = item.CardStatus();
        card.DeleteOperationTime = item.DeleteOperationTime();
        // Keeps the number the server stated, even when fewer products are copied below. Code that
        // walks the products should use the size of card.Products.
        card.ProductCount = item.ProductCount();
        // The count is the server's word; the list is what actually came. Take no more entries
        // than both allow.
        const int count = qBound(0, item.ProductCount(), item.Products().Count());
        // With a stated count of 5 and 3 products received, the bound is 3 and the index stays
        // inside the list. A stated 2 with 3 received copies the first 2, and a negative count
        // gives 0, so the loop is skipped.
        for (int i = 0; i < count; ++i) {
            const TLumoProduct& product = item.Products()[i];
            TLumoProductInfo info;
            info.ID = product.ID();
            info.ProductId = product.ProductId();
            info.ProductType = product.ProductType();
            info.ProductName = product.ProductName();
            info.UserCount = product.UserCount();
            info.TrialStartDate = product.TrialStartDate();
            info.TrialEndDate = product.TrialEndDate();
            info.ParentCode = product.ParentCode();
            info.ProductCode = product.ProductCode();
            card.Products.append(info);
        }
        ADeletedCardsInfo.append(card);
    }
}

// Returns true whenever the exchange completes, so an empty list is a valid answer here and not a
// failure; failures surface as exceptions from Get.
bool TLumoDataQueryManager::GetCardProducts(int ACardID, QList<TLumoProductInfo>& AProducts) {
    AProducts.clear();
    TLumoGetCardProductsResponse response;
    // The card id is part of the path and there is no request body: id 42 asks for "data/42".
    Get(QStringLiteral("data/%1").arg(ACardID), response);
    AppendProductRecords(response.Products(), AProducts);
    return true;
}

namespace {

// Shared by the inventory and the statistics query, whose replies carry the same element type. It
// appends one output entry per element in reply order and does not empty the target, which is why
// both callers clear their list first.
void ToCardDataFormInfos(const TLumoObjectList<TLumoCardStatistics>& AStatistics,
                         QList<TLumoCardDataFormInfo>& ACardDatas) {
    for (const TLumoCardStatistics& statistics : AStatistics) {
        TLumoCardDataFormInfo info;
        statistics.ToCardUseFormInfos(info.CardUseFormInfos);
        ACardDatas.append(info);
    }
}

} // namespace

// The reply has no success flag that is looked at, so an empty list after a normal return means
// the server sent no inventory entries.
void TLumoDataQueryManager::QueryCardInventory(int ACountryID, QList<TLumoCardDataFormInfo>& ACardDatas) {
    ACardDatas.clear();
    TLumoQueryCardInventoryRequest request;
    TLumoQueryCardInventoryResponse response;
    request.SetCountryID(ACountryID);
    Post(QStringLiteral("data/cardinventory"), request, response);
    ToCardDataFormInfos(response.CardInventorys(), ACardDatas);
}

// Differs from the inventory query in the added month, the endpoint and the reply list it reads.
// AMonth is passed on as a full date-time value; it is not cut down to the first of the month
// here.
void TLumoDataQueryManager::QueryCardStatistics(int ACountryID, platform::TDateTime AMonth,
                                                QList<TLumoCardDataFormInfo>& ACardDatas) {
    ACardDatas.clear();
    TLumoQueryCardStatisticsRequest request;
    TLumoQueryCardStatisticsResponse response;
    request.SetMonth(AMonth);
    request.SetCountryID(ACountryID);
    Post(QStringLiteral("data/cardStatistics"), request, response);
    ToCardDataFormInfos(response.CardStatisticss(), ACardDatas);
}

// Follows the same pattern as the card queries: filters and paging go out, rows go into the table,
// and the stated record count is written last.
void TLumoDataQueryManager::GetProductDataSet(const QString& ADeviceType, const QString& ACondition,
                                              TLumoProductPackageType APackageType, int ACurrentPage,
                                              int ARecordCountPerPage, platform::TMemTableEh& ADataSet,
                                              int& ARecordCount) {
    TLumoGetProductDataSetRequest request;
    TLumoGetProductDataSetResponse response;
    request.SetCondition(ACondition);
    request.SetCurrentPage(ACurrentPage);
    request.SetRecordCountPerPage(ARecordCountPerPage);
    request.SetDeviceType(ADeviceType);
    request.SetPackageType(APackageType);
    Post(QStringLiteral("data/product"), request, response);
    TLumoDataUtils::LoadDataSetFromJsonData(ADataSet, std::move(response.ProductDataSet()));
    ARecordCount = response.RecordCount();
}

// The list is filled before the server's flag is considered, so a false return can still come with
// products in AProducts. Callers should decide by the return value, not by whether the list is
// empty.
bool TLumoDataQueryManager::GetProductList(TLumoQueryProductMethod AQueryProductMethod, const QString& AMatch,
                                           QList<TLumoProductInfo>& AProducts) {
    AProducts.clear();
    TLumoGetProductListRequest request;
    TLumoGetProductListResponse response;
    request.SetMatch(AMatch);
    request.SetMethod(AQueryProductMethod);
    Post(QStringLiteral("data/products"), request, response);
    AppendProductRecords(response.Products(), AProducts);
    return response.Result();
}

bool TLumoDataQueryManager::GetProductpackageDetails(const QString& AProductCode,
                                                     QList<TLumoProductInfo>& AProductPackageInfos) {
    // The helper below is used to append records, so without this step a reused list would mix the
    // products of two packages.
    AProductPackageInfos.clear();
    TLumoGetProductPackageDetailRequest request;
    TLumoGetProductPackageDetailResponse response;
    request.SetProductCode(AProductCode);
    Post(QStringLiteral("data/productpackagedetail"), request, response);
    AppendProductRecords(response.ProductPackageDetailInfoList(), AProductPackageInfos);
    return response.Result();
}

// Fetches the file as raw bytes through GetRaw, without a response object. The buffer is emptied
// first, so the types that send no request return false with an empty buffer.
bool TLumoDataQueryManager::DownLoadTemplateFile(TLumoTemplateType ATemplateType, QByteArray& AFileData) {
    AFileData.clear();
    switch (ATemplateType) {
    case ttProdcutImportTemplate:
        return GetRaw(QStringLiteral("data/download/product"), AFileData);
    case ttReturnCardTemplate:
        return GetRaw(QStringLiteral("data/download/returnCard"), AFileData);
    // Naming this value instead of writing a default label lets compilers warn when an enumerator
    // is added without a case. The return after the switch covers it, along with any value outside
    // the enumeration.
    case ttNone:
        break;
    }
    return false;
}

void TLumoDataQueryManager::GetSequenceNum(QString& ASequenceNum, platform::TDateTime& AServerTime) {
    ASequenceNum.clear();
    // Both outputs are reset before the exchange, so an exception cannot leave a number or time
    // from an earlier call looking like a fresh one.
    AServerTime = 0.0;
    TLumoGetSequenceNumResponse response;
    Get(QStringLiteral("data/sequence"), response);
    ASequenceNum = response.SequenceNum();
    AServerTime = response.ServerTime();
}

// Each element converts itself through GenerateCountryInfo, so a new field of the country record
// belongs in that conversion and not in this loop.
void TLumoDataQueryManager::GetCountyInfo(QList<TLumoCountryInfo>& ACountryInfos) {
    ACountryInfos.clear();
    TLumoGetCountyInfoResponse response;
    Get(QStringLiteral("data/countyinfo"), response);
    for (const TLumoContry& country : response.CountryList())
        ACountryInfos.append(country.GenerateCountryInfo());
}
