#pragma once

#include <QString>
#include <QStringList>

// The host's connection string split like the component library's delimited text: ";" and,
// outside double quotes, blanks separate items; a leading double quote groups an item, and a
// doubled double quote inside it stands for one.
QStringList SplitLumoSettingsText(const QString& text);
