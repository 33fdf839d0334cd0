/*
 * Carries out role, user-country, assistant and department operations by copying between plain
 * info records and request or response objects around one exchange per method. Lists going out are
 * built by adding an element to the request and filling it in place; lists coming back are
 * appended to a cleared output or, for assistants, to a local list that replaces the caller's at
 * the end. Success is reported in different ways: by the server's flag, by a non-empty list, or
 * simply by returning without an exception.
 */
#include "core/transport/query/LumoDataQueryManager.h"

#include "core/transport/query/LumoQueryAdminIntfs.h"
#include "core/transport/text/LumoDataUtils.h"

// The role, region-right, assistant and department operations of the older query manager.

using namespace LumoDataIntfs;

namespace {

// Appends in reply order without clearing, so callers empty the list themselves. The braces fill
// the target by position, name first and id second, and must follow the order TLumoNameIdInfo
// expects.
void AppendNameIds(const TLumoObjectList<TLumoNameId>& AItems, QList<TLumoNameIdInfo>& AInfos) {
    for (const TLumoNameId& item : AItems)
        AInfos.append({item.Name(), item.Id()});
}

} // namespace

// The return value is derived from the list, not from a flag in the reply: a completed exchange
// that brings no roles returns false.
bool TLumoDataQueryManager::GetRoleInfo(QList<TLumoNameIdInfo>& ARoleInfos) {
    ARoleInfos.clear();
    TLumoGetRoleInfoResponse response;
    Get(QStringLiteral("data/role"), response);
    AppendNameIds(response.RoleInfoList(), ARoleInfos);
    return !ARoleInfos.isEmpty();
}

// The two ids are both integers and easy to swap: GetSonList(5, 2) sends 5 as DepartID and 2 as
// PDepartID. Nothing is returned, so an empty list after a normal return means no entries came
// back.
void TLumoDataQueryManager::GetSonList(int ADepartmentID, int APDepartmentID, QList<TLumoNameIdInfo>& ASonDepartInfos) {
    ASonDepartInfos.clear();
    TLumoGetSonListRequest request;
    TLumoGetSonListResponse response;
    request.SetPDepartID(APDepartmentID);
    request.SetDepartID(ADepartmentID);
    Post(QStringLiteral("data/department"), request, response);
    AppendNameIds(response.SonInfoList(), ASonDepartInfos);
}

// Sends all entries in one request and gets one flag for the whole batch, so a false return does
// not say which user was concerned. An empty input list is still sent.
bool TLumoDataQueryManager::OperateUserRole(TLumoOperatrionType AOperationType,
                                            const QList<TLumoUserRoleInfo>& AUserInfos) {
    TLumoOperateUserRoleRequest request;
    TLumoOperateUserRoleResponse response;
    for (const TLumoUserRoleInfo& info : AUserInfos) {
        // Add returns the new element inside the request, and it has to be bound by reference. A
        // copy would take the values below while the element in the request stayed unfilled.
        TLumoUserRole& item = request.UserRoleInfoList().Add();
        item.SetUserName(info.UserName);
        item.SetUserDomainName(info.UserDomainName);
        item.SetUserId(info.UserId);
        item.SetRoleId(info.RoleId);
    }
    request.SetOperationType(AOperationType);
    Post(QStringLiteral("data/operateuserRole"), request, response);
    return response.Result();
}

// Works like OperateUserRole, but an entry consists of the two ids only. The single operation type
// applies to every pair in the list.
bool TLumoDataQueryManager::OperateUserCountry(TLumoOperatrionType AOperationType,
                                               const QList<TLumoUserCountryInfo>& AUserCountryInfos) {
    TLumoOperateUserCountryRequest request;
    TLumoOperateUserCountryResponse response;
    for (const TLumoUserCountryInfo& info : AUserCountryInfos) {
        TLumoUserCountry& item = request.UserCountryList().Add();
        item.SetUserId(info.UserId);
        item.SetCountryId(info.CountryId);
    }
    request.SetOperationType(AOperationType);
    Post(QStringLiteral("data/operateusercountry"), request, response);
    return response.Result();
}

// The result is true on every normal return; failures leave as exceptions before it is reached.
// The current page goes out under the name PageIndex here, unlike in the card queries.
bool TLumoDataQueryManager::GetUserCountryDataSet(bool AIsCountry, int& ARecordCount, platform::TMemTableEh& ADataSet,
                                                  const QString& AUserCondition, const QString& ACountryCondition,
                                                  int ACurrentPage, int ARecordCountPerPage) {
    TLumoGetUserCountryDataSetRequest request;
    TLumoGetUserCountryDataSetResponse response;
    request.SetIsCountry(AIsCountry);
    request.SetPageIndex(ACurrentPage);
    request.SetUserCondition(AUserCondition);
    request.SetCountryCondition(ACountryCondition);
    request.SetRecordCountPerPage(ARecordCountPerPage);
    Post(QStringLiteral("data/getuserCountryDataSet"), request, response);
    TLumoDataUtils::LoadDataSetFromJsonData(ADataSet, std::move(response.UserSearchDataSet()));
    ARecordCount = response.RecordCount();
    return true;
}

// AUserAssists is input and output at once: its entries are sent, then the server's list takes
// their place. Clearing it on entry, as other methods do with their outputs, would send an empty
// request.
void TLumoDataQueryManager::HandleUserAssists(TLumoAssistType AActionType, QList<TLumoUserAssistsInfo>& AUserAssists) {
    TLumoHandleUserAssistsRequest request;
    TLumoHandleUserAssistsResponse response;
    request.SetActionType(AActionType);
    for (const TLumoUserAssistsInfo& info : AUserAssists) {
        TLumoUserAssist& item = request.UserAssists().Add();
        item.SetId(info.Id);
        item.SetFunctionType(info.FunctionType);
        item.SetUserId(info.UserId);
        item.SetAssistUserId(info.AssistUserId);
        item.SetAssistUserName(info.AssistUserName);
        item.SetDepartment(info.Department);
        item.SetTrialStartDate(info.TrialStartDate);
        item.SetTrialEndDate(info.TrialEndDate);
    }
    Post(QStringLiteral("data/userassists"), request, response);
    // The reply is collected in a local list so that an exception before the final assignment
    // leaves the caller's entries as they were, ready to be sent again.
    QList<TLumoUserAssistsInfo> assists;
    for (const TLumoUserAssist& item : response.UserAssists()) {
        TLumoUserAssistsInfo info;
        info.Id = item.Id();
        info.FunctionType = item.FunctionType();
        info.UserId = item.UserId();
        info.AssistUserId = item.AssistUserId();
        info.AssistUserName = item.AssistUserName();
        info.Department = item.Department();
        info.TrialStartDate = item.TrialStartDate();
        info.TrialEndDate = item.TrialEndDate();
        assists.append(info);
    }
    AUserAssists = assists;
}

// Both user ids are integers, so swapping them compiles but asks the question the other way round.
// The function type is converted to its numeric value, which makes the enumerator values part of
// what the server sees.
bool TLumoDataQueryManager::IsABeSetAssistByB(int AAUserId, int ABUserId, TLumoFunctionType oFunctionType) {
    TLumoIsABeSetAssistByBRequest request;
    TLumoIsABeSetAssistByBResponse response;
    request.SetAUserId(AAUserId);
    request.SetBUserId(ABUserId);
    request.SetFuctionType(static_cast<int>(oFunctionType));
    Post(QStringLiteral("data/isabesetassistbyb"), request, response);
    return response.Result();
}
