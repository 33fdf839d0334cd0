/*
 * Keeps an INI file in memory as raw lines, looks values up in them and edits them in place.
 * Load() comes first; later calls work on FLines, and changes reach the disk with Save(). A
 * look-up finds the section's header line, takes the lines up to the next header as its body, and
 * compares names there without regard to case. Lines are parsed again at each look-up, so an edit
 * leaves no index to update. Escape and Unescape turn a value into one line of text and back.
 */
#include "platform/settings/RegistryFile.h"

#include "platform/eventlog/EventLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

namespace platform::detail {

namespace {

bool IsComment(const QString& trimmed) { return trimmed.startsWith(';') || trimmed.startsWith('#'); }

// The section of a header line "[name]", or nothing.
std::optional<QString> HeaderName(const QString& line) {
    const QString trimmed = line.trimmed();
    // The inner text is trimmed too: "[ General ]" names "General", and "[]" is a header with an
    // empty name.
    if (trimmed.size() >= 2 && trimmed.startsWith('[') && trimmed.endsWith(']')) {
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    }
    return std::nullopt;
}

// The name of a value line "name=value", or nothing for blanks, comments and headers.
std::optional<QString> LineName(const QString& line) {
    const QString trimmed = line.trimmed();
    const qsizetype eq = trimmed.indexOf('=');
    // eq is -1 without a "=" and 0 when the name before it is empty; neither is a value line.
    if (trimmed.isEmpty() || IsComment(trimmed) || HeaderName(line) || eq <= 0) {
        return std::nullopt;
    }
    return trimmed.left(eq).trimmed();
}

QString Escape(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    // Blanks at either end would be lost to the trim in Unescape, and an opening quote could pass
    // for a wrapper, so such a value is quoted. Quotes inside need no escape, as Unescape takes
    // off just the outer pair.
    const bool needsQuotes = out != out.trimmed() || out.startsWith('"');
    return needsQuotes ? '"' + out + '"' : out;
}

QString Unescape(QString text) {
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"')) {
        text = text.mid(1, text.size() - 2);
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone backslash at the end is kept, and so is an unknown escape below: a hand-written
        // C:\Data reads back unchanged.
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        default:
            out += c;
            out += next; // not an escape: kept as written
        }
    }
    return out;
}

} // namespace

void RegistryFile::ReportTooLarge(const QString& path, qint64 size) {
    // Every read of a store loads its file again: one line for each file and size, not one a read.
    static QMutex lock;
    static QSet<QString> reported;
    const QString what = QStringLiteral("%1|%2").arg(path).arg(size);
    {
        // Covers just the set; the event log is written after the lock is released.
        QMutexLocker guard(&lock);
        if (reported.contains(what)) {
            return;
        }
        reported.insert(what);
    }
    eventlog::Write(QStringLiteral("Settings file %1 not read: it holds %2 bytes, more than the %3 a settings file "
                                   "may hold; its values are left at their defaults")
                        .arg(path)
                        .arg(size)
                        .arg(kMaxFileBytes));
}

RegistryFile::RegistryFile(QString path) : FPath(std::move(path)) {}

bool RegistryFile::Load() {
    FLines.clear();
    FEndsWithNewline = true;
    FCrLf = false;
    QFile file(FPath);
    // No file is an empty store, not a failure, so the first write can create it.
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Never more than the bound is read, also from a file that grows meanwhile.
    const QByteArray data = file.read(kMaxFileBytes + 1);
    // The one byte read beyond the bound tells a file that is too large from one that is exactly
    // full.
    if (data.size() > kMaxFileBytes) {
        ReportTooLarge(FPath, file.size());
        return false;
    }
    if (data.isEmpty()) {
        return true;
    }
    FEndsWithNewline = data.endsWith('\n');
    FLines = data.split('\n');
    // The first line decides the ending for new lines. The "\r" stays part of the stored lines;
    // parsing trims it off.
    FCrLf = FLines.first().endsWith('\r');
    // "a\nb\n" splits into "a", "b" and an empty piece. The piece is dropped, and FEndsWithNewline
    // lets Save() put the last "\n" back.
    if (FEndsWithNewline) {
        FLines.removeLast();
    }
    return true;
}

