/*
 * Supplies the program's fixed text tables and the service addresses it takes from settings. The
 * tables are function-local statics: the first call builds one, later calls return a reference to
 * the same object, and C++ makes that first build happen once even when threads race for it. Two
 * helpers fill them, one through the translator for texts on display and one without it for keys
 * and file extensions. A row's position is the ordinal it answers to, so rows follow the order of
 * the enumerations in LumoTypes.h. The addresses are not cached: each call asks the settings
 * again.
 */
#include "core/vocabulary/LumoConsts.h"

#include "platform/settings/Config.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The display texts are the string table of the program: each row goes through the translator
// once, on first use, so one translation changes every grid and export alike.
template <int N, std::size_t M> TLumoNameTable<N> FromStringTable(const char* const (&texts)[M]) {
    // M is deduced from the list itself, so a forgotten or surplus row stops the build. Without
    // the check a short list would leave empty texts at the end and a long one would write past
    // `rows`.
    static_assert(M == std::size_t(N), "a display table has exactly one row per ordinal");
    std::array<QString, N> rows;
    for (std::size_t i = 0; i < M; ++i) {
        rows[i] = QCoreApplication::translate("LumoConsts", texts[i]);
    }
    return TLumoNameTable<N>(rows);
}

// The untranslated twin of FromStringTable: a text that serves as a key or a file extension must
// stay the same in every interface language.
template <int N, std::size_t M> TLumoNameTable<N> Fixed(const char* const (&texts)[M]) {
    static_assert(M == std::size_t(N), "a key table has exactly one row per ordinal");
    std::array<QString, N> rows;
    for (std::size_t i = 0; i < M; ++i) {
        rows[i] = QString::fromUtf8(texts[i]);
    }
    return TLumoNameTable<N>(rows);
}

// Takes the row count from LumoEnumCount, so raising an enumeration's count breaks the build here
// until its table gets the new row. TLumoDeviceStatus, with a count of 3, accepts exactly three
// texts.
template <typename E, std::size_t M> TLumoEnumNames<E> EnumFromStringTable(const char* const (&texts)[M]) {
    return FromStringTable<LumoEnumCount<E>>(texts);
}

// Shared by the two device state tables below, one of which replaces a single row. The first line
// holds ordinals 0 to 10, the second 11 to 20, ending with dstAuth.
const char* const kDeviceStateTexts[] = {
    "入库", "在途",   "库中",   "领用",   "预售", "销售", "退锁",   "退送",   "丢失", "试用", "其他",
    "损坏", "问题锁", "待回收", "吊销锁", "锁定", "暂存", "可退库", "可再用", "停用", "授权",
};

} // namespace

const TLumoNameTable<4>& ImageFileExts() {
    static const auto table = Fixed<4>({".bmp", ".gif", ".jpg", ".png"});
    return table;
}

// The overseas rows put the personal account (2) before the company account (3), while the
// domestic rows put the company (5) before the person (6). That is the order of TLumoLicenseType,
// so the rows must not be evened out.
const TLumoEnumNames<TLumoLicenseType>& LicenseTypeNames() {
    static const auto table = EnumFromStringTable<TLumoLicenseType>({
        "单机锁",
        "网络锁",
        "国外个人云账号授权",
        "国外企业云账号授权",
        "国外证书授权",
        "国内企业云账号授权",
        "国内个人云账号授权",
        "国内试用活动",
        "国外试用活动",
    });
    return table;
}

// The same texts as rows 7 and 8 of LicenseTypeNames, but indexed by region from 0. Looking up a
// licence type here, such as ltLocalActivity (7), gives an empty text.
const TLumoEnumNames<TLumoRegionAttr>& ActivityRegionNames() {
    static const auto table = EnumFromStringTable<TLumoRegionAttr>({"国内试用活动", "国外试用活动"});
    return table;
}

const TLumoEnumNames<TLumoDeviceStatus>& DeviceStatusNames() {
    static const auto table = EnumFromStringTable<TLumoDeviceStatus>({"锁定", "在用", "禁用"});
    return table;
}

const TLumoEnumNames<TLumoDeviceType>& DeviceTypeNames() {
    static const auto table = EnumFromStringTable<TLumoDeviceType>({"单机锁", "网络锁"});
    return table;
}

