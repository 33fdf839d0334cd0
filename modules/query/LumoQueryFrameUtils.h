#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "modules/query/LumoRangeEdit.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QWidget;
class TLumoDBGrid;
class TPageControlFrame;

// Shared steps of the query frames.
namespace LumoQueryFrameUtils {

// "[yyyy-mm-dd]~[yyyy-mm-dd]".
QString RangeText(platform::TDateTime ABegin, platform::TDateTime AEnd);
// "col between 'yyyy-mm-dd' and 'yyyy-mm-dd 23:59:59'": the end day is included.
QString DateRangeCondition(const QString& AColumn, platform::TDateTime ABegin, platform::TDateTime AEnd);

// The pager inside its panel, aligned to fill it, asking AQueryPage for the page it names.
TPageControlFrame* CreatePager(QWidget* APanel, std::function<void(int APageIndex)> AQueryPage);
// After a page query: the pager shows the page and total, the grid goes to its first row.
void ShowPage(TPageControlFrame* APager, int APageIndex, int ATotal, TLumoDBGrid* AGrid, int AFirstColumn);
// Runs AWork with AAction disabled, enabling it again also when AWork raises.
void RunDisabled(QAction* AAction, const std::function<void()>& AWork);
// Whether the signed-in user holds a role that may hand cards or accounts over in batches.
bool HoldsBatchHandRoles();
// Whether the signed-in user holds a role that may change cards (state, region, batch change).
bool HoldsCardEditRoles();

// The save dialog for an .xlsx file; false when no file was chosen.
bool AskExportFile(QWidget* AOwner, QString& AFileName);
// Runs the export work inside the busy indicator ("导出过程可能需要一些时间，请稍等..."). Whether the
// work succeeds or raises, the indicator is ended, AAction (when given) enabled again and
// "导出完成，共 %d 条记录！" shown with ARowCount(); a failure then goes on to the caller.
void RunExport(QAction* AAction, const std::function<void()>& AWork, const std::function<int()>& ARowCount);

// The component library's plain message dialog (OK), captioned with the application's name.
void ShowMessage(const QString& AMessage);

// Frames of other modules that the query frames open, behind replaceable functions (tests and
// tools replace them). By default the batch hand-over opens a new account hand-over form as a
// detail tab with the accounts, and the product view is TProductDataViewFrame::Execute (dates,
// no float count).
using TBatchAccountHandOver = std::function<void(const QList<TLumoAuthAccount>& AAccounts)>;
using TProductDataView = std::function<void(const QList<TLumoProductInfo>& AProducts)>;
void SetBatchAccountHandOver(TBatchAccountHandOver AOpen);
void SetProductDataView(TProductDataView AShow);
void OpenBatchAccountHandOver(const QList<TLumoAuthAccount>& AAccounts);
void ShowProductDataView(const QList<TLumoProductInfo>& AProducts);

} // namespace LumoQueryFrameUtils
