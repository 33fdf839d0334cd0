#pragma once

// Reads a written workbook back for the export tests: with python3-openpyxl (an independent
// reader that also sees merged ranges and date formats) when it is installed, and always with our
// own reader.

#include "platform/xlsx/XlsxReader.h"
#include "tests/platform/xlsx/XlsxFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVariant>

namespace xlsxtest {

// One cell as a reader saw it: 's' text, 'n' number, 'b' Boolean, 'd' date-time (as
// "yyyy-mm-dd hh:mm:ss").
struct SeenCell {
    char Type = 0;
    QVariant Value;
};

struct ReadBack {
    QStringList SheetNames;
    QStringList Merged; // "A2:A5", sorted
    QMap<QPair<int, int>, SeenCell> Cells;
    QString Error;

    SeenCell At(int row, int col) const { return Cells.value({row, col}); }
    int MaxRow() const {
        int max = -1;
        for (auto it = Cells.begin(); it != Cells.end(); ++it)
            max = qMax(max, it.key().first);
        return max;
    }
};

inline ReadBack ReadWithOpenpyxl(const QString& path) {
    static const QString script = QStringLiteral(R"(
import sys, json, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = []
for row in ws.iter_rows():
    for c in row:
        v = c.value
        if v is None:
            continue
        if isinstance(v, datetime.datetime):
            t, v = 'd', v.strftime('%Y-%m-%d %H:%M:%S')
        elif isinstance(v, datetime.time):
            t, v = 'd', '1899-12-30 ' + v.strftime('%H:%M:%S')
        elif isinstance(v, bool):
            t = 'b'
        elif isinstance(v, (int, float)):
            t = 'n'
        else:
            t = 's'
        cells.append([c.row - 1, c.column - 1, t, v])
out = {'sheets': wb.sheetnames, 'merged': sorted(str(r) for r in ws.merged_cells.ranges), 'cells': cells}
sys.stdout.write(json.dumps(out, ensure_ascii=False))
)");
    ReadBack result;
    const QByteArray out = RunPython(script, {path}, &result.Error);
    if (out.isNull())
        return result;
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    for (const auto& name : root.value("sheets").toArray())
        result.SheetNames << name.toString();
    for (const auto& range : root.value("merged").toArray())
        result.Merged << range.toString();
    for (const auto& cell : root.value("cells").toArray()) {
        const QJsonArray a = cell.toArray();
        result.Cells.insert({a[0].toInt(), a[1].toInt()}, {a[2].toString().at(0).toLatin1(), a[3].toVariant()});
    }
    return result;
}

// Our reader has no notion of date formats: date-times read back as their day numbers ('n').
inline ReadBack ReadWithOurReader(const QString& path) {
    ReadBack result;
    try {
        const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(path);
        result.SheetNames << sheet.Name();
        for (const auto& c : sheet.Cells()) {
            SeenCell seen;
            switch (c.Kind) {
            case platform::XlsxCellKind::String: seen = {'s', c.Text}; break;
            case platform::XlsxCellKind::Number: seen = {'n', c.Number}; break;
            case platform::XlsxCellKind::Boolean: seen = {'b', c.Number != 0}; break;
            default: seen = {'?', c.Text}; break;
            }
            result.Cells.insert({c.Row, c.Col}, seen);
        }
    } catch (const platform::XlsxError& e) {
        result.Error = e.Message();
    }
    return result;
}

} // namespace xlsxtest
