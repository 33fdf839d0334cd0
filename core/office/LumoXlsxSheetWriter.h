#pragma once

#include "platform/rtl/DateTime.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;
namespace platform {
struct XlsxWrittenSheet;
}

// One sheet of a new workbook, written with libxlsxwriter to a temporary file beside the target
// and renamed over it by Commit(): a failed or abandoned write never leaves a partial file where
// the user asked for one, and an existing file of that name stays until the new one is complete.
// The library's scratch files go beside the target too (not to /tmp). The library does not notice
// a scratch write that failed, so before the rename the written file is checked. In
// constant-memory mode the rows are accounted for by size: the library formats them into a
// scratch file of its own, whose errors and size are taken before it is copied into the sheet
// part, and the part must be as long as its head, those rows and the library's fixed end; the
// archive's other entries are inflated and its layout checked, the sheet's head alone inflated.
// Otherwise (or when the sizes disagree) the file is read back once, in bounded memory: every
// entry must be whole, the sheet must hold as many rows as were written and the same last cell.
// Rows and columns count from 0. In constant-memory mode rows must be written in order and no
// range can be merged; that mode keeps a hundred thousand rows out of memory.
class TLumoXlsxSheetWriter {
public:
    TLumoXlsxSheetWriter(const QString& AFileName, bool AConstantMemory);
    ~TLumoXlsxSheetWriter();
    TLumoXlsxSheetWriter(const TLumoXlsxSheetWriter&) = delete;
    TLumoXlsxSheetWriter& operator=(const TLumoXlsxSheetWriter&) = delete;

    void SetColumnWidth(int ACol, double AWidth);
    void WriteText(int ARow, int ACol, const QString& AText);
    // The same for a text held as UTF-8 (a table's own bytes): most go to the library as they are.
    void WriteTextUtf8(int ARow, int ACol, std::string_view AText);
    // A text for many cells (the name of a value) is checked, escaped and encoded once; the empty
    // text leaves its cells blank.
    using TTextId = int;
    TTextId PrepareText(const QString& AText);
    void WritePrepared(int ARow, int ACol, TTextId AText);
    void WriteInteger(int ARow, int ACol, qint64 AValue);
    // A day number shown as date and time, or as a date alone.
    void WriteDateTime(int ARow, int ACol, platform::TDateTime AValue);
    void WriteDate(int ARow, int ACol, platform::TDateTime AValue);
    // A text cell holding the empty text (the cell is left blank in the file).
    void WriteEmpty(int ARow, int ACol);
    // Merges the range and writes the text into it, vertically centred; a single cell is written as
    // it is (there is nothing to merge).
    void MergeText(int AFirstRow, int AFirstCol, int ALastRow, int ALastCol, const QString& AText);

    // Writes the workbook and moves it to the target name. Raises ELumoException on failure.
    void Commit();

    const QString& FileName() const { return FFileName; }

    // Whether a constant-memory sheet part of ASize inflated bytes, beginning with AHead, holds
    // exactly ARowBytes bytes of rows as libxlsxwriter lays the part out.
    static bool HoldsRows(const QByteArray& AHead, qint64 ASize, qint64 ARowBytes);

private:
    void Check(int AError, const char* AWhat) const;
    void Abandon();
    // Notes a cell with a value, for the read-back of Commit(). AEscaped: AText is the cell as the
    // file holds it, with "_xHHHH_" escapes. AText stays where it is until Commit() or, AInBuffer,
    // until the buffer is next taken.
    void Written(int ARow, int ACol, std::string_view AText, double ANumber, bool AIsNumber, bool AEscaped = false,
                 bool AInBuffer = false);
    bool TakesLastPlace(int ARow, int ACol) const;
    // The reused buffer, for a text of ASize bytes and its NUL, taken for the cell at ARow, ACol.
    char* Buffer(int ARow, int ACol, std::size_t ASize);
    // The cell text as the library must be given it, in the buffer; refuses one that is too long.
    std::string_view Encode(int ARow, int ACol, const QString& AText, bool& AEscaped);
    // Refuses, naming the cell, a text longer than a cell holds.
    void CheckLength(int ARow, int ACol, qsizetype AUnits) const;
    void VerifyReadBack(const std::vector<platform::XlsxWrittenSheet>& ASheets) const;
    // In constant-memory mode: the size of every row formatted so far, the library's last row
    // included; -1 in the other mode. Raises ELumoException when a row could not be written.
    qint64 FlushRows();

    QString FFileName;
    QString FTempName;
    lxw_workbook* FWorkbook = nullptr;
    lxw_worksheet* FSheet = nullptr;
    lxw_format* FDateTimeFormat = nullptr;
    lxw_format* FDateFormat = nullptr;
    lxw_format* FMergeFormat = nullptr;
    // One reused buffer: exports write a text into most cells of a hundred thousand rows.
    std::vector<char> FBuffer;
    struct TPreparedText {
        std::string Utf8;
        qsizetype Units;
        bool Escaped;
    };
    std::deque<TPreparedText> FPrepared; // a deque: the texts stay where they are
    QByteArray FScratchDir;              // must outlive the workbook
    // What the read-back must find: the rows holding a value and the last cell (in row, then
    // column order) with its text or number.
    std::vector<bool> FRowsWritten;
    int FNotedRow = -1;
    int FLastRow = -1;
    int FLastCol = -1;
    std::string_view FLastText; // UTF-8, where the cell's text is kept
    std::string FLastCopy;
    bool FLastInBuffer = false;
    double FLastNumber = 0;
    bool FLastIsNumber = false;
    bool FLastEscaped = false;
};
