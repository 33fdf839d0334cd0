#include "platform/xlsx/XlsxSheetParser.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;

[[noreturn]] void Malformed(const QXmlStreamReader& reader, const QString& part) {
    throw XlsxError(QStringLiteral("The part %1 is not well-formed XML: %2").arg(part, reader.errorString()));
}

// Reads one token, refusing a DTD: the parts of a workbook never carry one, and entity
// declarations are the classic way to make a small file expand.
QXmlStreamReader::TokenType Next(QXmlStreamReader& reader, const QString& part) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::DTD)
        throw XlsxError(QStringLiteral("The part %1 declares a DTD").arg(part));
    if (token == QXmlStreamReader::Invalid)
        Malformed(reader, part);
    return token;
}

int HexDigit(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Spreadsheet programs write characters XML cannot hold as "_xHHHH_".
QString DecodeEscapes(const QString& text) {
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            int value = 0;
            bool ok = true;
            for (int k = 2; k < 6 && ok; ++k) {
                const int d = HexDigit(text[i + k]);
                ok = d >= 0;
                value = value * 16 + d;
            }
            if (ok) {
                out.append(QChar(char16_t(value)));
                i += 6;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

// The text of the <t> elements below the current element, phonetic runs left out; ends on the
// element's end tag.
QString ReadRichText(QXmlStreamReader& reader, const QString& part) {
    QString text;
    int depth = 1;
    while (depth > 0) {
        const auto token = Next(reader, part);
        if (token == QXmlStreamReader::EndDocument)
            Malformed(reader, part);
        if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == QLatin1String("t")) {
                text += reader.readElementText(QXmlStreamReader::SkipChildElements);
                if (reader.hasError())
                    Malformed(reader, part);
            } else if (reader.name() == QLatin1String("rPh")) {
                reader.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return DecodeEscapes(text);
}

QString NumberText(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e21)
        return QString::number(v, 'f', 0);
    return QString::number(v, 'g', 15);
}

} // namespace

bool ParseXlsxCellRef(QStringView ref, int& row, int& col) {
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size() && i < 4) {
        const ushort u = ref[i].toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        c = c * 26 + (u - 'A' + 1);
        ++i;
    }
    if (i == 0 || i > 3 || c > kMaxCol)
        return false;
    const qsizetype digitsAt = i;
    qint64 r = 0;
    while (i < ref.size()) {
        const ushort u = ref[i].unicode();
        if (u < '0' || u > '9' || (i == digitsAt && u == '0'))
            return false;
        r = r * 10 + (u - '0');
        if (r > kMaxRow)
            return false;
        ++i;
    }
    if (i == digitsAt)
        return false;
    row = int(r - 1);
    col = c - 1;
    return true;
}

QStringList ParseXlsxSharedStrings(const QByteArray& xml, const QString& part, const XlsxLimits& limits) {
    QStringList strings;
    QXmlStreamReader reader(xml);
    bool sawRoot = false;
    while (!reader.atEnd()) {
        const auto token = Next(reader, part);
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!sawRoot) {
            if (reader.name() != QLatin1String("sst"))
                throw XlsxError(QStringLiteral("The part %1 is not a shared-strings table").arg(part));
            sawRoot = true;
            continue;
        }
        if (reader.name() == QLatin1String("si")) {
            if (strings.size() >= limits.MaxSharedStrings)
                throw XlsxError(QStringLiteral("The workbook holds more than %1 shared strings").arg(limits.MaxSharedStrings));
            strings.append(ReadRichText(reader, part));
        }
    }
    if (reader.hasError())
        Malformed(reader, part);
    return strings;
}

