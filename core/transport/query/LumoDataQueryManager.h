#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/transport/client/LumoBaseClient.h"
#include "core/transport/query/LumoDeletedCardsProductsContext.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/memtable/MemTableEh.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the server reports after a batch change of cards: the overall flag and one flag per
// kind of change (True where the reply leaves the flag out).
struct TLumoBatchChangeCardInfoResult {
    bool Result = false;
    bool UpdateCardsCountrySuccess = false;
    bool UpdateCardsStateSuccess = false;
};

// The older API's queries, reference lists and small card, customer and administration
// operations. Every method sends one request and copies the reply; server and transport failures
// pass through as exceptions. Out lists are emptied on entry; a caller's table gets rows appended
// (never emptied here) and only after a complete reply.
class TLumoDataQueryManager : public TLumoBaseClient {
public:
    explicit TLumoDataQueryManager(const QString& AServerAddress = {}, const QString& ABaseURL = {});

    // Cards.
    void QueryCardStocks(const QString& ACardCondition, const QString& AContryCondition,
                         const QString& ACardRangeCondition, int APageIndex, int ARecordCountPerPage,
                         platform::TMemTableEh& ADataSet, int& ARecordCount);
    void QueryCardsByOwnerUserId(bool AUseRecoverTable, int AUserId, const QString& ACardCondition,
                                 const QString& ACountryCondition, const QString& AUserCondition,
                                 const QString& ACardRangeCondition, bool AListAll, int ACurrentPage,
                                 int ARecordCountPerPage, platform::TMemTableEh& ADataSet, int& ARecordCount);
    void CheckDeviceState(bool AUseRecoverTable, int AUserID, const QStringList& ADeviceNums,
                          TLumoDeviceStateTypeSet ALimitStateSet, QList<TLumoCardInfo>& ACardInfos,
                          QList<TLumoDataCheckResultInfo>& ACheckResults);
    bool ChangeCardState(int ACardId, TLumoDeviceStateType ACardState, int AUserId);
    bool ChangeCardCountry(int ACardId, int ACountryId, int AUserId);
    // True only when the server reports success for the whole request and reports no failure of
    // a kind of change asked for (a reply of "Result" alone is the whole outcome); AOutcome
    // receives the three flags as the server sent them, an absent one as True.
    bool BatchChangeCardInfo(const QString& ACardIds, int ACountryId, TLumoDeviceStateType ACardState, int AUserId,
                             bool bBatchChangeCountry, bool bBatchChangeState,
                             TLumoBatchChangeCardInfoResult* AOutcome = nullptr);
    void QueryDeletedCard(int ACardId, QList<TLumoDeletedCardsProductsContext>& ADeletedCardsInfo);
    bool GetCardProducts(int ACardID, QList<TLumoProductInfo>& AProducts);
    void QueryCardInventory(int ACountryID, QList<TLumoCardDataFormInfo>& ACardDatas);
    void QueryCardStatistics(int ACountryID, platform::TDateTime AMonth, QList<TLumoCardDataFormInfo>& ACardDatas);

    // Products.
    void GetProductDataSet(const QString& ADeviceType, const QString& ACondition, TLumoProductPackageType APackageType,
                           int ACurrentPage, int ARecordCountPerPage, platform::TMemTableEh& ADataSet,
                           int& ARecordCount);
    bool GetProductList(TLumoQueryProductMethod AQueryProductMethod, const QString& AMatch,
                        QList<TLumoProductInfo>& AProducts);
    bool GetProductpackageDetails(const QString& AProductCode, QList<TLumoProductInfo>& AProductPackageInfos);

    // Forms and reference data.
    // The blank import template as the server sent it; true only for status 200.
    bool DownLoadTemplateFile(TLumoTemplateType ATemplateType, QByteArray& AFileData);
    void GetSequenceNum(QString& ASequenceNum, platform::TDateTime& AServerTime);
    void GetCountyInfo(QList<TLumoCountryInfo>& ACountryInfos);

