#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/transport/client/LumoBaseClientNew.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/memtable/MemTableEh.h"

#include <QList>
#include <QString>

// The current API's customers, products with features, cost attributions and form search.
// Failures pass through as exceptions; out lists are emptied on entry, var records and arrays
// are written only after a complete reply.
class TLumoDataQueryManagerNew : public TLumoBaseNewClient {
public:
    explicit TLumoDataQueryManagerNew(const QString& AServerAddress = {}, int AServerPort = 0,
                                      const QString& ABaseURL = {});

    // The three creators return True once the server has answered (every failure raises).
    bool CreateCustomer(int ACreatorID, TLumoRegionAttr ARegionAttr, TLumoCustomerInfo& ACustomerInfo);
    bool CreateAdmin(int ACreatorID, TLumoLicenseType ALicenseType, const QString& ACustomerID,
                     TLumoRegionAttr ARegionAttr, TLumoMemberInfo& AMemberInfo);
    bool BindCustomerEnterprise(int ACreatorID, TLumoRegionAttr ARegionAttr, TLumoCustomerInfo& ACustomerInfo);
    void QueryCustomerInfoByName(const QString& ACustomerName, TLumoLicenseType ALicenseType, bool ASearchAdmin,
                                 QList<TLumoCustomerInfo>& ACustomerInfos);
    void GetCostAttributionList(QList<TLumoCostAttributionInfo>& ACostAttributionInfos);
    void GetProductListWithFeature(QList<TLumoProductInfo>& AProductInfos);
    // Replaces the records by the server's completed products.
    void QueryProduct(TLumoDeviceType ADeviceType, QList<TLumoProductInfo>& AProductInfos);
    // One page of forms into ADataSet, which is emptied first, once the reply is complete.
    void SearchApplyData(const TLumoApplyFormQueryContextEx& AApplyFormQueryContex, int APageIndex,
                         int ARecordCountPerPage, platform::TMemTableEh& ADataSet, int& ARecordCount);
};
