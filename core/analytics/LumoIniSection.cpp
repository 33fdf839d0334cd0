#include "core/analytics/LumoIniSection.h"

#include <QFile>
#include <QStringList>

TLumoIniSection TLumoIniSection::Read(const QString& AFileName, const QString& ASection) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Parse(QString::fromLocal8Bit(file.readAll()), ASection);
}

TLumoIniSection TLumoIniSection::Parse(const QString& AText, const QString& ASection) {
    TLumoIniSection result;
    bool inSection = false;
    const QStringList lines = AText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            inSection = name.compare(ASection, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inSection || equals <= 0)
            continue;
        const QString name = line.left(equals).trimmed();
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        if (!result.Contains(name))
            result.FValues.append({name, value});
    }
    return result;
}

const QString* TLumoIniSection::Find(const QString& AName) const {
    for (const auto& [name, value] : FValues) {
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

QString TLumoIniSection::Value(const QString& AName, const QString& ADefault) const {
    const QString* value = Find(AName);
    return value ? *value : ADefault;
}

bool TLumoIniSection::Contains(const QString& AName) const { return Find(AName) != nullptr; }
