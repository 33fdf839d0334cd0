#pragma once

#include "core/vocabulary/LumoTypes.h"

#include <QString>
#include <QStringList>

#include <array>

// A read-only row of texts indexed by an enumeration's ordinal (or a plain index). Grids index
// these tables with ordinals the server sent, so a lookup outside the table gives an empty text
// rather than reading past it.
template <int N> class TLumoNameTable {
public:
    explicit TLumoNameTable(const std::array<QString, N>& texts) : FTexts(texts) {}

    static constexpr int Size() { return N; }
    QString operator[](int ordinal) const {
        return ordinal >= 0 && ordinal < N ? FTexts[std::size_t(ordinal)] : QString();
    }
    auto begin() const { return FTexts.begin(); }
    auto end() const { return FTexts.end(); }
    QStringList ToStringList() const { return QStringList(FTexts.begin(), FTexts.end()); }

private:
    std::array<QString, N> FTexts;
};

template <typename E> using TLumoEnumNames = TLumoNameTable<LumoEnumCount<E>>;

// The return time a card line carries while nobody has set one: 2019-12-31 23:59:59.
inline constexpr double UnsetReturnTime = 43830.99999;

// Extensions of the main window's background picture, in the order they are tried.
const TLumoNameTable<4>& ImageFileExts();

// Display names, from the string table (translated when a translator is installed before first use).
const TLumoEnumNames<TLumoLicenseType>& LicenseTypeNames();
const TLumoEnumNames<TLumoRegionAttr>& ActivityRegionNames();
const TLumoEnumNames<TLumoDeviceStatus>& DeviceStatusNames();
const TLumoEnumNames<TLumoDeviceType>& DeviceTypeNames();
const TLumoEnumNames<TLumoWorkFlowType>& WorkFlowTypeNames();
const TLumoEnumNames<TLumoDeviceStateType>& DeviceStateTypeNames();
// As DeviceStateTypeNames, except that a card coming back is "再次入库" rather than "入库".
const TLumoEnumNames<TLumoDeviceStateType>& ReturnDeviceStateTypeNames();
const TLumoEnumNames<TLumoProductType>& ProductTypeNames();
const TLumoEnumNames<TLumoDeviceUse>& DeviceUseNames();
const TLumoEnumNames<TLumoProductPackageType>& ProductPackageTypeNames();
const TLumoEnumNames<TLumoFunctionType>& FunctionTypeNames();
const TLumoEnumNames<TLumoCardApplyType>& CardApplyTypeNames();
const TLumoEnumNames<TLumoUserRoleType>& UserRoleTypeNames();
const TLumoEnumNames<TLumoMailType>& MailTypeNames();
const TLumoEnumNames<TLumoApplyState>& ApplyStateNames();

// Column and group captions of the statistics and inventory sheets.
const TLumoNameTable<8>& StatisticsColumnNames();
const TLumoNameTable<6>& InventoryStateNames();
// The four groups of card uses in statistics and inventory.
const TLumoNameTable<4>& DeviceUseGroupNames();

// The server's keys for licence and member types (fixed, never translated).
const TLumoEnumNames<TLumoLicenseType>& LicenseTypeKeys();
const TLumoEnumNames<TLumoMemberType>& MemberTypeKeys();

// Addresses of the services the network-speed probe measures (settings). The customer look-up
// carries the application key in its query; the key is a setting of its own (NetServerAppKey).
QString NetServerUrls(TLumoNetServerType AType);
QString NetServerAppKey();

// The trial-activity application pages of the released and of the development system (settings;
// the development system has no overseas page, so its second row has an empty address).
std::array<TLumoActivityApplyRec, 2> ActivityApplyUrls();
std::array<TLumoActivityApplyRec, 2> DevActivityApplyUrls();
