#include "platform/xlsx/XlsxReader.h"

#include "platform/xlsx/XlsxZip.h"

#include <QFile>

namespace platform {

namespace {

constexpr int kEdgeSize = 1024;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The qualified name of the root element, and whether its start tag closes itself; false when
// the head holds no start tag.
bool RootElement(const QByteArray& head, QByteArray& name, bool& selfClosing) {
    qsizetype i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size()) {
        if (IsSpace(head[i])) {
            ++i;
            continue;
        }
        if (head[i] != '<')
            return false;
        if (head.mid(i, 2) == "<?" || head.mid(i, 4) == "<!--") {
            const QByteArray end = head.mid(i, 2) == "<?" ? "?>" : "-->";
            const qsizetype at = head.indexOf(end, i);
            if (at < 0)
                return false;
            i = at + end.size();
            continue;
        }
        qsizetype j = i + 1;
        while (j < head.size() && !IsSpace(head[j]) && head[j] != '>' && head[j] != '/')
            ++j;
        name = head.mid(i + 1, j - i - 1);
        const qsizetype close = head.indexOf('>', j);
        if (name.isEmpty() || close < 0)
            return false;
        selfClosing = head[close - 1] == '/';
        return true;
    }
    return false;
}

} // namespace

void XlsxReader::VerifyWorkbookFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw XlsxError(QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()));
    uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr;
    const QByteArray bytes =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(file.size()))
               : file.readAll();
    // Our own output: no bounds beyond what the machine holds.
    XlsxZip zip(bytes, XlsxLimits::Unbounded());
    bool sawWorkbook = false;
    zip.ForEachEntry(kEdgeSize, [&](const QString& name, const QByteArray& head, const QByteArray& tail) {
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            return;
        sawWorkbook = sawWorkbook || name == QLatin1String("xl/workbook.xml");
        QByteArray root;
        bool selfClosing = false;
        if (!RootElement(head, root, selfClosing))
            throw XlsxError(QStringLiteral("The part %1 has no root element").arg(name));
        const QByteArray end = tail.trimmed();
        if (!(selfClosing ? end.endsWith("/>") : end.endsWith("</" + root + ">")))
            throw XlsxError(QStringLiteral("The part %1 is incomplete").arg(name));
    });
    if (!sawWorkbook)
        throw XlsxError(QStringLiteral("The file is not an .xlsx workbook (no xl/workbook.xml)"));
}

} // namespace platform
