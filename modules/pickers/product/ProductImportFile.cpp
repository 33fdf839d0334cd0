#include "modules/pickers/product/ProductImportFile.h"

#include "core/office/LumoExcelImport.h"
#include "core/util/OrvidHashUtils.h"
#include "modules/pickers/product/LumoProductList.h"
#include "platform/rtl/Exception.h"
#include "platform/xlsx/XlsxReader.h"

namespace ProductImportFile {

namespace {

const QString FormatMessage = QStringLiteral("格式错误，请按照导入模板格式填写内容，并重新导入!");

enum { colMnemonic, colName, colUserCount, colFloatCount, colStart, colEnd, colTrialDay };

// A date cell read as a date-time; a cell that holds something else raises, with the cell's own
// text in the message. An empty cell reads as no date where the trial is counted in days, and is
// refused where the trial runs between two dates.
platform::TDateTime DateCell(const platform::XlsxSheet& ASheet, int ARow, int ACol, bool ANeeded) {
    const QString text = ASheet.Text(ARow, ACol);
    if (text.trimmed().isEmpty() && !ANeeded)
        return {};
    platform::TDateTime value;
    QString refusal; // a date no sheet can hold is named by its cell
    if (!TLumoExcelImport::CellAsDateTime(ASheet, ARow, ACol, value, &refusal))
        throw platform::Exception(refusal.isEmpty() ? QStringLiteral("'%1'不是有效的日期时间").arg(text) : refusal);
    return value;
}

// The row's checks in template order; the first broken rule's message, or the message of what
// failed while the row was read.
bool CheckRow(const platform::XlsxSheet& ASheet, int ARow, const TProductValueChecks& AChecks,
              platform::TDateTime& AStart, platform::TDateTime& AEnd, QString& AReason) {
    try {
        if (!AChecks.CheckUserCount(ASheet.Text(ARow, colUserCount), AReason) ||
            !AChecks.CheckFloatCount(ASheet.Text(ARow, colFloatCount), AReason))
            return false;
        // Both date cells are read in either mode; only the date mode holds the dates to a range.
        const bool dates = AChecks.TrialType == pttDate;
        AStart = DateCell(ASheet, ARow, colStart, dates);
        AEnd = DateCell(ASheet, ARow, colEnd, dates);
        if (!AChecks.CheckTrialDates(AStart, AEnd, AReason))
            return false;
        return AChecks.CheckTrialDays(ASheet.Text(ARow, colTrialDay), AReason);
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const platform::Exception*>(&e);
        AReason = own ? own->Message() : QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace

QString DataErrorMessage(const QString& AReason) {
    return QStringLiteral("数据错误: %1, 请检查修改后重新导入!").arg(AReason);
}

bool ReadProductImportFile(const QString& AFileName, const TProductValueChecks& AChecks,
                           QList<TLumoProductInfo>& AProducts, QString& AMessage) {
    AProducts.clear();
    platform::XlsxSheet sheet;
    try {
        sheet = platform::XlsxReader::ReadFirstSheet(AFileName);
    } catch (const platform::Exception&) {
        AMessage = FormatMessage;
        return false;
    }
    if (!TLumoExcelImport::HasProductTemplateHeadings(sheet)) {
        AMessage = FormatMessage;
        return false;
    }
    QList<TLumoProductInfo> products;
    TStrKeyStrHash keys(257, false);
    for (int row = sheet.FirstRow() + 1; row <= sheet.LastRow(); ++row) {
        const QString mnemonic = sheet.Text(row, colMnemonic);
        if (mnemonic.isEmpty())
            continue;
        int value = 0;
        if (!TProductValueChecks::TryStrToInt(mnemonic, value))
            value = 0;
        if (value <= 10) {
            AMessage = DataErrorMessage(QStringLiteral("产品%1不存在").arg(value));
            return false;
        }
        platform::TDateTime start, end;
        QString reason;
        if (!CheckRow(sheet, row, AChecks, start, end, reason)) {
            AMessage = DataErrorMessage(reason);
            return false;
        }
        TLumoProductInfo product;
        product.ProductType = TLumoProductType(mnemonic.left(1).toInt());
        product.ProductId = mnemonic.mid(1).toInt();
        const QString key = LumoProductList::ProductKey(product);
        if (keys.FindNode(key)) {
            AMessage = DataErrorMessage(QStringLiteral("有重复数据"));
            return false;
        }
        keys.Add(key, mnemonic);
        product.UserCount = sheet.Text(row, colUserCount).toInt();
        product.FloatCount = AChecks.WithFloatCount ? sheet.Text(row, colFloatCount).toInt() : 0;
        product.TrialType = AChecks.TrialType;
        if (AChecks.TrialType == pttDate) {
            product.TrialStartDate = start;
            product.TrialEndDate = end;
        } else {
            product.TrialDay = sheet.Text(row, colTrialDay).toInt();
        }
        products.append(product);
    }
    if (products.isEmpty()) {
        AMessage = QStringLiteral("无可用数据，请检查修改后重新导入!");
        return false;
    }
    AProducts = products;
    return true;
}

} // namespace ProductImportFile
