#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/vocabulary/LumoTypes.h"

#include <QList>
#include <QString>

#include <memory>

namespace platform {
class TMemTableEh;
}
class TLumoXlsxSheetWriter;

// Writes query results, statistics and inventory sheets and product lists to .xlsx files. Each
// Execute writes the first sheet of a new workbook (headings in row 0, data from row 1) and
// replaces a file of the same name only once the new one is complete; failures raise (a missing
// field EMemTableError, a failed write ELumoException) and leave no partial file behind.
class TLumoExcelOperation {
public:
    // A table in the column layout of AExportType.
    static void Execute(const platform::TMemTableEh& ADataSet, const QString& AFileName, TLumoExportType AExportType);
    // The card statistics (stStatistics) or inventory sheet: merged state, card-use and card-type
    // headings, fifteen card numbers a row.
    static void Execute(TLumoStatisticsType AType, const QList<TLumoCardDataFormInfo>& ACardDatas,
                        const QString& AFileName);
    // The product list, which is also the product import template; the trial type and the float
    // flag do not change the sheet.
    static void Execute(const platform::TMemTableEh& ADataSet, const QString& AFileName,
                        TLumoProductTrialType ATrialType, bool AWithFloatCount);

    ~TLumoExcelOperation();

private:
    TLumoExcelOperation(const QString& AFileName, bool AConstantMemory);

    void WriteDataSet(const platform::TMemTableEh& ADataSet, TLumoExportType AExportType);
    void WriteStatistics(TLumoStatisticsType AType, const QList<TLumoCardDataFormInfo>& ACardDatas);
    void WriteProducts(const platform::TMemTableEh& ADataSet);

    std::unique_ptr<TLumoXlsxSheetWriter> FXLSExcel;
};
