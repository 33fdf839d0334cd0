#pragma once

#include <QString>

class QWidget;

// Open and save dialogs. The filter is written "description|patterns|description|patterns", as
// in "Excel files (*.xlsx)|*.xlsx". Both answer true with the chosen name when the user confirms.
// The open dialog clears fileName first and wants an existing file; the save dialog starts with
// fileName, asks before overwriting and leaves fileName unchanged when cancelled.
bool ExecuteOpenDialog(QWidget* owner, const QString& defaultExt, const QString& filter, QString& fileName);
bool ExecuteSaveDialog(QWidget* owner, const QString& defaultExt, const QString& filter, QString& fileName);

// The dialog filters of such a filter text ("Excel files (*.xlsx)").
QStringList FileDialogFilters(const QString& filter);