void XlsxSheetBuilder::Fill(XlsxSheet& sheet, const QString& name, const QByteArray& xml, const QString& part,
                            const QStringList& sharedStrings, const XlsxLimits& limits) {
    sheet.FName = name;
    auto& cells = sheet.FCells;
    QXmlStreamReader reader(xml);
    bool sawRoot = false, inData = false, sorted = true;
    int row = -1, nextCol = 0;

    while (!reader.atEnd()) {
        const auto token = Next(reader, part);
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("sheetData"))
            inData = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto element = reader.name();
        if (!sawRoot) {
            if (element != QLatin1String("worksheet"))
                throw XlsxError(QStringLiteral("The part %1 is not a worksheet").arg(part));
            sawRoot = true;
            continue;
        }
        if (element == QLatin1String("sheetData")) {
            inData = true;
            continue;
        }
        if (!inData)
            continue;
        if (element == QLatin1String("row")) {
            const auto r = reader.attributes().value(QLatin1String("r"));
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                const int value = r.toInt(&ok);
                if (!ok || value < 1 || value > kMaxRow)
                    throw XlsxError(QStringLiteral("The part %1 has a bad row number %2").arg(part, r.toString()));
                row = value - 1;
            }
            if (row >= kMaxRow)
                throw XlsxError(QStringLiteral("The part %1 has more rows than a sheet holds").arg(part));
            nextCol = 0;
            continue;
        }
        if (element != QLatin1String("c")) {
            reader.skipCurrentElement();
            continue;
        }

        XlsxCell cell;
        const auto attrs = reader.attributes();
        const auto ref = attrs.value(QLatin1String("r"));
        if (ref.isEmpty()) {
            cell.Row = row < 0 ? 0 : row;
            cell.Col = nextCol;
            if (cell.Col >= kMaxCol)
                throw XlsxError(QStringLiteral("The part %1 has more columns than a sheet holds").arg(part));
        } else if (!ParseXlsxCellRef(ref, cell.Row, cell.Col)) {
            throw XlsxError(QStringLiteral("The part %1 has a bad cell reference %2").arg(part, ref.toString()));
        }
        nextCol = cell.Col + 1;
        const QString type = attrs.value(QLatin1String("t")).toString();

        QString value;
        bool hasValue = false, hasInline = false;
        QString inlineText;
        while (true) {
            const auto t = Next(reader, part);
            if (t == QXmlStreamReader::EndDocument)
                Malformed(reader, part);
            if (t == QXmlStreamReader::EndElement)
                break; // </c>
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == QLatin1String("v")) {
                value = reader.readElementText(QXmlStreamReader::SkipChildElements);
                hasValue = true;
            } else if (reader.name() == QLatin1String("is")) {
                inlineText = ReadRichText(reader, part);
                hasInline = true;
            } else {
                reader.skipCurrentElement();
            }
            if (reader.hasError())
                Malformed(reader, part);
        }

        if (type == QLatin1String("inlineStr") && hasInline) {
            cell.Kind = XlsxCellKind::String;
            cell.Text = inlineText;
        } else if (!hasValue || (value.isEmpty() && type != QLatin1String("str"))) {
            continue; // a styled cell, or a formula without a cached value
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const qsizetype index = value.trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= sharedStrings.size())
                throw XlsxError(QStringLiteral("The part %1 refers to a missing shared string %2").arg(part, value));
            cell.Kind = XlsxCellKind::String;
            cell.Text = sharedStrings.at(index);
        } else if (type == QLatin1String("b")) {
            cell.Kind = XlsxCellKind::Boolean;
            cell.Number = value.trimmed() == QLatin1String("1") ? 1.0 : 0.0;
            cell.Text = cell.Number != 0.0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == QLatin1String("e")) {
            cell.Kind = XlsxCellKind::Error;
            cell.Text = value;
        } else if (type.isEmpty() || type == QLatin1String("n")) {
            bool ok = false;
            cell.Number = value.trimmed().toDouble(&ok);
            if (!ok)
                throw XlsxError(QStringLiteral("The part %1 holds a bad number in a cell: %2").arg(part, value.left(40)));
            cell.Kind = XlsxCellKind::Number;
            cell.Text = NumberText(cell.Number);
        } else { // "str" (a formula's text), "d" (ISO date text), "inlineStr" written with <v>
            cell.Kind = XlsxCellKind::String;
            cell.Text = DecodeEscapes(value);
        }

        if (qint64(cells.size()) >= limits.MaxCells)
            throw XlsxError(QStringLiteral("The sheet holds more than %1 cells").arg(limits.MaxCells));
        if (!cells.empty()) {
            const XlsxCell& last = cells.back();
            if (last.Row > cell.Row || (last.Row == cell.Row && last.Col >= cell.Col))
                sorted = false;
        }
        cells.push_back(std::move(cell));
    }
    if (reader.hasError())
        Malformed(reader, part);
    if (!sawRoot)
        throw XlsxError(QStringLiteral("The part %1 is not a worksheet").arg(part));

    if (!sorted) {
        // Out of order or repeated cells: order them and keep the last one written at a place.
        std::stable_sort(cells.begin(), cells.end(), [](const XlsxCell& a, const XlsxCell& b) {
            return a.Row < b.Row || (a.Row == b.Row && a.Col < b.Col);
        });
        std::vector<XlsxCell> unique;
        unique.reserve(cells.size());
        for (auto& c : cells) {
            if (!unique.empty() && unique.back().Row == c.Row && unique.back().Col == c.Col)
                unique.back() = std::move(c);
            else
                unique.push_back(std::move(c));
        }
        cells.swap(unique);
    }
    if (cells.empty())
        return;
    sheet.FFirstRow = cells.front().Row;
    sheet.FLastRow = cells.back().Row;
    sheet.FFirstCol = kMaxCol;
    sheet.FLastCol = -1;
    for (const auto& c : cells) {
        sheet.FFirstCol = std::min(c.Col, sheet.FFirstCol);
        sheet.FLastCol = std::max(c.Col, sheet.FLastCol);
    }
}

} // namespace platform
