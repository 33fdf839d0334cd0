#include "platform/xlsx/XlsxReader.h"

#include "platform/xlsx/XlsxSheetParser.h"
#include "platform/xlsx/XlsxXmlScanner.h"
#include "platform/xlsx/XlsxZip.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

bool EndsName(char c) { return c == '>' || c == '/' || IsSpace(c); }

// Follows one kind of element through a part handed over in chunks (the rows of a worksheet, the
// strings of a shared-strings table): counts the complete elements holding a value tag (<v> or
// <is>), keeps the last of them, and gives each complete element's bytes to a sink if one is set.
// Only the element being read stays in memory. Tags are found by their names alone, which holds
// for the parts our writer produces.
class ElementTracker {
public:
    using Sink = std::function<void(std::string_view element, bool hasValue)>;
    explicit ElementTracker(std::string_view name, Sink sink = {})
        : FName(name), FClose("</" + std::string(name)), FSink(std::move(sink)) {}

    void Feed(const char* data, int size) {
        FBuf.append(data, std::size_t(size));
        const char* b = FBuf.data();
        const std::size_t n = FBuf.size();
        const std::size_t nameSize = FName.size();
        std::size_t i = FScan;
        while (i < n) {
            if (FOpen != kNone && FHasValue) {
                // Known to hold a value: only where it ends matters.
                const std::size_t at = FindClose(b, i, n);
                if (at == kNone) {
                    i = std::max(i, n - std::min(n, FClose.size() - 1));
                    break;
                }
                if (n - at < nameSize + 3) {
                    i = at;
                    break;
                }
                const char after = b[at + nameSize + 2];
                if (after != '>' && !IsSpace(after)) {
                    i = at + 1;
                    continue;
                }
                if (!Close(b, n, at, i))
                    break;
                continue;
            }
            const void* lt = std::memchr(b + i, '<', n - i);
            if (!lt) {
                i = n;
                break;
            }
            const std::size_t at = std::size_t(static_cast<const char*>(lt) - b);
            if (n - at < nameSize + 3) {
                i = at; // the tag goes on in the next chunk
                break;
            }
            const char* t = b + at + 1;
            if (FOpen == kNone) {
                if (t[0] == FName[0] && std::memcmp(t, FName.data(), nameSize) == 0 && EndsName(t[nameSize])) {
                    const void* gt = std::memchr(t, '>', n - at - 1);
                    if (!gt) {
                        i = at;
                        break;
                    }
                    const std::size_t close = std::size_t(static_cast<const char*>(gt) - b);
                    if (b[close - 1] == '/') {
                        Complete(b, at, close + 1 - at, false);
                        i = close + 1;
                        continue;
                    }
                    FOpen = at;
                    FHasValue = false;
                    i = close + 1;
                    continue;
                }
            } else if (t[0] == '/' && t[1] == FName[0] && std::memcmp(t + 1, FName.data(), nameSize) == 0 &&
                       (t[nameSize + 1] == '>' || IsSpace(t[nameSize + 1]))) {
                if (!Close(b, n, at, i))
                    break;
                continue;
            } else if ((t[0] == 'v' && EndsName(t[1])) || (t[0] == 'i' && t[1] == 's' && EndsName(t[2]))) {
                FHasValue = true;
            }
            i = at + 1;
        }
        // The last valued element read from this chunk is kept (one copy a chunk, not one an
        // element); then the open element and an unfinished tag stay and the rest is dropped.
        if (FLastSize > 0) {
            FLast.assign(b + FLastAt, FLastSize);
            FLastSize = 0;
        }
        const std::size_t keep = FOpen == kNone ? i : std::min(FOpen, i);
        FBuf.erase(0, keep);
        FScan = i - keep;
        if (FOpen != kNone)
            FOpen -= keep;
    }

    // Whether the part ended inside an element.
    bool Open() const { return FOpen != kNone; }
    qint64 Valued() const { return FValued; }
    const std::string& LastValued() const { return FLast; }

private:
    static constexpr std::size_t kNone = std::size_t(-1);

    // Where the next closing tag's "</name" begins at or after `from`, or kNone. The name's last
    // letter is what is searched for: far rarer in a sheet than "<", so the search runs at the
    // speed of memchr rather than stopping at every tag.
    std::size_t FindClose(const char* b, std::size_t from, std::size_t n) const {
        const std::size_t size = FClose.size();
        const char last = FClose.back();
        for (std::size_t k = from + size - 1; k < n; ++k) {
            const void* hit = std::memchr(b + k, last, n - k);
            if (!hit)
                return kNone;
            k = std::size_t(static_cast<const char*>(hit) - b);
            if (std::memcmp(b + k + 1 - size, FClose.data(), size - 1) == 0)
                return k + 1 - size;
        }
        return kNone;
    }

