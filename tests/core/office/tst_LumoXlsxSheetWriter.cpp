#include "core/office/LumoXlsxSheetWriter.h"

#include "platform/xlsx/XlsxReader.h"
#include "tests/platform/xlsx/XlsxFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using platform::XlsxReader;
using xlsxtest::SheetPart;

class tst_LumoXlsxSheetWriter : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    int FSerial = 0;

    QString NewPath() { return FDir.filePath(QStringLiteral("sheet%1.xlsx").arg(++FSerial)); }

private slots:
    // Commit accounts for a constant-memory sheet's rows by the size of its part: the layout
    // assumed of the library must be the one it writes, to the byte, with rows and without.
    void aSheetPartHoldsItsRowsBySize_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("no cells") << 0;
        QTest::newRow("one row") << 1;
        QTest::newRow("many rows") << 500;
    }
    void aSheetPartHoldsItsRowsBySize() {
        QFETCH(int, rows);
        const QString path = NewPath();
        {
            TLumoXlsxSheetWriter sheet(path, true);
            sheet.SetColumnWidth(0, 12);
            sheet.SetColumnWidth(1, 20);
            for (int r = 0; r < rows; ++r) {
                sheet.WriteText(r, 0, QStringLiteral("锁号%1").arg(r));
                sheet.WriteInteger(r, 1, r);
            }
            sheet.Commit();
        }
        const QByteArray part = SheetPart(path);
        const QByteArray open = rows ? "<sheetData>" : "<sheetData/>";
        const qsizetype begin = part.indexOf(open) + open.size();
        const qsizetype end = rows ? part.indexOf("</sheetData>") : begin;
        QVERIFY(begin >= open.size() && end >= begin);
        const qint64 rowBytes = end - begin;
        const QByteArray head = part.left(4096);
        QVERIFY(TLumoXlsxSheetWriter::HoldsRows(head, part.size(), rowBytes));
        QVERIFY(!TLumoXlsxSheetWriter::HoldsRows(head, part.size(), rowBytes + 1));
        QVERIFY(!TLumoXlsxSheetWriter::HoldsRows(head, part.size() - 1, rowBytes));
        if (rowBytes > 0)
            QVERIFY(!TLumoXlsxSheetWriter::HoldsRows(head, part.size(), rowBytes - 1));
        QVERIFY(!TLumoXlsxSheetWriter::HoldsRows(part.left(begin - 1), part.size(), rowBytes));
    }

    // Written in any order (the other mode allows it), the cells read back as written: the
    // check of Commit keeps the last cell's text although later texts go through the same buffer.
    void cellsOutOfOrderReadBackAsWritten() {
        const QString path = NewPath();
        {
            TLumoXlsxSheetWriter sheet(path, false);
            const TLumoXlsxSheetWriter::TTextId name = sheet.PrepareText(QStringLiteral("研发部"));
            sheet.WriteTextUtf8(9, 3, "最后一格");
            sheet.WriteTextUtf8(0, 0, "第一格");
            sheet.WriteText(4, 1, QStringLiteral("中间 <&>"));
            sheet.WritePrepared(2, 2, name);
            sheet.MergeText(5, 0, 6, 1, QStringLiteral("合并"));
            sheet.WriteInteger(9, 0, 42);
            sheet.Commit();
        }
        const platform::XlsxSheet read = XlsxReader::ReadFirstSheet(path);
        QCOMPARE(read.Text(9, 3), QStringLiteral("最后一格"));
        QCOMPARE(read.Text(0, 0), QStringLiteral("第一格"));
        QCOMPARE(read.Text(4, 1), QStringLiteral("中间 <&>"));
        QCOMPARE(read.Text(2, 2), QStringLiteral("研发部"));
        QCOMPARE(read.Text(5, 0), QStringLiteral("合并"));
        QCOMPARE(read.Text(9, 0), QStringLiteral("42"));
        QCOMPARE(read.Cells().size(), std::size_t(6));
    }
};

QTEST_GUILESS_MAIN(tst_LumoXlsxSheetWriter)
#include "tst_LumoXlsxSheetWriter.moc"