    // Customers, asset numbers and accounts. The asset-number list is replaced only after a
    // complete reply.
    bool CreateAssetNumber(int ACount, QStringList& AAssetNums);
    bool QueryAssetNumber(const QString& AEnterpriseGlobalId, QStringList& AAssetNums);
    void GetAccountProducts(const QString& ACustomerId, TLumoLicenseType ALicesenseType,
                            QList<TLumoProductInfo>& AAccountProductInfos);
    void GetActivityProducts(const QString& ACustomerId, TLumoLicenseType ALicesenseType,
                             QList<TLumoProductInfo>& AAccountProductInfos);
    void GetAuthAccounts(int AUserId, const TLumoAuthAccount& AAccount, int APageIndex, int AAcountCount,
                         bool ADetectOwner, int& ACount, platform::TMemTableEh& ADataSet);
    bool CreateCustomer(int ACreatorID, TLumoRegionAttr ARegionAttr, TLumoCustomerInfo& ACustomerInfo);
    bool CreateAdmin(int ACreatorID, TLumoLicenseType ALicenseType, const QString& ACustomerID,
                     TLumoRegionAttr ARegionAttr, TLumoMemberInfo& AMemberInfo);
    bool BindCustomerEnterprise(int ACreatorID, TLumoRegionAttr ARegionAttr, TLumoCustomerInfo& ACustomerInfo);
    bool QueryCustomerInfoByName(const QString& ACustomerName, TLumoLicenseType ALicenseType,
                                 QList<TLumoCustomerInfo>& ACustomerInfos);
    bool SearchAccountInfo(int AUserId, int ASearchState, const QString& AMemberStateCondition,
                           QList<TLumoAccountInfo>& AAccountInfos);
    void CreateActivity(const QString& AApplyId);

    // Roles, regions, assistants and departments.
    bool GetRoleInfo(QList<TLumoNameIdInfo>& ARoleInfos);
    void GetSonList(int ADepartmentID, int APDepartmentID, QList<TLumoNameIdInfo>& ASonDepartInfos);
    bool OperateUserRole(TLumoOperatrionType AOperationType, const QList<TLumoUserRoleInfo>& AUserInfos);
    bool OperateUserCountry(TLumoOperatrionType AOperationType, const QList<TLumoUserCountryInfo>& AUserCountryInfos);
    bool GetUserCountryDataSet(bool AIsCountry, int& ARecordCount, platform::TMemTableEh& ADataSet,
                               const QString& AUserCondition, const QString& ACountryCondition, int ACurrentPage,
                               int ARecordCountPerPage);
    // Replaces AUserAssists by the server's list, only after a complete reply.
    void HandleUserAssists(TLumoAssistType AActionType, QList<TLumoUserAssistsInfo>& AUserAssists);
    bool IsABeSetAssistByB(int AAUserId, int ABUserId, TLumoFunctionType oFunctionType);

    // Operations nothing in the client calls at present.
    bool SearchProductInformation(TLumoSearchProductType AMathType, TLumoProductType AProductType,
                                  const QString& AMatch, QList<TLumoProductInfo>& AProductInfos);
    void FillProductInfos(const QString& APackageDeviceTypeName, QList<TLumoProductInfo>& AProductInfos);
    void QueryCardApplyInfo(const QString& ACardDeviceNum, QString& ACardApplyFormCode, QString& ACardApplyRemark);
    void QueryCardApplyStatistics(const QString& ASearchTime, int APageIndex, int ARecordCountPerPage,
                                  platform::TMemTableEh& ADataSet, int& ARecordCount);
    void SearchApplyData(const TLumoApplyFormQueryContext& AContext, int APageIndex, int ARecordCountPerPage,
                         platform::TMemTableEh& ADataSet, int& ARecordCount);
    void GetWorkFlowStatus(TLumoApplyType AApplyType, const QString& AApplyId, TLumoWorkFlowType AWorkFlowType,
                           platform::TMemTableEh& ADataSet, QString& ANextApprovalNames, int& ANextApprovalNum);
    // AAccessToken: the token a caller off the UI thread copied from the session there (none: the
    // session's, read now).
    void PostNetSpeed(const QList<TLumoNetSpeedInfo>& ANetSpeeds,
                      const std::optional<QString>& AAccessToken = std::nullopt);
};
