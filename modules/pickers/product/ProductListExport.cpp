/*
 * Runs one export in a fixed order: ask for a file name, show the busy indicator, write the
 * workbook through TLumoExcelOperation, then report the number of records.
 */
#include "modules/pickers/product/ProductListExport.h"

#include "core/office/LumoExcelOperation.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoFileDialogUtils.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoFormService.h"

void ExportProductTable(const platform::TMemTableEh& ATable, TLumoProductTrialType ATrialType, bool AWithFloatCount) {
    QString fileName;
    if (!ExecuteSaveDialog(nullptr, QStringLiteral(".xlsx"), QStringLiteral("Excel files (*.xlsx)|*.xlsx"), fileName))
        return;
    GetFormService()->BeginProgress(QStringLiteral("导出过程可能需要一些时间，请稍等..."));
    try {
        TLumoExcelOperation::Execute(ATable, fileName, ATrialType, AWithFloatCount);
    } catch (...) {
        // A failed export reports only its error: no file was written.
        GetFormService()->EndProgress();
        throw;
    }
    // EndProgress stands on both ways out, so the one BeginProgress is matched whether Execute
    // returns or throws; the count below is reached after a normal return.
    GetFormService()->EndProgress();
    LumoPromptUtils::ShowInfo(QStringLiteral("导出完成，共 %1 条记录！").arg(ATable.RecordCount()));
}
