#include "core/office/LumoExcelOperation.h"

#include "core/office/LumoExcelLayouts.h"
#include "core/office/LumoXlsxSheetWriter.h"
#include "core/vocabulary/LumoConsts.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

constexpr int kNumbersPerRow = 15;
constexpr int kFirstNumberCol = 3;

} // namespace

// The statistics and inventory sheet: for each state group, each of its card-use groups and each
// card type of a group, the type's card numbers fifteen a row from column 3, with the type, the
// group and the state written in columns 2, 1 and 0 and merged down over their rows.
void TLumoExcelOperation::WriteStatistics(TLumoStatisticsType AType, const QList<TLumoCardDataFormInfo>& ACardDatas) {
    TLumoXlsxSheetWriter& sheet = *FXLSExcel;
    const QStringList headings{LumoExcelText("状态"), LumoExcelText("锁用途"), LumoExcelText("锁类型"),
                               LumoExcelText("锁号")};
    for (int col = 0; col < headings.size(); ++col) {
        sheet.SetColumnWidth(col, col < 3 ? 14 : 12);
        sheet.WriteText(0, col, headings[col]);
    }
    for (int col = kFirstNumberCol + 1; col < kFirstNumberCol + kNumbersPerRow; ++col)
        sheet.SetColumnWidth(col, 12);

    // Merges a heading over rows [first, last]; a group without rows shows nothing.
    auto mergeHeading = [&](int col, int first, int last, const QString& text) {
        if (last >= first)
            sheet.MergeText(first, col, last, col, text);
    };

    int row = 1;
    for (int s = 0; s < int(ACardDatas.size()); ++s) {
        const int stateFirst = row;
        const auto& useGroups = ACardDatas[s].CardUseFormInfos;
        for (int u = 0; u < int(useGroups.size()); ++u) {
            const int useFirst = row;
            const auto& types = useGroups[u].CardTypeDataInfos;
            for (int t = 0; t < int(types.size()); ++t) {
                const int typeFirst = row;
                // A comma text of card numbers; empty items (a trailing comma) are not numbers.
                const QStringList numbers = types[t].CardDeviceNums.split(QLatin1Char(','), Qt::SkipEmptyParts);
                int count = 0;
                for (const QString& raw : numbers) {
                    const QString number = raw.trimmed();
                    if (number.isEmpty())
                        continue;
                    sheet.WriteText(row, kFirstNumberCol + count % kNumbersPerRow, number);
                    if (++count % kNumbersPerRow == 0)
                        ++row;
                }
                if (count == 0 || count % kNumbersPerRow != 0)
                    ++row; // the last, partly filled row (an empty list still takes one)
                mergeHeading(2, typeFirst, row - 1, QStringLiteral("%1(%2)").arg(DeviceTypeNames()[t]).arg(count));
            }
            mergeHeading(1, useFirst, row - 1, DeviceUseGroupNames()[u]);
        }
        mergeHeading(0, stateFirst, row - 1,
                     AType == stStatistics ? StatisticsColumnNames()[s] : InventoryStateNames()[s]);
    }
}
