/*
 * Runs Qt's file dialog for opening or saving and hands back the chosen name. Both entry points go
 * through RunFileDialog, which sets the dialog up, lets RunPrompt obtain the answer and writes
 * fileName only on IDOK. A proxy model over the dialog's file list replaces the size, type and
 * date texts.
 */
#include "shell/controls/LumoFileDialogUtils.h"

#include "shell/controls/LumoLocale.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QStringList>

namespace {
// Qt's file list writes sizes and dates in the machine's locale and calls a folder "Folder",
// which its Chinese translation leaves as it is; the user reads them as every screen shows them.
class TLumoFileListTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only display texts of columns 1 to 3 are replaced. Other roles, and a source that is not a
    // QFileSystemModel, pass through unchanged.
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            return files->isDir(source)
                       ? QString()
                       : LumoLocale().formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat);
        case 2:
            return files->isDir(source) ? QStringLiteral("文件夹") : QIdentityProxyModel::data(index, role);
        case 3:
            return LumoDateTimeText(files->lastModified(source));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

bool RunFileDialog(TLumoPromptKind kind, QWidget* owner, const QString& defaultExt, const QString& filter,
                   QString& fileName) {
    // Qt's own dialog, not the desktop's: its texts follow the program's Chinese translation.
    QFileDialog dialog(owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new TLumoFileListTexts(&dialog));
    dialog.setObjectName(kind == pkOpenFile ? QStringLiteral("OpenDialog") : QStringLiteral("SaveDialog"));
    QString suffix = defaultExt;
    // Callers may write the extension either way: ".xlsx" and "xlsx" both give "xlsx".
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    dialog.setNameFilters(FileDialogFilters(filter));
    if (kind == pkOpenFile) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
    }
    TLumoPrompt prompt;
    prompt.Kind = kind;
    prompt.FileName = fileName;
    prompt.DefaultExt = defaultExt;
    prompt.Filter = filter;
    prompt.Buttons = {IDOK, IDCANCEL};
    prompt.Dialog = &dialog;
    // The lambda captures prompt by reference, so the name it stores is the one read below. An
    // accepted dialog without a selected file counts as cancelled.
    const int answer = RunPrompt(prompt, [&] {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return IDCANCEL;
        prompt.FileName = dialog.selectedFiles().first();
        return IDOK;
    });
    if (answer != IDOK)
        return false;
    fileName = prompt.FileName;
    return true;
}
} // namespace

QStringList FileDialogFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Takes the parts in pairs and drops an unpaired last one. "Excel files|*.xls;*.xlsx" becomes
    // "Excel files (*.xls *.xlsx)". A description that already has a parenthesis is kept as it
    // stands, and its pattern part is then not used.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (description.contains(QLatin1Char('(')) ? description
                                                           : QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    // A text without any "|" forms no pair and is taken whole as the single filter.
    if (filters.isEmpty() && !filter.isEmpty())
        filters << filter;
    return filters;
}

bool ExecuteOpenDialog(QWidget* owner, const QString& defaultExt, const QString& filter, QString& fileName) {
    // Cleared before the dialog runs, so after a cancel the caller holds an empty name, not the
    // old one.
    fileName.clear();
    return RunFileDialog(pkOpenFile, owner, defaultExt, filter, fileName);
}

bool ExecuteSaveDialog(QWidget* owner, const QString& defaultExt, const QString& filter, QString& fileName) {
    return RunFileDialog(pkSaveFile, owner, defaultExt, filter, fileName);
}
