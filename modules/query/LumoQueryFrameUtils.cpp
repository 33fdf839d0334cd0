/*
 * Gives the query frames common building blocks for date conditions, paging, guarded actions, role
 * checks, exports and opening other frames. The wrappers around work callbacks enable the action
 * again on success and on an exception, and let the exception travel on. Two file-level functions
 * hold replacements for the frames opened here; while one is empty, the built-in frame is used.
 */
#include "modules/query/LumoQueryFrameUtils.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/account/AccountHandOverFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoFileDialogUtils.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QApplication>
#include <QLayout>

namespace LumoQueryFrameUtils {

namespace {

TBatchAccountHandOver GBatchAccountHandOver;
TProductDataView GProductDataView;

} // namespace

QString RangeText(platform::TDateTime ABegin, platform::TDateTime AEnd) {
    return QStringLiteral("[%1]~[%2]")
        .arg(ABegin.Format(QStringLiteral("yyyy-mm-dd")), AEnd.Format(QStringLiteral("yyyy-mm-dd")));
}

// The time is appended as text because the end is formatted as a bare day: without it, a value at
// 10:00 on the last day would fall outside the range.
QString DateRangeCondition(const QString& AColumn, platform::TDateTime ABegin, platform::TDateTime AEnd) {
    return QStringLiteral("%1 between '%2' and '%3'")
        .arg(AColumn, LumoQueryUtils::FormatQueryDate(ABegin),
             LumoQueryUtils::FormatQueryDate(AEnd) + QStringLiteral(" 23:59:59"));
}

// APanel must already have a layout. The callback moves into the pager, so whatever it captures
// has to live as long as the pager can report page events.
TPageControlFrame* CreatePager(QWidget* APanel, std::function<void(int APageIndex)> AQueryPage) {
    auto* pager = CreateFrame<TPageControlFrame>(APanel);
    APanel->layout()->addWidget(pager);
    pager->SetOnPageEvent([query = std::move(AQueryPage)](QObject*, int page, TPageActionType) { query(page); });
    return pager;
}

void ShowPage(TPageControlFrame* APager, int APageIndex, int ATotal, TLumoDBGrid* AGrid, int AFirstColumn) {
    APager->SetCurrentPage(APageIndex);
    APager->SetRecordCount(ATotal);
    APager->UpdateUI();
    if (AGrid->model()->rowCount() > 0)
        AGrid->setCurrentIndex(AGrid->model()->index(0, AFirstColumn));
}

// AAction must not be null here, unlike in RunExport, and ends up enabled whatever its state was
// before.
void RunDisabled(QAction* AAction, const std::function<void()>& AWork) {
    AAction->setEnabled(false);
    try {
        AWork();
    } catch (...) {
        AAction->setEnabled(true);
        throw;
    }
    AAction->setEnabled(true);
}

// The product of two role sets is their intersection, so one shared role is enough.
bool HoldsBatchHandRoles() {
    const TLumoUserRoleTypeSet roles{
        urTrunkUser, urAdmin, urBranchCardManager, urBranchUser, urManufacturingManager, urProductManager};
    return !(TLumoSessionManager::Instance()->UserRoleTypes() * roles).IsEmpty();
}

// A user with only urBranchUser passes the batch check but not this one; with only urCRMOperater
// it is the reverse.
bool HoldsCardEditRoles() {
    const TLumoUserRoleTypeSet roles{urAdmin, urManufacturingManager, urProductManager, urCRMOperater};
    return !(TLumoSessionManager::Instance()->UserRoleTypes() * roles).IsEmpty();
}

bool AskExportFile(QWidget* AOwner, QString& AFileName) {
    return ExecuteSaveDialog(AOwner, QStringLiteral(".xlsx"), QStringLiteral("Excel files (*.xlsx)|*.xlsx"),
                             AFileName) &&
           !AFileName.isEmpty();
}

void RunExport(QAction* AAction, const std::function<void()>& AWork, const std::function<int()>& ARowCount) {
    auto finish = [&] {
        GetFormService()->EndProgress();
        if (AAction)
            AAction->setEnabled(true);
    };
    if (AAction)
        AAction->setEnabled(false);
    GetFormService()->BeginProgress(QStringLiteral("导出过程可能需要一些时间，请稍等..."));
    try {
        AWork();
    } catch (...) {
        // A failed export reports only its error: no file was written.
        finish();
        throw;
    }
    finish();
    // Reached only when AWork succeeded, and after the indicator has ended. ARowCount is called
    // after the work, so it can count what the work produced.
    LumoPromptUtils::ShowInfo(QStringLiteral("导出完成，共 %1 条记录！").arg(ARowCount()));
}

void ShowMessage(const QString& AMessage) {
    RunMessageBox(AMessage, QApplication::applicationDisplayName(), {IDOK}, QMessageBox::NoIcon);
}

// Passing an empty function brings back the built-in frame.
void SetBatchAccountHandOver(TBatchAccountHandOver AOpen) { GBatchAccountHandOver = std::move(AOpen); }
void SetProductDataView(TProductDataView AShow) { GProductDataView = std::move(AShow); }

void OpenBatchAccountHandOver(const QList<TLumoAuthAccount>& AAccounts) {
    if (GBatchAccountHandOver) {
        GBatchAccountHandOver(AAccounts);
        return;
    }
    auto* context = new TAccountHandOverFrameContext(QString(), amNew, 0, aemRemain);
    // Nothing here deletes the context, so it is marked to be freed on release. Accounts and batch
    // flag are set before the frame is entered with it.
    context->SetFreeOnRelease(true);
    context->SetBatchHandAccounts(AAccounts);
    context->SetIsBatchHand(true);
    GetFormService()->EnterDetailFrame<TAccountHandOverFrame>(GetApplyTypeName(atAccountHandOver, 0), context);
}

void ShowProductDataView(const QList<TLumoProductInfo>& AProducts) {
    if (GProductDataView)
        GProductDataView(AProducts);
    else
        TProductDataViewFrame::Execute(AProducts, pttDate, false);
}

} // namespace LumoQueryFrameUtils
