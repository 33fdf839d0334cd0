/*
 * Pins the text tables row by row and checks how the net server addresses are put together from
 * settings. Cases pairs each listed table with its expected rows and, where an enum indexes it,
 * with the size of that enum; tableTexts then runs once per entry. Further tests cover ordinals
 * outside a table and rows that must agree between tables. The address tests override settings
 * that the whole process shares and end with a Reload, so that later tests do not see the
 * overrides.
 */
#include "core/vocabulary/LumoConsts.h"
#include "platform/settings/Config.h"

#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

namespace {

// Describes one table for tableTexts. The table types differ by their row count, so the rows sit
// behind a std::function to let all cases share one list.
struct TableCase {
    const char* name;
    std::function<QStringList()> rows;
    int enumCount; // -1 for a table with a plain index
    QStringList expected;
};

// N is deduced from the accessor's return type, so callers pass just the function. The lambda
// keeps the pointer and fetches the table when the test asks for its rows, not while the list is
// built.
template <int N> std::function<QStringList()> Rows(const TLumoNameTable<N>& (*table)()) {
    return [table] { return table().ToStringList(); };
}

// The literals are read as UTF-8, so the Chinese texts compare correctly only if this source is
// also compiled with UTF-8 literals.
QStringList L(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) {
        out << QString::fromUtf8(t);
    }
    return out;
}

