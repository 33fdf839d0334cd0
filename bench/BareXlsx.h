/*
 * Writes prepared cells through plain libxlsxwriter calls into a single-sheet workbook. The cells
 * arrive as one flat list, whose order alone decides each cell's row and column below the heading
 * row. Both the cell type and the writer live in the header, so a benchmark only has to include
 * it.
 */
#pragma once

// The bare libxlsxwriter program the exports are measured against: one sheet, a heading row,
// column widths, then the prepared cells row by row in constant-memory mode.

#include <QFile>
#include <QString>

#include <xlsxwriter.h>

#include <string>
#include <vector>

namespace bench {

struct TBareCell {
    // Kind chooses the field that is read: Utf8 for Text, Number for Date, neither for Empty.
    enum TKind { Empty, Text, Date } Kind = Empty;
    std::string Utf8;
    double Number = 0;
};

// AWidths needs an entry for each heading, and cells need at least one heading, as the column
// count is the divisor below.
inline bool WriteBareXlsx(const QString& APath, const std::vector<std::string>& AHeadings,
                          const std::vector<double>& AWidths, const std::vector<TBareCell>& ACells) {
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one begins, so cells must come in ascending row
    // order.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(APath).constData(), &options);
    if (!wb)
        return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "yyyy-mm-dd hh:mm:ss");
    const std::size_t columns = AHeadings.size();
    for (std::size_t c = 0; c < columns; ++c) {
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), AWidths[c], nullptr);
        worksheet_write_string(ws, 0, lxw_col_t(c), AHeadings[c].c_str(), nullptr);
    }
    for (std::size_t k = 0; k < ACells.size(); ++k) {
        const TBareCell& cell = ACells[k];
        // Row 0 holds the headings. With 3 columns, cell 7 lands in row 7 / 3 + 1 = 3, column 7 %
        // 3 = 1.
        const auto row = lxw_row_t(k / columns + 1);
        const auto col = lxw_col_t(k % columns);
        // An Empty cell writes nothing but still uses up its position, so the cells after it stay
        // in their columns.
        if (cell.Kind == TBareCell::Text)
            worksheet_write_string(ws, row, col, cell.Utf8.c_str(), nullptr);
        else if (cell.Kind == TBareCell::Date)
            worksheet_write_number(ws, row, col, cell.Number, dateFormat);
    }
    // Closing is what assembles the file, so write errors show up here; it also frees the
    // workbook, whether it succeeds or not.
    return workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace bench
