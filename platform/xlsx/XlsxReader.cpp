/*
 * Finds the first sheet of an .xlsx package and hands its parts to the sheet parser. Control goes
 * from the root relationships to the workbook part, from its first sheet element to a relationship
 * id, and through the workbook's own relationships to the worksheet part. The shared strings are
 * parsed before the sheet, because its cells refer to them by index. A missing workbook,
 * relationship or worksheet part ends the read with XlsxError; missing root relationships or
 * shared strings do not.
 */
#include "platform/xlsx/XlsxReader.h"

#include "platform/xlsx/XlsxFileRead.h"
#include "platform/xlsx/XlsxSheetParser.h"
#include "platform/xlsx/XlsxZip.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace platform {

namespace {

// Compared with the end of a relationship's type URI, so the namespace in front may differ. A
// search anywhere in the URI would not do: the usual type URIs hold "officeDocument" in the middle
// as well.
const QString kOfficeDocumentType = QStringLiteral("/officeDocument");
const QString kWorksheetType = QStringLiteral("/worksheet");
const QString kSharedStringsType = QStringLiteral("/sharedStrings");

struct Relationship {
    QString Id;
    QString Type;
    QString Target;
};

// Resolves a relationship target against the folder of the part that owns it.
QString ResolvePart(const QString& baseFolder, const QString& target) {
    // baseFolder is empty or ends in a slash, as FolderOf gives it. From "xl/", the target
    // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml"; "/xl/styles.xml" ignores the
    // folder and loses its slash, giving "xl/styles.xml".
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : baseFolder + target;
    QStringList out;
    for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            // A step above the root is dropped: "xl/../../a.xml" becomes "a.xml".
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.append(segment);
    }
    return out.join(QLatin1Char('/'));
}

QString FolderOf(const QString& part) {
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// For "xl/workbook.xml" this gives "xl/_rels/workbook.xml.rels". Without a slash lastIndexOf
// returns -1, so left(0) is empty, mid(0) is the whole name, and the result starts with "_rels/".
QString RelsPathOf(const QString& part) {
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

std::vector<Relationship> ReadRelationships(const QByteArray& xml, const QString& part) {
    std::vector<Relationship> rels;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        // A DTD can declare entities that expand to far more text than the part holds, so it is
        // refused as soon as it is met.
        if (token == QXmlStreamReader::DTD)
            throw XlsxError(QStringLiteral("The part %1 declares a DTD").arg(part));
        if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("Relationship")) {
            const auto attrs = reader.attributes();
            rels.push_back({attrs.value(QLatin1String("Id")).toString(), attrs.value(QLatin1String("Type")).toString(),
                            attrs.value(QLatin1String("Target")).toString()});
            if (rels.size() > 100000)
                throw XlsxError(QStringLiteral("The part %1 holds too many relationships").arg(part));
        }
    }
    // atEnd() is also true after an error, so only this check tells a broken or cut part from a
    // complete one.
    if (reader.hasError())
        throw XlsxError(QStringLiteral("The part %1 is not well-formed XML: %2").arg(part, reader.errorString()));
    return rels;
}

// Gives the first match in file order. The pointer goes into rels, so the vector must outlive it
// and stay unchanged.
const Relationship* FindByType(const std::vector<Relationship>& rels, const QString& typeSuffix) {
    for (const auto& r : rels)
        if (r.Type.endsWith(typeSuffix))
            return &r;
    return nullptr;
}

struct FirstSheetRef {
    QString Name;
    QString RelId;
};

FirstSheetRef ReadFirstSheetRef(const QByteArray& xml, const QString& part) {
    QXmlStreamReader reader(xml);
    bool sawWorkbook = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD)
            throw XlsxError(QStringLiteral("The part %1 declares a DTD").arg(part));
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("workbook"))
            sawWorkbook = true;
        if (reader.name() == QLatin1String("sheet") && sawWorkbook) {
            FirstSheetRef ref;
            for (const auto& attr : reader.attributes()) {
                // The sheet's name has no namespace while its relationship id has one. Testing for
                // any namespace, not for a prefix or a fixed URI, keeps the id apart from plain
                // attributes however the file spells the prefix.
                if (attr.name() == QLatin1String("name") && attr.namespaceUri().isEmpty())
                    ref.Name = attr.value().toString();
                else if (attr.name() == QLatin1String("id") && !attr.namespaceUri().isEmpty())
                    ref.RelId = attr.value().toString();
            }
            if (ref.RelId.isEmpty())
                throw XlsxError(QStringLiteral("The first sheet of the workbook has no relationship id"));
            return ref;
        }
    }
    if (reader.hasError())
        throw XlsxError(QStringLiteral("The part %1 is not well-formed XML: %2").arg(part, reader.errorString()));
    if (!sawWorkbook)
        throw XlsxError(QStringLiteral("The file is not an .xlsx workbook (%1 is not a workbook part)").arg(part));
    throw XlsxError(QStringLiteral("The workbook has no sheet"));
}

} // namespace

