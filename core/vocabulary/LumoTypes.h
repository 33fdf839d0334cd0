/*
 * Defines the values exchanged with the server and the types built on them. Each enumeration is
 * followed by its count, which IsLumoOrdinal uses to check incoming integers and TLumoSet uses to
 * size its mask; the name tables take their row numbers from it too. The enumerations have int as
 * their fixed underlying type, so a cast from any int is well defined but may yield a value with
 * no name, and the check has to be made separately. They are unscoped, so all their value names
 * share one scope and must differ from one another.
 */
#pragma once

#include "platform/rtl/Exception.h"

#include <QString>
#include <QtGlobal>

#include <bit>
#include <initializer_list>

// The shared vocabulary of frames, managers and the server. On the wire an enumeration travels as
// its ordinal and a set as an integer with bit n for ordinal n, so the order of every value list
// below is part of the protocol: append nothing in the middle, reorder nothing.

// Number of values of an enumeration (its highest ordinal + 1).
template <typename E> inline constexpr int LumoEnumCount = 0;

// Whether an integer received from outside is an ordinal of E.
template <typename E> constexpr bool IsLumoOrdinal(int ordinal) { return ordinal >= 0 && ordinal < LumoEnumCount<E>; }

// Specialises the count for one enumeration and must stand before anything uses that count, since
// the general template says 0. The limit of 32 comes from the quint32 inside TLumoSet.
#define LUMO_ENUM_COUNT(E, N)                                                                                          \
    template <> inline constexpr int LumoEnumCount<E> = N;                                                             \
    static_assert(N <= 32, "a set of " #E " must fit a 32-bit mask")

enum TLumoApplyMode : int { amNew, amEdit, amApproval, amView };
LUMO_ENUM_COUNT(TLumoApplyMode, 4);

enum TLumoApplyEidtMode : int { aemNew, aemRemain };
LUMO_ENUM_COUNT(TLumoApplyEidtMode, 2);

enum TLumoTemplateType : int { ttNone, ttReturnCardTemplate, ttProdcutImportTemplate };
LUMO_ENUM_COUNT(TLumoTemplateType, 3);

enum TLumoExportType : int {
    etCardQueryExport,
    etCardReturnExport,
    etFormApplyExport,
    etAccountQueryExport,
    etCardInventoryExport,
    etCardApplyStatisticsExport
};
LUMO_ENUM_COUNT(TLumoExportType, 6);

enum TLumoDeviceStatus : int { gdsAtonable, gdsDisable, gdsDebugged };
LUMO_ENUM_COUNT(TLumoDeviceStatus, 3);

// A new state goes at the end and needs three more changes: the count below, the last-value check
// in LumoTypes.cpp and a row in kDeviceStateTexts.
enum TLumoDeviceStateType : int {
    dstInit,
    dstInRoad,
    dstInStorage,
    dstUse,
    dstPreSale,
    dstSale,
    dstReturnCard,
    dstSendBack,
    dstLost,
    dstTrial,
    dstOther,
    dstDamage,
    dstProblemDevice,
    dstWaitingForRecovery,
    dstRevoke,
    dstLocked,
    dstTemporaryStorage,
    dstCanSendBack,
    dstCanAgainUse,
    dstStopUse,
    dstAuth
};
LUMO_ENUM_COUNT(TLumoDeviceStateType, 21);

enum TLumoDeviceType : int { gdtLocal, gdtNet };
LUMO_ENUM_COUNT(TLumoDeviceType, 2);

enum TLumoReturnCardType : int { NomarlReturnCard, BigCustomerReturnCard };
LUMO_ENUM_COUNT(TLumoReturnCardType, 2);

enum TLumoDeviceUse : int {
    gduGeneric,
    gduTrial,
    gduPresent,
    gduZTB,
    gduInside,
    gduEnterprise,
    gduTest,
    gduInsideAuthorized,
    gduCertificate,
    gduZRAuthorized,
    gduZRLogined
};
LUMO_ENUM_COUNT(TLumoDeviceUse, 11);

enum TLumoDeviceFlag : int { gdfUnCustom, gdfCustom1, gdfCustom2, gdfCustom3, gdfCustom4, gdfCustom5 };
LUMO_ENUM_COUNT(TLumoDeviceFlag, 6);

// Shares the prefix "at" with TLumoApplyType, though the numbers are unrelated: atReject and
// atProductApply are both 1. Since unscoped values turn into int by themselves, a mix-up can pass
// the compiler.
enum TLumoActionType : int { atAgree, atReject, atUse, atSubmit, atNone, atRevoke };
LUMO_ENUM_COUNT(TLumoActionType, 6);

enum TLumoMailType : int { mtDraftBox, mtInBox, mtOriginalBox, mtNotificationBox };
LUMO_ENUM_COUNT(TLumoMailType, 4);

enum TLumoSearchProductType : int { sptAll, sptProductId, sptName };
LUMO_ENUM_COUNT(TLumoSearchProductType, 3);

enum TLumoFormActionType : int { fatSubmit, fatTempStore };
LUMO_ENUM_COUNT(TLumoFormActionType, 2);

enum TLumoSearchUserInfoMethod : int { guiID, guiUserName, guiDisplayName, guiFullText };
LUMO_ENUM_COUNT(TLumoSearchUserInfoMethod, 4);

enum TLumoQueryProductMethod : int { pmAll, pmCardId, pmDeviceNum };
LUMO_ENUM_COUNT(TLumoQueryProductMethod, 3);

enum TLumoProductType : int { ptUnKnow, ptApp, ptDek, ptJsgz, ptYun, ptGroup };
LUMO_ENUM_COUNT(TLumoProductType, 6);

enum TLumoApplyType : int {
    atCardApply,
    atProductApply,
    atReturnApply,
    atHandleApply,
    atLostApply,
    atAccountApply,
    atAccountHandOver,
    atCustomerAssetApply,
    atActivityApply
};
LUMO_ENUM_COUNT(TLumoApplyType, 9);

enum TLumoCardApplyType : int { catOrgCardApply, catPersonCardApply, catPersonCardproductApply };
LUMO_ENUM_COUNT(TLumoCardApplyType, 3);

enum TLumoApplyState : int { aptTempStore, asSubmit, asInApproval, asApprovalCompleted, asApprovalReject, asRevoke };
LUMO_ENUM_COUNT(TLumoApplyState, 6);

// Workflows of one kind are not adjacent: the wfHandCard values are 9, 10, 18 and 19, the
// wfLostCard values 12 to 15, 23 and 24. Test for a kind by listing its values, not by a range.
enum TLumoWorkFlowType : int {
    wfBranchCardApply,
    wfPersonCardApply,
    wfPersonCardProduct1Apply,
    wfPersonCardProduct2Apply,
    wfPersonCardProduct3Apply,
    wfOperateProduct1Apply,
    wfOperateProduct2Apply,
    wfOperateProduct3Apply,
    wfOperateProduct4Apply,
    wfHandCard1Apply,
    wfHandCard2Apply,
    wfReturnCardApply,
    wfLostCard1Apply,
    wfLostCard2Apply,
    wfLostCard3Apply,
    wfLostCard4Apply,
    wfAccountApply,
    wfAccountHandOver,
    wfHandCard3Apply,
    wfHandCard4Apply,
    wfCustomerAssetApply,
    wfActivityApply,
    wfBigReturnCardApply,
    wfLostCard5Apply,
    wfLostCard6Apply
};
LUMO_ENUM_COUNT(TLumoWorkFlowType, 25);

enum TLumoNodeFlag : int { ssBegin, ssProcessing, ssEnd };
LUMO_ENUM_COUNT(TLumoNodeFlag, 3);

enum TLumoMemberType : int {
    mtNone,
    mtBigCustomerAdmin,
    mtInternationAdmin,
    mtFixedAdmin,
    mtNormalMember,
    mtBigCustomerNormalMember,
    mtInternationNormalMemeber,
    mtAccountAdmin,
    mtAccountMember,
    mtAccountPersonal
};
LUMO_ENUM_COUNT(TLumoMemberType, 10);

enum TLumoUserRoleType : int {
    urApplior,
    urHander,
    urAdmin,
    urTrunkUser,
    urBranchCardManager,
    urBranchSendCardUser,
    urTrunkCashier,
    urBranchCashier,
    urBranchFinance,
    urDepartmentManager,
    urSalesServiceManager,
    urCEO,
    urManufacturingManager,
    urProductManager,
    urOperater,
    urCRMOperater,
    urBranchUser
};
LUMO_ENUM_COUNT(TLumoUserRoleType, 17);

enum TLumoOperatrionType : int { operationAdd, operationDelete };
LUMO_ENUM_COUNT(TLumoOperatrionType, 2);

enum TLumoUserType : int { utDomainUser, utNormalUser };
LUMO_ENUM_COUNT(TLumoUserType, 2);

enum TLumoProductPackageType : int { pptAll, pptSingle, pptGroup };
LUMO_ENUM_COUNT(TLumoProductPackageType, 3);

// The local and global halves are not parallel: personal comes before customer in one (2, 3) and
// after it in the other (5, 6), so no fixed offset leads from one to the other.
enum TLumoLicenseType : int {
    ltLocal,
    ltNet,
    ltGlobalPersonal,
    ltGlobalCustomer,
    ltGlobalSoftkey,
    ltLocalCustomer,
    ltLocalPersonal,
    ltLocalActivity,
    ltGlobalActivity
};
LUMO_ENUM_COUNT(TLumoLicenseType, 9);

enum TLumoRegionAttr : int { raDomestic, raForeign };
LUMO_ENUM_COUNT(TLumoRegionAttr, 2);

enum TLumoAssistType : int { astGet, astInsert, astDelete };
LUMO_ENUM_COUNT(TLumoAssistType, 3);

enum TLumoFunctionType : int { fntApplyInform, fntApplyProxy };
LUMO_ENUM_COUNT(TLumoFunctionType, 2);

enum TLumoNetServerType : int { nsstDSS, nsstAccount, nsstAuth };
LUMO_ENUM_COUNT(TLumoNetServerType, 3);

enum TLumoStatisticsType : int { stInventory, stStatistics };
LUMO_ENUM_COUNT(TLumoStatisticsType, 2);

enum TLumoProductTrialType : int { pttDay, pttDate };
LUMO_ENUM_COUNT(TLumoProductTrialType, 2);

// Resembles TLumoApplyState but is numbered differently: revoked is 2 here and 5 there, in
// approval is 3 here and 2 there. Convert between them value by value, not with a cast.
enum TLumoProcessStateType : int {
    pstTempStore,
    pstSubmit,
    pstRevoke,
    pstInApproval,
    pstApprovalAgree,
    pstApprovalReject,
    pstApprovedByOther,
    pstApprovedByRevoked
};
LUMO_ENUM_COUNT(TLumoProcessStateType, 8);

enum TVeskSelectActionType : int { satAdmin, satCustomer };
LUMO_ENUM_COUNT(TVeskSelectActionType, 2);

#undef LUMO_ENUM_COUNT

// A set of the values of E, held as the wire form: bit n stands for ordinal n. Bits above the
// enumeration's range are dropped on the way in, so a set never holds a value E does not have.
template <typename E> class TLumoSet {
public:
    // With the default count of 0 the next line would shift a 32-bit value by 32, which is
    // undefined; this gives a readable message instead.
    static_assert(LumoEnumCount<E> > 0, "a set needs the LumoEnumCount of its enumeration");
    // One bit for each value: a count of 3 shifts by 29 and leaves 7, a count of 21 shifts by 11
    // and leaves 0x1FFFFF. Shifting all ones to the right also works for 32 values, where building
    // the mask from 1 << 32 would be undefined.
    static constexpr quint32 AllBits = ~quint32(0) >> (32 - LumoEnumCount<E>);

    constexpr TLumoSet() = default;
    // Not explicit, so a braced list can be passed where a set is expected. Duplicates have no
    // effect, and a value outside the range is skipped by Include.
    constexpr TLumoSet(std::initializer_list<E> values) {
        for (E v : values) {
            Include(v);
        }
    }
    // The way in for raw bits from the server. For TLumoDeviceStatus, 13 (binary 1101) is cut to
    // 5, the set of ordinals 0 and 2; the unknown bit 3 is dropped without an error.
    static constexpr TLumoSet FromBits(quint32 bits) {
        TLumoSet s;
        s.FBits = bits & AllBits;
        return s;
    }
    static constexpr TLumoSet All() { return FromBits(AllBits); }

    constexpr quint32 Bits() const { return FBits; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    // The range is tested first because a value cast from an outside integer may be negative or 32
    // and more, and shifting by that is undefined. Such a value simply counts as not contained.
    constexpr bool Contains(E value) const { return IsLumoOrdinal<E>(value) && (FBits & Bit(value)) != 0; }
    // A value outside the enumeration is ignored silently; a caller that has to report it must
    // test it with IsLumoOrdinal beforehand.
    constexpr void Include(E value) {
        if (IsLumoOrdinal<E>(value)) {
            FBits |= Bit(value);
        }
    }
    constexpr void Exclude(E value) {
        if (IsLumoOrdinal<E>(value)) {
            FBits &= ~Bit(value);
        }
    }
    // std::popcount accepts unsigned types only, one reason for FBits to stay a quint32.
    constexpr int Count() const { return std::popcount(FBits); }

    // Union, difference and intersection, each returning a new set. With {0, 1} as 3 and {1, 2} as
    // 6, they give 7, 1 and 2.
    constexpr TLumoSet operator+(TLumoSet other) const { return FromBits(FBits | other.FBits); }
    constexpr TLumoSet operator-(TLumoSet other) const { return FromBits(FBits & ~other.FBits); }
    constexpr TLumoSet operator*(TLumoSet other) const { return FromBits(FBits & other.FBits); }
    // Compares the bits; as no stray bits are ever stored, two sets are equal exactly when they
    // hold the same values.
    constexpr bool operator==(const TLumoSet&) const = default;

private:
    // Expects an ordinal the caller has already checked. The 1 is unsigned so that ordinal 31 also
    // has a proper bit.
    static constexpr quint32 Bit(E value) { return quint32(1) << int(value); }
    // Stays within AllBits: FromBits masks what comes in, Include and Exclude check the ordinal
    // first.
    quint32 FBits = 0;
};

using TLumoDeviceStatusSet = TLumoSet<TLumoDeviceStatus>;
using TLumoDeviceStateTypeSet = TLumoSet<TLumoDeviceStateType>;
using TLumoApplyTypeSet = TLumoSet<TLumoApplyType>;
using TLumoApplyStateSet = TLumoSet<TLumoApplyState>;
using TLumoUserRoleTypeSet = TLumoSet<TLumoUserRoleType>;
using TTLumoProcessStateTypeSet = TLumoSet<TLumoProcessStateType>;

// A device number split into its letter prefix and its counter.
struct TLumoDeviceNumRec {
    QString AreaCode;
    // Kept as a number, so leading zeros of the original text are not preserved here.
    quint32 Counter = 0;
};

// The form that a sign-in by session id points to.
struct TLumoSessionInfo {
    int UserId = 0;
    QString SessionId;
    // The enumeration fields default to ordinal 0, which is a real value in each of them, so they
    // cannot show whether the record was filled in.
    TLumoApplyType ApplyType = atCardApply;
    // A plain int, so IsLumoOrdinal can check it only once the matching enumeration is known.
    int ApplyChildType = 0;
    QString ApplyId;
    TLumoApplyMode ApplyMode = amNew;
    TLumoWorkFlowType WorkflowType = wfBranchCardApply;
    int ApprovalNum = 0;
};

// Address of the web page where a trial activity is applied for.
struct TLumoActivityApplyRec {
    TLumoLicenseType ActivityType = ltLocalActivity;
    QString ActivityApplyUrl;
};

// The system's exception: a message shown to the user as it stands, and the server's error code
// when the failure is the server's (empty otherwise).
class ELumoException : public platform::Exception {
public:
    // Explicit, so a QString is not turned into an exception by accident. The code stays empty.
    explicit ELumoException(const QString& AMsg);
    ELumoException(const QString& ACode, const QString& AMsg);

    // Refers to text inside the exception object; copy it if it must outlive the handler.
    const QString& ExceptCode() const { return FExceptCode; }
    // Lets a handler that caught the exception by reference add the code before passing it on with
    // a plain `throw;`.
    void SetExceptCode(const QString& value) { FExceptCode = value; }
    QString ClassName() const override;

private:
    QString FExceptCode;
};
