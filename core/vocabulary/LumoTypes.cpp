/*
 * Implements the system's exception and checks at compile time that the enumerations of
 * LumoTypes.h still match their counts and pinned ordinals. The checks produce no code; a mismatch
 * stops the build.
 */
#include "core/vocabulary/LumoTypes.h"

ELumoException::ELumoException(const QString& AMsg) : platform::Exception(AMsg) {}

// The code comes first and the message second. Both are QStrings, so swapped arguments compile
// without complaint.
ELumoException::ELumoException(const QString& ACode, const QString& AMsg)
    : platform::Exception(AMsg), FExceptCode(ACode) {}

// A fixed text, so a subclass reports this name too unless it overrides the method.
QString ELumoException::ClassName() const { return QStringLiteral("ELumoException"); }

// The ordinals are the wire protocol: each enumeration's last value closes its count, and the
// values the server is known to send at fixed positions stay where they are.
#define LUMO_LAST_VALUE(E, last) static_assert(int(last) + 1 == LumoEnumCount<E>, #E " count changed")
// amView is 3 and the count 4, so the check holds. A value inserted before it makes the build fail
// until the count is raised. A value appended after it goes unnoticed until the count and the name
// here are both updated, and until then IsLumoOrdinal refuses it.
LUMO_LAST_VALUE(TLumoApplyMode, amView);
LUMO_LAST_VALUE(TLumoApplyEidtMode, aemRemain);
LUMO_LAST_VALUE(TLumoTemplateType, ttProdcutImportTemplate);
LUMO_LAST_VALUE(TLumoExportType, etCardApplyStatisticsExport);
LUMO_LAST_VALUE(TLumoDeviceStatus, gdsDebugged);
LUMO_LAST_VALUE(TLumoDeviceStateType, dstAuth);
LUMO_LAST_VALUE(TLumoDeviceType, gdtNet);
LUMO_LAST_VALUE(TLumoReturnCardType, BigCustomerReturnCard);
LUMO_LAST_VALUE(TLumoDeviceUse, gduZRLogined);
LUMO_LAST_VALUE(TLumoDeviceFlag, gdfCustom5);
LUMO_LAST_VALUE(TLumoActionType, atRevoke);
LUMO_LAST_VALUE(TLumoMailType, mtNotificationBox);
LUMO_LAST_VALUE(TLumoSearchProductType, sptName);
LUMO_LAST_VALUE(TLumoFormActionType, fatTempStore);
LUMO_LAST_VALUE(TLumoSearchUserInfoMethod, guiFullText);
LUMO_LAST_VALUE(TLumoQueryProductMethod, pmDeviceNum);
LUMO_LAST_VALUE(TLumoProductType, ptGroup);
LUMO_LAST_VALUE(TLumoApplyType, atActivityApply);
LUMO_LAST_VALUE(TLumoCardApplyType, catPersonCardproductApply);
LUMO_LAST_VALUE(TLumoApplyState, asRevoke);
LUMO_LAST_VALUE(TLumoWorkFlowType, wfLostCard6Apply);
LUMO_LAST_VALUE(TLumoNodeFlag, ssEnd);
LUMO_LAST_VALUE(TLumoMemberType, mtAccountPersonal);
LUMO_LAST_VALUE(TLumoUserRoleType, urBranchUser);
LUMO_LAST_VALUE(TLumoOperatrionType, operationDelete);
LUMO_LAST_VALUE(TLumoUserType, utNormalUser);
LUMO_LAST_VALUE(TLumoProductPackageType, pptGroup);
LUMO_LAST_VALUE(TLumoLicenseType, ltGlobalActivity);
LUMO_LAST_VALUE(TLumoRegionAttr, raForeign);
LUMO_LAST_VALUE(TLumoAssistType, astDelete);
LUMO_LAST_VALUE(TLumoFunctionType, fntApplyProxy);
LUMO_LAST_VALUE(TLumoNetServerType, nsstAuth);
LUMO_LAST_VALUE(TLumoStatisticsType, stStatistics);
LUMO_LAST_VALUE(TLumoProductTrialType, pttDate);
LUMO_LAST_VALUE(TLumoProcessStateType, pstApprovedByRevoked);
LUMO_LAST_VALUE(TVeskSelectActionType, satCustomer);
#undef LUMO_LAST_VALUE

// These pins also cover values inside a list: swapping dstCanAgainUse (18) and dstStopUse (19)
// would leave the last value and the count as they are and pass the checks above.
static_assert(atActivityApply == 8 && wfLostCard6Apply == 24 && urBranchUser == 16);
static_assert(dstAuth == 20 && gduZRLogined == 10 && dstCanAgainUse == 18 && dstStopUse == 19);
static_assert(wfAccountApply == 16 && wfBigReturnCardApply == 22 && wfHandCard3Apply == 18);
static_assert(asRevoke == 5 && atNone == 4 && ltGlobalActivity == 8 && pstApprovedByRevoked == 7);
static_assert(mtAccountPersonal == 9 && urCRMOperater == 15 && ptGroup == 5);
