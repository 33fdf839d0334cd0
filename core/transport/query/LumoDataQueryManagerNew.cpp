/*
 * Exchanges typed requests and replies with the server through the inherited Post and Get, and
 * turns the replies into the client's own records. Conversion in both directions is mostly left to
 * the Fill, Copy and Append helpers, so the methods mainly fix the path and the moment at which
 * the caller's data is overwritten. The class adds no fields to its base, and no method here
 * depends on an earlier call to another.
 */
#include "core/transport/query/LumoDataQueryManagerNew.h"

#include "core/transport/query/LumoQueryIntfsNew.h"
#include "core/transport/query/LumoQueryRecords.h"
#include "core/transport/query/LumoReplyTable.h"

using namespace LumoDataIntfsNew;

TLumoDataQueryManagerNew::TLumoDataQueryManagerNew(const QString& AServerAddress, int AServerPort,
                                                   const QString& ABaseURL)
    : TLumoBaseNewClient(AServerAddress, AServerPort, ABaseURL) {}

// ACustomerInfo supplies the values for the request and then receives fields from the server's
// customer. The copy comes after Post, so if the request throws, the caller still has what was
// entered and can try again.
bool TLumoDataQueryManagerNew::CreateCustomer(int ACreatorID, TLumoRegionAttr ARegionAttr,
                                              TLumoCustomerInfo& ACustomerInfo) {
    TLumoCreateCustomerRequest request;
    TLumoCreateCustomerResponse response;
    FillCreateCustomerRequest(request, ACreatorID, ARegionAttr, ACustomerInfo);
    Post(QStringLiteral("api/v1/data/customer/create"), request, response);
    CopyCustomerFields(response.Customer(), ACustomerInfo);
    return true;
}

// The licence type and customer id are separate arguments beside AMemberInfo, which supplies the
// rest of the member's data and takes the created member's fields once Post has returned.
bool TLumoDataQueryManagerNew::CreateAdmin(int ACreatorID, TLumoLicenseType ALicenseType, const QString& ACustomerID,
                                           TLumoRegionAttr ARegionAttr, TLumoMemberInfo& AMemberInfo) {
    TLumoCreateMemberRequest request;
    TLumoCreateMemberResponse response;
    FillCreateMemberRequest(request, ACreatorID, ALicenseType, ACustomerID, ARegionAttr, AMemberInfo);
    Post(QStringLiteral("api/v1/data/customer/member/create"), request, response);
    CopyCreatedMember(response.Member(), AMemberInfo);
    return true;
}

bool TLumoDataQueryManagerNew::BindCustomerEnterprise(int ACreatorID, TLumoRegionAttr ARegionAttr,
                                                      TLumoCustomerInfo& ACustomerInfo) {
    TLumoBindCustomerEnterpriseRequest request;
    TLumoBindCustomerEnterpriseResponse response;
    FillBindEnterpriseRequest(request, ACreatorID, ARegionAttr, ACustomerInfo);
    Post(QStringLiteral("api/v1/data/customer/enterprise/bind"), request, response);
    // The whole EnterpriseInfo is replaced by the reply's enterprise and not merged with it; the
    // other members of ACustomerInfo are left as they were.
    ACustomerInfo.EnterpriseInfo = response.Enterprise().GenRecord();
    return true;
}

void TLumoDataQueryManagerNew::QueryCustomerInfoByName(const QString& ACustomerName, TLumoLicenseType ALicenseType,
                                                       bool ASearchAdmin, QList<TLumoCustomerInfo>& ACustomerInfos) {
    ACustomerInfos.clear();
    TLumoQueryCustomerRequest request;
    TLumoQueryCustomerResponse response;
    request.SetCustomerName(ACustomerName);
    request.SetLicenseType(ALicenseType);
    request.SetSearchAdmin(ASearchAdmin);
    // The leading "/" is the server's path as it stands: the request path begins with two slashes.
    Post(QStringLiteral("/api/v1/data/customer/customerinfo"), request, response);
    // A false Result raises nothing here and leaves the list empty from the clear above. An empty
    // list can therefore mean either a false Result or a true one without customers.
    if (response.Result())
        AppendCustomerRecords(response.CustomerList(), ACustomerInfos);
}

