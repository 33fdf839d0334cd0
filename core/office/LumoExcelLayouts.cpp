/*
 * Describes, as data, which columns each exported sheet has: heading, source field, cell rule,
 * width and, where needed, a name lookup or second field. The writer walks a layout in order, so
 * an entry's position is its sheet column. Layouts are built on first use and then shared by
 * reference for the rest of the run, with their headings fixed in the language active at that
 * moment.
 */
#include "core/office/LumoExcelLayouts.h"

#include "core/vocabulary/LumoConsts.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text) { return LumoExcelText(text); }

// The range is tested on the 64-bit value before it is narrowed to int; narrowed first, 4294967297
// would wrap to 1 and show a wrong name.
template <typename Table> QString Lookup(const Table& table, qint64 value) {
    return value >= 0 && value < Table::Size() ? table[int(value)] : QString();
}

// Plain functions, because TLumoNameLookup is a bare function pointer and cannot carry the table
// it reads.
QString DeviceStateName(qint64 v) { return Lookup(DeviceStateTypeNames(), v); }
QString DeviceUseName(qint64 v) { return Lookup(DeviceUseNames(), v); }
QString DeviceTypeName(qint64 v) { return Lookup(DeviceTypeNames(), v); }
QString LicenseTypeName(qint64 v) { return Lookup(LicenseTypeNames(), v); }
QString DeviceStatusName(qint64 v) { return Lookup(DeviceStatusNames(), v); }
QString CardApplyTypeName(qint64 v) { return Lookup(CardApplyTypeNames(), v); }

using R = TLumoExcelCellRule;

// The date rules differ on purpose: a null init_time leaves the cell empty, a null
// estimate_return_time shows 2019-12-31 23:59:59, and a sell_date of 0 counts as unset. For
// card_statuses only bit 0 matters: 3 gives "可补锁", 2 gives "不可补锁".
std::vector<TLumoExcelColumn> CardQueryLayout() {
    return {
        {Tr("锁号"), "id", R::Text, 12},
        {Tr("锁状态"), "card_state_id", R::Name, 10, DeviceStateName},
        {Tr("锁用途"), "card_use", R::Name, 12, DeviceUseName},
        {Tr("锁类型"), "card_type", R::Name, 10, DeviceTypeName},
        {Tr("归属地区"), "country_name", R::Text, 16},
        {Tr("初始化时间"), "init_time", R::DateTimeOrEmpty, 20},
        {Tr("领用人"), "user_name", R::Text, 12},
        {Tr("所在部门"), "department", R::Text, 20},
        {Tr("领用时间"), "complete_time", R::DateTimeOrEmpty, 20},
        {Tr("预归还时间"), "estimate_return_time", R::DateTimeOrDefault, 20},
        {Tr("销售时间"), "sell_date", R::DateTimeIfSet, 20},
        {Tr("可补"), "card_statuses", R::ReplenishFlag, 10},
        {Tr("退锁标记"), "return_card_flag", R::ReturnFlag, 10},
    };
}

std::vector<TLumoExcelColumn> CardReturnLayout() { return {{Tr("锁号"), "card_id", R::Text, 14}}; }

// Every column is Text, so card_type, card_use and license_type appear as the table holds them,
// without a name lookup, and a null return time gets no default.
std::vector<TLumoExcelColumn> FormApplyLayout() {
    return {
        {Tr("表单编号"), "code", R::Text, 22},
        {Tr("表单类型"), "apply_type", R::Text, 14},
        {Tr("审批状态"), "apply_state", R::Text, 12},
        {Tr("锁号"), "card_devicenum", R::Text, 14},
        {Tr("锁类型"), "card_type", R::Text, 10},
        {Tr("锁用途"), "card_use", R::Text, 12},
        {Tr("申请人"), "user_name", R::Text, 12},
        {Tr("所在部门"), "department_name", R::Text, 20},
        {Tr("预归还时间"), "estimate_return_time", R::Text, 20},
        {Tr("授权类型"), "license_type", R::Text, 14},
        {Tr("客户名称"), "customer_name", R::Text, 24},
        {Tr("账号"), "admin_name", R::Text, 18},
    };
}