// A row's position is its ordinal, so inserting a text in the middle shifts the meaning of every
// later row. Texts may repeat: 增删产品申请 stands four times in a row in WorkFlowTypeNames, so a text
// cannot be turned back into one ordinal. A table added here is picked up by tableTexts without
// further changes.
QList<TableCase> Cases() {
    return {
        {"ImageFileExts", Rows(&ImageFileExts), -1, L({".bmp", ".gif", ".jpg", ".png"})},
        {"LicenseTypeNames", Rows(&LicenseTypeNames), LumoEnumCount<TLumoLicenseType>,
         L({"单机锁", "网络锁", "国外个人云账号授权", "国外企业云账号授权", "国外证书授权", "国内企业云账号授权",
            "国内个人云账号授权", "国内试用活动", "国外试用活动"})},
        {"ActivityRegionNames", Rows(&ActivityRegionNames), LumoEnumCount<TLumoRegionAttr>,
         L({"国内试用活动", "国外试用活动"})},
        {"DeviceStatusNames", Rows(&DeviceStatusNames), LumoEnumCount<TLumoDeviceStatus>, L({"锁定", "在用", "禁用"})},
        {"DeviceTypeNames", Rows(&DeviceTypeNames), LumoEnumCount<TLumoDeviceType>, L({"单机锁", "网络锁"})},
        {"WorkFlowTypeNames", Rows(&WorkFlowTypeNames), LumoEnumCount<TLumoWorkFlowType>,
         L({"分支加密锁申请",
            "个人销售类加密锁申请",
            "个人非销售类加密锁申请",
            "个人非销售类加密锁申请",
            "个人非销售类加密锁申请",
            "增删产品申请",
            "增删产品申请",
            "增删产品申请",
            "增删产品申请",
            "交接锁申请",
            "交接锁申请",
            "退锁申请",
            "丢锁申请",
            "丢锁申请",
            "丢锁申请",
            "丢锁申请",
            "申请国外云账号及产品",
            "交接客户账号",
            "交接锁申请",
            "交接锁申请",
            "申请国内云账号及产品",
            "申请试用授权活动",
            "大客户退锁",
            "丢锁申请",
            "丢锁申请"})},
        {"DeviceStateTypeNames", Rows(&DeviceStateTypeNames), LumoEnumCount<TLumoDeviceStateType>,
         L({"入库", "在途",   "库中",   "领用",   "预售", "销售", "退锁",   "退送",   "丢失", "试用", "其他",
            "损坏", "问题锁", "待回收", "吊销锁", "锁定", "暂存", "可退库", "可再用", "停用", "授权"})},
        {"ReturnDeviceStateTypeNames", Rows(&ReturnDeviceStateTypeNames), LumoEnumCount<TLumoDeviceStateType>,
         L({"再次入库", "在途",   "库中",   "领用",   "预售", "销售", "退锁",   "退送",   "丢失", "试用", "其他",
            "损坏",     "问题锁", "待回收", "吊销锁", "锁定", "暂存", "可退库", "可再用", "停用", "授权"})},
        {"ProductTypeNames", Rows(&ProductTypeNames), LumoEnumCount<TLumoProductType>,
         L({"未知", "程序", "定额", "规则", "云服务", "组合"})},
        {"DeviceUseNames", Rows(&DeviceUseNames), LumoEnumCount<TLumoDeviceUse>,
         L({"销售锁", "试用锁", "外部体验锁", "招标锁", "内部锁", "企业锁", "测试锁", "内部试用锁", "证书授权",
            "Zerin销售锁", "Zerin身份锁"})},
        {"ProductPackageTypeNames", Rows(&ProductPackageTypeNames), LumoEnumCount<TLumoProductPackageType>,
         L({"所有", "单品", "组合"})},
        {"FunctionTypeNames", Rows(&FunctionTypeNames), LumoEnumCount<TLumoFunctionType>,
         L({"表单结案通知人", "表单审批代理人"})},
        {"StatisticsColumnNames", Rows(&StatisticsColumnNames), -1,
         L({"本月结存", "上月结存", "入库", "出库", "转入", "转出", "可再用", "退锁"})},
        {"InventoryStateNames", Rows(&InventoryStateNames), -1,
         L({"领用/库中", "预售", "可再用", "待回收", "停用", "锁定"})},
        {"DeviceUseGroupNames", Rows(&DeviceUseGroupNames), -1, L({"销售锁", "企业锁", "内部试用锁", "其他用途锁"})},
        {"CardApplyTypeNames", Rows(&CardApplyTypeNames), LumoEnumCount<TLumoCardApplyType>,
         L({"分支加密锁申请", "个人销售类加密锁申请", "个人非销售类加密锁申请"})},
        {"UserRoleTypeNames", Rows(&UserRoleTypeNames), LumoEnumCount<TLumoUserRoleType>,
         L({"申请人", "接收人", "后台管理员", "总部人员", "分支加密锁管理员", "分支出锁人员", "总部出纳", "分支出纳",
            "分支财务", "部门经理", "销服运作支持部经理", "分管领导", "生产管理员", "产品管理员", "运营人员",
            "CRM运营人员", "分支人员"})},
        {"MailTypeNames", Rows(&MailTypeNames), LumoEnumCount<TLumoMailType>,
         L({"草稿箱", "收件箱", "原稿箱", "通知箱"})},
        {"ApplyStateNames", Rows(&ApplyStateNames), LumoEnumCount<TLumoApplyState>,
         L({"暂存", "审批已提交", "审批中", "审批完成", "审批被拒绝", "撤回"})},
        {"LicenseTypeKeys", Rows(&LicenseTypeKeys), LumoEnumCount<TLumoLicenseType>,
         L({"normal_recover_usbkey", "normal_recover_lan_usbkey", "cloud_personal", "cloud_customer", "softkey",
            "cloud_customer", "cloud_personal", "active", "active"})},
        {"MemberTypeKeys", Rows(&MemberTypeKeys), LumoEnumCount<TLumoMemberType>,
         L({"", "bigCustomerAdmin", "internationalAdmin", "fixedAdmin", "normal", "bigCustomerNormal",
            "internationalNormal", "cloudCustomerAdmin", "cloudCustomerNormal", "cloudPersonal"})},
    };
}

} // namespace

