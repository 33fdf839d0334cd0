/*
 * Checks the registry that sorts frame classes into captioned groups and hands out those a rights
 * mask permits. Most tests fill a manager of their own, give the groups their positions, extract
 * with a 32-bit mask and compare the result as one line of text made by Describe. An item is
 * extracted when the mask has its right bit set; groups left without items are dropped; groups and
 * items are sorted by their order numbers, with ties kept in order of registration.
 */
#include "shell/frames/LumoFrameRegisterCenter.h"

#include <QStringList>
#include <QtTest>

namespace {
// No frame is created from this class or the next; they serve as two distinguishable class values.
class TModuleA : public TBaseFrame {
    Q_OBJECT

protected:
    using TBaseFrame::TBaseFrame;
};

class TModuleB : public TBaseFrame {
    Q_OBJECT

protected:
    using TBaseFrame::TBaseFrame;
};

// These captions are the keys that tie an item to its group, so DefineMainGroups must use the same
// strings as the registrations.
const QString Mail = QStringLiteral("稿件箱");
const QString Card = QStringLiteral("工作流—锁授权");
const QString Account = QStringLiteral("工作流—账号类");
const QString Query = QStringLiteral("查询");
const QString Stat = QStringLiteral("统计");
const QString Admin = QStringLiteral("管理");

// A registry filled like the system's, to test the registry itself; the real registration
// functions and their order are tested in tests/app/tst_LumoModuleList.cpp.
const QList<TLumoFrameClassInfo> Modules{
    {Mail, "收件箱", 0, 25, 0},
    {Mail, "通知箱", 1, 24, 1},
    {Mail, "原稿箱", 2, 23, 2},
    {Mail, "草稿箱", 3, 22, 3},
    {Card, "分支加密锁申请", 4, 21, 4},
    {Card, "个人销售类加密锁申请", 5, 20, 5},
    {Card, "个人非销售类加密锁申请", 6, 20, 6},
    {Card, "增删产品申请", 7, 19, 7},
    {Card, "交接锁申请", 8, 18, 8},
    {Card, "大客户退锁", 9, 9, 9},
    {Card, "退锁申请", 10, 17, 10},
    {Card, "丢锁申请", 11, 16, 11},
    {Account, "申请国外云账号及产品", 7, 3, 7},
    {Account, "申请国内云账号及产品", 8, 3, 7},
    {Account, "申请试用授权活动", 8, 26, 7},
    {Account, "交接客户账号", 9, 2, 8},
    {Query, "加密锁查询", 12, 15, 12},
    {Query, "账号查询", 12, 1, 13},
    {Query, "已删锁查询", 12, 4, 12},
    {Query, "表单查询", 14, 13, 14},
    {Stat, "盘点表", 15, 5, 22},
    {Stat, "统计表", 16, 5, 22},
    {Stat, "加密锁申请统计表", 17, 5, 22},
    {Admin, "设置人员角色", 19, 11, 19},
    {Admin, "设置辅助功能", 20, 0, 17},
    {Admin, "选择加密锁权限", 20, 10, 20},
};

// An info lists group, caption, order, right bit and image index. One class serves for all
// entries, as the extraction tests look only at captions and order.
void RegisterModules(TLumoFrameClassManager& manager, const QList<TLumoFrameClassInfo>& modules) {
    for (const TLumoFrameClassInfo& info : modules)
        manager.RegisterFrameClass(TBaseFrameClass::Of<TModuleA>(), info);
}

// The place in the list becomes the order of the group: Mail 0, Card 1, up to Admin 5.
void DefineMainGroups(TLumoFrameClassManager& manager) {
    const QStringList groups{Mail, Card, Account, Query, Stat, Admin};
    for (int i = 0; i < groups.size(); ++i)
        manager.DefineGroup(groups[i], i);
}

// "group: item, item | group: item" of an extraction.
QString Describe(const TLumoFrameClassGroupList& groups) {
    QStringList parts;
    for (const auto& group : groups) {
        QStringList items;
        for (const auto& item : group->Items())
            items << item->Name();
        parts << group->Name() + ": " + items.join(", ");
    }
    return parts.join(" | ");
}

// Bit numbers must lie between 0 and 31. Example: {20, 25} gives 0x00100000 | 0x02000000 =
// 0x02100000. The unsigned 1 keeps a shift to bit 31 well defined.
quint32 Bits(std::initializer_list<int> bits) {
    quint32 mask = 0;
    for (int bit : bits)
        mask |= quint32(1) << bit;
    return mask;
}
} // namespace

