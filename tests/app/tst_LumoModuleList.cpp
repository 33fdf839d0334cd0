/*
 * Fills the process-wide frame registry through the application's own registration functions and
 * checks what comes out of it. The registry is filled once, before the first test, and the tests
 * then only read it, asking for groups with a mask of right bits. One test compares the full menu
 * with a literal table, two follow each frame and the controls it creates to a source file, and
 * the last narrows the mask to one right. The two file tests need LUMO_SOURCE_DIR to point at the
 * source tree.
 */
#include "app/LumoModuleList.h"
#include "shell/diagnostics/LumoUnitNames.h"
#include "shell/frames/BaseFram.h"
#include "shell/frames/LumoFrameRegisterCenter.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tests/support/forms/ApplyFormServer.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QtTest>

#include <exception>
#include <memory>

namespace {
// The groups in the main frame's order.
const QStringList Groups{QStringLiteral("稿件箱"), QStringLiteral("工作流—锁授权"), QStringLiteral("工作流—账号类"),
                         QStringLiteral("查询"),   QStringLiteral("统计"),          QStringLiteral("管理")};

// "group/item/frame class/order/right bit/image" of every registered module, in menu order.
QStringList Describe(const TLumoFrameClassGroupList& groups) {
    // Nothing is sorted here: groups and items are listed as the extraction returned them, so a
    // wrong order in the registry shows up in the comparison.
    QStringList lines;
    for (const auto& group : groups)
        for (const auto& item : group->Items()) {
            const TLumoFrameClassInfo& info = item->FrameClassInfo();
            // The three texts go in with one call, which fills %1 to %3 together. Each number then
            // takes the lowest marker left, so order, right bit and image must follow in this
            // sequence.
            lines << QStringLiteral("%1/%2/%3/%4/%5/%6")
                         .arg(group->Name(), info.ItemName, item->FrameClass().ClassName())
                         .arg(info.Order)
                         .arg(info.RightBit)
                         .arg(info.ImageIndex);
        }
    return lines;
}
// Whether the file declares the class (a declaration, not a mention or a forward declaration).
bool Declares(const QString& APath, const QString& AClassName) {
    QFile file(APath);
    // A file that cannot be opened counts as not declaring the class, so the caller lists it as
    // wrong and goes on.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The multiline option lets ^ and $ match at each line. "class Q_WIDGETS_EXPORT QWidget :
    // public QObject" matches; "class QWidget;" does not, because a semicolon is neither a colon,
    // a brace nor the line's end. The line's end is accepted for declarations whose brace or base
    // list stands on the next line.
    const QRegularExpression declaration(
        QStringLiteral("^\\s*class\\s+(?:[A-Z][A-Z0-9_]*_EXPORT\\s+)?%1\\b(?:\\s+final)?\\s*(?:[:{]|$)")
            .arg(QRegularExpression::escape(AClassName)),
        QRegularExpression::MultilineOption);
    return declaration.match(QString::fromUtf8(file.readAll())).hasMatch();
}
} // namespace