// state_id is looked up in DeviceStatusNames, not in the DeviceStateTypeNames table that
// card_state_id uses.
std::vector<TLumoExcelColumn> AccountQueryLayout() {
    return {
        {Tr("授权类型"), "auth_type", R::Name, 14, LicenseTypeName},
        {Tr("客户名称"), "customer_name", R::Text, 24},
        {Tr("管理员账号"), "admin_name", R::Text, 18},
        {Tr("领用人"), "user_name", R::Text, 12},
        {Tr("所在部门"), "department", R::Text, 20},
        {Tr("领用时间"), "receive_time", R::DateTimeIfSet, 20},
        {Tr("状态"), "state_id", R::Name, 10, DeviceStatusName},
    };
}

// Both times are Text and become text cells, while card_count becomes a number cell.
std::vector<TLumoExcelColumn> CardApplyStatisticsLayout() {
    return {
        {Tr("表单编号"), "code", R::Text, 22},
        {Tr("表单类型"), "card_apply_type", R::Name, 14, CardApplyTypeName},
        {Tr("申请人"), "applior_name", R::Text, 12},
        {Tr("申请人域账户"), "domain_name", R::Text, 16},
        {Tr("申请时间"), "apply_submit_time", R::Text, 20},
        {Tr("所在部门"), "department", R::Text, 20},
        {Tr("锁用途"), "card_use", R::Name, 12, DeviceUseName},
        {Tr("锁类型"), "card_type", R::Name, 10, DeviceTypeName},
        {Tr("申请数量"), "card_count", R::Integer, 10},
        {Tr("管理员审批同意时间"), "producer_approval_time", R::Text, 20},
    };
}

} // namespace

const std::vector<TLumoExcelColumn>& LumoExcelDataSetLayout(TLumoExportType AExportType) {
    static const std::vector<TLumoExcelColumn> cardQuery = CardQueryLayout();
    static const std::vector<TLumoExcelColumn> cardReturn = CardReturnLayout();
    static const std::vector<TLumoExcelColumn> formApply = FormApplyLayout();
    static const std::vector<TLumoExcelColumn> accountQuery = AccountQueryLayout();
    static const std::vector<TLumoExcelColumn> cardApplyStatistics = CardApplyStatisticsLayout();
    static const std::vector<TLumoExcelColumn> none;
    switch (AExportType) {
    case etCardQueryExport:
        return cardQuery;
    case etCardReturnExport:
        return cardReturn;
    case etFormApplyExport:
        return formApply;
    case etAccountQueryExport:
        return accountQuery;
    case etCardApplyStatisticsExport:
        return cardApplyStatistics;
    // An empty layout makes WriteTable write neither headings nor rows.
    case etCardInventoryExport:
        break;
    }
    return none;
}

const std::vector<TLumoExcelColumn>& LumoExcelProductLayout() {
    // In the first entry nullptr fills the Names slot so that "product_id" lands in Field2; "AB"
    // and "12" are written as "AB12".
    static const std::vector<TLumoExcelColumn> layout{
        {Tr("产品助记符"), "product_type", R::Joined, 14, nullptr, "product_id"},
        {Tr("产品名称"), "product_name", R::Text, 30},
        {Tr("节点数（单机锁填写1）"), "user_count", R::Integer, 22},
        {Tr("浮动配置人数"), "float_count", R::Integer, 14},
        {Tr("开始时间"), "trial_start_date", R::Date, 12},
        {Tr("结束时间"), "trial_end_date", R::Date, 12},
        {Tr("授权时间（天）"), "trial_day", R::Integer, 14},
    };
    return layout;
}
