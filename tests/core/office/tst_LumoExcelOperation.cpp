/*
 * Exports tables and card data to workbooks in a temporary folder and reads each workbook back to
 * compare it cell by cell. A typical test fills a TMemTableEh through Fill, passes it to
 * TLumoExcelOperation::Execute with an unused path, and gives CheckSheet the list of cells it
 * expects. CheckSheet reads the file with the project's own reader and then with openpyxl where
 * Python has it, so a mistake shared by our writer and reader can still show. The statistics test
 * builds its nested data directly and computes the layout and merged ranges beside it. The failure
 * tests export under a full disk, a bad table or an absent folder, and check that the user's older
 * file survives. The tests share the temporary folder, so every path comes from a running number.
 */
#include "core/office/LumoExcelOperation.h"

#include "core/vocabulary/LumoConsts.h"
#include "platform/memtable/MemTableEh.h"
#include "tests/core/office/XlsxReadBack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using platform::TDateTime;
using platform::TFieldType;
using platform::TMemTableEh;
using namespace xlsxtest;

namespace {

// One expected cell: 's' text, 'i' integer, 't' date-time, 'd' date, '-' empty.
struct Expect {
    // Counted from 0, with the headings in row 0, so record r of a table is expected in row r + 1.
    int Row;
    int Col;
    char Kind;
    // For 't' and 'd' this is the day number as a double, such as 45292.5 for noon on 2024-01-01.
    // For '-' it is not read.
    QVariant Value;
};

// Gives one text cell per title in row 0. Callers append the cells of the data rows to this list,
// so the headings take part in CheckSheet's cell count too.
QList<Expect> Headings(const QStringList& titles) {
    QList<Expect> out;
    for (int c = 0; c < titles.size(); ++c)
        out.append({0, c, 's', titles[c]});
    return out;
}

// Keeps only the pointer to the name, so the name must outlive the table definition; the tests use
// string literals. Fill reads it as Latin-1.
struct FieldDef {
    const char* Name;
    TFieldType Type;
};

// A table with these fields and rows of values in field order (an invalid QVariant is null).
void Fill(TMemTableEh& table, const QList<FieldDef>& fields, const QList<QVariantList>& rows) {
    // All fields come before the first row, because the values below are set by field index.
    for (const auto& f : fields)
        table.AddField(QString::fromLatin1(f.Name), f.Type);
    // A row may be shorter than the field list, and the fields after its end then stay unset. An
    // empty string is a valid QVariant and is stored, which keeps it distinct from a null.
    for (const auto& values : rows) {
        const int row = table.AppendRow();
        for (int f = 0; f < values.size(); ++f)
            if (values[f].isValid())
                table.SetValue(row, f, values[f]);
    }
}

// A default-constructed QVariant is invalid, so Fill skips it and the field stays null.
const QVariant Null;

// The fields of the card query's table, in the order of its export columns' sources.
QList<FieldDef> CardQueryFields() {
    // Tests address these fields by position: 0 and 6 receive raw UTF-8 bytes in
    // tableTextsReadBackAsStored, and 11 and 12 are turned into Booleans in
    // otherTableLayouts_data. Moving a field means changing those indexes and every row of values.
    return {{"id", platform::ftString},
            {"card_state_id", platform::ftInteger},
            {"card_use", platform::ftInteger},
            {"card_type", platform::ftInteger},
            {"country_name", platform::ftString},
            {"init_time", platform::ftDateTime},
            {"user_name", platform::ftString},
            {"department", platform::ftString},
            {"complete_time", platform::ftDateTime},
            {"estimate_return_time", platform::ftDateTime},
            {"sell_date", platform::ftDateTime},
            {"card_statuses", platform::ftInteger},
            {"return_card_flag", platform::ftInteger}};
}

QStringList CardQueryHeadings() {
    // The thirteen titles stand in the order of CardQueryFields, so title c belongs to field c.
    // emptyTableGivesHeadingsOnly_data repeats the count as a number.
    return {"锁号",     "锁状态",   "锁用途",     "锁类型",   "归属地区", "初始化时间", "领用人",
            "所在部门", "领用时间", "预归还时间", "销售时间", "可补",     "退锁标记"};
}

// The fields of the card-apply statistics table, and its export's headings.
QList<FieldDef> CardApplyStatisticsFields() {
    // Both times are text fields here, so the export is expected to give them back as stored. The
    // "texts, numbers and names" case changes the types at positions 3, 4, 8 and 9, which ties
    // those indexes to this order.
    return {{"code", platform::ftString},
            {"card_apply_type", platform::ftInteger},
            {"applior_name", platform::ftString},
            {"domain_name", platform::ftString},
            {"apply_submit_time", platform::ftString},
            {"department", platform::ftString},
            {"card_use", platform::ftInteger},
            {"card_type", platform::ftInteger},
            {"card_count", platform::ftInteger},
            {"producer_approval_time", platform::ftString}};
}

QStringList CardApplyStatisticsHeadings() {
    return {"表单编号", "表单类型", "申请人", "申请人域账户", "申请时间",
            "所在部门", "锁用途",   "锁类型", "申请数量",     "管理员审批同意时间"};
}

} // namespace

// The data tables carry lists of these two types through addColumn and QFETCH, which needs them
// known to Qt's meta-type system. The macro has to stand at global scope, so the unnamed namespace
// is closed before it and opened again after.
Q_DECLARE_METATYPE(FieldDef)
Q_DECLARE_METATYPE(Expect)

namespace {

// Builds the text that a date cell read by openpyxl must equal. With dateOnly the time is written
// as fixed zeros, so 45292.0 gives "2024-01-01 00:00:00"; otherwise 45292.5 gives "2024-01-01
// 12:00:00". In these formats nn is the minutes, as mm is the month.
QString DayText(double day, bool dateOnly) {
    return TDateTime(day).Format(dateOnly ? QStringLiteral("yyyy-mm-dd 00:00:00")
                                          : QStringLiteral("yyyy-mm-dd hh:nn:ss"));
}

} // namespace