    // The open element ends with the closing tag at `at`; false when its ">" is still to come.
    bool Close(const char* b, std::size_t n, std::size_t at, std::size_t& i) {
        const void* gt = std::memchr(b + at, '>', n - at);
        if (!gt) {
            i = at;
            return false;
        }
        const std::size_t close = std::size_t(static_cast<const char*>(gt) - b);
        Complete(b, FOpen, close + 1 - FOpen, FHasValue);
        FOpen = kNone;
        i = close + 1;
        return true;
    }

    void Complete(const char* b, std::size_t at, std::size_t size, bool hasValue) {
        if (hasValue) {
            ++FValued;
            FLastAt = at;
            FLastSize = size;
        }
        if (FSink)
            FSink(std::string_view(b + at, size), hasValue);
    }

    std::string_view FName;
    std::string FClose; // "</" and the name
    Sink FSink;
    std::string FBuf;
    std::size_t FScan = 0;
    std::size_t FOpen = kNone; // where the open element starts in FBuf
    bool FHasValue = false;
    qint64 FValued = 0;
    std::string FLast;
    std::size_t FLastAt = 0, FLastSize = 0; // the last valued element of the chunk being read
};

bool IsWorksheetPart(const QString& name) {
    return name.startsWith(QLatin1String("xl/worksheets/")) && name.endsWith(QLatin1String(".xml")) &&
           !name.contains(QLatin1String("/_rels/"));
}

const QString kSharedPart = QStringLiteral("xl/sharedStrings.xml");

bool IsSharedStringsPart(const QString& name) { return name == kSharedPart; }

QByteArray Wrapped(const char* open, std::string_view element, const char* close) {
    QByteArray xml(open);
    xml.append(element.data(), qsizetype(element.size()));
    xml.append(close);
    return xml;
}

// The shared-string indices the cells of a row refer to.
std::vector<qint64> SharedIndices(const QByteArray& sheetXml, const QString& part) {
    std::vector<qint64> indices;
    XlsxXmlScanner xml(sheetXml, part);
    bool shared = false;
    for (auto token = xml.Next(); token != XlsxXmlScanner::EndDocument; token = xml.Next()) {
        if (token != XlsxXmlScanner::StartElement)
            continue;
        if (xml.Name() == "c") {
            std::string_view type;
            shared = xml.RawAttribute("t", type) && type == "s";
        } else if (xml.Name() == "v" && shared) {
            QString value;
            xml.ReadElementText(value);
            bool ok = false;
            const qint64 index = QStringView(value).trimmed().toLongLong(&ok);
            if (ok && index >= 0)
                indices.push_back(index);
        }
    }
    return indices;
}

struct SheetTrack {
    XlsxWrittenSheet Sheet;
    std::string LastRow;
    std::vector<qint64> Shared;
};

// Our own output, read in place: the file is mapped when it can be.
class WrittenFile {
public:
    explicit WrittenFile(const QString& fileName) : FFile(fileName) {
        if (!FFile.open(QIODevice::ReadOnly))
            throw XlsxError(QStringLiteral("Cannot open %1: %2").arg(fileName, FFile.errorString()));
        uchar* mapped = FFile.size() > 0 ? FFile.map(0, FFile.size()) : nullptr;
        FBytes = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(FFile.size()))
                        : FFile.readAll();
    }
    const QByteArray& Bytes() const { return FBytes; }

private:
    QFile FFile;
    QByteArray FBytes;
};

// An XML part (or relationships part) must begin with a root element and end by closing it.
void CheckPartEdges(const XlsxZip::Entry& entry) {
    if (!entry.Name.endsWith(QLatin1String(".xml")) && !entry.Name.endsWith(QLatin1String(".rels")))
        return;
    QByteArray root;
    bool selfClosing = false;
    if (!RootElement(entry.Head, root, selfClosing))
        throw XlsxError(QStringLiteral("The part %1 has no root element").arg(entry.Name));
    const QByteArray end = entry.Tail.trimmed();
    if (!(selfClosing ? end.endsWith("/>") : end.endsWith("</" + root + ">")))
        throw XlsxError(QStringLiteral("The part %1 is incomplete").arg(entry.Name));
}

const QString kWorkbookPart = QStringLiteral("xl/workbook.xml");

} // namespace