// Several workflows share one text: ordinals 12 to 15, 23 and 24 all read the same. A display name
// therefore cannot be turned back into a workflow type.
const TLumoEnumNames<TLumoWorkFlowType>& WorkFlowTypeNames() {
    static const auto table = EnumFromStringTable<TLumoWorkFlowType>({
        "分支加密锁申请",         // wfBranchCardApply
        "个人销售类加密锁申请",   // wfPersonCardApply
        "个人非销售类加密锁申请", // wfPersonCardProduct1Apply
        "个人非销售类加密锁申请", // wfPersonCardProduct2Apply
        "个人非销售类加密锁申请", // wfPersonCardProduct3Apply
        "增删产品申请",           // wfOperateProduct1Apply
        "增删产品申请",           // wfOperateProduct2Apply
        "增删产品申请",           // wfOperateProduct3Apply
        "增删产品申请",           // wfOperateProduct4Apply
        "交接锁申请",             // wfHandCard1Apply
        "交接锁申请",             // wfHandCard2Apply
        "退锁申请",               // wfReturnCardApply
        "丢锁申请",               // wfLostCard1Apply
        "丢锁申请",               // wfLostCard2Apply
        "丢锁申请",               // wfLostCard3Apply
        "丢锁申请",               // wfLostCard4Apply
        "申请国外云账号及产品",   // wfAccountApply
        "交接客户账号",           // wfAccountHandOver
        "交接锁申请",             // wfHandCard3Apply
        "交接锁申请",             // wfHandCard4Apply
        "申请国内云账号及产品",   // wfCustomerAssetApply
        "申请试用授权活动",       // wfActivityApply
        "大客户退锁",             // wfBigReturnCardApply
        "丢锁申请",               // wfLostCard5Apply
        "丢锁申请",               // wfLostCard6Apply
    });
    return table;
}

const TLumoEnumNames<TLumoDeviceStateType>& DeviceStateTypeNames() {
    static const auto table = EnumFromStringTable<TLumoDeviceStateType>(kDeviceStateTexts);
    return table;
}

const TLumoEnumNames<TLumoDeviceStateType>& ReturnDeviceStateTypeNames() {
    // Only the pointers are copied, so the shared array keeps its own first row for
    // DeviceStateTypeNames. The replacement goes in before the table is built and so passes
    // through the translator like the other rows.
    static const auto table = [] {
        const char* texts[std::size(kDeviceStateTexts)];
        std::copy(std::begin(kDeviceStateTexts), std::end(kDeviceStateTexts), texts);
        texts[dstInit] = "再次入库";
        return EnumFromStringTable<TLumoDeviceStateType>(texts);
    }();
    return table;
}

const TLumoEnumNames<TLumoProductType>& ProductTypeNames() {
    static const auto table = EnumFromStringTable<TLumoProductType>({"未知", "程序", "定额", "规则", "云服务", "组合"});
    return table;
}

const TLumoEnumNames<TLumoDeviceUse>& DeviceUseNames() {
    static const auto table = EnumFromStringTable<TLumoDeviceUse>({
        "销售锁",
        "试用锁",
        "外部体验锁",
        "招标锁",
        "内部锁",
        "企业锁",
        "测试锁",
        "内部试用锁",
        "证书授权",
        "Zerin销售锁",
        "Zerin身份锁",
    });
    return table;
}

const TLumoEnumNames<TLumoProductPackageType>& ProductPackageTypeNames() {
    static const auto table = EnumFromStringTable<TLumoProductPackageType>({"所有", "单品", "组合"});
    return table;
}

const TLumoEnumNames<TLumoFunctionType>& FunctionTypeNames() {
    static const auto table = EnumFromStringTable<TLumoFunctionType>({"表单结案通知人", "表单审批代理人"});
    return table;
}

const TLumoEnumNames<TLumoCardApplyType>& CardApplyTypeNames() {
    static const auto table =
        EnumFromStringTable<TLumoCardApplyType>({"分支加密锁申请", "个人销售类加密锁申请", "个人非销售类加密锁申请"});
    return table;
}

const TLumoEnumNames<TLumoUserRoleType>& UserRoleTypeNames() {
    static const auto table = EnumFromStringTable<TLumoUserRoleType>({
        "申请人",
        "接收人",
        "后台管理员",
        "总部人员",
        "分支加密锁管理员",
        "分支出锁人员",
        "总部出纳",
        "分支出纳",
        "分支财务",
        "部门经理",
        "销服运作支持部经理",
        "分管领导",
        "生产管理员",
        "产品管理员",
        "运营人员",
        "CRM运营人员",
        "分支人员",
    });
    return table;
}

const TLumoEnumNames<TLumoMailType>& MailTypeNames() {
    static const auto table = EnumFromStringTable<TLumoMailType>({"草稿箱", "收件箱", "原稿箱", "通知箱"});
    return table;
}