void TLumoDataQueryManagerNew::GetCostAttributionList(QList<TLumoCostAttributionInfo>& ACostAttributionInfos) {
    ACostAttributionInfos.clear();
    TLumoGetCostAttributionResponse response;
    Get(QStringLiteral("api/v1/data/costAttribution"), response);
    // The braces fill TLumoCostAttributionInfo by position, code first and name second, so
    // changing the order of its members would swap the two without a compile error if both have
    // the same type.
    for (const TLumoCostAttribution& item : response.CostAttributionList())
        ACostAttributionInfos.append({item.Code(), item.Name()});
}

void TLumoDataQueryManagerNew::GetProductListWithFeature(QList<TLumoProductInfo>& AProductInfos) {
    AProductInfos.clear();
    // No member is set; the object is there because the call is a Post, which takes a request as
    // well as a response.
    TLumoGetProductListWithFeatureRequest request;
    TLumoGetProductListWithFeatureResponse response;
    Post(QStringLiteral("api/v1/data/product/feature"), request, response);
    AppendProductRecords(response.ProductList(), AProductInfos);
}

// The list passed in says which products to ask about and is then replaced as a whole. Nothing is
// matched against the input: if three records are sent and two come back, the caller ends up with
// those two, in the order of the reply.
void TLumoDataQueryManagerNew::QueryProduct(TLumoDeviceType ADeviceType, QList<TLumoProductInfo>& AProductInfos) {
    TLumoQueryProductRequest request;
    TLumoQueryProductResponse response;
    for (const TLumoProductInfo& info : AProductInfos)
        request.ProductList().Add().LoadFromProductRecord(info);
    request.SetDeviceType(ADeviceType);
    Post(QStringLiteral("api/v1/data/product/query"), request, response);
    // The reply is collected in a separate list because the helper appends; used on AProductInfos
    // directly, it would put the new records behind the ones sent. It also keeps the caller's list
    // intact if a conversion throws.
    QList<TLumoProductInfo> products;
    AppendProductRecords(response.ProductList(), products);
    AProductInfos = products;
}

void TLumoDataQueryManagerNew::SearchApplyData(const TLumoApplyFormQueryContextEx& AApplyFormQueryContex,
                                               int APageIndex, int ARecordCountPerPage, platform::TMemTableEh& ADataSet,
                                               int& ARecordCount) {
    TLumoSearchApplyDataRequest request;
    TLumoSearchApplyDataResponse response;
    request.SetApplyType(AApplyFormQueryContex.ApplyType);
    request.SetApplyChildType(AApplyFormQueryContex.ApplyChildType);
    request.SetApplyState(AApplyFormQueryContex.ApplyState);
    request.SetReceiver(AApplyFormQueryContex.Receiver);
    request.SetSearchContent(AApplyFormQueryContex.SearchContent);
    // The page index goes out under the name CurrentPage without any shift, so the caller must
    // already count pages the way the server does.
    request.SetCurrentPage(APageIndex);
    request.SetRecordCountPerPage(ARecordCountPerPage);
    request.SetApplySubmitBeginTime(AApplyFormQueryContex.applySubmitBeginTime);
    request.SetApplySubmitEndTime(AApplyFormQueryContex.applySubmitEndTime);
    Post(QStringLiteral("api/v1/apply/searchapplydata"), request, response);

    // These column names are repeated as string literals in the loop below, so a column must be
    // added or renamed in both places. The spelling "applior_name" has to stay the same in both,
    // and the compiler does not check it.
    TLumoReplyTable rows(ADataSet, {"code", "topic", "apply_submit_time", "applior_name", "apply_state_id",
                                    "department", "id", "apply_child_type", "apply_type"});
    // Filling starts only after Post has returned, so a failed request leaves the rows of the
    // previous search in ADataSet.
    rows.Begin();
    for (const TLumoApplyFormDataEx& form : response.DataList()) {
        // Append has to come first for each form, because the calls after it name a column but no
        // row and so write to the row just added.
        rows.Append();
        rows.Text("code", form.Code());
        rows.Text("topic", form.Topic());
        rows.DateTime("apply_submit_time", form.ApplyFormSubmitTime());
        rows.Text("applior_name", form.AppliorName());
        rows.Integer("apply_state_id", form.ApplyStateId());
        rows.Text("department", form.Department());
        rows.Text("id", form.Id());
        rows.Integer("apply_child_type", form.ApplyChildType());
        rows.Integer("apply_type", form.ApplyType());
    }
    rows.End();
    // Taken from the reply and not counted from the rows, so it may differ from the number of rows
    // in the table.
    ARecordCount = response.RecordAmount();
}
