#include "platform/xlsx/XlsxReader.h"

#include "tests/platform/xlsx/XlsxFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <xlsxwriter.h>

#include <sys/stat.h>

#include <algorithm>

using platform::XlsxCellKind;
using platform::XlsxError;
using platform::XlsxLimits;
using platform::XlsxReader;
using platform::XlsxSheet;
using namespace xlsxtest;

class tst_XlsxReader : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    int FSerial = 0;

    QString NewPath() { return FDir.filePath(QStringLiteral("f%1.xlsx").arg(++FSerial)); }

    QByteArray ZipBytes(const Entries& entries) {
        const QString path = NewPath();
        if (!WriteZip(path, entries))
            return {};
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    XlsxSheet ReadEntries(const Entries& entries, const XlsxLimits& limits = {}) {
        const QString path = NewPath();
        if (!WriteZip(path, entries))
            throw std::runtime_error("cannot write the fixture");
        return XlsxReader::ReadFirstSheet(path, limits);
    }

    static QString RefusalOf(const QByteArray& bytes, const XlsxLimits& limits = {}) {
        try {
            XlsxReader::ReadFirstSheetFromBytes(bytes, limits);
        } catch (const XlsxError& e) {
            return e.Detail();
        }
        return QStringLiteral("<accepted>");
    }

private slots:
    void cellReference_data() {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("A1") << "A1" << true << 0 << 0;
        QTest::newRow("Z9") << "Z9" << true << 8 << 25;
        QTest::newRow("AA10") << "AA10" << true << 9 << 26;
        QTest::newRow("last cell") << "XFD1048576" << true << 1048575 << 16383;
        QTest::newRow("empty") << "" << false << 0 << 0;
        QTest::newRow("no column") << "12" << false << 0 << 0;
        QTest::newRow("no row") << "B" << false << 0 << 0;
        QTest::newRow("row 0") << "A0" << false << 0 << 0;
        QTest::newRow("leading zero") << "A01" << false << 0 << 0;
        QTest::newRow("column past XFD") << "XFE1" << false << 0 << 0;
        QTest::newRow("row past end") << "A1048577" << false << 0 << 0;
        QTest::newRow("four letters") << "AAAA1" << false << 0 << 0;
        QTest::newRow("trailing letter") << "A1B" << false << 0 << 0;
        QTest::newRow("huge row") << "A99999999999999999999" << false << 0 << 0;
    }
    void cellReference() {
        QFETCH(QString, ref);
        QFETCH(bool, valid);
        QFETCH(int, row);
        QFETCH(int, col);
        int gotRow = -7, gotCol = -7;
        QCOMPARE(platform::ParseXlsxCellRef(ref, gotRow, gotCol), valid);
        if (valid) {
            QCOMPARE(gotRow, row);
            QCOMPARE(gotCol, col);
        }
    }

    void numberText_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("card number") << QByteArray("123456789") << "123456789";
        QTest::newRow("eleven digits") << QByteArray("12345678901") << "12345678901";
        QTest::newRow("exponent form, integral") << QByteArray("1.2345678901E10") << "12345678901";
        QTest::newRow("big integral") << QByteArray("1E+20") << "100000000000000000000";
        QTest::newRow("fraction") << QByteArray("1.5") << "1.5";
        QTest::newRow("negative") << QByteArray("-3") << "-3";
        QTest::newRow("date serial") << QByteArray("45292.5") << "45292.5";
    }
    void numberText() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        const XlsxSheet sheet =
            ReadEntries(MinimalWorkbook("<row r=\"1\"><c r=\"A1\"><v>" + stored + "</v></c></row>"));
        QVERIFY(sheet.Cell(0, 0));
        QCOMPARE(sheet.Cell(0, 0)->Kind, XlsxCellKind::Number);
        QCOMPARE(sheet.Text(0, 0), text);
        QCOMPARE(sheet.Cell(0, 0)->Number, stored.toDouble());
    }

    // A file from another program: shared strings, numbers, booleans, gaps and a second sheet.
    void openpyxlWorkbook() {
        if (PythonWithOpenpyxl().isEmpty())
            QSKIP("python3-openpyxl is not installed");
        const QString path = NewPath();
        QString error;
        const QByteArray out = RunPython(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Cards'
ws['A1'] = '锁号'
ws['A2'] = 123456789
ws['A3'] = '12-345'
ws['A5'] = 12345678901
ws['B2'] = 1.5
ws['C2'] = True
ws['D2'] = '=1+1'
ws['C7'] = '尾'
other = wb.create_sheet('Other')
other['A1'] = 'not this one'
wb.save(sys.argv[1])
)"),
                                         {path}, &error);
        QVERIFY2(!out.isNull(), qPrintable(error));

        const XlsxSheet sheet = XlsxReader::ReadFirstSheet(path);
        QCOMPARE(sheet.Name(), QStringLiteral("Cards"));
        QCOMPARE(sheet.FirstRow(), 0);
        QCOMPARE(sheet.LastRow(), 6);
        QCOMPARE(sheet.FirstCol(), 0);
        QCOMPARE(sheet.LastCol(), 2);
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("锁号"));
        QCOMPARE(sheet.Cell(0, 0)->Kind, XlsxCellKind::String);
        QCOMPARE(sheet.Cell(1, 0)->Kind, XlsxCellKind::Number);
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("123456789"));
        QCOMPARE(sheet.Text(2, 0), QStringLiteral("12-345"));
        QVERIFY(!sheet.Cell(3, 0));
        QCOMPARE(sheet.Text(3, 0), QString());
        QCOMPARE(sheet.Text(4, 0), QStringLiteral("12345678901"));
        QCOMPARE(sheet.Cell(1, 1)->Number, 1.5);
        QCOMPARE(sheet.Cell(1, 2)->Kind, XlsxCellKind::Boolean);
        QCOMPARE(sheet.Text(1, 2), QStringLiteral("TRUE"));
        QVERIFY2(!sheet.Cell(1, 3), "a formula without a cached value has no value");
        QCOMPARE(sheet.Text(6, 2), QStringLiteral("尾"));
    }

    void openpyxlEmptySheet() {
        if (PythonWithOpenpyxl().isEmpty())
            QSKIP("python3-openpyxl is not installed");
        const QString path = NewPath();
        QVERIFY(
            !RunPython(QStringLiteral("import sys, openpyxl; openpyxl.Workbook().save(sys.argv[1])"), {path}).isNull());
        const XlsxSheet sheet = XlsxReader::ReadFirstSheet(path);
        QVERIFY(sheet.IsEmpty());
        QVERIFY(sheet.LastRow() < sheet.FirstRow());
        QVERIFY(sheet.LastCol() < sheet.FirstCol());
    }

    // libxlsxwriter's constant-memory mode writes inline strings.
    void inlineStringsFromWriter() {
        const QString path = NewPath();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "导入");
        worksheet_write_string(ws, 0, 0, "锁号", nullptr);
        worksheet_write_string(ws, 1, 0, "1-2-3", nullptr);
        worksheet_write_number(ws, 2, 0, 987654321, nullptr);
        worksheet_write_string(ws, 2, 5, "右", nullptr);
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        const XlsxSheet sheet = XlsxReader::ReadFirstSheet(path);
        QCOMPARE(sheet.Name(), QStringLiteral("导入"));
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("锁号"));
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("1-2-3"));
        QCOMPARE(sheet.Cell(2, 0)->Kind, XlsxCellKind::Number);
        QCOMPARE(sheet.Text(2, 0), QStringLiteral("987654321"));
        QCOMPARE(sheet.Text(2, 5), QStringLiteral("右"));
        QCOMPARE(sheet.LastRow(), 2);
        QCOMPARE(sheet.LastCol(), 5);
    }

    void richTextPhoneticsAndEscapes() {
        const XlsxSheet sheet = ReadEntries(MinimalWorkbook(
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><r><t>x</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> y</t></r>"
            "<rPh sb=\"0\" eb=\"1\"><t>ignored</t></rPh></is></c>"
            "<c r=\"D1\" t=\"str\"><f>A1</f><v>formula text</v></c><c r=\"E1\" t=\"e\"><v>#N/A</v></c>"
            "<c r=\"F1\" t=\"b\"><v>0</v></c></row>",
            "<si><r><t>ab</t></r><r><t>c</t></r><rPh><t>no</t></rPh></si><si><t>a_x000D_b_x005F_x0041_</t></si>"));
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("abc"));
        QCOMPARE(sheet.Text(0, 1), QStringLiteral("a\rb_x0041_"));
        QCOMPARE(sheet.Text(0, 2), QStringLiteral("x y"));
        QCOMPARE(sheet.Text(0, 3), QStringLiteral("formula text"));
        QCOMPARE(sheet.Cell(0, 4)->Kind, XlsxCellKind::Error);
        QCOMPARE(sheet.Text(0, 4), QStringLiteral("#N/A"));
        QCOMPARE(sheet.Text(0, 5), QStringLiteral("FALSE"));
    }

    // U+FEFF is a character of a cell's text wherever it stands: first in the text, or right after
    // a character reference, in shared, inline and formula texts alike.
    void feffIsKept_data() {
        QTest::addColumn<QByteArray>("xml"); // the text as the part holds it
        QTest::addColumn<QString>("text");
        const QByteArray bom = "\xEF\xBB\xBF";
        QTest::newRow("first") << bom + "R" << QStringLiteral("\uFEFFR");
        QTest::newRow("after &amp;") << "R&amp;" + bom + "D" << QStringLiteral("R&\uFEFFD");
        QTest::newRow("after &lt; and &gt;") << "&lt;" + bom + "&gt;" + bom << QStringLiteral("<\uFEFF>\uFEFF");
        QTest::newRow("after a numeric reference") << "&#65;" + bom << QStringLiteral("A\uFEFF");
        QTest::newRow("twice, alone") << bom + bom << QStringLiteral("\uFEFF\uFEFF");
        QTest::newRow("as a reference") << QByteArray("&#xFEFF;x") << QStringLiteral("\uFEFFx");
        QTest::newRow("in CDATA") << "<![CDATA[" + bom + "<x>]]>" << QStringLiteral("\uFEFF<x>");
    }
    void feffIsKept() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, text);
        const XlsxSheet sheet = ReadEntries(MinimalWorkbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                                            "<c r=\"B1\" t=\"inlineStr\"><is><t>" +
                                                                xml +
                                                                "</t></is></c>"
                                                                "<c r=\"C1\" t=\"str\"><f>A1</f><v>" +
                                                                xml + "</v></c></row>",
                                                            "<si><t>" + xml + "</t></si>"));
        QCOMPARE(sheet.Text(0, 0), text);
        QCOMPARE(sheet.Text(0, 1), text);
        QCOMPARE(sheet.Text(0, 2), text);
    }

    // A workbook whose first sheet is a chart (or another sheet without cells) is a workbook: the
    // user is told its first sheet holds no cells, by name.
    void aFirstSheetWithoutCellsIsNamed_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("chart sheet") << QByteArray("chartsheet")
                                     << QStringLiteral("工作簿的第一个工作表“图表1”是图表，不含单元格，无法读取");
        QTest::newRow("dialog sheet") << QByteArray("dialogsheet")
                                      << QStringLiteral("工作簿的第一个工作表“图表1”不含单元格，无法读取");
    }
    void aFirstSheetWithoutCellsIsNamed() {
        QFETCH(QByteArray, type);
        const QByteArray bytes = ZipBytes(
            {{"xl/workbook.xml", WorkbookXml("<sheet name=\"图表1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                             "<sheet name=\"数据\" sheetId=\"2\" r:id=\"rId2\"/>")},
             {"xl/_rels/workbook.xml.rels",
              RelsXml(Rel("rId1", type, "chartsheets/sheet1.xml") + Rel("rId2", "worksheet", "worksheets/sheet1.xml"))},
             {"xl/chartsheets/sheet1.xml", "<chartsheet/>"},
             {"xl/worksheets/sheet1.xml", SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}});
        QString message;
        try {
            XlsxReader::ReadFirstSheetFromBytes(bytes);
        } catch (const XlsxError& e) {
            message = e.Message();
        }
        QTEST(message, "message");
    }

    void cellsWithoutReferencesAndOutOfOrder() {
        const XlsxSheet sheet = ReadEntries(MinimalWorkbook(
            "<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>2</v></c></row><row><c><v>3</v></c></row>"
            "<row r=\"9\"><c r=\"B9\"><v>9</v></c><c r=\"A9\" s=\"3\"/></row>"
            "<row r=\"5\"><c r=\"C5\"><v>1</v></c><c r=\"C5\"><v>5</v></c></row>"));
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("a"));
        QCOMPARE(sheet.Text(0, 1), QStringLiteral("2"));
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("3"));
        QCOMPARE(sheet.Text(4, 2), QStringLiteral("5"));
        QVERIFY2(!sheet.Cell(8, 0), "a styled cell without a value is not stored");
        QCOMPARE(sheet.Cells().size(), size_t(5));
        QCOMPARE(sheet.LastRow(), 8);
        for (size_t i = 1; i < sheet.Cells().size(); ++i) {
            const auto& a = sheet.Cells()[i - 1];
            const auto& b = sheet.Cells()[i];
            QVERIFY(a.Row < b.Row || (a.Row == b.Row && a.Col < b.Col));
        }
    }

    // XML as other writers produce it: a byte-order mark, prefixed names, references, CDATA,
    // comments and processing instructions.
    void xmlForms() {
        const QByteArray sheet =
            "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- made by hand --><x:worksheet "
            "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
            "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>a&lt;b&amp;c&#x9501;&#21495;&quot;</x:t></x:is></x:c>"
            "<x:c r=\"B1\" t='str'><x:v><![CDATA[<raw & text>]]></x:v></x:c><?pi skip?>"
            "<x:c r=\"C1\"><x:v> 42 </x:v></x:c></x:row></x:sheetData></x:worksheet>\n";
        Entries entries = MinimalWorkbook("");
        for (auto& [name, data] : entries)
            if (name == "xl/worksheets/sheet1.xml")
                data = sheet;
        const XlsxSheet read = ReadEntries(entries);
        QCOMPARE(read.Text(0, 0), QStringLiteral("a<b&c锁号\""));
        QCOMPARE(read.Text(0, 1), QStringLiteral("<raw & text>"));
        QCOMPARE(read.Text(0, 2), QStringLiteral("42"));
    }

    // The first sheet is the first <sheet> of the workbook, wherever its part lives.
    void firstSheetThroughRelationships() {
        Entries entries{
            {"_rels/.rels", RelsXml(Rel("rId1", "officeDocument", "book/main.xml"))},
            {"book/main.xml", WorkbookXml("<sheet name=\"Front\" sheetId=\"2\" r:id=\"rId7\"/>"
                                          "<sheet name=\"Back\" sheetId=\"1\" r:id=\"rId1\"/>")},
            {"book/_rels/main.xml.rels",
             RelsXml(Rel("rId1", "worksheet", "s/sheet1.xml") + Rel("rId7", "worksheet", "/book/s/../s/sheet2.xml"))},
            {"book/s/sheet1.xml", SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>back</t></is></c></row>")},
            {"book/s/sheet2.xml", SheetXml("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>front</t></is></c></row>")},
        };
        const XlsxSheet sheet = ReadEntries(entries);
        QCOMPARE(sheet.Name(), QStringLiteral("Front"));
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("front"));
        QCOMPARE(sheet.FirstRow(), 1);
    }

    void emptyAndValuelessSheets_data() {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::newRow("no rows") << QByteArray();
        QTest::newRow("empty rows") << QByteArray("<row r=\"1\"/><row r=\"2\"></row>");
        QTest::newRow("styled cells only")
            << QByteArray("<row r=\"1\"><c r=\"A1\" s=\"1\"/><c r=\"B1\" t=\"s\"/></row>");
    }
    void emptyAndValuelessSheets() {
        QFETCH(QByteArray, sheetData);
        const XlsxSheet sheet = ReadEntries(MinimalWorkbook(sheetData));
        QVERIFY(sheet.IsEmpty());
        QCOMPARE(sheet.FirstRow(), 0);
        QCOMPARE(sheet.LastRow(), -1);
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray wbRels = RelsXml(Rel("rId1", "worksheet", "worksheets/sheet1.xml"));
        auto withSheet = [&](const QByteArray& sheetXml) {
            return ZipBytes({{"xl/workbook.xml", WorkbookXml("<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>")},
                             {"xl/_rels/workbook.xml.rels", wbRels},
                             {"xl/worksheets/sheet1.xml", sheetXml}});
        };
        QTest::newRow("plain text") << QByteArray("锁号\n123\n") << "not an .xlsx workbook";
        QTest::newRow("empty file") << QByteArray("") << "not an .xlsx workbook";
        QTest::newRow("zip of something else") << ZipBytes({{"readme.txt", "hello"}}) << "not an .xlsx workbook";
        QTest::newRow("workbook part of another kind")
            << ZipBytes({{"xl/workbook.xml", "<document><sheet r:id=\"x\" xmlns:r=\"urn:r\"/></document>"}})
            << "not a workbook part";
        QTest::newRow("no sheets") << ZipBytes({{"xl/workbook.xml", WorkbookXml("")}}) << "no sheet";
        QTest::newRow("no workbook relationships")
            << ZipBytes({{"xl/workbook.xml", WorkbookXml("<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>")}})
            << "no relationships part";
        QTest::newRow("sheet part missing")
            << ZipBytes({{"xl/workbook.xml", WorkbookXml("<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>")},
                         {"xl/_rels/workbook.xml.rels", wbRels}})
            << "no part";
        QTest::newRow("first sheet a chart")
            << ZipBytes({{"xl/workbook.xml", WorkbookXml("<sheet name=\"C\" sheetId=\"1\" r:id=\"rId1\"/>")},
                         {"xl/_rels/workbook.xml.rels", RelsXml(Rel("rId1", "chartsheet", "chartsheets/sheet1.xml"))}})
            << "not a worksheet";
        QTest::newRow("sheet part of another kind") << withSheet("<chartsheet/>") << "not a worksheet";
        QTest::newRow("malformed sheet") << withSheet(SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</c></row>"))
                                         << "not well-formed";
        QTest::newRow("DTD with entities")
            << withSheet("<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">"
                         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><worksheet><sheetData><row><c t=\"str\">"
                         "<v>&b;</v></c></row></sheetData></worksheet>")
            << "DTD";
        QTest::newRow("undeclared entity")
            << withSheet(SheetXml("<row><c t=\"str\"><v>&nbsp;</v></c></row>")) << "undeclared entity";
        QTest::newRow("bad character reference")
            << withSheet(SheetXml("<row><c t=\"str\"><v>&#0;</v></c></row>")) << "bad character reference";
        QTest::newRow("mismatched tags") << withSheet(SheetXml("<row><c><v>1</c></v></row>")) << "mismatched end tag";
        QTest::newRow("unclosed document") << withSheet("<worksheet><sheetData><row>") << "unexpected end";
        QTest::newRow("second root") << withSheet(SheetXml("") + "<worksheet/>") << "second root";
        QTest::newRow("text after root") << withSheet(SheetXml("") + "junk") << "outside the root";
        QTest::newRow("unquoted attribute") << withSheet(SheetXml("<row r=1/>")) << "unquoted";
        QTest::newRow("bad reference") << withSheet(SheetXml("<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>"))
                                       << "bad cell reference";
        QTest::newRow("bad row number") << withSheet(SheetXml("<row r=\"0\"><c><v>1</v></c></row>"))
                                        << "bad row number";
        QTest::newRow("bad number") << withSheet(SheetXml("<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>"))
                                    << "bad number";
        QTest::newRow("shared string without table")
            << withSheet(SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")) << "missing shared string";
        QTest::newRow("columns past XFD")
            << withSheet(SheetXml("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>")) << "more columns";
    }
    void refused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString message = RefusalOf(bytes);
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    void sharedStringIndexOutOfRange() {
        const QString message = RefusalOf(ZipBytes(
            MinimalWorkbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>", "<si><t>only one</t></si>")));
        QVERIFY2(message.contains("missing shared string"), qPrintable(message));
    }

    void missingFile() {
        try {
            XlsxReader::ReadFirstSheet(FDir.filePath("absent.xlsx"));
            QFAIL("a missing file was read");
        } catch (const XlsxError& e) {
            QVERIFY(e.Detail().contains("Cannot open"));
            QVERIFY2(e.Message().startsWith(QStringLiteral("无法打开文件")), qPrintable(e.Message()));
            QCOMPARE(e.ClassName(), QStringLiteral("XlsxError"));
        }
    }

    // Only a regular file is read, and never past the size bound: a link to an endless device
    // and a FIFO without a writer are refused at once, a file over the bound without reading it all.
    void onlyABoundedRegularFileIsRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("detail");
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "is not a regular file";
        QTest::newRow("fifo") << "fifo"
                              << "is not a regular file";
        QTest::newRow("folder") << "folder"
                                << "is not a regular file";
        QTest::newRow("over the size bound") << "large"
                                             << "larger than 4096 bytes";
    }
    void onlyABoundedRegularFileIsRead() {
        QFETCH(QString, kind);
        QFETCH(QString, detail);
        const QString path = FDir.filePath(kind + QStringLiteral(".xlsx"));
        const QByteArray native = QFile::encodeName(path);
        if (kind == "zero")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else {
            QFile large(path);
            QVERIFY(large.open(QIODevice::WriteOnly));
            QCOMPARE(large.write(QByteArray(8000, 'x')), qint64(8000));
        }
        XlsxLimits limits;
        limits.MaxFileSize = 4096;
        QElapsedTimer timer;
        timer.start();
        try {
            XlsxReader::ReadFirstSheet(path, limits);
            QFAIL("the file was read");
        } catch (const XlsxError& e) {
            QVERIFY2(e.Detail().contains(detail), qPrintable(e.Detail()));
            // The user reads Chinese; the detail is for the log.
            QVERIFY2(std::any_of(e.Message().begin(), e.Message().end(),
                                 [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; }),
                     qPrintable(e.Message()));
        }
        QVERIFY(timer.elapsed() < 2000);
    }

    // Every cut of a valid file that loses more than the archive's end record is refused with
    // XlsxError; within the end record a cut is either refused or reads the same cells.
    void truncatedFiles() {
        QByteArray rows;
        for (int r = 1; r <= 40; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                    "\" t=\"s\"><v>0</v></c></row>";
        const QByteArray whole = ZipBytes(MinimalWorkbook(rows, "<si><t>锁号</t></si>"));
        QCOMPARE(XlsxReader::ReadFirstSheetFromBytes(whole).LastRow(), 39);
        const qsizetype endRecord = 22;
        for (qsizetype cut = 0; cut < whole.size() - endRecord; cut += qMax<qsizetype>(1, whole.size() / 64)) {
            const QString message = RefusalOf(whole.left(cut));
            QVERIFY2(message != "<accepted>", qPrintable(QString::number(cut)));
        }
        for (qsizetype cut = whole.size() - endRecord; cut < whole.size(); ++cut) {
            try {
                QCOMPARE(XlsxReader::ReadFirstSheetFromBytes(whole.left(cut)).LastRow(), 39);
            } catch (const XlsxError&) {
            }
        }
    }

    // The check made on our own output before it replaces the user's file.
    void verifyWrittenWorkbook_data() {
        QTest::addColumn<QByteArray>("sheetXml");
        QTest::addColumn<bool>("complete");
        QTest::newRow("complete") << SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>") + "\n" << true;
        QTest::newRow("cut sheet") << SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").chopped(30) << false;
        QTest::newRow("no root") << QByteArray("<?xml version=\"1.0\"?>") << false;
    }
    void verifyWrittenWorkbook() {
        QFETCH(QByteArray, sheetXml);
        QFETCH(bool, complete);
        Entries entries = MinimalWorkbook("", "<si><t>a</t></si>");
        for (auto& [name, data] : entries)
            if (name == "xl/worksheets/sheet1.xml")
                data = sheetXml;
        const QString path = NewPath();
        QVERIFY(WriteZip(path, entries));
        QString message;
        try {
            XlsxReader::VerifyWorkbookFile(path);
        } catch (const XlsxError& e) {
            message = e.Detail();
        }
        QVERIFY2(message.isEmpty() == complete, qPrintable(message));
        if (!complete)
            QVERIFY(message.contains("sheet1.xml"));
    }

    // While it checks, the pass over our own output counts the rows holding a value and reads the
    // last of them, its shared strings resolved, whichever order the archive holds its parts in.
    void verifyGivesRowsAndLastRow_data() {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<bool>("stringsFirst");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<QString>("lastText");
        const QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                "<row r=\"2\" spans=\"1:2\"><c r=\"A2\" s=\"1\"/><c r=\"B2\" s=\"1\"/></row>"
                                "<row r=\"3\"><c r=\"A3\"><v>7</v></c><c r=\"B3\" t=\"s\"><v>2</v></c></row>"
                                "<row r=\"5\"><c r=\"A5\" s=\"1\"/></row><row r=\"6\"/>";
        QTest::newRow("strings after the sheet") << rows << false << 2 << 2 << "第三";
        QTest::newRow("strings before the sheet") << rows << true << 2 << 2 << "第三";
        QTest::newRow("inline strings") << QByteArray(
                                               "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"4\"><c r=\"C4\" "
                                               "t=\"inlineStr\"><is><t>a&lt;row&gt;b</t></is></c></row>")
                                        << false << 2 << 3 << "a<row>b";
        QTest::newRow("no rows") << QByteArray() << false << 0 << -1 << QString();
    }
    void verifyGivesRowsAndLastRow() {
        QFETCH(QByteArray, rows);
        QFETCH(bool, stringsFirst);
        QFETCH(int, count);
        QFETCH(int, lastRow);
        QFETCH(QString, lastText);
        Entries entries =
            MinimalWorkbook(rows, "<si><t>一</t></si><si><t>二</t></si><si><r><t>第</t></r><r><t>三</t></r></si>");
        if (stringsFirst)
            std::stable_partition(entries.begin(), entries.end(),
                                  [](const auto& entry) { return entry.first == "xl/sharedStrings.xml"; });
        const QString path = NewPath();
        QVERIFY(WriteZip(path, entries));
        const std::vector<platform::XlsxWrittenSheet> sheets = XlsxReader::VerifyWorkbookFile(path);
        QCOMPARE(sheets.size(), std::size_t(1));
        QCOMPARE(sheets[0].Part, QStringLiteral("xl/worksheets/sheet1.xml"));
        QCOMPARE(sheets[0].RowsWithValues, qint64(count));
        QCOMPARE(sheets[0].LastRow.LastRow(), lastRow);
        if (lastRow >= 0)
            QCOMPARE(sheets[0].LastRow.Cells().back().Text, lastText);
    }

    // The cheaper check of our own output reads the archive's directory and every entry's place
    // and inflates all but one part, of which it gives the size and the head. Whatever cuts the
    // archive or moves, shortens or damages an entry is refused.
    void glanceWrittenWorkbook_data() {
        QTest::addColumn<int>("damage");
        QTest::addColumn<bool>("complete");
        QTest::newRow("whole") << 0 << true;
        QTest::newRow("a small part's data changed") << 1 << false;
        QTest::newRow("a small part's checksum changed") << 2 << false;
        QTest::newRow("the sheet's data a byte shorter than the next entry's place") << 3 << false;
        QTest::newRow("the sheet's data a byte longer than the next entry's place") << 4 << false;
        QTest::newRow("the next entry's place moved by a byte") << 5 << false;
        QTest::newRow("the sheet part missing") << 6 << false;
    }
    void glanceWrittenWorkbook() {
        QFETCH(int, damage);
        QFETCH(bool, complete);
        QByteArray rows;
        for (int r = 1; r <= 2000; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" +
                    QByteArray::number(r * 7919 % 100003) + "</v></c></row>";
        Entries entries = MinimalWorkbook(rows);
        if (damage == 6)
            entries.removeIf([](const auto& entry) { return entry.first == "xl/worksheets/sheet1.xml"; });
        QByteArray bytes = ZipBytes(entries);
        QVERIFY(!bytes.isEmpty());
        // The directory's record of an entry, and where its local header says its data begin.
        const auto record = [&](const QByteArray& name) {
            for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4))
                if (bytes.mid(at + 46, qFromLittleEndian<quint16>(bytes.constData() + at + 28)) == name)
                    return at;
            return qsizetype(-1);
        };
        const auto dataStart = [&](const QByteArray& name) {
            const qsizetype header = qFromLittleEndian<quint32>(bytes.constData() + record(name) + 42);
            return header + 30 + qFromLittleEndian<quint16>(bytes.constData() + header + 26) +
                   qFromLittleEndian<quint16>(bytes.constData() + header + 28);
        };
        const QByteArray rels = "xl/_rels/workbook.xml.rels", sheet = "xl/worksheets/sheet1.xml";
        const auto add = [&](qsizetype at, qint32 delta) {
            qToLittleEndian<quint32>(qFromLittleEndian<quint32>(bytes.constData() + at) + quint32(delta),
                                     bytes.data() + at);
        };
        // A field of the directory's record and the same field of the local header, alike (a local
        // header that defers to its zip64 field is left as it is).
        const auto addBoth = [&](const QByteArray& name, qsizetype field, qint32 delta) {
            const qsizetype header = qFromLittleEndian<quint32>(bytes.constData() + record(name) + 42);
            if (qFromLittleEndian<quint32>(bytes.constData() + header + field - 2) != 0xFFFFFFFFu)
                add(header + field - 2, delta);
            add(record(name) + field, delta);
        };
        switch (damage) {
        case 1:
            bytes[dataStart(rels) + 3] = char(bytes[dataStart(rels) + 3] ^ 0x20);
            break;
        case 2:
            addBoth(rels, 16, 1);
            break;
        case 3:
            addBoth(sheet, 20, -1);
            break;
        case 4:
            addBoth(sheet, 20, 1);
            break;
        case 5:
            add(record(rels) + 42, 1);
            break;
        }
        const QString path = NewPath();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        QString message;
        platform::XlsxGlancedPart glanced;
        try {
            glanced = XlsxReader::GlanceWorkbookFile(path, QString::fromLatin1(sheet), 100);
        } catch (const XlsxError& e) {
            message = e.Detail();
        }
        QVERIFY2(message.isEmpty() == complete, qPrintable(message));
        if (!complete)
            return;
        const QByteArray xml = SheetXml(rows);
        QCOMPARE(glanced.Size, qint64(xml.size()));
        QCOMPARE(glanced.Head, xml.left(100));
        // Cut anywhere before its end record, the archive is refused.
        for (qsizetype cut = 0; cut < bytes.size() - 22; cut += qMax<qsizetype>(1, bytes.size() / 97)) {
            QVERIFY(QFile::resize(path, cut));
            QVERIFY_THROWS_EXCEPTION(XlsxError, XlsxReader::GlanceWorkbookFile(path, QString::fromLatin1(sheet), 100));
        }
    }

    void bounds_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("reason");
        QTest::newRow("entry inflates past its bound") << 0 << "too large";
        QTest::newRow("all entries together past the total") << 1 << "too large";
        QTest::newRow("too many entries") << 2 << "entries";
        QTest::newRow("too many cells") << 3 << "cells";
        QTest::newRow("too many shared strings") << 4 << "shared strings";
        QTest::newRow("file too large") << 5 << "larger than";
    }
    void bounds() {
        QFETCH(int, which);
        QFETCH(QString, reason);
        // Two megabytes of sheet that deflate to a few kilobytes.
        QByteArray rows;
        for (int r = 1; rows.size() < 2 * 1024 * 1024; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row>";
        Entries entries = MinimalWorkbook(rows, "<si><t>a</t></si><si><t>b</t></si>");
        XlsxLimits limits;
        switch (which) {
        case 0:
            limits.MaxEntrySize = 1024 * 1024;
            break;
        case 1:
            limits.MaxTotalSize = 2 * 1024 * 1024;
            break;
        case 2:
            for (int i = 0; i < 20; ++i)
                entries.append({QStringLiteral("xl/media/pad%1.bin").arg(i), "x"});
            limits.MaxEntries = 10;
            break;
        case 3:
            limits.MaxCells = 1000;
            break;
        case 4:
            limits.MaxSharedStrings = 1;
            break;
        case 5:
            limits.MaxFileSize = 1000;
            break;
        }
        const QByteArray bytes = ZipBytes(entries);
        QVERIFY(bytes.size() < 200 * 1024);
        QVERIFY2(XlsxReader::ReadFirstSheetFromBytes(bytes).LastRow() > 1000, "accepted with the default bounds");
        const QString message = RefusalOf(bytes, limits);
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    // A small file can show one long string in every cell; every reader of the sheet would go
    // through it once per cell. What a read hands out is bounded, counted per cell shown.
    void charactersHandedOutAreBounded_data() {
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("one long shared string in 8,000 cells") << 8000 << 4100 << true << false;
        QTest::newRow("the same string in 7,000 cells") << 7000 << 4100 << true << true;
        QTest::newRow("texts of their own count too") << 33 << 1'000'000 << false << false;
        QTest::newRow("short texts in many cells") << 100'000 << 8 << true << true;
    }
    void charactersHandedOutAreBounded() {
        QFETCH(int, cells);
        QFETCH(int, length);
        QFETCH(bool, shared);
        QFETCH(bool, accepted);
        const QByteArray text(length, 'Z');
        QByteArray rows;
        const QByteArray cell = shared ? QByteArray("<c t=\"s\"><v>0</v></c>")
                                       : "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
        for (int r = 1; r <= cells; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\">" + cell + "</row>";
        const QByteArray bytes = ZipBytes(MinimalWorkbook(rows, "<si><t>" + text + "</t></si>"));
        try {
            const XlsxSheet sheet = XlsxReader::ReadFirstSheetFromBytes(bytes);
            QVERIFY2(accepted, "read past the bound");
            QCOMPARE(int(sheet.Cells().size()), cells);
            QCOMPARE(sheet.Text(cells - 1, 0), QString::fromLatin1(text));
        } catch (const XlsxError& e) {
            QVERIFY2(!accepted, qPrintable(e.Detail()));
            QCOMPARE(e.Message(), QStringLiteral("文件中单元格的文字超过32000000个字符，无法读取"));
            QVERIFY2(e.Detail().contains(QLatin1String("characters of text")), qPrintable(e.Detail()));
        }
    }
};

QTEST_GUILESS_MAIN(tst_XlsxReader)
#include "tst_XlsxReader.moc"
