/*
 * Checks the import and export of lock-number and product workbooks by writing real .xlsx files
 * into a temporary directory and reading them back. Input files come from libxlsxwriter where a
 * plain workbook will do, and from hand-made XML in a zip where the test needs markup or values
 * given literally. Output files come from the program's own writers and are then read through
 * XlsxReader or the import functions, so one test often covers both directions. Tests share the
 * directory and a file counter but no workbook, so they don't depend on the order they run in.
 */
#include "core/office/LumoExcelImport.h"

#include "core/office/LumoExcelOperation.h"
#include "core/office/LumoXlsxSheetWriter.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/memtable/MemTableEh.h"
#include "platform/xlsx/XlsxZip.h"
#include "tests/platform/xlsx/XlsxFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

using platform::TDateTime;
using platform::XlsxReader;
using platform::XlsxSheet;
using namespace xlsxtest;

// Qt Test runs the private slots as tests. A slot named with the suffix _data runs first and fills
// a table, and the slot of the same name without the suffix then runs once for each row of it.
// FDir removes its directory with all the files when the object is destroyed.
class tst_LumoExcelImport : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Number of the last path handed out; it only grows, so no two calls of NewPath give the same
    // name.
    int FSerial = 0;

    // Increments before use, so the first name is import1.xlsx. Only a name is made, not a file: a
    // test may rely on nothing being there until something is written.
    QString NewPath() { return FDir.filePath(QStringLiteral("import%1.xlsx").arg(++FSerial)); }

