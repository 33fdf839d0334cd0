#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace platform::detail {

// One registry store kept as a text file in INI form, one section per key path:
//
//   [SOFTWARE\Orvidex\Lumo\2.0]
//   User=alice
//   Login=dword:00000001
//   @=the key's default value
//
// Lines starting with ";" or "#" are comments and survive rewrites. Sections and names are
// matched without regard to case. In values "\\", "\n", "\r" and "\t" are escapes, and a value
// in double quotes keeps its outer blanks. The whole file is read for each operation and
// replaced atomically on each write, so no state is kept between calls; a write changes only
// the lines it sets or removes, every other byte of the file stays as it was (also text that is
// not UTF-8). A file larger than kMaxFileBytes is not read at all.
class RegistryFile {
public:
    // A settings file holds a few kilobytes; a larger one is damaged or filled by something else.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    explicit RegistryFile(QString path);

    // False when the file exists but cannot be read, or is larger than kMaxFileBytes (the event
    // log says so, once for each file and size).
    bool Load();
    // Writes the file (creating its folder); False when that fails.
    bool Save() const;

    std::optional<QString> Value(const QString& section, const QString& name) const;
    // Every name and value of a section in file order; the empty section is the lines before
    // the first header.
    QList<std::pair<QString, QString>> Values(const QString& section) const;
    void SetValue(const QString& section, const QString& name, const QString& value);
    void RemoveValue(const QString& section, const QString& name);
    // Removes the section and every section below it ("section\...").
    void RemoveSection(const QString& section);

    static bool UsableSection(const QString& section);
    static bool UsableName(const QString& name);

private:
    // Index of the header line of a section, or -1.
    int FindSection(const QString& section) const;
    // One past the last line that belongs to the section starting at `header`.
    int SectionEnd(int header) const;
    // Index of the value line of `name` inside the section starting at `header`, or -1.
    int FindValue(int header, const QString& name) const;

    // The text of a line (bytes that are not UTF-8 read as U+FFFD; the line itself keeps them).
    QString Text(int line) const;
    static void ReportTooLarge(const QString& path, qint64 size);

    QString FPath;
    QList<QByteArray> FLines; // as they are in the file, without their "\n"
    bool FEndsWithNewline = true;
    bool FCrLf = false; // the file's lines end in "\r\n"
};

} // namespace platform::detail
