/*
 * Fills a template by scanning it once from left to right, copying either an escaped value or a
 * single character at each position.
 */
#include "modules/pickers/LumoConditionTemplate.h"

#include "core/transport/query/LumoQueryUtils.h"

namespace LumoConditionTemplate {

QString Fill(const QString& ATemplate, const TPlaceholderValues& AValues) {
    // Values are escaped once, before the scan. An empty placeholder is dropped because it would
    // match everywhere without advancing the position.
    QList<QPair<QString, QString>> escaped;
    escaped.reserve(AValues.size());
    for (const auto& [placeholder, value] : AValues) {
        if (!placeholder.isEmpty())
            escaped.append({placeholder, LumoQueryUtils::EscapeLiteral(value)});
    }
    QString result;
    result.reserve(ATemplate.size());
    qsizetype pos = 0;
    while (pos < ATemplate.size()) {
        bool replaced = false;
        // The first match in list order wins, so a placeholder that begins another one must come
        // after it.
        for (const auto& [placeholder, value] : escaped) {
            if (QStringView(ATemplate).mid(pos).startsWith(placeholder)) {
                result += value;
                pos += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            result += ATemplate.at(pos);
            ++pos;
        }
    }
    return result;
}

} // namespace LumoConditionTemplate