private slots:
    // As a user fills the list in a spreadsheet program: a heading that need not be in row 0,
    // texts and numbers, gaps, a second heading, other columns.
    void deviceNumberList() {
        // Expected are the four entries of column A in sheet order. Rows 0, 1 and 5 are gaps, rows
        // 2 and 7 are headings recognised although neither is at the top and the second has more
        // text around 锁号, and column B and the second sheet don't count.
        const QString path = NewPath();
        lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "锁");
        worksheet_write_string(ws, 2, 0, "锁号", nullptr);
        worksheet_write_string(ws, 2, 1, "备注", nullptr);
        worksheet_write_string(ws, 3, 0, "1-23-456789", nullptr);
        // A numeric cell must come back as plain digits, "123456789", without a decimal point or
        // an exponent.
        worksheet_write_number(ws, 4, 0, 123456789, nullptr);
        worksheet_write_string(ws, 4, 1, "not read", nullptr);
        // Eleven digits are kept here: reading the texts puts no limit on their length, unlike
        // ReadDeviceNums with its digit bound.
        worksheet_write_string(ws, 6, 0, "12345678901", nullptr);
        worksheet_write_string(ws, 7, 0, "第二段锁号", nullptr);
        worksheet_write_number(ws, 8, 0, 7, nullptr);
        worksheet_write_string(ws, 9, 1, "only column B", nullptr);
        lxw_worksheet* second = workbook_add_worksheet(wb, "其他");
        worksheet_write_string(second, 0, 0, "999", nullptr);
        // Closing is what writes the file and frees the workbook with its sheets, so it must come
        // before the read, and wb, ws and second must not be used after it.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        QCOMPARE(TLumoExcelImport::ReadDeviceNumTexts(path),
                 QStringList({"1-23-456789", "123456789", "12345678901", "7"}));
    }

    // Column A sorted out for an import: shared texts judged once however many cells show them,
    // the result in sheet order as if each cell had been looked at.
    void deviceNumsOfAnImport_data() {
        QTest::addColumn<QList<int>>("cells"); // shared-string index, or -1 for the inline "456"
        QTest::addColumn<QStringList>("counters");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<bool>("tooManyDigits");
        const QString longText(10000, QLatin1Char('Z'));
        // Index 0 is the heading and vanishes, 1 is HX12 and gives "12" each time it occurs, -1
        // gives "456", and 2 is ABC, which has no digits and is refused. Repeated numbers are
        // kept, not merged.
        QTest::newRow("headings, numbers and a text that is none")
            << QList<int>{0, 1, 1, -1, 2, 1} << QStringList{"12", "12", "456", "12"} << QStringList{"ABC"} << false;
        // Index 4 has ten digits against a bound of nine. The flag then stands alone: both lists
        // are empty, even though the cell before it held a good number.
        QTest::newRow("too many digits after good numbers")
            << QList<int>{1, 4, 1} << QStringList{} << QStringList{} << true;
        // Each of the 2,000 cells must be listed as refused, which adds up to 20 million
        // characters if every entry held its own copy. The expected list shares one string buffer
        // among its entries.
        QTest::newRow("one long text in 2,000 cells")
            << QList<int>(2000, 3) << QStringList{} << QStringList(2000, longText) << false;
        QTest::newRow("the heading in 2,000 cells") << QList<int>(2000, 0) << QStringList{} << QStringList{} << false;
    }
    void deviceNumsOfAnImport() {
        QFETCH(QList<int>, cells);
        QByteArray rows;
        for (int r = 0; r < cells.size(); ++r) {
            // The cells have no "r" attribute, so their column follows from their order in the
            // row: this one is A and the one appended after it is B.
            const QByteArray cell = cells[r] < 0 ? QByteArray("<c t=\"inlineStr\"><is><t>456</t></is></c>")
                                                 : "<c t=\"s\"><v>" + QByteArray::number(cells[r]) + "</v></c>";
            // Column B holds the ten-digit text in every row. If it were read as well,
            // TooManyDigits would be set in all the data rows and not just in the one that expects
            // it.
            rows += "<row r=\"" + QByteArray::number(r + 1) + "\">" + cell + "<c t=\"s\"><v>4</v></c></row>";
        }
        // The position of an entry here is the index the data rows use: 0 锁号, 1 HX12, 2 ABC, 3 the
        // long text, 4 1234567890. Inserting or moving an entry changes the meaning of every row.
        const QByteArray sst = "<si><t>锁号</t></si><si><t>HX12</t></si><si><t>ABC</t></si><si><t>" +
                               QByteArray(10000, 'Z') + "</t></si><si><t>1234567890</t></si>";
        const QString path = NewPath();
        QVERIFY(WriteZip(path, MinimalWorkbook(rows, sst)));
        const TLumoExcelImport::TDeviceNumList list = TLumoExcelImport::ReadDeviceNums(path, 9);
        QTEST(list.Counters, "counters");
        QTEST(list.Refused, "refused");
        QTEST(list.TooManyDigits, "tooManyDigits");
    }

    // Both cases must give an empty list and no exception: having nothing to import is not an
    // error at this level.
    void headingOnlyOrEmptyList_data() {
        QTest::addColumn<bool>("heading");
        QTest::newRow("heading only") << true;
        QTest::newRow("empty sheet") << false;
    }
    void headingOnlyOrEmptyList() {
        QFETCH(bool, heading);
        const QString path = NewPath();
        lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        if (heading)
            worksheet_write_string(ws, 0, 0, "锁号", nullptr);
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        QVERIFY(TLumoExcelImport::ReadDeviceNumTexts(path).isEmpty());
    }

    // A readable archive with no workbook in it and a path with no file must fail with the same
    // exception type, so a caller needs one handler for both.
    void notAWorkbookIsRefused() {
        const QString path = NewPath();
        QVERIFY(WriteZip(path, {{"word/document.xml", "<document/>"}}));
        QVERIFY_THROWS_EXCEPTION(platform::XlsxError, TLumoExcelImport::ReadDeviceNumTexts(path));
        QVERIFY_THROWS_EXCEPTION(platform::XlsxError,
                                 TLumoExcelImport::ReadDeviceNumTexts(FDir.filePath("absent.xlsx")));
    }

    // The exported product list is the import template: its headings pass, another first
    // heading does not; dates come back as day numbers.
    void productTemplate() {
        // The eight fields become seven columns, because type and number are joined: "1" and "234"
        // appear as "1234" in column 0. Everything after them moves one to the left, so the fields
        // 6 and 7 set below are read back from columns 4 and 5, the name having no place before
        // the node count in column 2.
        platform::TMemTableEh table;
        for (const char* name : {"product_type", "product_id", "product_name"})
            table.AddField(QString::fromLatin1(name), platform::ftString);
        for (const char* name : {"user_count", "float_count", "trial_day"})
            table.AddField(QString::fromLatin1(name), platform::ftInteger);
        table.AddField("trial_start_date", platform::ftDateTime);
        table.AddField("trial_end_date", platform::ftDateTime);
        const int row = table.AppendRow();
        table.SetText(row, 0, "1");
        table.SetText(row, 1, "234");
        table.SetInteger(row, 3, 1);
        table.SetDateTime(row, 6, TDateTime::FromDateTime(2024, 3, 1, 12, 30, 0));
        table.SetDateTime(row, 7, TDateTime::FromDate(2024, 12, 31));
        const QString path = NewPath();
        // With pttDate the time of day is dropped: the start goes in as 2024-03-01 12:30 and is
        // expected back as midnight of that day.
        TLumoExcelOperation::Execute(table, path, pttDate, false);

        const XlsxSheet sheet = XlsxReader::ReadFirstSheet(path);
        QVERIFY(TLumoExcelImport::HasProductTemplateHeadings(sheet));
        QCOMPARE(TLumoExcelImport::ProductTemplateHeadings().size(), 7);
        QCOMPARE(TLumoExcelImport::ProductTemplateHeadings().at(2), QStringLiteral("节点数（单机锁填写1）"));
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("1234"));
        TDateTime start, end;
        QVERIFY(TLumoExcelImport::CellAsDateTime(sheet, 1, 4, start));
        QVERIFY(TLumoExcelImport::CellAsDateTime(sheet, 1, 5, end));
        QCOMPARE(start.Value(), TDateTime::FromDate(2024, 3, 1).Value());
        QCOMPARE(end.Value(), TDateTime::FromDate(2024, 12, 31).Value());

        // A workbook that reads without trouble but starts with another heading must be turned
        // down by the heading check alone.
        const QString other = NewPath();
        QVERIFY(WriteZip(other,
                         MinimalWorkbook("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>产品</t></is></c></row>")));
        QVERIFY(!TLumoExcelImport::HasProductTemplateHeadings(XlsxReader::ReadFirstSheet(other)));
    }

    // "day" is a TDateTime value, not the serial in the cell. The two agree from 1900-03-01 on,
    // but before it the day is one higher: serial 1 is day 2, and serial 59.75 is day 60.75.
    void cellAsDateTime_data() {
        QTest::addColumn<QByteArray>("cellXml");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("day");
        QTest::addColumn<QString>("refusal"); // the cell named when its date is outside the sheet's
        const QString outside = QStringLiteral("第1行A列的日期不在1900-01-01至9999-12-31之间");
        QTest::newRow("day number") << QByteArray("<v>45292.5</v>") << true << 45292.5 << "";
        QTest::newRow("text with dashes")
            << QByteArray("<is><t>2024-01-01</t></is>") << true << TDateTime::FromDate(2024, 1, 1).Value() << "";
        // Spaces around the text, one-digit months and days, and a time without seconds are all
        // accepted; 12:00 adds half a day.
        QTest::newRow("text with slashes and time") << QByteArray("<is><t> 2024/1/1 12:00 </t></is>") << true
                                                    << TDateTime::FromDate(2024, 1, 1).Value() + 0.5 << "";
        // A text that is no date fails with an empty refusal. The message is kept for cells that
        // do hold a date or number which can't be used, so a caller can tell the two apart.
        QTest::newRow("not a date") << QByteArray("<is><t>明天</t></is>") << false << 0.0 << "";
        QTest::newRow("impossible date") << QByteArray("<is><t>2024-02-30</t></is>") << false << 0.0 << "";
        // A sheet's serials count a 29 February 1900 (serial 60): they are read as a spreadsheet
        // program shows them.
        const QString noSuchDay = QStringLiteral("第1行A列的日期1900-02-29不存在");
        QTest::newRow("serial 1, 1900-01-01")
            << QByteArray("<v>1</v>") << true << TDateTime::FromDate(1900, 1, 1).Value() << "";
        QTest::newRow("serial 2, 1900-01-02")
            << QByteArray("<v>2</v>") << true << TDateTime::FromDate(1900, 1, 2).Value() << "";
        QTest::newRow("serial 59.75, 1900-02-28 18:00")
            << QByteArray("<v>59.75</v>") << true << TDateTime::FromDate(1900, 2, 28).Value() + 0.75 << "";
        QTest::newRow("serial 60, 1900-02-29") << QByteArray("<v>60</v>") << false << 0.0 << noSuchDay;
        // The fraction makes no difference: any time within serial 60 belongs to a day that
        // doesn't exist.
        QTest::newRow("serial 60.5") << QByteArray("<v>60.5</v>") << false << 0.0 << noSuchDay;
        QTest::newRow("serial 61, 1900-03-01")
            << QByteArray("<v>61</v>") << true << TDateTime::FromDate(1900, 3, 1).Value() << "";
        // The upper bound is the end of 9999-12-31, not its midnight: 2958465.5 passes and 2958466
        // is refused.
        QTest::newRow("9999-12-31 noon") << QByteArray("<v>2958465.5</v>") << true << 2958465.5 << "";
        QTest::newRow("serial 0") << QByteArray("<v>0</v>") << false << 0.0 << outside;
        // The lower bound is serial 1 exactly, so a serial just below it isn't rounded up into
        // range.
        QTest::newRow("serial 0.99") << QByteArray("<v>0.99</v>") << false << 0.0 << outside;
        QTest::newRow("10000-01-01") << QByteArray("<v>2958466</v>") << false << 0.0 << outside;
        QTest::newRow("year 0") << QByteArray("<v>-693594</v>") << false << 0.0 << outside;
        QTest::newRow("1e308") << QByteArray("<v>1e308</v>") << false << 0.0 << outside;
        QTest::newRow("-1e308") << QByteArray("<v>-1e308</v>") << false << 0.0 << outside;
        QTest::newRow("1e20") << QByteArray("<v>1e20</v>") << false << 0.0 << outside;
        // NaN compares false with everything, so a test such as "below the minimum or above the
        // maximum" would let it pass. The range check has to require that the value lies inside.
        QTest::newRow("not a number") << QByteArray("<v>nan</v>") << false << 0.0 << outside;
        QTest::newRow("infinite") << QByteArray("<v>inf</v>") << false << 0.0 << outside;
        QTest::newRow("text before 1900") << QByteArray("<is><t>1800-01-01</t></is>") << false << 0.0 << outside;
    }
    void cellAsDateTime() {
        QFETCH(QByteArray, cellXml);
        QFETCH(bool, ok);
        QFETCH(double, day);
        // Without a "t" attribute a cell is numeric, which is what the <v> rows need; inline text
        // has to be declared.
        const QByteArray type = cellXml.startsWith("<is>") ? " t=\"inlineStr\"" : "";
        const QString path = NewPath();
        QVERIFY(WriteZip(path, MinimalWorkbook("<row r=\"1\"><c r=\"A1\"" + type + ">" + cellXml + "</c></row>")));
        const XlsxSheet sheet = XlsxReader::ReadFirstSheet(path);
        // 7.0 is a marker: when the conversion fails, the caller's value must be left as it was.
        TDateTime value(7.0);
        QCOMPARE(TLumoExcelImport::CellAsDateTime(sheet, 0, 0, value), ok);
        // Near day 2958465 neighbouring doubles lie about 4.7e-10 apart, so the tolerance allows
        // no more than rounding in the last bits.
        if (ok)
            QVERIFY(qAbs(value.Value() - day) < 1e-9);
        else
            QCOMPARE(value.Value(), 7.0);
        QString refusal;
        // Asking for the message must not change the outcome. On success, and for a text that is
        // no date, refusal must still be empty.
        QCOMPARE(TLumoExcelImport::CellAsDateTime(sheet, 0, 0, value, &refusal), ok);
        QTEST(refusal, "refusal");
        // A cell the sheet doesn't have counts as no date and is not an error.
        QVERIFY(!TLumoExcelImport::CellAsDateTime(sheet, 5, 5, value));
    }

    // What a sheet can hold only escaped (a NUL, other controls, a CR, a text that looks like an
    // escape) is written so that it reads back as it was given.
    void errorSheetTextsReadBackAsWritten_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("NUL and CR") << QString(QChar(0)) + QStringLiteral("ZA4\r");
        QTest::newRow("NUL alone") << QString(QChar(0));
        // The literal is split because a \x escape takes every hex digit that follows: "\x01b" in
        // one piece would be the single character 0x1B.
        QTest::newRow("other controls") << QStringLiteral("a\x01"
                                                          "b\x1f"
                                                          "c\x0b");
        // An XML parser turns a bare CR LF into LF, so the CR survives only if it is escaped.
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb");
        QTest::newRow("tab and line break as they stand") << QStringLiteral("a\tb\nc");
        // Written as they stand, these would be read as "A" and a CR, so the text's own "_" has to
        // be escaped.
        QTest::newRow("text that looks like an escape") << QStringLiteral("_x0041_ and _x000D_");
        // "_x" and four hex digits right before a character written as an escape: the "_" of the
        // text is escaped too, or the seven characters would read back as one.
        QTest::newRow("_xHHHH before a control") << QStringLiteral("_x558A\x01");
        // Unescaped, the cell would hold _x558A_x0000_, where the reader finds _x558A_ first and
        // is left with the plain text x0000_.
        QTest::newRow("_xHHHH before NUL") << QStringLiteral("_x558A") + QChar(0);
        QTest::newRow("_xHHHH before CR, inside a text") << QStringLiteral("前_x558A\r后");
        QTest::newRow("_xhhhh in lower case before a control") << QStringLiteral("a_x558a\x1f");
        QTest::newRow("_xHHHH before U+FFFF") << QStringLiteral("_x0041") + QChar(0xFFFF);
        QTest::newRow("_xHHHH before a lone surrogate") << QStringLiteral("_x0041") + QChar(0xD800);
        // Two cases in one text: the first _x558A_ is complete within the text itself, while the
        // second gets its closing "_" only from the escape of the control.
        QTest::newRow("_xHHHH twice before a control") << QStringLiteral("_x558A_x558A\x02");
        QTest::newRow("_xHHHH before CR LF") << QStringLiteral("_x000D\r\n");
        // _x55A_ has three digits and is no escape, so nothing in front of the control can be
        // misread.
        QTest::newRow("_xHHH (three digits) before a control") << QStringLiteral("_x55A\x01");
        QTest::newRow("_xHHHH before a tab, as it stands") << QStringLiteral("_x558A\t");
        QTest::newRow("not a character") << QStringLiteral("a") + QChar(0xFFFE) + QStringLiteral("b");
        QTest::newRow("Chinese") << QStringLiteral("锁\r");
        // U+FEFF is a character of the text wherever it stands, also first and after a character
        // XML writes as a reference.
        QTest::newRow("U+FEFF first") << QStringLiteral("\uFEFFR&D");
        QTest::newRow("U+FEFF after &") << QStringLiteral("R&\uFEFFD");
        QTest::newRow("U+FEFF after < and >") << QStringLiteral("<\uFEFF>\uFEFF");
        QTest::newRow("U+FEFF alone, twice") << QStringLiteral("\uFEFF\uFEFF");
        // A surrogate without its other half is written as the escape of its code unit.
        QTest::newRow("a lone high surrogate") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
        QTest::newRow("a lone low surrogate first") << QString(QChar(0xDC00)) + QStringLiteral("b");
        QTest::newRow("a high surrogate last") << QStringLiteral("a") + QChar(0xDBFF);
        QTest::newRow("a pair the wrong way round") << QString(QChar(0xDC00)) + QChar(0xD800);
        // The middle pair must stay one character while the halves beside it are escaped, so a
        // half may be judged only together with its neighbours.
        QTest::newRow("a pair between lone halves") << QString(QChar(0xD800)) + QStringLiteral("😀") + QChar(0xDC00);
    }
    void errorSheetTextsReadBackAsWritten() {
        QFETCH(QString, text);
        const QString path = NewPath();
        // The text is tried as the first entry and then as the last. Row 0 is the heading, so
        // entry n of the list is in row n + 1. The second call writes over the same file.
        TLumoExcelImport::WriteErrorDeviceNums(path, {text, QStringLiteral("HX1")});
        QCOMPARE(XlsxReader::ReadFirstSheet(path).Text(1, 0), text);
        TLumoExcelImport::WriteErrorDeviceNums(path, {QStringLiteral("HX1"), text});
        QCOMPARE(XlsxReader::ReadFirstSheet(path).Text(2, 0), text);
    }

    // A lone surrogate is in the file as the escape spreadsheet programs read as that code unit.
    void aLoneSurrogateIsWrittenAsItsEscape() {
        const QString path = NewPath();
        TLumoExcelImport::WriteErrorDeviceNums(path, {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The archive reads from the bytes it is given for as long as it lives.
        const QByteArray bytes = file.readAll();
        platform::XlsxZip zip(bytes, platform::XlsxLimits{});
        QByteArray xml = zip.Read(QStringLiteral("xl/worksheets/sheet1.xml"));
        // The text may be stored in the sheet or in the shared strings; the test looks in both, so
        // it doesn't depend on which the writer uses.
        if (zip.Contains(QStringLiteral("xl/sharedStrings.xml")))
            xml += zip.Read(QStringLiteral("xl/sharedStrings.xml"));
        QVERIFY2(xml.contains("a_xD800_b"), xml.constData());
    }

    // A text longer than a cell holds is refused, naming the cell; one at the bound is written.
    void anOverLongCellIsRefusedByName_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal"); // empty: written
        // The message counts rows from 1: the heading is row 1, HX1 row 2 and the tested text row
        // 3, which is row index 2 when read back.
        const QString refusal = QStringLiteral("第3行A列的文字超过了单元格能容纳的32767个字符");
        QTest::newRow("32,767 letters") << QString(32767, QLatin1Char('x')) << QString();
        QTest::newRow("32,768 letters") << QString(32768, QLatin1Char('x')) << refusal;
        QTest::newRow("32,767 Chinese characters") << QString(32767, QChar(0x9501)) << QString();
        QTest::newRow("32,768 Chinese characters") << QString(32768, QChar(0x9501)) << refusal;
        QTest::newRow("the import's longest text") << QString(32'000'000 / 100, QLatin1Char('y')) << refusal;
        // The bound counts UTF-16 units: 16,384 pairs are 32,768 units, one too many.
        QTest::newRow("16,384 pairs") << QStringLiteral("😀").repeated(16384) << refusal;
        // The bound applies to the text as stored: each control becomes the seven characters of
        // _x0001_, so 5,000 of them need 35,000.
        QTest::newRow("controls that the file escapes") << QString(5000, QChar(1)) << refusal;
    }
    void anOverLongCellIsRefusedByName() {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        const QString path = NewPath();
        QString message;
        try {
            TLumoExcelImport::WriteErrorDeviceNums(path, {QStringLiteral("HX1"), text, QStringLiteral("HX2")});
        } catch (const ELumoException& e) {
            message = e.Message();
        }
        if (refusal.isEmpty()) {
            QCOMPARE(message, QString());
            QCOMPARE(XlsxReader::ReadFirstSheet(path).Text(2, 0), text);
        } else {
            QVERIFY2(message.contains(refusal), qPrintable(message));
            // A refusal must leave no file, not even one with the heading and the good entry
            // before the long one.
            QVERIFY(!QFile::exists(path));
        }
    }

    // Dates before 1900-03-01 are written as the serials a spreadsheet program shows them by, and
    // read back as the days they were.
    void earlyDatesKeepTheirDay_data() {
        QTest::addColumn<double>("day");
        QTest::addColumn<double>("serial");
        QTest::newRow("1900-01-01") << TDateTime::FromDate(1900, 1, 1).Value() << 1.0;
        // Day 60.5 is written as 59.5, one lower, to make up for the 29 February that serials
        // count; from 61 on nothing is subtracted.
        QTest::newRow("1900-02-28 noon") << TDateTime::FromDate(1900, 2, 28).Value() + 0.5 << 59.5;
        QTest::newRow("1900-03-01") << TDateTime::FromDate(1900, 3, 1).Value() << 61.0;
        QTest::newRow("2024-01-01") << TDateTime::FromDate(2024, 1, 1).Value() << 45292.0;
    }
    void earlyDatesKeepTheirDay() {
        QFETCH(double, day);
        QFETCH(double, serial);
        const QString path = NewPath();
        {
            // The inner block ends the writer's life after Commit and before the file is opened
            // for reading.
            TLumoXlsxSheetWriter writer(path, true);
            writer.WriteDateTime(0, 0, TDateTime(day));
            // The same value goes through both write methods and must give the same serial. For
            // the noon row that is 59.5 both times, so WriteDate doesn't cut off the time.
            writer.WriteDate(1, 0, TDateTime(day));
            writer.Commit();
        }
        const XlsxSheet sheet = XlsxReader::ReadFirstSheet(path);
        for (int row = 0; row < 2; ++row) {
            // The number in the file is checked as well as the date read from it: an error made
            // the same way in writing and reading would cancel out in the date.
            QCOMPARE(sheet.Cell(row, 0)->Number, serial);
            TDateTime value;
            QVERIFY(TLumoExcelImport::CellAsDateTime(sheet, row, 0, value));
            QCOMPARE(value.Value(), day);
        }
    }

    void errorSheet() {
        const QString path = NewPath();
        TLumoExcelImport::WriteErrorDeviceNums(path, {"1-2-3", "99"});
        const XlsxSheet sheet = XlsxReader::ReadFirstSheet(path);
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("错误锁号"));
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("1-2-3"));
        QCOMPARE(sheet.Text(2, 0), QStringLiteral("99"));
        QCOMPARE(sheet.LastRow(), 2);
        // Overwritten by the next batch.
        TLumoExcelImport::WriteErrorDeviceNums(path, {});
        // An empty list still writes the heading. The last row falls from 2 to 0, which shows that
        // the file was replaced and no old entries remain.
        QCOMPARE(XlsxReader::ReadFirstSheet(path).LastRow(), 0);
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_LumoExcelImport)
#include "tst_LumoExcelImport.moc"
