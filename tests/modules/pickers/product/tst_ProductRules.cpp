/*
 * Checks the product rules without opening a frame or starting a server: the limits on user
 * counts, float counts and trial times, the product key, the editing of flat lists in which an
 * entry names its package by code, and the reading of an import workbook. Limits builds the checks
 * that the value and import tests share, with 30 June 2025 as the last trial day. The import tests
 * write a workbook into a temporary directory and read it back under such limits, so the value
 * rules are seen both directly and through a file.
 */
#include "ProductTestServer.h"
#include "core/office/LumoXlsxSheetWriter.h"
#include "modules/pickers/product/LumoProductList.h"
#include "modules/pickers/product/ProductImportFile.h"
#include "modules/pickers/product/ProductValueChecks.h"

#include <QTemporaryDir>
#include <QtTest>

using platform::TDateTime;

namespace {

// ATrial decides which time check is active: in day mode the dates pass unchecked, in date mode
// the day count does. The range is not derived from AType, so a caller has to pass one that fits,
// as userCount does with 1 to 1 for the licences other than ltNet.
TProductValueChecks Limits(TLumoLicenseType AType, int ALow, int AHigh, bool AWithFloat,
                           TLumoProductTrialType ATrial = pttDate) {
    TProductValueChecks checks;
    checks.DeviceType = AType;
    checks.UserCountLow = ALow;
    checks.UserCountHigh = AHigh;
    checks.WithFloatCount = AWithFloat;
    checks.TrialType = ATrial;
    checks.CommonTrialEndDate = TDateTime::FromDateTime(2025, 6, 30, 23, 59, 59);
    return checks;
}

using TRow = QStringList; // columns A to G as texts; "" leaves a cell out

// Row 0 takes the headings, so ARows[0] goes to row 1. A row may be shorter than the headings; its
// remaining cells stay absent, just like those given as empty texts.
QString WriteSheet(const QTemporaryDir& ADir, const QString& AName, const QStringList& AHeadings,
                   const QList<TRow>& ARows) {
    const QString fileName = ADir.filePath(AName);
    TLumoXlsxSheetWriter sheet(fileName, false);
    for (int col = 0; col < AHeadings.size(); ++col)
        sheet.WriteText(0, col, AHeadings[col]);
    for (int row = 0; row < ARows.size(); ++row)
        for (int col = 0; col < ARows[row].size(); ++col)
            if (!ARows[row][col].isEmpty())
                sheet.WriteText(row + 1, col, ARows[row][col]);
    sheet.Commit();
    return fileName;
}

// The order is that of the columns A to G. The reader refuses a file whose headings differ, which
// the "other heading" case shows by changing column A alone.
const QStringList Headings = {
    QStringLiteral("产品助记符"),    QStringLiteral("产品名称"), QStringLiteral("节点数（单机锁填写1）"),
    QStringLiteral("浮动配置人数"),  QStringLiteral("开始时间"), QStringLiteral("结束时间"),
    QStringLiteral("授权时间（天）")};

// The parent is put behind the code so that one comparison covers order, survivors and links: C in
// package G gives C@G, a top-level D gives D@.
QStringList Codes(const QList<TLumoProductInfo>& AProducts) {
    QStringList codes;
    for (const TLumoProductInfo& p : AProducts)
        codes << p.ProductCode + QLatin1Char('@') + p.ParentCode;
    return codes;
}

} // namespace

