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
#include <QProcess>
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

// One python process serves every read of a test run (starting python with openpyxl costs a
// fifth of a second): it reads a path a line and answers one line of JSON.
inline QByteArray OpenpyxlDump(const QString& path, QString* error) {
    static const QString script = QStringLiteral(R"(
import sys, json, datetime, openpyxl
def dump(path):
    wb = openpyxl.load_workbook(path)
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
    return {'sheets': wb.sheetnames, 'merged': sorted(str(r) for r in ws.merged_cells.ranges), 'cells': cells}
for line in sys.stdin:
    try:
        out = dump(line.rstrip('\n'))
    except Exception as e:
        out = {'error': repr(e)}
    sys.stdout.write(json.dumps(out, ensure_ascii=False) + '\n')
    sys.stdout.flush()
)");
    static QProcess* server = nullptr;
    if (!server) {
        server = new QProcess;
        server->start(PythonWithOpenpyxl(), {QStringLiteral("-c"), script});
        if (!server->waitForStarted(30000)) {
            *error = server->errorString();
            return {};
        }
    }
    server->write(path.toUtf8() + '\n');
    QByteArray line;
    while (!line.endsWith('\n')) {
        if (!server->canReadLine() && !server->waitForReadyRead(60000)) {
            *error = QStringLiteral("openpyxl did not answer: ") + QString::fromUtf8(server->readAllStandardError());
            return {};
        }
        line += server->readLine();
    }
    return line;
}

inline ReadBack ReadWithOpenpyxl(const QString& path) {
    ReadBack result;
    const QByteArray out = OpenpyxlDump(path, &result.Error);
    if (out.isNull())
        return result;
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    if (root.contains("error")) {
        result.Error = root.value("error").toString();
        return result;
    }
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
            case platform::XlsxCellKind::String:
                seen = {'s', c.Text};
                break;
            case platform::XlsxCellKind::Number:
                seen = {'n', c.Number};
                break;
            case platform::XlsxCellKind::Boolean:
                seen = {'b', c.Number != 0};
                break;
            default:
                seen = {'?', c.Text};
                break;
            }
            result.Cells.insert({c.Row, c.Col}, seen);
        }
    } catch (const platform::XlsxError& e) {
        result.Error = e.Detail();
    }
    return result;
}

} // namespace xlsxtest