const TLumoEnumNames<TLumoApplyState>& ApplyStateNames() {
    static const auto table =
        EnumFromStringTable<TLumoApplyState>({"暂存", "审批已提交", "审批中", "审批完成", "审批被拒绝", "撤回"});
    return table;
}

// No enumeration stands behind these columns, so the size is written out here and in the header,
// and both must change together with the rows.
const TLumoNameTable<8>& StatisticsColumnNames() {
    static const auto table =
        FromStringTable<8>({"本月结存", "上月结存", "入库", "出库", "转入", "转出", "可再用", "退锁"});
    return table;
}

// The index is a position in this list and not a TLumoDeviceStateType ordinal: "停用" is 4 here and
// 19 there.
const TLumoNameTable<6>& InventoryStateNames() {
    static const auto table = FromStringTable<6>({"领用/库中", "预售", "可再用", "待回收", "停用", "锁定"});
    return table;
}

// Indexed by group, not by TLumoDeviceUse: "企业锁" is 1 here, while gduEnterprise is 5.
const TLumoNameTable<4>& DeviceUseGroupNames() {
    static const auto table = FromStringTable<4>({"销售锁", "企业锁", "内部试用锁", "其他用途锁"});
    return table;
}

// Several types share a key: 2 and 6 are both "cloud_personal", 3 and 5 both "cloud_customer", 7
// and 8 both "active". The key alone does not tell domestic from overseas, so going back from key
// to type needs the region as well.
const TLumoEnumNames<TLumoLicenseType>& LicenseTypeKeys() {
    static const auto table = Fixed<LumoEnumCount<TLumoLicenseType>>({
        "normal_recover_usbkey",
        "normal_recover_lan_usbkey",
        "cloud_personal",
        "cloud_customer",
        "softkey",
        "cloud_customer",
        "cloud_personal",
        "active",
        "active",
    });
    return table;
}

// Ordinals 1 to 9 each have a key of their own, so unlike the licence keys these can be matched
// back to one type.
const TLumoEnumNames<TLumoMemberType>& MemberTypeKeys() {
    static const auto table = Fixed<LumoEnumCount<TLumoMemberType>>({
        "",
        "bigCustomerAdmin",
        "internationalAdmin",
        "fixedAdmin",
        "normal",
        "bigCustomerNormal",
        "internationalNormal",
        "cloudCustomerAdmin",
        "cloudCustomerNormal",
        "cloudPersonal",
    });
    return table;
}

QString NetServerAppKey() { return platform::config::Value(QString::fromLatin1(platform::config::kNetServerAppKey)); }

QString NetServerUrls(TLumoNetServerType AType) {
    switch (AType) {
    case nsstDSS:
        return platform::config::Value(QStringLiteral("NetServerDSSUrl"));
    case nsstAccount:
        return platform::config::Value(QStringLiteral("NetServerAccountUrl"));
    case nsstAuth: {
        QUrl url(platform::config::Value(QStringLiteral("NetServerAuthUrl")));
        // With no address set the result stays empty; going on would produce a text made of the
        // query alone, which a caller could take for an address.
        if (url.isEmpty()) {
            return {};
        }
        // Starts from the query already in the configured address, so its parameters stay and the
        // key is added behind them.
        QUrlQuery query(url);
        // QUrlQuery expects values that are already percent-encoded. A key "a&b" goes in as
        // "a%26b"; unencoded, the "&" would start a new parameter. The encoded form is plain
        // ASCII, so fromLatin1 loses nothing.
        query.addQueryItem(QStringLiteral("appkey"), QString::fromLatin1(QUrl::toPercentEncoding(NetServerAppKey())));
        url.setQuery(query);
        return url.toString(QUrl::FullyEncoded);
    }
    }
    // Reached when a number outside the enumeration was cast to the type.
    return {};
}

// Each address comes with its licence type, so a caller can pick the row by type instead of by
// position.
std::array<TLumoActivityApplyRec, 2> ActivityApplyUrls() {
    return {{{ltLocalActivity, platform::config::Value(QStringLiteral("ActivityApplyUrlDomestic"))},
             {ltGlobalActivity, platform::config::Value(QStringLiteral("ActivityApplyUrlForeign"))}}};
}

std::array<TLumoActivityApplyRec, 2> DevActivityApplyUrls() {
    return {{{ltLocalActivity, platform::config::Value(QStringLiteral("DevActivityApplyUrlDomestic"))},
             {ltGlobalActivity, QString()}}};
}