std::vector<XlsxWrittenSheet> XlsxReader::VerifyWorkbookFile(const QString& fileName) {
    const WrittenFile file(fileName);
    // Our own output: no bounds beyond what the machine holds.
    XlsxZip zip(file.Bytes(), XlsxLimits::Unbounded());
    bool sawWorkbook = false;
    std::vector<SheetTrack> sheets;
    std::map<qint64, std::optional<QString>> wanted; // shared strings the last rows refer to, once found
    qint64 sharedCount = 0;
    bool sawShared = false;
    std::unique_ptr<ElementTracker> tracker;
    const auto chunk = [&](const QString& name, const char* data, int size) {
        if (!tracker) {
            if (IsWorksheetPart(name)) {
                sheets.push_back({});
                sheets.back().Sheet.Part = name;
                tracker = std::make_unique<ElementTracker>("row");
            } else if (IsSharedStringsPart(name)) {
                sawShared = true;
                tracker = std::make_unique<ElementTracker>("si", [&](std::string_view si, bool) {
                    const auto it = wanted.find(sharedCount++);
                    if (it == wanted.end())
                        return;
                    const QStringList one =
                        ParseXlsxSharedStrings(Wrapped("<sst>", si, "</sst>"), kSharedPart, XlsxLimits::Unbounded());
                    it->second = one.value(0);
                });
            } else {
                return;
            }
        }
        tracker->Feed(data, size);
    };
    zip.ForEachEntry(
        kEdgeSize,
        [&](const XlsxZip::Entry& entry) {
            const QString& name = entry.Name;
            const bool tracked = tracker != nullptr;
            if (tracker && tracker->Open())
                throw XlsxError(QStringLiteral("The part %1 is incomplete").arg(name));
            if (tracked && IsWorksheetPart(name)) {
                SheetTrack& track = sheets.back();
                track.Sheet.RowsWithValues = tracker->Valued();
                track.LastRow = tracker->LastValued();
                track.Shared =
                    SharedIndices(Wrapped("<worksheet><sheetData>", track.LastRow, "</sheetData></worksheet>"), name);
                for (const qint64 index : track.Shared)
                    wanted.emplace(index, std::nullopt);
            }
            tracker.reset();
            sawWorkbook = sawWorkbook || name == kWorkbookPart;
            CheckPartEdges(entry);
        },
        chunk);
    if (!sawWorkbook)
        throw XlsxError(QStringLiteral("The file is not an .xlsx workbook (no xl/workbook.xml)"));

    // The strings the last rows name. Our writer packs the table after the sheets, so they were
    // caught on the way; otherwise the table is read once more.
    const bool missing = std::any_of(wanted.begin(), wanted.end(), [](const auto& w) { return !w.second; });
    if (missing && sawShared) {
        const QStringList all = ParseXlsxSharedStrings(zip.Read(kSharedPart), kSharedPart, XlsxLimits::Unbounded());
        for (auto& [index, text] : wanted)
            if (index < all.size())
                text = all.at(qsizetype(index));
    }
    QStringList shared;
    if (!wanted.empty()) {
        shared.resize(qsizetype(wanted.rbegin()->first + 1));
        for (const auto& [index, text] : wanted)
            if (text)
                shared[qsizetype(index)] = *text;
    }
    std::vector<XlsxWrittenSheet> out;
    for (SheetTrack& track : sheets) {
        if (!track.LastRow.empty())
            XlsxSheetBuilder::Fill(track.Sheet.LastRow, QString(),
                                   Wrapped("<worksheet><sheetData>", track.LastRow, "</sheetData></worksheet>"),
                                   track.Sheet.Part, shared, XlsxLimits::Unbounded());
        out.push_back(std::move(track.Sheet));
    }
    return out;
}

XlsxGlancedPart XlsxReader::GlanceWorkbookFile(const QString& fileName, const QString& part, int headSize) {
    const WrittenFile file(fileName);
    XlsxZip zip(file.Bytes(), XlsxLimits::Unbounded());
    bool sawWorkbook = false;
    std::optional<XlsxGlancedPart> glanced;
    zip.ForEachEntry(
        kEdgeSize,
        [&](const XlsxZip::Entry& entry) {
            if (!entry.Whole) {
                glanced = XlsxGlancedPart{entry.Size, entry.Head};
                return;
            }
            sawWorkbook = sawWorkbook || entry.Name == kWorkbookPart;
            CheckPartEdges(entry);
        },
        {}, part, headSize);
    if (!sawWorkbook)
        throw XlsxError(QStringLiteral("The file is not an .xlsx workbook (no xl/workbook.xml)"));
    if (!glanced)
        throw XlsxError(QStringLiteral("The workbook has no part %1").arg(part));
    return *glanced;
}

} // namespace platform