XlsxError::XlsxError(QString detail)
    : Exception(QStringLiteral("文件不是有效的Excel工作簿（.xlsx），无法读取")), FDetail(std::move(detail)) {}

// Binary search by row, then column; it relies on the order that Fill leaves. lower_bound gives
// the first cell at or after the place, so with A1 and C1 stored a search for B1 lands on C1, and
// the last comparison turns that into nullptr.
const XlsxCell* XlsxSheet::Cell(int row, int col) const {
    const auto it =
        std::lower_bound(FCells.begin(), FCells.end(), std::pair(row, col), [](const XlsxCell& c, const auto& key) {
            return c.Row < key.first || (c.Row == key.first && c.Col < key.second);
        });
    return it != FCells.end() && it->Row == row && it->Col == col ? &*it : nullptr;
}

// An empty result may also come from a stored cell with empty text, such as a formula that gave an
// empty string; Cell tells the two apart.
QString XlsxSheet::Text(int row, int col) const {
    const XlsxCell* cell = Cell(row, col);
    return cell ? cell->Text : QString();
}

XlsxSheet XlsxReader::ReadFirstSheet(const QString& fileName, const XlsxLimits& limits) {
    return ReadFirstSheetFromBytes(ReadRegularFile(fileName, limits.MaxFileSize), limits);
}

XlsxSheet XlsxReader::ReadFirstSheetFromBytes(const QByteArray& bytes, const XlsxLimits& limits) {
    XlsxZip zip(bytes, limits);

    // The usual place, kept when the root relationships are absent or name no office document.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (zip.Contains(QStringLiteral("_rels/.rels"))) {
        const auto rootRels = ReadRelationships(zip.Read(QStringLiteral("_rels/.rels")), QStringLiteral("_rels/.rels"));
        if (const Relationship* doc = FindByType(rootRels, kOfficeDocumentType))
            workbookPart = ResolvePart(QString(), doc->Target);
    }
    if (!zip.Contains(workbookPart))
        throw XlsxError(QStringLiteral("The file is not an .xlsx workbook (no %1)").arg(workbookPart));
    const FirstSheetRef first = ReadFirstSheetRef(zip.Read(workbookPart), workbookPart);

    const QString relsPart = RelsPathOf(workbookPart);
    if (!zip.Contains(relsPart))
        throw XlsxError(QStringLiteral("The workbook has no relationships part %1").arg(relsPart));
    const auto rels = ReadRelationships(zip.Read(relsPart), relsPart);
    const QString folder = FolderOf(workbookPart);

    const Relationship* sheetRel = nullptr;
    // The loop does not stop at a match, so with a repeated Id the last relationship wins.
    for (const auto& r : rels)
        if (r.Id == first.RelId)
            sheetRel = &r;
    if (!sheetRel)
        throw XlsxError(QStringLiteral("The first sheet's relationship %1 is missing").arg(first.RelId));
    // A chart sheet (or a dialog or macro sheet) is a workbook all right, but its first sheet has
    // no cells to read: the user must be told that, not that the file is no workbook.
    if (!sheetRel->Type.endsWith(kWorksheetType))
        throw XlsxError(
            (sheetRel->Type.endsWith(QLatin1String("/chartsheet"))
                 ? QStringLiteral("工作簿的第一个工作表“%1”是图表，不含单元格，无法读取")
                 : QStringLiteral("工作簿的第一个工作表“%1”不含单元格，无法读取"))
                .arg(first.Name),
            QStringLiteral("The first sheet \"%1\" is not a worksheet (%2)").arg(first.Name, sheetRel->Type));
    const QString sheetPart = ResolvePart(folder, sheetRel->Target);

    QStringList sharedStrings;
    QString sharedPart;
    // The relationship is asked first and the usual file name is the fallback. A workbook without
    // the part is accepted with an empty list; a cell that then refers to a shared string makes
    // Fill throw.
    if (const Relationship* sst = FindByType(rels, kSharedStringsType))
        sharedPart = ResolvePart(folder, sst->Target);
    else if (zip.Contains(folder + QStringLiteral("sharedStrings.xml")))
        sharedPart = folder + QStringLiteral("sharedStrings.xml");
    if (!sharedPart.isEmpty() && zip.Contains(sharedPart))
        sharedStrings = ParseXlsxSharedStrings(zip.Read(sharedPart), sharedPart, limits);

    if (!zip.Contains(sheetPart))
        throw XlsxError(QStringLiteral("The workbook has no part %1").arg(sheetPart));
    XlsxSheet sheet;
    XlsxSheetBuilder::Fill(sheet, first.Name, zip.Read(sheetPart), sheetPart, sharedStrings, limits);
    return sheet;
}

} // namespace platform