namespace {

// Outcomes of ExportOnASmallDisk, as exit codes of the child process.
constexpr int kComplete = 0, kRefusedAndKept = 1, kRefusedAndChanged = 2, kCutSheet = 3, kCannotMount = 77;

// In a mount namespace of its own, mounts a 256 KiB file system on `mountPoint`, puts an older
// export at `path` and exports the table over it.
int ExportOnASmallDisk(const QString& mountPoint, const TMemTableEh& table, const QString& path) {
    const QByteArray point = QFile::encodeName(mountPoint);
    // The order matters: the new namespace comes first, then every mount in it is made private,
    // and only then is the small file system mounted. Without the private step a shared root would
    // pass the new mount on to the namespace outside. Any step that fails, usually for lack of
    // root, ends in kCannotMount.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("lumo-small", point.constData(), "tmpfs", 0, "size=256k") != 0)
        return kCannotMount;
    const QByteArray older("an older export");
    {
        // Written after the mount, so that the file lies on the small file system when the
        // target's folder is the mount point. The inner scope closes it before the export starts.
        QFile old(path);
        if (!old.open(QIODevice::WriteOnly) || old.write(older) != older.size())
            return kCannotMount;
    }
    try {
        TLumoExcelOperation::Execute(table, path, etCardReturnExport);
    } catch (const platform::Exception&) {
        // After a refusal the old bytes must be there unchanged. A file that is gone or cannot be
        // opened counts as changed.
        QFile old(path);
        return old.open(QIODevice::ReadOnly) && old.readAll() == older ? kRefusedAndKept : kRefusedAndChanged;
    }
    try {
        // Row 0 holds the headings, so the last row's index equals the record count: 2000 records
        // end in row 2000. That row must hold "101999", the last number the calling test puts in
        // its table. A sheet that ends early or cannot be read gives kCutSheet.
        const auto sheet = platform::XlsxReader::ReadFirstSheet(path);
        return sheet.LastRow() == table.RecordCount() && sheet.Text(sheet.LastRow(), 0) == QStringLiteral("101999")
                   ? kComplete
                   : kCutSheet;
    } catch (const platform::Exception&) {
        return kCutSheet;
    }
}

} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data runs first and supplies
// the rows for the slot of the same name, which then runs once per row and reads its values with
// QFETCH.
class tst_LumoExcelOperation : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Raised before each use, so the first file is export1.xlsx and no path is given out twice. A
    // workbook left by an earlier test can therefore not pass for the result of a later one.
    int FSerial = 0;

    // Only makes up the name. The file does not exist until the export or the test itself writes
    // it, which the cases without an earlier file depend on.
    QString NewPath() { return FDir.filePath(QStringLiteral("export%1.xlsx").arg(++FSerial)); }

    // Only the given cells are in the sheet, with these kinds and values, as both readers see it.
    static void CheckSheet(const QString& path, const QList<Expect>& expected) {
        // Counts the expected cells that hold something. Compared with the number of cells read,
        // it finds cells that no entry mentions. In cardQueryLayout it is 13 headings plus 13, 7
        // and 8 filled cells, so 41.
        int stored = 0;
        for (const auto& e : expected)
            stored += e.Kind != '-';

        const ReadBack ours = ReadWithOurReader(path);
        // A failed check returns from this function only, and the calling test slot continues with
        // its next statement.
        QVERIFY2(ours.Error.isEmpty(), qPrintable(ours.Error));
        for (const auto& e : expected) {
            const QString where = QStringLiteral("our reader, row %1 col %2").arg(e.Row).arg(e.Col);
            const SeenCell seen = ours.At(e.Row, e.Col);
            switch (e.Kind) {
            case 's':
                QCOMPARE(seen.Type, 's');
                QCOMPARE(seen.Value.toString(), e.Value.toString());
                break;
            case 'i':
                // Our reader reports integers and dates alike as 'n', so this half cannot tell a
                // date cell from a plain number. The openpyxl half does that.
                QCOMPARE(seen.Type, 'n');
                QCOMPARE(seen.Value.toLongLong(), e.Value.toLongLong());
                break;
            case 't':
            case 'd':
                QCOMPARE(seen.Type, 'n');
                // The tolerance of 1e-9 day is about 86 microseconds, enough for rounding in the
                // decimal text of the number and far below the second that the formats show.
                QVERIFY2(qAbs(seen.Value.toDouble() - e.Value.toDouble()) < 1e-9, qPrintable(where));
                break;
            case '-':
                // Type 0 stands for no cell at this place. An empty string stored as a cell would
                // also raise the total compared below.
                QVERIFY2(seen.Type == 0, qPrintable(where));
                break;
            }
        }
        QCOMPARE(ours.Cells.size(), stored);

        // A machine without Python and openpyxl still runs the checks above and passes on them
        // alone.
        if (PythonWithOpenpyxl().isEmpty())
            return; // our reader has checked what it can
        const ReadBack peer = ReadWithOpenpyxl(path);
        QVERIFY2(peer.Error.isEmpty(), qPrintable(peer.Error));
        QCOMPARE(peer.SheetNames.size(), 1);
        for (const auto& e : expected) {
            const QString where = QStringLiteral("openpyxl, row %1 col %2").arg(e.Row).arg(e.Col);
            const SeenCell seen = peer.At(e.Row, e.Col);
            switch (e.Kind) {
            case 's':
                QCOMPARE(seen.Type, 's');
                QCOMPARE(seen.Value.toString(), e.Value.toString());
                break;
            case 'i':
                QCOMPARE(seen.Type, 'n');
                QCOMPARE(seen.Value.toLongLong(), e.Value.toLongLong());
                break;
            case 't':
            case 'd':
                // openpyxl returns a date only when the cell's number format is a date format, so
                // this also proves the style, which the plain number seen by our reader does not.
                QVERIFY2(seen.Type == 'd', qPrintable(where));
                // A 't' cell is compared to the second, and a 'd' cell must read as midnight of
                // its day.
                QCOMPARE(seen.Value.toString(), DayText(e.Value.toDouble(), e.Kind == 'd'));
                break;
            case '-':
                QVERIFY2(seen.Type == 0, qPrintable(where));
                break;
            }
        }
        QCOMPARE(peer.Cells.size(), stored);
    }

    // Looks for hidden files as well, but only directly in the shared folder. Since all tests
    // write there, a scratch file left by an earlier test would show here too.
    QStringList LeftoverFiles() const {
        return QDir(FDir.path()).entryList(QStringList{QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    }

private slots:
    // The first record has a value in every column, the second has values outside the tables of
    // names, zeros and nulls, and the third has nulls in the coded columns. Names of uses are
    // taken from DeviceUseNames() by ordinal, while the other names are written out.
    void cardQueryLayout() {
        TMemTableEh table;
        Fill(table, CardQueryFields(),
             {
                 {"100000001", 3, 0, 1, "北京", 45292.5, "张三", "研发部", 45293.25, 45300.75, 45301.0, 3, 1},
                 {"100000002", 999, 0, 0, "上海", Null, "李四", "", Null, Null, 0.0, 2, 0},
                 {"100000003", Null, 1, 0, "", 45000.0, "", "", 45001.0, 45002.0, 0.05, Null, Null},
             });
        const QString path = NewPath();
        TLumoExcelOperation::Execute(table, path, etCardQueryExport);

        QList<Expect> expected = Headings(CardQueryHeadings());
        // State 3 and type 1 turn into names. The status 3 is binary 11, so bit 0 is set and the
        // cell reads "可补锁"; the next record's 2 is binary 10, with that bit clear. The third
        // record's sell date of 0.05 is 01:12 on day 0 and is expected to be empty, just like 0.
        expected += {{1, 0, 's', "100000001"}, {1, 1, 's', "领用"},   {1, 2, 's', DeviceUseNames()[0]},
                     {1, 3, 's', "网络锁"},    {1, 4, 's', "北京"},   {1, 5, 't', 45292.5},
                     {1, 6, 's', "张三"},      {1, 7, 's', "研发部"}, {1, 8, 't', 45293.25},
                     {1, 9, 't', 45300.75},    {1, 10, 't', 45301.0}, {1, 11, 's', "可补锁"},
                     {1, 12, 's', "已退锁"}};
        // A state outside the table is empty; a null return time is 2019-12-31 23:59:59; a sell date
        // of 0 is empty; bit 0 clear is "不可补锁"; a stored flag 0 is not a returned card.
        expected += {{2, 0, 's', "100000002"}, {2, 1, '-', {}},     {2, 2, 's', DeviceUseNames()[0]},
                     {2, 3, 's', "单机锁"},    {2, 4, 's', "上海"}, {2, 5, '-', {}},
                     {2, 6, 's', "李四"},      {2, 7, '-', {}},     {2, 8, '-', {}},
                     {2, 9, 't', 43830.99999}, {2, 10, '-', {}},    {2, 11, 's', "不可补锁"},
                     {2, 12, '-', {}}};
        // A null state reads as ordinal 0; null flags give "不可补锁" and no mark.
        expected += {{3, 0, 's', "100000003"}, {3, 1, 's', "入库"}, {3, 2, 's', DeviceUseNames()[1]},
                     {3, 3, 's', "单机锁"},    {3, 4, '-', {}},     {3, 5, 't', 45000.0},
                     {3, 6, '-', {}},          {3, 7, '-', {}},     {3, 8, 't', 45001.0},
                     {3, 9, 't', 45002.0},     {3, 10, '-', {}},    {3, 11, 's', "不可补锁"},
                     {3, 12, '-', {}}};
        CheckSheet(path, expected);
        QVERIFY(LeftoverFiles().isEmpty());
        // CheckSheet derives its text from the day number through TDateTime, so here the text is
        // written out as a second, independent check. The fraction 0.99999 of a day is 86399.136
        // seconds, which shows as 23:59:59.
        if (!PythonWithOpenpyxl().isEmpty())
            QCOMPARE(ReadWithOpenpyxl(path).At(2, 9).Value.toString(), QStringLiteral("2019-12-31 23:59:59"));
    }

    // A table's texts read back as the table holds them, whether their bytes go to the file as
    // they stand or need escapes or repair on the way.
    void tableTextsReadBackAsStored_data() {
        // The column holds bytes and not a QString, because a QString could not carry the
        // malformed sequences of the last rows.
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("Chinese with full-width marks") << QByteArray("张三（研发部），Ａ１");
        // These characters take four bytes in UTF-8 and a surrogate pair in a QString.
        QTest::newRow("beyond 16 bits") << QByteArray("😀𠀀x");
        // In a workbook's text _x0041_ is the escape for the letter A. A text that merely looks
        // like that must have its underscore escaped, or a reader would return "A".
        QTest::newRow("an escape written out") << QByteArray("_x0041_ and _x");
        // XML 1.0 allows no control characters below a space except tab, line feed and carriage
        // return, and a parser turns a raw carriage return into a line feed. Such characters
        // survive only as escapes.
        QTest::newRow("control characters") << QByteArray("a\x01b\rc\td\ne");
        // The literal is split because a hex escape takes in all hex digits that follow, and "abc"
        // would be read as part of it. The same holds for the split literals below.
        QTest::newRow("U+FEFF first, kept") << QByteArray("\xEF\xBB\xBF"
                                                          "abc");
        // Both are well-formed UTF-8, but XML does not allow these two characters, so checking the
        // encoding alone would let them through.
        QTest::newRow("U+FFFE and U+FFFF") << QByteArray("a\xEF\xBF\xBE"
                                                         "b\xEF\xBF\xBF");
        // Three kinds of malformed input: a byte that never occurs in UTF-8, an overlong form of
        // the zero character, and a surrogate encoded as if it were a character.
        QTest::newRow("not UTF-8") << QByteArray("a\xFF"
                                                 "b\xC0\x80"
                                                 "c\xED\xA0\x80"
                                                 "d");
        // The first two bytes of a three-byte character. The repair has to happen at the end of
        // the text, before the markup that follows it in the sheet.
        QTest::newRow("cut at the end") << QByteArray("ab\xE5\xBC");
    }
    void tableTextsReadBackAsStored() {
        QFETCH(QByteArray, stored);
        TMemTableEh table;
        Fill(table, CardQueryFields(), {{"1", 3, 0, 0, "北京", 45292.5, Null, "研发部", Null, Null, Null, 1, 1}});
        // The bytes are set directly with their length, because going through Fill would decode
        // them to a QString first and lose the malformed parts. Two columns take them: field 6,
        // which the row left null, and field 0, whose "1" is replaced.
        table.SetTextUtf8(0, 6, stored.constData(), std::size_t(stored.size()));
        table.SetTextUtf8(0, 0, stored.constData(), std::size_t(stored.size()));
        const QString path = NewPath();
        TLumoExcelOperation::Execute(table, path, etCardQueryExport);
        const ReadBack ours = ReadWithOurReader(path);
        QVERIFY2(ours.Error.isEmpty(), qPrintable(ours.Error));
        // The table's characters, a leading U+FEFF among them (QString::fromUtf8 would drop it).
        QStringDecoder characters(QStringDecoder::Utf8,
                                  QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        // Stateless makes the decoder settle an incomplete sequence at once with a replacement
        // character. Otherwise it would hold the two last bytes of the cut text back for a next
        // call, and the expected text would be just "ab".
        const QString expected = characters(stored);
        QCOMPARE(ours.At(1, 6).Value.toString(), expected);
        QCOMPARE(ours.At(1, 0).Value.toString(), expected);
        // The cell between the two odd texts must still be right, which shows that neither of them
        // spilled into its neighbour.
        QCOMPARE(ours.At(1, 1).Value.toString(), QStringLiteral("领用"));
        // Other programs refuse a sheet that is not UTF-8 throughout.
        const QByteArray sheet = xlsxtest::SheetPart(path);
        // The comparisons above see only what the reader made of the file, so the raw bytes of the
        // sheet are checked as well.
        QVERIFY(!sheet.isEmpty());
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8.decode(sheet);
        QVERIFY2(!utf8.hasError(), "the sheet is not UTF-8");
        QVERIFY(!decoded.isEmpty());
    }

    void otherTableLayouts_data() {
        // The export type travels as an int and is cast back to TLumoExportType in the test.
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<FieldDef>>("fields");
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QList<Expect>>("expected");

        // An integer card_id is expected as text, and the field num has no column. The null in the
        // second record leaves its cell out.
        QTest::newRow("return list") << int(etCardReturnExport)
                                     << QList<FieldDef>{{"card_id", platform::ftInteger}, {"num", platform::ftInteger}}
                                     << QList<QVariantList>{{123456789, 1}, {Null, 2}}
                                     << (Headings({"锁号"}) + QList<Expect>{{1, 0, 's', "123456789"}, {2, 0, '-', {}}});

        // The loop below runs to 12, so this array and the twelve headings have to change together
        // with that bound.
        const char* formFields[] = {
            "code",      "apply_type",      "apply_state",          "card_devicenum", "card_type",     "card_use",
            "user_name", "department_name", "estimate_return_time", "license_type",   "customer_name", "admin_name"};
        QList<FieldDef> form;
        QVariantList formRow;
        QList<Expect> formExpected = Headings({"表单编号", "表单类型", "审批状态", "锁号", "锁类型", "锁用途", "申请人",
                                               "所在部门", "预归还时间", "授权类型", "客户名称", "账号"});
        // Each value carries its own index, "值0" to "值11", so two swapped columns would be
        // noticed. The type and state columns are text fields here and get no translation into
        // names.
        for (int c = 0; c < 12; ++c) {
            form.append({formFields[c], platform::ftString});
            formRow.append(QStringLiteral("值%1").arg(c));
            formExpected.append({1, c, 's', QStringLiteral("值%1").arg(c)});
        }
        QTest::newRow("form list, texts as stored")
            << int(etFormApplyExport) << form << QList<QVariantList>{formRow} << formExpected;

        // The second record holds the odd values: type 42 has no name and gives an empty cell, a
        // time of 0.05 is empty, and a null state reads as ordinal 0. Its empty user and
        // department are not listed, but a cell stored for them would break CheckSheet's count.
        QTest::newRow("account query")
            << int(etAccountQueryExport)
            << QList<FieldDef>{{"auth_type", platform::ftInteger}, {"customer_name", platform::ftString},
                               {"admin_name", platform::ftString}, {"user_name", platform::ftString},
                               {"department", platform::ftString}, {"receive_time", platform::ftDateTime},
                               {"state_id", platform::ftInteger}}
            << QList<QVariantList>{{1, "客户甲", "admin@a", "王五", "销售部", 45100.5, 1},
                                   {42, "客户乙", "b", "", "", 0.05, Null}}
            << (Headings({"授权类型", "客户名称", "管理员账号", "领用人", "所在部门", "领用时间", "状态"}) +
                QList<Expect>{{1, 0, 's', "网络锁"},
                              {1, 1, 's', "客户甲"},
                              {1, 2, 's', "admin@a"},
                              {1, 3, 's', "王五"},
                              {1, 4, 's', "销售部"},
                              {1, 5, 't', 45100.5},
                              {1, 6, 's', "在用"},
                              {2, 0, '-', {}},
                              {2, 1, 's', "客户乙"},
                              {2, 2, 's', "b"},
                              {2, 5, '-', {}},
                              {2, 6, 's', "锁定"}});

        // The count is the one column expected as a number. The two times come back as the texts
        // stored, one with a time of day and one without.
        QTest::newRow("card-apply statistics")
            << int(etCardApplyStatisticsExport) << CardApplyStatisticsFields()
            << QList<QVariantList>{{"KS-1", 2, "赵六", "zhao6", "2024-01-02 03:04:05", "部门", 0, 1, 12, "2024-01-03"}}
            << (Headings(CardApplyStatisticsHeadings()) + QList<Expect>{{1, 0, 's', "KS-1"},
                                                                        {1, 1, 's', "个人非销售类加密锁申请"},
                                                                        {1, 2, 's', "赵六"},
                                                                        {1, 3, 's', "zhao6"},
                                                                        {1, 4, 's', "2024-01-02 03:04:05"},
                                                                        {1, 5, 's', "部门"},
                                                                        {1, 6, 's', DeviceUseNames()[0]},
                                                                        {1, 7, 's', "网络锁"},
                                                                        {1, 8, 'i', 12},
                                                                        {1, 9, 's', "2024-01-03"}});

        // With an empty list the count to match is 0, so the file must still open as a workbook
        // but hold no cell, not even headings.
        QTest::newRow("inventory has no table layout")
            << int(etCardInventoryExport) << QList<FieldDef>{{"id", platform::ftString}} << QList<QVariantList>{{"1"}}
            << QList<Expect>{};

        // Every kind of cell a table export writes reads back, with our reader and with openpyxl, as
        // the table holds it: texts with Chinese, XML's own characters, leading zeros, spaces at the
        // edges, controls and characters beyond 16 bits, the longest text a cell holds, numbers,
        // Booleans, date-times (also as texts), names of values, flags and empty cells.
        const QString longest(32767, QChar(0x9501));
        // Fields of other kinds in the text columns: their texts as the table gives them.
        QList<FieldDef> typedTexts = CardApplyStatisticsFields();
        // With these types the columns show how other kinds turn into text: true gives "True",
        // 45292.5 gives "2024-01-01 12:00:00" but the whole day 45292.0 only "2024-01-01", and 0.1
        // stays "0.1". Field 8 becomes a 64-bit integer so that it can hold 1 << 40, which is
        // 1099511627776.
        typedTexts[3].Type = platform::ftBoolean;
        typedTexts[4].Type = platform::ftDateTime;
        typedTexts[8].Type = platform::ftLargeint;
        typedTexts[9].Type = platform::ftFloat;
        // "000123" must stay text, or its zeros would be lost. In the coded columns a null gives
        // the name of ordinal 0, while 999 has no name and gives an empty cell. A count of 0 is a
        // real cell, unlike a null one.
        QTest::newRow("texts, numbers and names")
            << int(etCardApplyStatisticsExport) << typedTexts
            << QList<QVariantList>{{"000123", 0, "张三（研发部）", true, 45292.5, "<研发部> & \"引号\" 'x'", 1, 0, 0,
                                    3.25},
                                   {longest, 999, "  前后空格  ", false, Null, "a\tb\nc", Null, 1, -5, Null},
                                   {"", Null, "a_b 下_划线_", Null, 45292.0, "😀𠀀", 4, Null, qint64(1) << 40, 0.1}}
            << (Headings(CardApplyStatisticsHeadings()) + QList<Expect>{{1, 0, 's', "000123"},
                                                                        {1, 1, 's', CardApplyTypeNames()[0]},
                                                                        {1, 2, 's', "张三（研发部）"},
                                                                        {1, 3, 's', "True"},
                                                                        {1, 4, 's', "2024-01-01 12:00:00"},
                                                                        {1, 5, 's', "<研发部> & \"引号\" 'x'"},
                                                                        {1, 6, 's', DeviceUseNames()[1]},
                                                                        {1, 7, 's', DeviceTypeNames()[0]},
                                                                        {1, 8, 'i', 0},
                                                                        {1, 9, 's', "3.25"},
                                                                        {2, 0, 's', longest},
                                                                        {2, 1, '-', {}},
                                                                        {2, 2, 's', "  前后空格  "},
                                                                        {2, 3, 's', "False"},
                                                                        {2, 4, '-', {}},
                                                                        {2, 5, 's', "a\tb\nc"},
                                                                        {2, 6, 's', DeviceUseNames()[0]},
                                                                        {2, 7, 's', DeviceTypeNames()[1]},
                                                                        {2, 8, 'i', -5},
                                                                        {2, 9, '-', {}},
                                                                        {3, 0, '-', {}},
                                                                        {3, 1, 's', CardApplyTypeNames()[0]},
                                                                        {3, 2, 's', "a_b 下_划线_"},
                                                                        {3, 3, '-', {}},
                                                                        {3, 4, 's', "2024-01-01"},
                                                                        {3, 5, 's', "😀𠀀"},
                                                                        {3, 6, 's', DeviceUseNames()[4]},
                                                                        {3, 7, 's', DeviceTypeNames()[0]},
                                                                        {3, 8, 'i', qint64(1) << 40},
                                                                        {3, 9, 's', "0.1"}});

        QList<FieldDef> flagsAsBooleans = CardQueryFields();
        // Fields 11 and 12 are card_statuses and return_card_flag. As Booleans, true must act like
        // 1 and false like 0, in the bit test of the first as well as in the mark of the second.
        flagsAsBooleans[11].Type = flagsAsBooleans[12].Type = platform::ftBoolean;
        QTest::newRow("dates and Boolean flags")
            << int(etCardQueryExport) << flagsAsBooleans
            << QList<QVariantList>{{"0001", 20, 4, 1, "", 45292.5, "李四", "部", 61.0, Null, 0.05, true, true},
                                   {"0002", 0, 0, 0, "北京", Null, "", "", 45292.25, 45300.0, 45301.5, false, false}}
            << (Headings(CardQueryHeadings()) + QList<Expect>{{1, 0, 's', "0001"},
                                                              {1, 1, 's', DeviceStateTypeNames()[20]},
                                                              {1, 2, 's', DeviceUseNames()[4]},
                                                              {1, 3, 's', DeviceTypeNames()[1]},
                                                              {1, 4, '-', {}},
                                                              {1, 5, 't', 45292.5},
                                                              {1, 6, 's', "李四"},
                                                              {1, 7, 's', "部"},
                                                              {1, 8, 't', 61.0},
                                                              {1, 9, 't', 43830.99999},
                                                              {1, 10, '-', {}},
                                                              {1, 11, 's', "可补锁"},
                                                              {1, 12, 's', "已退锁"},
                                                              {2, 0, 's', "0002"},
                                                              {2, 1, 's', DeviceStateTypeNames()[0]},
                                                              {2, 2, 's', DeviceUseNames()[0]},
                                                              {2, 3, 's', DeviceTypeNames()[0]},
                                                              {2, 4, 's', "北京"},
                                                              {2, 5, '-', {}},
                                                              {2, 6, '-', {}},
                                                              {2, 7, '-', {}},
                                                              {2, 8, 't', 45292.25},
                                                              {2, 9, 't', 45300.0},
                                                              {2, 10, 't', 45301.5},
                                                              {2, 11, 's', "不可补锁"},
                                                              {2, 12, '-', {}}});
    }
    // The test's table (type, fields, rows) exported, and its sheet as expected.
    void otherTableLayouts() {
        QFETCH(int, type);
        QFETCH(QList<FieldDef>, fields);
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QList<Expect>, expected);
        TMemTableEh table;
        Fill(table, fields, rows);
        const QString path = NewPath();
        // A new row in the data function needs no code here, as long as its type belongs to this
        // overload of Execute. The product list takes another one and has its own test.
        TLumoExcelOperation::Execute(table, path, TLumoExportType(type));
        CheckSheet(path, expected);
    }

    // Nine fields become seven columns: product_type and product_id are joined into the first one,
    // so 1 and 1234 give "11234" and 3 and 7 give "37", and trial_type has no column.
    void productList() {
        TMemTableEh table;
        Fill(table,
             {{"product_id", platform::ftInteger},
              {"product_type", platform::ftInteger},
              {"product_name", platform::ftString},
              {"user_count", platform::ftInteger},
              {"trial_start_date", platform::ftDateTime},
              {"trial_end_date", platform::ftDateTime},
              {"float_count", platform::ftInteger},
              {"trial_day", platform::ftInteger},
              {"trial_type", platform::ftInteger}},
             {{1234, 1, "产品一", 5, 45292.75, 45657.999, 2, 0, 1}, {7, 3, "规则", 1, 0.0, 0.0, 0, 30, 0}});
        const QString path = NewPath();
        TLumoExcelOperation::Execute(table, path, pttDate, true);
        const QStringList header{"产品助记符", "产品名称", "节点数（单机锁填写1）", "浮动配置人数",
                                 "开始时间",   "结束时间", "授权时间（天）"};
        // The time of day must be gone from the stored number and not just hidden by the format:
        // 45292.75 becomes 45292 and 45657.999 becomes 45657. A date of 0 is still written as a
        // cell here, while the card query leaves a sell date of 0 out.
        CheckSheet(path, Headings(header) + QList<Expect>{{1, 0, 's', "11234"},
                                                          {1, 1, 's', "产品一"},
                                                          {1, 2, 'i', 5},
                                                          {1, 3, 'i', 2},
                                                          {1, 4, 'd', 45292.0},
                                                          {1, 5, 'd', 45657.0},
                                                          {1, 6, 'i', 0},
                                                          {2, 0, 's', "37"},
                                                          {2, 1, 's', "规则"},
                                                          {2, 2, 'i', 1},
                                                          {2, 3, 'i', 0},
                                                          {2, 4, 'd', 0.0},
                                                          {2, 5, 'd', 0.0},
                                                          {2, 6, 'i', 30}});
        // The file is also the import template: the import reads the header row and column A.
        const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(path);
        for (int c = 0; c < header.size(); ++c)
            QCOMPARE(sheet.Text(0, c), header[c]);
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("11234"));
    }

    // Two state groups of four card-use groups of two card types; the first type holds `count`
    // numbers, every other type none.
    void statisticsSheet_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        // A row of the sheet holds 15 numbers, so these counts lie at the edges: none and 15 take
        // one row, 16 takes two and 31 takes three.
        for (int count : {0, 15, 16, 31})
            QTest::addRow("statistics, %d numbers", count) << int(stStatistics) << count;
        // The expected layout is the same for both types and only the state names differ, so one
        // count is enough.
        QTest::addRow("inventory, 16 numbers") << int(stInventory) << 16;
    }
    void statisticsSheet() {
        QFETCH(int, type);
        QFETCH(int, count);
        QStringList numbers;
        for (int i = 0; i < count; ++i)
            numbers << QString::number(5000 + i);
        // The groups are sized by hand because the expected layout below counts on 2 states, 4
        // uses and 2 types. Groups left without numbers still get their rows and labels.
        QList<TLumoCardDataFormInfo> data(2);
        for (auto& state : data) {
            state.CardUseFormInfos.resize(4);
            for (auto& use : state.CardUseFormInfos)
                use.CardTypeDataInfos.resize(2);
        }
        // A list that is not empty ends in a comma. It must not count as one more number: with 15
        // numbers a sixteenth, empty entry would open a second row and change the label to 16.
        data[0].CardUseFormInfos[0].CardTypeDataInfos[0].CardDeviceNums = numbers.join(',') + (count ? "," : "");
        const QString path = NewPath();
        TLumoExcelOperation::Execute(TLumoStatisticsType(type), data, path);

        // The two types name their states from different tables, both indexed by the position of
        // the state in the data.
        const auto& stateNames = [&](int s) {
            return type == stStatistics ? StatisticsColumnNames()[s] : InventoryStateNames()[s];
        };
        QList<Expect> expected = Headings({"状态", "锁用途", "锁类型", "锁号"});
        QStringList merged;
        auto range = [](char col, int first, int last) { // sheet rows, counted from 0
            // Turns rows counted from 0 into sheet addresses, so column C with rows 1 to 2 gives
            // "C2:C3". The first arg fills both places of the column letter.
            return QStringLiteral("%1%2:%1%3").arg(QLatin1Char(col)).arg(first + 1).arg(last + 1);
        };
        // The next free row, starting below the headings. It grows by the height of each type, and
        // the two outer loops remember where their group began.
        int row = 1;
        for (int s = 0; s < 2; ++s) {
            const int stateFirst = row;
            for (int u = 0; u < 4; ++u) {
                const int useFirst = row;
                for (int t = 0; t < 2; ++t) {
                    const int n = s == 0 && u == 0 && t == 0 ? count : 0;
                    // Rounds up to full rows of 15 but never below 1, because a type without
                    // numbers still needs a row for its label. For 16 this is 30 / 15 = 2, for 0
                    // it is 1.
                    const int rows = qMax(1, (n + 14) / 15);
                    // Numbers fill columns 3 to 17 and then go on in the next row: number 15
                    // stands in the type's second row, column 3.
                    for (int i = 0; i < n; ++i)
                        expected.append({row + i / 15, 3 + i % 15, 's', numbers[i]});
                    expected.append({row, 2, 's', QStringLiteral("%1(%2)").arg(DeviceTypeNames()[t]).arg(n)});
                    // A label of one row has nothing to merge. The use and state labels below
                    // always span several rows, at least 2 and 8, and so need no such test.
                    if (rows > 1)
                        merged << range('C', row, row + rows - 1);
                    row += rows;
                }
                // The label stands in the first row of its range, which is the cell that a merged
                // range shows. Its other cells are not expected, so text in them would upset the
                // cell count.
                expected.append({useFirst, 1, 's', DeviceUseGroupNames()[u]});
                merged << range('B', useFirst, row - 1);
            }
            expected.append({stateFirst, 0, 's', stateNames(s)});
            // With 16 numbers the first state takes nine rows and the second eight, which gives
            // A2:A10 and A11:A18.
            merged << range('A', stateFirst, row - 1);
        }
        CheckSheet(path, expected);
        // The expected cells come from a calculation of the test's own, so this case also checks
        // two places given as plain numbers.
        if (count == 16) {
            // 15 numbers in the first row, one in the next, the next type two rows down.
            QCOMPARE(ReadWithOurReader(path).At(2, 3).Value.toString(), QStringLiteral("5015"));
            QCOMPARE(ReadWithOurReader(path).At(3, 2).Value.toString(), QStringLiteral("网络锁(0)"));
        }
        if (PythonWithOpenpyxl().isEmpty())
            return;
        QStringList seen = ReadWithOpenpyxl(path).Merged;
        // The order in which merged ranges are listed carries no meaning, so both lists are sorted
        // before they are compared.
        seen.sort();
        merged.sort();
        QCOMPARE(seen, merged);
    }

    void emptyTableGivesHeadingsOnly_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("headings");
        QTest::newRow("card query") << int(etCardQueryExport) << 13;
        QTest::newRow("return list") << int(etCardReturnExport) << 1;
        QTest::newRow("form list") << int(etFormApplyExport) << 12;
        QTest::newRow("account query") << int(etAccountQueryExport) << 7;
        QTest::newRow("card-apply statistics") << int(etCardApplyStatisticsExport) << 10;
        // The product list goes through another overload of Execute and has no export type here,
        // so -1 marks it.
        QTest::newRow("product list") << -1 << 7;
    }
    void emptyTableGivesHeadingsOnly() {
        QFETCH(int, type);
        QFETCH(int, headings);
        TMemTableEh table; // no fields either: nothing is looked up without rows
        const QString path = NewPath();
        if (type < 0)
            TLumoExcelOperation::Execute(table, path, pttDay, false);
        else
            TLumoExcelOperation::Execute(table, path, TLumoExportType(type));
        const ReadBack ours = ReadWithOurReader(path);
        QVERIFY2(ours.Error.isEmpty(), qPrintable(ours.Error));
        // As many cells as headings and no row beyond row 0 together mean that nothing but the
        // heading row was written.
        QCOMPARE(ours.Cells.size(), headings);
        QCOMPARE(ours.MaxRow(), 0);
        if (!PythonWithOpenpyxl().isEmpty()) {
            const ReadBack peer = ReadWithOpenpyxl(path);
            QCOMPARE(peer.Cells.size(), headings);
            QCOMPARE(peer.MaxRow(), 0);
        }
    }

    void replacesAnExistingFile() {
        const QString path = NewPath();
        {
            // The inner scope closes the file, so the old text is on disk before the export
            // replaces it.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older export");
        }
        TMemTableEh table;
        Fill(table, {{"card_id", platform::ftString}}, {{"42"}});
        TLumoExcelOperation::Execute(table, path, etCardReturnExport);
        QCOMPARE(platform::XlsxReader::ReadFirstSheet(path).Text(1, 0), QStringLiteral("42"));
        QVERIFY(LeftoverFiles().isEmpty());
    }

    // A full disk under the workbook's scratch files: either /tmp (where the library would put
    // them by itself) or the target's own file system. The export either writes every row or
    // fails and keeps the user's file; it never replaces the file with a cut sheet. Each case runs
    // in a child process with a file system of 256 KiB mounted in a mount namespace of its own, so
    // it needs root (or leaves the test skipped) and changes nothing outside.
    void aFullScratchDiskNeverCutsTheSheet_data() {
        QTest::addColumn<bool>("tmpFull");
        QTest::newRow("/tmp full") << true;
        QTest::newRow("target's file system full") << false;
    }
    void aFullScratchDiskNeverCutsTheSheet() {
        QFETCH(bool, tmpFull);
        // Not under /tmp: the child mounts over it.
        QTemporaryDir outside(QCoreApplication::applicationDirPath() + QStringLiteral("/fulldisk-XXXXXX"));
        // The folder is made beside the test program, so the program's own folder has to be
        // writable.
        QVERIFY(outside.isValid());
        const QString folder = outside.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/export.xlsx");
        TMemTableEh table;
        QList<QVariantList> rows;
        // The numbers run from 100000 to 101999. ExportOnASmallDisk looks for the last one by its
        // text, so a change to the number of rows has to be made there too.
        for (int r = 0; r < 2000; ++r)
            rows.append({QStringLiteral("%1").arg(100000 + r)});
        Fill(table, {{"card_id", platform::ftString}}, rows);

        // The mounts need a process of their own, because a namespace change cannot simply be
        // undone in this one. The child leaves through _exit, which skips destructors and exit
        // handlers; otherwise it would delete the temporary folders that the parent still uses and
        // could repeat buffered output.
        const pid_t child = fork();
        if (child == 0)
            _exit(ExportOnASmallDisk(tmpFull ? QStringLiteral("/tmp") : folder, table, path));
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // A child that a signal ended has no exit code, and the test fails here.
        QVERIFY(WIFEXITED(status));
        // Asked before the outcome is judged, since in this case no export was run.
        if (WEXITSTATUS(status) == kCannotMount)
            QSKIP("a small file system cannot be mounted here (needs root)");
        // Both a full sheet and a refusal that keeps the old file are accepted, as it depends on
        // where the scratch files go whether the small disk is hit at all. A changed old file or a
        // cut sheet fails, and the message gives the exit code.
        QVERIFY2(WEXITSTATUS(status) == kComplete || WEXITSTATUS(status) == kRefusedAndKept,
                 qPrintable(QStringLiteral("outcome %1").arg(WEXITSTATUS(status))));
    }

    // Whatever fails, the chosen file keeps its old content (or stays absent) and nothing is left
    // beside it.
    void failedWriteLeavesNoPartialFile_data() {
        // 0 is a table without most of its fields, 1 a text where a number belongs, 2 a limit on
        // file size, and 3 a target folder that is never created.
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("existing");
        QTest::newRow("missing field") << 0 << true;
        QTest::newRow("bad value in the middle of the rows") << 1 << true;
        QTest::newRow("disk full while writing") << 2 << true;
        QTest::newRow("disk full, no earlier file") << 2 << false;
        QTest::newRow("folder does not exist") << 3 << false;
    }
    void failedWriteLeavesNoPartialFile() {
        QFETCH(int, failure);
        QFETCH(bool, existing);
        QString path = NewPath();
        if (failure == 3)
            path = FDir.filePath(QStringLiteral("absent/export.xlsx"));
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older export");
        }
        TMemTableEh table;
        if (failure == 0) {
            // The table has a row on purpose: without rows no field is looked up, and the export
            // would succeed with headings only.
            Fill(table, {{"code", platform::ftString}}, {{"x"}});
        } else {
            QList<QVariantList> rows;
            // Row 3000 of 4000 holds the bad value, so the failure comes when many rows have
            // already been handled. The number of rows also matters for the size limit, since a
            // smaller workbook could stay below 64 KiB and be written without error.
            for (int r = 0; r < 4000; ++r)
                rows.append({QStringLiteral("KS-%1").arg(r), r % 3, "申请人", "域", "2024-01-01", "部门", 0, 1,
                             failure == 1 && r == 3000 ? QVariant("不是数字") : QVariant(r), "2024"});
            // For the bad value card_count is a text field, so the table takes the text and the
            // error arises in the export. Fill stands outside the try block, and an exception from
            // it would end the test.
            Fill(table,
                 {{"code", platform::ftString},
                  {"card_apply_type", platform::ftInteger},
                  {"applior_name", platform::ftString},
                  {"domain_name", platform::ftString},
                  {"apply_submit_time", platform::ftString},
                  {"department", platform::ftString},
                  {"card_use", platform::ftInteger},
                  {"card_type", platform::ftInteger},
                  {"card_count", failure == 1 ? platform::ftString : platform::ftInteger},
                  {"producer_approval_time", platform::ftString}},
                 rows);
        }

        rlimit saved{};
        // Going past the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored, the write returns an error that the export can handle.
        if (failure == 2) {
            // Files of this process may not grow past 64 KiB: the write fails as on a full disk.
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit small = saved;
            // Only the soft limit is lowered. The hard limit stays, so the process may raise the
            // soft one again without special rights.
            small.rlim_cur = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        // The outcome is only noted here and checked later, because a failing QVERIFY returns at
        // once and would leave the size limit in force.
        bool raised = false;
        QString className;
        try {
            TLumoExcelOperation::Execute(table, path, etCardApplyStatisticsExport);
        } catch (const platform::Exception& e) {
            raised = true;
            className = e.ClassName();
        }
        // Restored before any check, on success and failure alike, or all files written later by
        // this process would be held to 64 KiB as well.
        if (failure == 2)
            setrlimit(RLIMIT_FSIZE, &saved);
        // Runs only when the export succeeded against expectation, and prints the size and the
        // reader's verdict to help explain the failure that follows.
        if (!raised && QFile::exists(path))
            qWarning() << "written" << QFileInfo(path).size() << ReadWithOurReader(path).Error;

        QVERIFY(raised);
        // The class tells where the failure arose: a missing field or a bad value is reported by
        // the table, while a write or folder that fails is reported as the export's own exception.
        QCOMPARE(className, failure <= 1 ? QStringLiteral("EMemTableError") : QStringLiteral("ELumoException"));
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("an older export"));
        } else {
            QVERIFY(!QFile::exists(path));
        }
        QVERIFY2(LeftoverFiles().isEmpty(), qPrintable(LeftoverFiles().join(", ")));
    }
};

// Creates a QCoreApplication, so the tests need no display, and applicationDirPath has the
// application object it depends on. The moc output is included below because the class with
// Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(tst_LumoExcelOperation)
#include "tst_LumoExcelOperation.moc"