class TestLumoConsts : public QObject {
    Q_OBJECT
private slots:
    void tableTexts_data();
    void tableTexts();
    void lookupOutsideTableIsEmpty_data();
    void lookupOutsideTableIsEmpty();
    void namedRows();
    void netServerUrlsComeFromSettings();
    void netServerAppKeyTravelsIntact();
    void activityApplyUrls();
};

void TestLumoConsts::tableTexts_data() {
    // The column holds an index because a QtTest column needs a type known to the meta-object
    // system, which TableCase is not declared to be.
    QTest::addColumn<int>("index");
    for (int i = 0; i < Cases().size(); ++i) {
        // Cases() builds a new list on each call, but the names are string literals and outlive
        // it.
        QTest::newRow(Cases()[i].name) << i;
    }
}

void TestLumoConsts::tableTexts() {
    QFETCH(int, index);
    const TableCase c = Cases()[index];
    const QStringList rows = c.rows();
    // Comparing with the enum first catches an enum value added without a text, even when the
    // table and the expected list still agree with each other.
    if (c.enumCount >= 0) {
        QCOMPARE(rows.size(), c.enumCount);
    }
    QCOMPARE(rows, c.expected);
}

void TestLumoConsts::lookupOutsideTableIsEmpty_data() {
    QTest::addColumn<int>("ordinal");
    // The work flow table has 25 rows, so this is ordinal 25. It also lies outside the other two
    // tables looked up, which have 4 and 10 rows.
    QTest::newRow("one past the end") << LumoEnumCount<TLumoWorkFlowType>;
    QTest::newRow("far past the end") << 1000;
    QTest::newRow("negative") << -1;
    // This value has no positive counterpart in an int, so a range check that negates the ordinal
    // would overflow on it.
    QTest::newRow("most negative") << std::numeric_limits<int>::min();
}

void TestLumoConsts::lookupOutsideTableIsEmpty() {
    QFETCH(int, ordinal);
    QCOMPARE(WorkFlowTypeNames()[ordinal], QString());
    QCOMPARE(DeviceUseGroupNames()[ordinal], QString());
    // Row 0 of this table is itself an empty text, so an empty result from it does not prove that
    // the ordinal was out of range.
    QCOMPARE(MemberTypeKeys()[ordinal], QString());
}

void TestLumoConsts::namedRows() {
    // Both texts occur once in the table, at rows 22 and 11, so these two lines also fix the
    // ordinals of the enum values.
    QCOMPARE(WorkFlowTypeNames()[wfBigReturnCardApply], QStringLiteral("大客户退锁"));
    QCOMPARE(WorkFlowTypeNames()[wfReturnCardApply], QStringLiteral("退锁申请"));
    QCOMPARE(DeviceStateTypeNames()[dstInit], QStringLiteral("入库"));
    QCOMPARE(ReturnDeviceStateTypeNames()[dstInit], QStringLiteral("再次入库"));
    // Row 0 is the one intended difference between the two tables, 入库 against 再次入库, so the
    // comparison starts at 1. A text changed in one table has to be changed in the other.
    for (int i = 1; i < LumoEnumCount<TLumoDeviceStateType>; ++i) {
        QCOMPARE(ReturnDeviceStateTypeNames()[i], DeviceStateTypeNames()[i]);
    }
    // Device types and licence types are separate enums, but both tables begin with 单机锁, 网络锁, and
    // the network entries have to agree.
    QCOMPARE(DeviceTypeNames()[gdtNet], LicenseTypeNames()[ltNet]);
    // This is the last row of its table, and so is the next one; a value inserted earlier in
    // either enum moves it and fails the check.
    QCOMPARE(DeviceUseNames()[gduZRLogined], QStringLiteral("Zerin身份锁"));
    QCOMPARE(UserRoleTypeNames()[urBranchUser], QStringLiteral("分支人员"));
}

