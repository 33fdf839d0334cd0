/*
 * Turns the XML of the shared-strings and worksheet parts into strings and cells, pulling tokens
 * from an XlsxXmlScanner in one forward pass. ParseXlsxSharedStrings builds the list whose
 * positions are the indexes carried by cells of type "s", so its result goes into Fill. Fill
 * tracks the current row and next column to place rows and cells that carry no reference, checks
 * the limits before storing a cell, then sorts if needed and sets the used range. Both refuse a
 * part with the wrong root element.
 */
#include "platform/xlsx/XlsxSheetParser.h"

#include "platform/xlsx/XlsxXmlScanner.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Counts, not last indexes: rows go from 0 to 1048575 and columns from 0 to 16383 (XFD).
constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;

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
                // Each escape gives one UTF-16 unit, so a character beyond U+FFFF takes two.
                // Decoded text is not looked at again: "_x005F_x0041_" becomes "_" followed by
                // "x0041_", which is how a literal "_x0041_" is stored.
                out.append(QChar(char16_t(value)));
                i += 6;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

// The text of the <t> elements below the current element, phonetic runs left out; ends after
// the element's end tag.
QString ReadRichText(XlsxXmlScanner& xml) {
    QString text;
    // The element the caller has just entered counts as 1. The t and rPh elements are consumed
    // with their end tags and leave depth alone; any other element is entered, so the texts of
    // several formatted runs join into one string.
    int depth = 1;
    while (depth > 0) {
        switch (xml.Next()) {
        case XlsxXmlScanner::StartElement:
            if (xml.Name() == "t")
                xml.ReadElementText(text);
            else if (xml.Name() == "rPh")
                xml.SkipElement();
            else
                ++depth;
            break;
        case XlsxXmlScanner::EndElement:
            --depth;
            break;
        case XlsxXmlScanner::Text:
            break;
        case XlsxXmlScanner::EndDocument:
            xml.Fail("unexpected end of document");
        }
    }
    return DecodeEscapes(text);
}

// Integral values below 1e21 are written out in full: 1.5E3 gives "1500". The rest get 15
// significant digits, which hides binary rounding: 0.30000000000000004 gives "0.3".
QString NumberText(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e21)
        return QString::number(v, 'f', 0);
    return QString::number(v, 'g', 15);
}

// Works on UTF-8 bytes and on UTF-16 units alike. Letters count in base 26 with A as 1: "AB12"
// gives 1 * 26 + 2 = 28, so col is 27 and row is 11. row and col are written only on success.
template <typename Chars> bool ParseRef(const Chars& ref, int& row, int& col) {
    std::size_t i = 0;
    int c = 0;
    // Reading up to four letters is enough to refuse a fourth below, and it keeps c far from
    // overflow.
    while (i < std::size_t(ref.size()) && i < 4) {
        char16_t u = char16_t(ref[i]);
        if (u >= 'a' && u <= 'z')
            u = char16_t(u - 'a' + 'A');
        if (u < 'A' || u > 'Z')
            break;
        c = c * 26 + (u - 'A' + 1);
        ++i;
    }
    if (i == 0 || i > 3 || c > kMaxCol)
        return false;
    const std::size_t digitsAt = i;
    qint64 r = 0;
    for (; i < std::size_t(ref.size()); ++i) {
        const char16_t u = char16_t(ref[i]);
        // Refuses a leading zero, so "A0" and "A01" fail and r - 1 below cannot be negative.
        if (u < '0' || u > '9' || (i == digitsAt && u == '0'))
            return false;
        r = r * 10 + (u - '0');
        // Tested after each digit, so a long run of digits is refused before r can overflow.
        if (r > kMaxRow)
            return false;
    }
    if (i == digitsAt)
        return false;
    row = int(r - 1);
    col = c - 1;
    return true;
}

QString Printable(std::string_view raw) {
    return QString::fromUtf8(raw.data(), qsizetype(std::min<std::size_t>(raw.size(), 40)));
}

} // namespace