class TestFrameRegistry : public QObject {
    Q_OBJECT

private slots:
    void extraction_data() {
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing granted") << quint32(0) << QString();
        // Three modules share right bit 5, so one bit brings in all three, sorted by their orders
        // 15, 16 and 17.
        QTest::newRow("statistics bit") << Bits({5}) << QStringLiteral("统计: 盘点表, 统计表, 加密锁申请统计表");
        QTest::newRow("cloud accounts bit")
            << Bits({3}) << QStringLiteral("工作流—账号类: 申请国外云账号及产品, 申请国内云账号及产品");
        // No module in the table uses these bits, so the result is as empty as with a mask of 0.
        QTest::newRow("bits granting nothing") << Bits({6, 7, 8, 12, 14}) << QString();
        QTest::newRow("personal cards bit and in-box")
            << Bits({20, 25})
            << QStringLiteral("稿件箱: 收件箱 | 工作流—锁授权: 个人销售类加密锁申请, 个人非销售类加密锁申请");
        QTest::newRow("everything")
            << ~quint32(0)
            << QStringLiteral(
                   "稿件箱: 收件箱, 通知箱, 原稿箱, 草稿箱 | "
                   "工作流—锁授权: 分支加密锁申请, 个人销售类加密锁申请, 个人非销售类加密锁申请, 增删产品申请, "
                   "交接锁申请, 大客户退锁, 退锁申请, 丢锁申请 | "
                   "工作流—账号类: 申请国外云账号及产品, 申请国内云账号及产品, 申请试用授权活动, 交接客户账号 | "
                   "查询: 加密锁查询, 账号查询, 已删锁查询, 表单查询 | 统计: 盘点表, 统计表, 加密锁申请统计表 | "
                   "管理: 设置人员角色, 设置辅助功能, 选择加密锁权限");
    }
    void extraction() {
        QFETCH(quint32, mask);
        QFETCH(QString, expected);
        TLumoFrameClassManager manager;
        RegisterModules(manager, Modules);
        DefineMainGroups(manager);
        TLumoFrameClassGroupList groups;
        // The output list starts with a leftover group; it must be gone afterwards, so extraction
        // replaces the contents and does not append.
        groups.push_back(std::make_unique<TLumoFrameClassGroup>("stale"));
        manager.ExtractFrameClassGroup(mask, groups);
        QCOMPARE(Describe(groups), expected);
    }

    void equalOrdersKeepRegistrationOrder() {
        // The same modules registered the other way round: only items of equal Order swap places.
        QList<TLumoFrameClassInfo> reversed(Modules.rbegin(), Modules.rend());
        TLumoFrameClassManager manager;
        RegisterModules(manager, reversed);
        DefineMainGroups(manager);
        TLumoFrameClassGroupList groups;
        // Example from the query group: three items have order 12 and now arrive as deleted,
        // account and lock query, so they come out that way round, while the form query with order
        // 14 stays last although it was registered first.
        manager.ExtractFrameClassGroup(Bits({1, 3, 4, 15, 13, 26, 0, 10}), groups);
        QCOMPARE(
            Describe(groups),
            QStringLiteral("工作流—账号类: 申请国外云账号及产品, 申请试用授权活动, 申请国内云账号及产品 | "
                           "查询: 已删锁查询, 账号查询, 加密锁查询, 表单查询 | 管理: 选择加密锁权限, 设置辅助功能"));
    }

