#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Condition templates of the pickers: a program constant in the server's SQL dialect whose
// placeholders ("[user_name]") sit inside quoted literals. Typed values enter only escaped
// (LumoQueryUtils::EscapeLiteral), and all placeholders are replaced in one pass over the
// template, so a value that contains a placeholder name is taken literally and never expanded.
namespace LumoConditionTemplate {

using TPlaceholderValues = QList<QPair<QString, QString>>; // placeholder -> typed value

QString Fill(const QString& ATemplate, const TPlaceholderValues& AValues);

} // namespace LumoConditionTemplate