QString XlsxColumnName(int col) {
    QString name;
    // These letters have no zero, hence n - 1 at each step. Column 27: n = 28 gives "B", then n =
    // 27 / 26 = 1 gives "A", so the name is "AB". Column -1 gives an empty name.
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

bool ParseXlsxCellRef(QStringView ref, int& row, int& col) {
    const QStringView view = ref;
    struct Chars {
        QStringView v;
        qsizetype size() const { return v.size(); }
        char16_t operator[](std::size_t i) const { return v[qsizetype(i)].unicode(); }
    };
    return ParseRef(Chars{view}, row, col);
}

QStringList ParseXlsxSharedStrings(const QByteArray& bytes, const QString& part, const XlsxLimits& limits) {
    QStringList strings;
    XlsxXmlScanner xml(bytes, part);
    bool sawRoot = false;
    while (true) {
        const auto token = xml.Next();
        if (token == XlsxXmlScanner::EndDocument)
            break;
        if (token != XlsxXmlScanner::StartElement)
            continue;
        if (!sawRoot) {
            if (xml.Name() != "sst")
                throw XlsxError(QStringLiteral("The part %1 is not a shared-strings table").arg(part));
            sawRoot = true;
            continue;
        }
        // An empty string still adds an entry; leaving it out would shift the index of every later
        // string.
        if (xml.Name() == "si") {
            if (strings.size() >= limits.MaxSharedStrings)
                throw XlsxError(
                    QStringLiteral("The workbook holds more than %1 shared strings").arg(limits.MaxSharedStrings));
            strings.append(ReadRichText(xml));
        } else {
            xml.SkipElement();
        }
    }
    return strings;
}

// Cells are appended, so the caller passes a fresh sheet. After a throw the sheet may be partly
// filled and has no valid range; ReadFirstSheetFromBytes lets it go.
void XlsxSheetBuilder::Fill(XlsxSheet& sheet, const QString& name, const QByteArray& bytes, const QString& part,
                            const QStringList& sharedStrings, const XlsxLimits& limits) {
    sheet.FName = name;
    auto& cells = sheet.FCells;
    XlsxXmlScanner xml(bytes, part);
    bool sawRoot = false, inData = false, sorted = true;
    // row starts at -1 so that a first row without a number becomes row 0.
    int row = -1, nextCol = 0;
    qint64 textChars = 0;
    QString value;

    while (true) {
        const auto token = xml.Next();
        if (token == XlsxXmlScanner::EndDocument)
            break;
        if (token == XlsxXmlScanner::EndElement && xml.Name() == "sheetData")
            inData = false;
        if (token != XlsxXmlScanner::StartElement)
            continue;
        const std::string_view element = xml.Name();
        if (!sawRoot) {
            if (element != "worksheet")
                throw XlsxError(QStringLiteral("The part %1 is not a worksheet").arg(part));
            sawRoot = true;
            continue;
        }
        if (element == "sheetData") {
            inData = true;
            continue;
        }
        if (!inData)
            continue;
        if (element == "row") {
            std::string_view r;
            // A row without a number follows the one before it: after number 5 (index 4) it gets
            // index 5.
            if (!xml.RawAttribute("r", r) || r.empty()) {
                ++row;
            } else {
                const QString text = xml.Attribute("r");
                bool ok = false;
                const int number = text.toInt(&ok);
                if (!ok || number < 1 || number > kMaxRow)
                    throw XlsxError(QStringLiteral("The part %1 has a bad row number %2").arg(part, text.left(40)));
                row = number - 1;
            }
            if (row >= kMaxRow)
                throw XlsxError(QStringLiteral("The part %1 has more rows than a sheet holds").arg(part));
            // The row element is entered, not skipped, so that its cells arrive as the next
            // tokens.
            nextCol = 0;
            continue;
        }
        if (element != "c") {
            xml.SkipElement();
            continue;
        }

        XlsxCell cell;
        std::string_view ref;
        // A cell's own reference wins over the number of its row element. Without one, the cell
        // goes to the column after the previous cell: after C1, nextCol is 3, which is D.
        if (!xml.RawAttribute("r", ref) || ref.empty()) {
            cell.Row = row < 0 ? 0 : row;
            cell.Col = nextCol;
            if (cell.Col >= kMaxCol)
                throw XlsxError(QStringLiteral("The part %1 has more columns than a sheet holds").arg(part));
        } else if (!ParseRef(ref, cell.Row, cell.Col)) {
            throw XlsxError(QStringLiteral("The part %1 has a bad cell reference %2").arg(part, Printable(ref)));
        }
        // Set before the value is read, so a cell left out below for want of a value still takes
        // up its column.
        nextCol = cell.Col + 1;
        std::string_view type;
        xml.RawAttribute("t", type);

        value.resize(0);
        bool hasValue = false, hasInline = false;
        QString inlineText;
        int depth = 1;
        while (depth > 0) {
            switch (xml.Next()) {
            case XlsxXmlScanner::StartElement:
                if (depth > 1) {
                    ++depth;
                } else if (xml.Name() == "v") {
                    xml.ReadElementText(value);
                    hasValue = true;
                } else if (xml.Name() == "is") {
                    inlineText = ReadRichText(xml);
                    hasInline = true;
                } else {
                    xml.SkipElement();
                }
                break;
            case XlsxXmlScanner::EndElement:
                --depth;
                break;
            case XlsxXmlScanner::Text:
                break;
            case XlsxXmlScanner::EndDocument:
                xml.Fail("unexpected end of document");
            }
        }

        // The inline text was already decoded by ReadRichText; decoding it again would alter a
        // literal "_x0041_". The same type with only a v element falls through to the last branch.
        if (type == "inlineStr" && hasInline) {
            cell.Kind = XlsxCellKind::String;
            cell.Text = inlineText;
        } else if (!hasValue || (value.isEmpty() && type != "str")) {
            // An empty value is kept only for type "str": a formula whose result is empty text
            // stays a string cell.
            continue; // a styled cell, or a formula without a cached value
        } else if (type == "s") {
            bool ok = false;
            const qsizetype index = QStringView(value).trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= sharedStrings.size())
                throw XlsxError(
                    QStringLiteral("The part %1 refers to a missing shared string %2").arg(part, value.left(40)));
            cell.Kind = XlsxCellKind::String;
            cell.Text = sharedStrings.at(index);
            cell.SharedIndex = int(index);
        } else if (type == "b") {
            cell.Kind = XlsxCellKind::Boolean;
            cell.Number = QStringView(value).trimmed() == QLatin1String("1") ? 1.0 : 0.0;
            cell.Text = cell.Number != 0.0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == "e") {
            cell.Kind = XlsxCellKind::Error;
            cell.Text = value;
        } else if (type.empty() || type == "n") {
            bool ok = false;
            cell.Number = QStringView(value).trimmed().toDouble(&ok);
            if (!ok)
                throw XlsxError(
                    QStringLiteral("The part %1 holds a bad number in a cell: %2").arg(part, value.left(40)));
            cell.Kind = XlsxCellKind::Number;
            cell.Text = NumberText(cell.Number);
        } else { // "str" (a formula's text), "d" (ISO date text), "inlineStr" written with <v>
            cell.Kind = XlsxCellKind::String;
            cell.Text = DecodeEscapes(value);
        }

        if (qint64(cells.size()) >= limits.MaxCells)
            throw XlsxError(QStringLiteral("The sheet holds more than %1 cells").arg(limits.MaxCells));
        // Text counts for each cell as written, before repeated cells are merged. With the default
        // limit, a shared string of 1000 characters may be shown by 32000 cells; one more cell
        // throws.
        textChars += cell.Text.size();
        if (textChars > limits.MaxTextChars)
            throw XlsxError(QStringLiteral("文件中单元格的文字超过%1个字符，无法读取").arg(limits.MaxTextChars),
                            QStringLiteral("The cells of %1 show more than %2 characters of text (at row %3)")
                                .arg(part)
                                .arg(limits.MaxTextChars)
                                .arg(cell.Row + 1));
        if (!cells.empty()) {
            const XlsxCell& last = cells.back();
            // The column test is >= and not >, so that a repeated place also clears the flag and
            // goes through the merge below.
            if (last.Row > cell.Row || (last.Row == cell.Row && last.Col >= cell.Col))
                sorted = false;
        }
        cells.push_back(std::move(cell));
    }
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
            // The sort is stable, so of two cells at one place the later in the part comes second
            // and replaces the first: B2 "x", A1, B2 "y" ends as A1, B2 "y".
            if (!unique.empty() && unique.back().Row == c.Row && unique.back().Col == c.Col)
                unique.back() = std::move(c);
            else
                unique.push_back(std::move(c));
        }
        cells.swap(unique);
    }
    // Without cells the sheet keeps its default range, in which the last index lies before the
    // first.
    if (cells.empty())
        return;
    sheet.FFirstRow = cells.front().Row;
    sheet.FLastRow = cells.back().Row;
    // Rows come from the two ends of the ordered cells, but columns need a pass over all of them.
    // The start values lie outside the valid range, so the first cell replaces both: with C1 and
    // B2, FFirstCol goes 16384, 2, 1 and FLastCol goes -1, 2, 2.
    sheet.FFirstCol = kMaxCol;
    sheet.FLastCol = -1;
    for (const auto& c : cells) {
        sheet.FFirstCol = std::min(c.Col, sheet.FFirstCol);
        sheet.FLastCol = std::max(c.Col, sheet.FLastCol);
    }
}

} // namespace platform