void TestLumoConsts::netServerUrlsComeFromSettings() {
    // Starts from the loaded settings, so the checks before the first SetValue do not depend on
    // what another test has set.
    platform::config::Reload();
    // The built-in key is a default that an installation can replace.
    QVERIFY(!NetServerAppKey().isEmpty());
    // An empty QUrl is not valid either, so this also rules out a missing address without fixing
    // its text.
    QVERIFY(QUrl(NetServerUrls(nsstDSS)).isValid());
    QVERIFY(QUrl(NetServerUrls(nsstAccount)).isValid());
    const QUrl auth(NetServerUrls(nsstAuth));
    QCOMPARE(QUrlQuery(auth).queryItemValue(QStringLiteral("appkey")), NetServerAppKey());

    platform::config::SetValue(QStringLiteral("NetServerDSSUrl"), QStringLiteral("https://dss.example/x"));
    // Only the key is replaced, not the authorization address. Finding k2 in that address below
    // shows that the key is added when the address is asked for.
    platform::config::SetValue(QString::fromLatin1(platform::config::kNetServerAppKey), QStringLiteral("k2"));
    // The configured address comes back unchanged, with no key attached.
    QCOMPARE(NetServerUrls(nsstDSS), QStringLiteral("https://dss.example/x"));
    QCOMPARE(QUrlQuery(QUrl(NetServerUrls(nsstAuth))).queryItemValue(QStringLiteral("appkey")), QStringLiteral("k2"));
    // A type outside the known ones gives an empty text and not the address of some other server.
    QCOMPARE(NetServerUrls(static_cast<TLumoNetServerType>(3)), QString());
    platform::config::Reload();
}

void TestLumoConsts::netServerAppKeyTravelsIntact() {
    // Each special character would break a key pasted in raw: & starts a new item, + may be read
    // as a blank, and %2F would decode to a slash. The blank and the Chinese character need
    // encoding too.
    const QString key = QStringLiteral("a&b=c+d%2F e/键");
    platform::config::SetValue(QString::fromLatin1(platform::config::kNetServerAppKey), key);
    // The address already has a query, so the key must be joined to it with & and the existing
    // devicenum must survive.
    platform::config::SetValue(QStringLiteral("NetServerAuthUrl"), QStringLiteral("http://h/q?devicenum=U1"));
    const QUrl auth(NetServerUrls(nsstAuth));
    const QUrlQuery query(auth);
    QCOMPARE(query.queryItemValue(QStringLiteral("devicenum")), QStringLiteral("U1"));
    // Exactly one item means that the & inside the key did not split it and that the key was not
    // added twice.
    QCOMPARE(query.allQueryItemValues(QStringLiteral("appkey")).size(), 1);
    // The default decoding of QUrlQuery leaves some sequences encoded, so the value is taken fully
    // encoded and decoded exactly once. The %2F of the key travels as %252F and comes back as %2F.
    // Encoded text is plain ASCII, so toLatin1 loses nothing.
    QCOMPARE(QUrl::fromPercentEncoding(query.queryItemValue(QStringLiteral("appkey"), QUrl::FullyEncoded).toLatin1()),
             key);
    platform::config::Reload();
}

void TestLumoConsts::activityApplyUrls() {
    const auto released = ActivityApplyUrls();
    // The position is part of the contract: the local activity comes first and the global one
    // second, and the list from DevActivityApplyUrls keeps the global one at the same place.
    QCOMPARE(released[0].ActivityType, ltLocalActivity);
    QCOMPARE(released[1].ActivityType, ltGlobalActivity);
    QVERIFY(!released[0].ActivityApplyUrl.isEmpty());
    QVERIFY(!released[1].ActivityApplyUrl.isEmpty());
    const auto dev = DevActivityApplyUrls();
    QCOMPARE(dev[1].ActivityType, ltGlobalActivity);
    // An empty address is the expected value here, so code that opens these addresses has to allow
    // for an entry without one.
    QVERIFY(dev[1].ActivityApplyUrl.isEmpty());
}

QTEST_GUILESS_MAIN(TestLumoConsts)
#include "tst_LumoConsts.moc"
