#pragma once

#include <QList>
#include <QString>

#include <utility>

// The name=value lines of one section of an INI file, read the way the platform's profile
// functions read them: section and names without regard to case, blanks around names and values
// dropped, one pair of enclosing double quotes removed, lines starting with ";" ignored, no
// escapes. The first occurrence of a name counts.
class TLumoIniSection {
public:
    // An unreadable file or a missing section gives an empty section.
    static TLumoIniSection Read(const QString& AFileName, const QString& ASection);
    static TLumoIniSection Parse(const QString& AText, const QString& ASection);

    QString Value(const QString& AName, const QString& ADefault = {}) const;
    bool Contains(const QString& AName) const;

private:
    const QString* Find(const QString& AName) const;

    QList<std::pair<QString, QString>> FValues;
};