bool RegistryFile::Save() const {
    if (!QDir().mkpath(QFileInfo(FPath).absolutePath())) {
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed write
    // leaves the old store in place.
    QSaveFile file(FPath);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // Lines nobody changed go back as they came, byte for byte (a line ending, text that is not
    // UTF-8, a hand-written comment).
    QByteArray data = FLines.join('\n');
    if (!FLines.isEmpty() && FEndsWithNewline) {
        data += '\n';
    }
    return file.write(data) == data.size() && file.commit();
}

// For parsing only: bytes that are not UTF-8 are altered by the decoding, so Save() works from
// FLines.
QString RegistryFile::Text(int line) const { return QString::fromUtf8(FLines[line]); }

std::optional<QString> RegistryFile::Value(const QString& section, const QString& name) const {
    const int header = FindSection(section);
    const int line = header < 0 ? -1 : FindValue(header, name);
    if (line < 0) {
        return std::nullopt;
    }
    const QString text = Text(line);
    return Unescape(text.mid(text.indexOf('=') + 1));
}

// An empty section stands for the lines before the first header, which Value() cannot reach. Names
// found twice are listed twice, in file order.
QList<std::pair<QString, QString>> RegistryFile::Values(const QString& section) const {
    QList<std::pair<QString, QString>> values;
    int first = 0;
    if (!section.isEmpty()) {
        first = FindSection(section);
        if (first < 0) {
            return values;
        }
        ++first;
    }
    for (int i = first; i < FLines.size(); ++i) {
        const QString text = Text(i);
        if (HeaderName(text)) {
            break;
        }
        if (const auto name = LineName(text)) {
            values.append({*name, Unescape(text.mid(text.indexOf('=') + 1))});
        }
    }
    return values;
}

// Callers must have checked section and name with UsableSection and UsableName; here they are
// written as given.
void RegistryFile::SetValue(const QString& section, const QString& name, const QString& value) {
    // New lines end as the file's lines do ("\r\n" in a file written on Windows).
    const QByteArray ending = FCrLf ? QByteArray("\r") : QByteArray();
    const QByteArray line = (name + '=' + Escape(value)).toUtf8() + ending;
    int header = FindSection(section);
    if (header < 0) {
        if (!FLines.isEmpty() && !FLines.last().trimmed().isEmpty()) {
            FLines << ending;
        }
        FLines << ('[' + section + ']').toUtf8() + ending << line;
        FEndsWithNewline = true;
        return;
    }
    const int existing = FindValue(header, name);
    if (existing >= 0) {
        FLines[existing] = line;
        return;
    }
    // After the section's last value, before any blank lines or comments that follow it.
    int at = header + 1;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (LineName(Text(i))) {
            at = i + 1;
        }
    }
    if (at == FLines.size()) {
        FEndsWithNewline = true;
    }
    FLines.insert(at, line);
}

void RegistryFile::RemoveValue(const QString& section, const QString& name) {
    const int header = FindSection(section);
    const int line = header < 0 ? -1 : FindValue(header, name);
    if (line >= 0) {
        FLines.removeAt(line);
    }
}

void RegistryFile::RemoveSection(const QString& section) {
    // The trailing backslash keeps "A\BC" when "A\B" is removed.
    const QString below = section + '\\';
    for (int i = 0; i < FLines.size();) {
        const auto header = HeaderName(Text(i));
        if (header &&
            (header->compare(section, Qt::CaseInsensitive) == 0 || header->startsWith(below, Qt::CaseInsensitive))) {
            // i stays put, as the next header has moved up to it; the scan runs on to the file's
            // end, so a repeated section goes too.
            FLines.erase(FLines.begin() + i, FLines.begin() + SectionEnd(i));
        } else {
            ++i;
        }
    }
}

// Accepts just names that come back unchanged from HeaderName; a line break would split the header
// in two.
bool RegistryFile::UsableSection(const QString& section) {
    if (section.isEmpty() || section != section.trimmed()) {
        return false;
    }
    for (QChar c : section) {
        if (c.unicode() < 0x20 || c == '[' || c == ']') {
            return false;
        }
    }
    return true;
}

bool RegistryFile::UsableName(const QString& name) {
    // A name that starts like a header or a comment could be written but not found again, as
    // LineName skips such lines.
    if (name.isEmpty() || name != name.trimmed() || name.startsWith('[') || IsComment(name)) {
        return false;
    }
    for (QChar c : name) {
        // With "=" allowed, "a=b" would be read back as the name "a".
        if (c.unicode() < 0x20 || c == '=') {
            return false;
        }
    }
    return true;
}

int RegistryFile::FindSection(const QString& section) const {
    for (int i = 0; i < FLines.size(); ++i) {
        const auto header = HeaderName(Text(i));
        if (header && header->compare(section, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// Gives the index just past the section: the next header's, or FLines.size() for the last section.
int RegistryFile::SectionEnd(int header) const {
    int end = header + 1;
    while (end < FLines.size() && !HeaderName(Text(end))) {
        ++end;
    }
    return end;
}

// Needs a valid header index; callers test FindSection's -1 first. The first matching line wins.
int RegistryFile::FindValue(int header, const QString& name) const {
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const auto lineName = LineName(Text(i));
        if (lineName && lineName->compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace platform::detail