    void extractedItemsAreCopies() {
        TLumoFrameClassManager manager;
        RegisterModules(manager, Modules);
        TLumoFrameClassGroupList groups;
        manager.ExtractFrameClassGroup(Bits({5}), groups);
        // Overwrites the extracted item completely. The registry must keep its own caption, since
        // callers may alter what they were given.
        groups.front()->Item(0)->SetFrameClassInfo({Stat, "changed", 0, 5, 0});
        QCOMPARE(manager.FindGroup(Stat)->Item(0)->Name(), QStringLiteral("盘点表"));
        QCOMPARE(groups.front()->Item(1)->ImageIndex(), 22);
        QCOMPARE(groups.front()->Item(1)->GroupName(), Stat);
    }

    void sameCaptionInOtherCaseReplaces() {
        TLumoFrameClassManager manager;
        manager.RegisterFrameClass(TBaseFrameClass::Of<TModuleA>(), {"Group", "Cards", 3, 1, 4});
        // Group and caption match without regard to case, so this replaces the first entry: still
        // one group with one item, but with the new class, caption spelling and right bit.
        manager.RegisterFrameClass(TBaseFrameClass::Of<TModuleB>(), {"GROUP", "CARDS", 5, 2, 6});
        QCOMPARE(int(manager.Groups().size()), 1);
        TLumoFrameClassGroup* group = manager.FindGroup("group");
        QCOMPARE(group->Count(), 1);
        QVERIFY(group->Item(0)->FrameClass() == TBaseFrameClass::Of<TModuleB>());
        QCOMPARE(group->Item(0)->Name(), QStringLiteral("CARDS"));
        QCOMPARE(group->Item(0)->FrameClassInfo().RightBit, 2);
    }

    void undefinedGroupKeepsOrderZero() {
        TLumoFrameClassManager manager;
        manager.RegisterFrameClass(TBaseFrameClass::Of<TModuleA>(), {Query, "q", 0, 0, 0});
        manager.RegisterFrameClass(TBaseFrameClass::Of<TModuleA>(), {"未定义", "u", 0, 0, 0});
        manager.RegisterFrameClass(TBaseFrameClass::Of<TModuleA>(), {Mail, "m", 0, 0, 0});
        // Mail is given order 0, the same as the undefined group has by default. The undefined one
        // was registered earlier and comes first; Query, registered before both, has order 3 and
        // goes last.
        DefineMainGroups(manager);
        TLumoFrameClassGroupList groups;
        manager.ExtractFrameClassGroup(1, groups);
        QCOMPARE(Describe(groups), QStringLiteral("未定义: u | 稿件箱: m | 查询: q"));
    }

    void hasRight_data() {
        QTest::addColumn<int>("bit");
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<bool>("granted");
        QTest::newRow("bit 0 set") << 0 << quint32(1) << true;
        QTest::newRow("bit 31 set") << 31 << quint32(0x80000000u) << true;
        // Bit 3 is the value 0x8, while 0x4 is bit 2; the bit number must be shifted and not used
        // as a mask.
        QTest::newRow("other bit") << 3 << quint32(0x4) << false;
        // Shifting a 32-bit value by 32 or by a negative count is undefined in C++, so such bits
        // need a range check and are refused even with a full mask.
        QTest::newRow("bit 32") << 32 << ~quint32(0) << false;
        QTest::newRow("negative bit") << -1 << ~quint32(0) << false;
    }
    void hasRight() {
        QFETCH(int, bit);
        QFETCH(quint32, mask);
        QFETCH(bool, granted);
        TLumoFrameClassItem item(TBaseFrameClass::Of<TModuleA>(), {"g", "i", 0, bit, 0});
        QCOMPARE(item.HasRight(mask), granted);
    }

    void globalRegistry() {
        // Goes into the instance shared by the whole process and stays there, so it uses a group
        // caption of its own; the other tests have local managers.
        RegisterFrameClass<TModuleB>({"全局", "模块", 1, 7, 2});
        TLumoFrameClassGroup* group = TLumoFrameClassManager::Instance()->FindGroup("全局");
        QVERIFY(group);
        QCOMPARE(group->Item(0)->FrameClass().ClassName(), QStringLiteral("TModuleB"));
    }
};

QTEST_MAIN(TestFrameRegistry)
#include "tst_LumoFrameRegisterCenter.moc"