class TestLumoModuleList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The real registration functions, in the order start-up runs them.
        for (const auto& registration : LumoModuleRegistrations())
            registration();
        TLumoFrameClassManager* registry = TLumoFrameClassManager::Instance();
        // Each group is defined with its index in Groups, from 0 to 5, and the menu test expects
        // the groups in that sequence.
        for (int i = 0; i < Groups.size(); ++i)
            registry->DefineGroup(Groups.at(i), i);
    }

    void everyModuleInMenuOrder() {
        TLumoFrameClassGroupList groups;
        // A mask with all 32 bits set grants each right, so no module is left out for lack of one.
        TLumoFrameClassManager::Instance()->ExtractFrameClassGroup(~quint32(0), groups);
        // Order numbers rise within a group but may repeat: 8 stands twice among the account items
        // and 12 three times among the queries. For such equals the table fixes the sequence too,
        // so moving a registration can break it. Right bits repeat as well, for example 5 for the
        // three statistics frames.
        const QStringList expected{
            "稿件箱/收件箱/TMailInBoxFrame/0/25/0",
            "稿件箱/通知箱/TMailNotificationBoxFrame/1/24/1",
            "稿件箱/原稿箱/TMailOriginalBoxFrame/2/23/2",
            "稿件箱/草稿箱/TMailDraftBoxFrame/3/22/3",
            "工作流—锁授权/分支加密锁申请/TOrgCardApplyFrame/4/21/4",
            "工作流—锁授权/个人销售类加密锁申请/TPersonCardApplyFrame/5/20/5",
            "工作流—锁授权/个人非销售类加密锁申请/TPersonCardProductsApplyFrame/6/20/6",
            "工作流—锁授权/增删产品申请/TProductApplyFrame/7/19/7",
            "工作流—锁授权/交接锁申请/THandCardFrame/8/18/8",
            "工作流—锁授权/大客户退锁/TBigCustomReturnCardApplyFrame/9/9/9",
            "工作流—锁授权/退锁申请/TNormalReturnCardApplyFrame/10/17/10",
            "工作流—锁授权/丢锁申请/TLostCardApplyFrame/11/16/11",
            "工作流—账号类/申请国外云账号及产品/TAccountApplyFrame/7/3/7",
            "工作流—账号类/申请国内云账号及产品/TCustomerAssetApplyFrame/8/3/7",
            "工作流—账号类/申请试用授权活动/TActivityApplyFrame/8/26/7",
            "工作流—账号类/交接客户账号/TAccountHandOverFrame/9/2/8",
            "查询/加密锁查询/TCardQueryFrame/12/15/12",
            "查询/账号查询/TAccountQueryFrame/12/1/13",
            "查询/已删锁查询/TDeletedCardQueryFrame/12/4/12",
            "查询/表单查询/TApplyFormQueryFrame/14/13/14",
            "统计/盘点表/TCardInventoryFrame/15/5/22",
            "统计/统计表/TCardStatisticsFrame/16/5/22",
            "统计/加密锁申请统计表/TCardApplyStatisticsFrame/17/5/22",
            "管理/设置人员角色/TUserRoleManagerFrame/19/11/19",
            "管理/设置辅助功能/TUserAssistsManagerFrame/20/0/17",
            "管理/选择加密锁权限/TUserRightsManagerFrame/20/10/20",
        };
        const QStringList actual = Describe(groups);
        // Rows are compared up to the shorter length first, so a failure shows the first row that
        // differs. The size check after the loop then catches rows missing or added at the end.
        for (int i = 0; i < qMin(actual.size(), expected.size()); ++i)
            QCOMPARE(actual.at(i), expected.at(i));
        QCOMPARE(actual.size(), expected.size());
    }

    // The window inspector names the unit of every registered frame: a source file that exists.
    void everyRegisteredFrameHasItsUnit() {
        const QString root = qEnvironmentVariable("LUMO_SOURCE_DIR");
        QVERIFY(!root.isEmpty());
        QStringList sources;
        // Only bare file names are collected, because the unit is looked up below as a name
        // without its folder.
        QDirIterator it(root + QStringLiteral("/modules"), {QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            sources << QFileInfo(it.next()).fileName();
        TLumoFrameClassGroupList groups;
        TLumoFrameClassManager::Instance()->ExtractFrameClassGroup(~quint32(0), groups);
        int frames = 0;
        for (const auto& group : groups)
            for (const auto& item : group->Items()) {
                const QString className = item->FrameClass().ClassName();
                const QString unit = LumoUnitFileName(className);
                QVERIFY2(sources.contains(unit), qPrintable(className + QStringLiteral(" -> ") + unit));
                ++frames;
            }
        // Guards against a loop that passes because the registry is empty or half filled. The
        // number equals the rows of the menu table and must change with it.
        QCOMPARE(frames, 26);
    }

    // Every control class the registered frames create, set up against a server: the inspector's
    // unit column names a file that exists and declares the class, the system's source of its
    // unit (or its header) or Qt's header.
    void everyControlOfTheFramesNamesTheFileThatDeclaresIt() {
        const QString root = qEnvironmentVariable("LUMO_SOURCE_DIR");
        QVERIFY(!root.isEmpty());
        QHash<QString, QString> sources; // file name -> path
        for (const QString folder : {"shell", "modules", "platform", "core"}) {
            QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // A file name found twice keeps the path scanned last, since insert replaces the
                // earlier value.
                sources.insert(QFileInfo(path).fileName(), path);
            }
        }
        const QString qtHeaders = QLibraryInfo::path(QLibraryInfo::HeadersPath);
        TApplyFormServer server;
        server.Connect();
        SignInFormUser(77, {urApplior}, QStringLiteral("tok-units"));
        QWidget host;
        host.resize(1024, 768);
        TLumoLocalFormService service(&host);
        QSet<QString> classes;
        TLumoFrameClassGroupList groups;
        TLumoFrameClassManager::Instance()->ExtractFrameClassGroup(~quint32(0), groups);
        for (const auto& group : groups)
            for (const auto& item : group->Items()) {
                // Each frame lives for one pass: the pointer deletes it before the next is
                // created. A deleted widget leaves its parent's list of children, so the host does
                // not delete it again.
                std::unique_ptr<TBaseFrame> frame(item->FrameClass().Create(&host, nullptr));
                QVERIFY(frame);
                try {
                    frame->UpdateUI(); // the controls made while a frame is set up count too
                } catch (const std::exception&) {
                    // A reply this server does not give in full: the controls made so far are listed.
                }
                classes.insert(QString::fromLatin1(frame->metaObject()->className()));
                // The search goes down the whole widget tree. Qt names some of its inner widgets
                // with a qt_ prefix, such as qt_scrollarea_viewport, and those are skipped;
                // controls without a name are kept.
                for (const QWidget* control : frame->findChildren<QWidget*>())
                    if (!control->objectName().startsWith(QLatin1String("qt_")))
                        classes.insert(QString::fromLatin1(control->metaObject()->className()));
            }
        server.Disconnect();
        QStringList wrong;
        for (const QString& className : classes) {
            const QString unit = LumoUnitFileName(className);
            bool found = false;
            if (className.startsWith(QLatin1Char('T'))) {
                const QString path = sources.value(unit);
                // Either file of a pair may hold the declaration: for a path ending in Foo.cpp the
                // second candidate is Foo.h in the same folder. A unit that is itself a header is
                // simply tried twice.
                const QString header = path.endsWith(QLatin1String(".cpp")) ? path.chopped(4) + QStringLiteral(".h")
                                                                            : path;
                found = !path.isEmpty() && (Declares(path, className) || Declares(header, className));
            } else if (className.startsWith(QLatin1Char('Q'))) {
                bool installed = false;
                for (const QString module : {"QtWidgets", "QtGui", "QtCore"}) {
                    found = found || (!unit.isEmpty() && Declares(qtHeaders + '/' + module + '/' + unit, className));
                    installed = installed || QFile::exists(qtHeaders + '/' + module + '/' + unit);
                }
                // An inner part of a Qt control is declared in a private header or a source that an
                // installation does not carry: its file is one of those, never an installed header.
                found = found ||
                        (!installed && (unit.endsWith(QLatin1String("_p.h")) || unit.endsWith(QLatin1String(".cpp"))));
            }
            // A class starting with neither T nor Q went through no branch and lands here too.
            // Failures are gathered so that one run names them all.
            if (!found)
                wrong << className + QStringLiteral(" -> ") + unit;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        // Without a lower bound the test would also pass if the frames created hardly any
        // controls.
        QVERIFY2(classes.size() > 30, qPrintable(QStringList(classes.values()).join(QLatin1Char(' '))));
    }

    void groupsOfOneRight_data() {
        QTest::addColumn<int>("bit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("statistics") << 5 << QStringLiteral("盘点表, 统计表, 加密锁申请统计表");
        QTest::newRow("cloud accounts") << 3 << QStringLiteral("申请国外云账号及产品, 申请国内云账号及产品");
        // No module in the menu table has right bit 7, so the extraction has to yield no items.
        QTest::newRow("nothing") << 7 << QString();
    }
    void groupsOfOneRight() {
        QFETCH(int, bit);
        QFETCH(QString, expected);
        TLumoFrameClassGroupList groups;
        // The single bit becomes a mask: 5 gives 32, which lets through only the modules
        // registered with right bit 5.
        TLumoFrameClassManager::Instance()->ExtractFrameClassGroup(quint32(1) << bit, groups);
        QStringList items;
        for (const auto& group : groups)
            for (const auto& item : group->Items())
                items << item->Name();
        QCOMPARE(items.join(", "), expected);
    }
};

QTEST_MAIN(TestLumoModuleList)
#include "tst_LumoModuleList.moc"
