#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/ExceptionDetail.h"

#include <QByteArray>
#include <QString>

#include <limits>
#include <vector>

namespace platform {

// Raised for every file the reader refuses: not a regular file, not a zip, not a workbook,
// malformed XML, an entry or a count over its bound. The message is a short Chinese text for the
// user; Detail() says exactly what was refused, for the event log.
class XlsxError : public Exception, public IExceptionDetail {
public:
    // The user is told the file is not a workbook that can be read.
    explicit XlsxError(QString detail);
    XlsxError(QString message, QString detail) : Exception(std::move(message)), FDetail(std::move(detail)) {}
    QString ClassName() const override { return QStringLiteral("XlsxError"); }
    QString Detail() const override { return FDetail; }

private:
    QString FDetail;
};

enum class XlsxCellKind { Empty, String, Number, Boolean, Error };

// One stored cell; Row and Col count from 0 (A1 is row 0, column 0). Text is the cell as text:
// strings as they stand, numbers in plain decimal (integral values without a fraction or an
// exponent, so a numeric card number reads as its digits), booleans "TRUE"/"FALSE", errors as
// stored ("#N/A").
struct XlsxCell {
    int Row = 0;
    int Col = 0;
    XlsxCellKind Kind = XlsxCellKind::Empty;
    QString Text;
    double Number = 0.0; // numbers and booleans (1/0)
    // The cell's place in the shared-strings table, -1 for a text of its own or another kind.
    // Cells with one index hold one text, so work on a text can be done once per index.
    int SharedIndex = -1;
};

// Bounds for untrusted files. Sizes are uncompressed bytes as actually inflated, not as declared.
struct XlsxLimits {
    qint64 MaxFileSize = 256ll * 1024 * 1024;
    int MaxEntries = 10000;
    qint64 MaxEntrySize = 128ll * 1024 * 1024;
    qint64 MaxTotalSize = 256ll * 1024 * 1024;
    qint64 MaxSharedStrings = 4'000'000;
    qint64 MaxCells = 4'000'000;
    // Characters of cell text a read hands out, a shared string counted once for every cell that
    // shows it: a small file can show one long string in every cell, and each reader of the
    // sheet would go through it as often.
    qint64 MaxTextChars = 32'000'000;

    // No bound beyond what the machine holds, for a file the program wrote itself.
    static XlsxLimits Unbounded() {
        constexpr qint64 kAny = std::numeric_limits<qint64>::max() / 2;
        return {.MaxFileSize = kAny,
                .MaxEntries = std::numeric_limits<int>::max(),
                .MaxEntrySize = kAny,
                .MaxTotalSize = kAny,
                .MaxSharedStrings = kAny,
                .MaxCells = kAny,
                .MaxTextChars = kAny};
    }
};

// The first sheet of a workbook: its cells with a value, ordered by row then column.
class XlsxSheet {
public:
    const QString& Name() const { return FName; }
    // The used range; an empty sheet has LastRow() < FirstRow() (0 and -1), likewise for columns.
    int FirstRow() const { return FCells.empty() ? 0 : FFirstRow; }
    int LastRow() const { return FCells.empty() ? -1 : FLastRow; }
    int FirstCol() const { return FCells.empty() ? 0 : FFirstCol; }
    int LastCol() const { return FCells.empty() ? -1 : FLastCol; }
    bool IsEmpty() const { return FCells.empty(); }

    const std::vector<XlsxCell>& Cells() const { return FCells; }
    // nullptr for a cell without a value.
    const XlsxCell* Cell(int row, int col) const;
    // Empty text for a cell without a value.
    QString Text(int row, int col) const;

private:
    friend class XlsxSheetBuilder;
    QString FName;
    std::vector<XlsxCell> FCells;
    int FFirstRow = 0, FLastRow = -1, FFirstCol = 0, FLastCol = -1;
};

// What a worksheet part of a workbook we have just written holds, gathered while the part
// inflates and without building its cells: the rows holding a value, and the last of them read
// as the reader reads a sheet. Meant for our own output: it finds rows and values by their tags.
struct XlsxWrittenSheet {
    QString Part;
    qint64 RowsWithValues = 0;
    XlsxSheet LastRow; // the cells of the last row holding a value; empty when there is none
};

// What GlanceWorkbookFile saw of the part it did not inflate whole.
struct XlsxGlancedPart {
    qint64 Size = 0; // inflated bytes, as the archive's directory gives them
    QByteArray Head; // the first bytes, inflated
};

// Reads the first sheet (the first <sheet> of xl/workbook.xml, through its relationship) with
// shared strings, inline strings, numbers, booleans and errors. Raises XlsxError. The workbook
// and relationship parts are read with QXmlStreamReader; the worksheet and the shared strings,
// which hold nearly all the bytes, with the much faster XlsxXmlScanner.
class XlsxReader {
public:
    // Only a regular file is read (a device, a FIFO or a folder is refused before a byte is read,
    // also behind a symbolic link), and never more than limits.MaxFileSize bytes of it.
    static XlsxSheet ReadFirstSheet(const QString& fileName, const XlsxLimits& limits = {});
    static XlsxSheet ReadFirstSheetFromBytes(const QByteArray& bytes, const XlsxLimits& limits = {});

    // A quick check that a workbook we have just written is complete: every entry inflates with
    // the right CRC and every XML part ends by closing its root element. Writers that ignore a
    // failed write to their scratch files (a full disk) produce archives that fail it. Raises
    // XlsxError; reads the file once, in chunks, so it costs little memory however large the
    // sheet. Gives what each worksheet part holds, for the writer to compare with what it wrote.
    static std::vector<XlsxWrittenSheet> VerifyWorkbookFile(const QString& fileName);
    // The same check without inflating the bulk of one part, for a writer that can account for
    // that part by its size: the archive's directory, every entry's local header and the place
    // of every entry in the file (each right after the one before, the last right before the
    // directory) are checked, every other entry as VerifyWorkbookFile checks it; of `part` only
    // the first headSize bytes are inflated. A cut or truncated archive fails it; a byte changed
    // inside that part's compressed data does not (no failed write changes a byte). Raises
    // XlsxError.
    static XlsxGlancedPart GlanceWorkbookFile(const QString& fileName, const QString& part, int headSize);
};

// "A1" -> row 0, col 0; false for anything that is not a cell reference inside XFD1048576.
bool ParseXlsxCellRef(QStringView ref, int& row, int& col);
// Column 0 -> "A", 25 -> "Z", 26 -> "AA": the column as a spreadsheet program names it.
QString XlsxColumnName(int col);

} // namespace platform