class TestProductRules : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void userCount_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("personal 1") << int(ltGlobalPersonal) << "1"
                                    << "";
        QTest::newRow("personal 2") << int(ltGlobalPersonal) << "2"
                                    << QStringLiteral("国外个人云账号授权节点数只能为1");
        QTest::newRow("local 0") << int(ltLocal) << "0" << QStringLiteral("单机锁节点数只能为1");
        QTest::newRow("net 9999") << int(ltNet) << "9999"
                                  << "";
        QTest::newRow("net 10000") << int(ltNet) << "10000" << QStringLiteral("节点数须为1~9999的正整数");
        QTest::newRow("net 0") << int(ltNet) << "0" << QStringLiteral("节点数须为1~9999的正整数");
        QTest::newRow("net text") << int(ltNet) << "abc" << QStringLiteral("节点数须为1~9999的正整数");
        // A leading blank is refused and not trimmed away, although 5 alone is within range.
        QTest::newRow("net blank") << int(ltNet) << " 5" << QStringLiteral("节点数须为1~9999的正整数");
    }
    void userCount() {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const bool single = type != ltNet;
        const TProductValueChecks checks = Limits(TLumoLicenseType(type), 1, single ? 1 : 9999, false);
        QString got;
        // The expected result is derived from the message column: an empty message stands for
        // acceptance, and got must then stay empty too.
        QCOMPARE(checks.CheckUserCount(text, got), message.isEmpty());
        QCOMPARE(got, message);
    }

    void floatAndDays_data() {
        QTest::addColumn<bool>("withFloat");
        QTest::addColumn<QString>("floatText");
        QTest::addColumn<QString>("days");
        QTest::addColumn<bool>("floatOk");
        QTest::addColumn<bool>("daysOk");
        // The float range starts at 0, unlike the day count and the user count, which start at 1.
        QTest::newRow("float 0, 365 days") << true << "0"
                                           << "365" << true << true;
        QTest::newRow("float 10000, 366 days") << true << "10000"
                                               << "366" << false << false;
        QTest::newRow("float -1, 0 days") << true << "-1"
                                          << "0" << false << false;
        QTest::newRow("no float column") << false << "abc"
                                         << "1" << true << true;
    }
    void floatAndDays() {
        QFETCH(bool, withFloat);
        QFETCH(QString, floatText);
        QFETCH(QString, days);
        QFETCH(bool, floatOk);
        QFETCH(bool, daysOk);
        const TProductValueChecks checks = Limits(ltGlobalCustomer, 1, 9999, withFloat, pttDay);
        QString message;
        QCOMPARE(checks.CheckFloatCount(floatText, message), floatOk);
        QCOMPARE(message, floatOk ? QString() : QStringLiteral("浮动数须为0~9999的整数"));
        // The day check starts with an empty text, so that what is compared next comes from that
        // check and not from a refused float count.
        message.clear();
        QCOMPARE(checks.CheckTrialDays(days, message), daysOk);
        QCOMPARE(message, daysOk ? QString() : QStringLiteral("授权时间须为1~365的正整数"));
        // Day checks pass in date mode; date checks pass in day mode.
        QVERIFY(Limits(ltNet, 1, 9999, false, pttDate).CheckTrialDays(QStringLiteral("0"), message));
        // Day 50000 to day 1 runs backwards and would be refused in date mode; these checks were
        // built with pttDay.
        QVERIFY(checks.CheckTrialDates(TDateTime(50000), TDateTime(1), message));
    }

    void trialDates_data() {
        QTest::addColumn<TDateTime>("start");
        QTest::addColumn<TDateTime>("end");
        QTest::addColumn<bool>("ok");
        QTest::newRow("end on the last day, later hour")
            << TDateTime::FromDate(2025, 1, 1) << TDateTime::FromDateTime(2025, 6, 30, 23, 59, 59) << true;
        QTest::newRow("one day after the limit")
            << TDateTime::FromDate(2025, 1, 1) << TDateTime::FromDate(2025, 7, 1) << false;
        // Only the days are compared: 18:00 to 08:00 on 1 March runs backwards by the clock and
        // still passes.
        QTest::newRow("same day, start later in the day")
            << TDateTime::FromDateTime(2025, 3, 1, 18, 0, 0) << TDateTime::FromDateTime(2025, 3, 1, 8, 0, 0) << true;
        QTest::newRow("end before start")
            << TDateTime::FromDate(2025, 3, 2) << TDateTime::FromDate(2025, 3, 1) << false;
    }
    void trialDates() {
        QFETCH(TDateTime, start);
        QFETCH(TDateTime, end);
        QFETCH(bool, ok);
        const TProductValueChecks checks = Limits(ltNet, 1, 9999, false);
        QString message;
        QCOMPARE(checks.CheckTrialDates(start, end, message), ok);
        if (!ok)
            QCOMPARE(
                message,
                QStringLiteral("授权开始时间须小于结束时间, 且结束时间要小于%1").arg(QStringLiteral("2025-06-30")));
    }

    void productKey() {
        // The key is the type's number with the product number written directly behind it, without
        // padding: 1 and 234 give 1234, 4 and 7 give 47. The import takes its first column apart
        // the other way round, so 1234 yields type 1 and product 234.
        QCOMPARE(LumoProductList::ProductKey(MakeProduct(0, 234, ptApp, {})), QStringLiteral("1234"));
        QCOMPARE(LumoProductList::ProductKey(MakeProduct(0, 7, ptYun, {})), QStringLiteral("47"));
    }

    // The last entry takes a removed entry's place; members go with their package.
    void removeWithMembers() {
        QList<TLumoProductInfo> list = {MakeProduct(1, 1, ptApp, "G", {}, true), MakeProduct(2, 2, ptApp, "A", "G"),
                                        MakeProduct(3, 3, ptApp, "B"), MakeProduct(4, 4, ptApp, "C", "G"),
                                        MakeProduct(5, 5, ptApp, "D")};
        // From G A B C D, D moves into G's place, C moves into A's and is removed there in turn,
        // and B takes that place, which leaves D B. An entry that has moved in must be tested
        // itself, or C, a member of G, would survive.
        LumoProductList::RemoveWithMembers(list, QStringLiteral("G"));
        QCOMPARE(Codes(list), (QStringList{"D@", "B@"}));
    }

    // Members of members follow; a package naming itself or a cycle ends the walk.
    void applyToCodeAndMembers() {
        // H is a package inside package G and A belongs to H, so A is reached from G only over two
        // levels. B is unrelated, S is its own parent, and X and Y name each other.
        QList<TLumoProductInfo> list = {
            MakeProduct(1, 1, ptGroup, "G", {}, true), MakeProduct(2, 2, ptGroup, "H", "G", true),
            MakeProduct(3, 3, ptApp, "A", "H"),        MakeProduct(4, 4, ptApp, "B"),
            MakeProduct(5, 5, ptApp, "S", "S"),        MakeProduct(6, 6, ptApp, "X", "Y"),
            MakeProduct(7, 7, ptApp, "Y", "X")};
        LumoProductList::ApplyToCodeAndMembers(list, QStringLiteral("G"),
                                               [](TLumoProductInfo& p) { p.UserCount += 10; });
        QList<int> counts;
        for (const TLumoProductInfo& p : list)
            counts << p.UserCount;
        // A reached entry goes from 1 to 11; 21 would mean that it was visited twice.
        QCOMPARE(counts, (QList<int>{11, 11, 11, 1, 1, 1, 1}));
        LumoProductList::ApplyToCodeAndMembers(list, QStringLiteral("S"),
                                               [](TLumoProductInfo& p) { p.UserCount += 1; });
        QCOMPARE(list[4].UserCount, 2); // once, though it names itself
        // Y is a member of X and X a member of Y: the walk changes both once and ends when it is
        // led back to X.
        LumoProductList::ApplyToCodeAndMembers(list, QStringLiteral("X"),
                                               [](TLumoProductInfo& p) { p.UserCount += 1; });
        QCOMPARE(list[5].UserCount, 2);
        QCOMPARE(list[6].UserCount, 2);
    }

    void importFile_data() {
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QList<TRow>>("rows");
        QTest::addColumn<QString>("message"); // empty: read
        const QString fmt = QStringLiteral("格式错误，请按照导入模板格式填写内容，并重新导入!");
        // Wraps a reason in the text used for faults in the rows; wrong headings and a sheet
        // without rows have messages of their own.
        auto data = [](const QString& reason) {
            return QStringLiteral("数据错误: %1, 请检查修改后重新导入!").arg(reason);
        };
        QStringList otherHeading = Headings;
        otherHeading[0] = QStringLiteral("产品编号");
        // The skipped row has a name but no mnemonic, so column A alone decides whether a row
        // counts. Dates may be written with dashes or slashes.
        QTest::newRow("good rows, blank mnemonic skipped")
            << Headings
            << QList<TRow>{{"1234", "x", "1", "0", "2025-01-01", "2025-06-30", "30"},
                           {"", "ignored"},
                           {"2007", "y", "1", "3", "2025/02/01", "2025/03/01", ""}}
            << QString();
        QTest::newRow("other heading") << otherHeading
                                       << QList<TRow>{{"1234", "x", "1", "0", "2025-01-01", "2025-06-30", ""}} << fmt;
        QTest::newRow("mnemonic 10") << Headings << QList<TRow>{{"10", "x", "1", "0", "2025-01-01", "2025-06-30", ""}}
                                     << data(QStringLiteral("产品10不存在"));
        // Text counts as 0, so the message names product 0 and does not quote abc.
        QTest::newRow("mnemonic text") << Headings
                                       << QList<TRow>{{"abc", "x", "1", "0", "2025-01-01", "2025-06-30", ""}}
                                       << data(QStringLiteral("产品0不存在"));
        QTest::newRow("repeated mnemonic") << Headings
                                           << QList<TRow>{{"1234", "x", "1", "0", "2025-01-01", "2025-06-30", ""},
                                                          {"1234", "x", "1", "0", "2025-01-01", "2025-06-30", ""}}
                                           << data(QStringLiteral("有重复数据"));
        QTest::newRow("user count 2 for a single-user card")
            << Headings << QList<TRow>{{"1234", "x", "2", "0", "2025-01-01", "2025-06-30", ""}}
            << data(QStringLiteral("单机锁节点数只能为1"));
        QTest::newRow("end after the limit")
            << Headings << QList<TRow>{{"1234", "x", "1", "0", "2025-01-01", "2025-07-01", ""}}
            << data(QStringLiteral("授权开始时间须小于结束时间, 且结束时间要小于%1").arg(QStringLiteral("2025-06-30")));
        QTest::newRow("no date") << Headings << QList<TRow>{{"1234", "x", "1", "0", "", "2025-06-30", ""}}
                                 << data(QStringLiteral("''不是有效的日期时间"));
        // Sheet rows count from 1 with the headings in row 1, so the first product stands in row
        // 2, and E is the column of the start date.
        QTest::newRow("a date no sheet holds, named by its cell")
            << Headings << QList<TRow>{{"1234", "x", "1", "0", "1800-01-01", "2025-06-30", ""}}
            << data(QStringLiteral("第2行E列的日期不在1900-01-01至9999-12-31之间"));
        QTest::newRow("headings only") << Headings << QList<TRow>{}
                                       << QStringLiteral("无可用数据，请检查修改后重新导入!");
    }
    void importFile() {
        QFETCH(QStringList, headings);
        QFETCH(QList<TRow>, rows);
        QFETCH(QString, message);
        // The file is named after the data row, so a tag must be unique and usable as a file name.
        const QString file = WriteSheet(FDir, QStringLiteral("%1.xlsx").arg(QTest::currentDataTag()), headings, rows);
        QList<TLumoProductInfo> products;
        QString got;
        const bool read = ProductImportFile::ReadProductImportFile(file, Limits(ltLocal, 1, 1, false), products, got);
        QCOMPARE(got, message);
        QCOMPARE(read, message.isEmpty());
        if (!read) {
            // The repeated mnemonic is found only after a good row, yet nothing of that row is
            // handed out: a refused file gives no products.
            QVERIFY(products.isEmpty());
            return;
        }
        QCOMPARE(products.size(), 2);
        QCOMPARE(int(products[0].ProductType), 1);
        QCOMPARE(products[0].ProductId, 234);
        QCOMPARE(products[0].UserCount, 1);
        QCOMPARE(products[0].FloatCount, 0); // no float column for this licence type
        QCOMPARE(products[0].TrialType, pttDate);
        QCOMPARE(products[0].TrialStartDate.Value(), TDateTime::FromDate(2025, 1, 1).Value());
        // The mnemonic 2007 is type 2 followed by 007, which is read as the number 7.
        QCOMPARE(products[1].ProductId, 7);
        QCOMPARE(products[1].TrialEndDate.Value(), TDateTime::FromDate(2025, 3, 1).Value());
        QVERIFY(products[0].ProductName.isEmpty()); // column B is not read
    }

    void importUnreadableAndDayMode() {
        const QString bad = FDir.filePath(QStringLiteral("bad.xlsx"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
        file.close();
        QList<TLumoProductInfo> products;
        QString message;
        QVERIFY(!ProductImportFile::ReadProductImportFile(bad, Limits(ltNet, 1, 9999, true), products, message));
        // A file that is no workbook gets the same message as wrong headings and raises no
        // exception.
        QCOMPARE(message, QStringLiteral("格式错误，请按照导入模板格式填写内容，并重新导入!"));

        // In day mode both dates may be blank and the end date stays 0; a blank start date is an
        // error only in date mode, as in the "no date" case.
        const QString days =
            WriteSheet(FDir, QStringLiteral("days.xlsx"), Headings, {{"3100", "x", "5", "7", "", "", "365"}});
        QVERIFY(ProductImportFile::ReadProductImportFile(days, Limits(ltGlobalCustomer, 1, 9999, true, pttDay),
                                                         products, message));
        QCOMPARE(products.size(), 1);
        QCOMPARE(products[0].TrialDay, 365);
        QCOMPARE(products[0].FloatCount, 7);
        QCOMPARE(products[0].UserCount, 5);
        QCOMPARE(products[0].TrialEndDate.Value(), 0.0);
        const QString tooMany =
            WriteSheet(FDir, QStringLiteral("366.xlsx"), Headings, {{"3100", "x", "5", "7", "", "", "366"}});
        QVERIFY(!ProductImportFile::ReadProductImportFile(tooMany, Limits(ltNet, 1, 9999, true, pttDay), products,
                                                          message));
        QCOMPARE(message, QStringLiteral("数据错误: 授权时间须为1~365的正整数, 请检查修改后重新导入!"));
    }
};

QTEST_MAIN(TestProductRules)
#include "tst_ProductRules.moc"
