/*
 * Shows card applications page by page and exports all rows of the chosen date range to a
 * workbook. Two tables of the same layout serve this: QueryPage fills the one behind the grid and
 * Export fills the other, so an export leaves the shown page alone. Both take their limits from
 * DateTexts, which reads the range stored by SetProducerApprovalRange. DoCreate has to make the
 * query manager before InitUI builds the pager and loads page 1; DoDestroy releases both.
 */
#include "modules/query/statistics/CardApplyStatisticsFram.h"

#include "core/office/LumoExcelOperation.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "modules/query/statistics/LumoStatisticsUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/DateTimeSelectFram.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoFileDialogUtils.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

using namespace LumoModuleWidgets;
using platform::TDateTime;

namespace {

// The server's column names, the grid's titles.
const TFieldList ApplyDataFields = {{QStringLiteral("code"), platform::ftString},
                                    {QStringLiteral("applior_name"), platform::ftString},
                                    {QStringLiteral("domain_name"), platform::ftString},
                                    {QStringLiteral("department"), platform::ftString},
                                    {QStringLiteral("apply_submit_time"), platform::ftString},
                                    {QStringLiteral("producer_approval_time"), platform::ftString},
                                    {QStringLiteral("card_apply_type"), platform::ftInteger},
                                    {QStringLiteral("card_use"), platform::ftInteger},
                                    {QStringLiteral("card_type"), platform::ftInteger},
                                    {QStringLiteral("card_count"), platform::ftInteger}};
// Matched to ApplyDataFields by position, ten labels for ten fields; a column added or moved there
// needs the same change here, or titles stand over the wrong data.
const QStringList ApplyDataLabels = {QStringLiteral("表单编号"),     QStringLiteral("申请人"),
                                     QStringLiteral("申请人域账户"), QStringLiteral("所在部门"),
                                     QStringLiteral("申请时间"),     QStringLiteral("管理员审批同意时间"),
                                     QStringLiteral("表单类型"),     QStringLiteral("锁用途"),
                                     QStringLiteral("锁类型"),       QStringLiteral("申请数量")};

// Both tables come from here, which keeps the columns and titles of the screen and the export the
// same.
platform::TMemTableEh* NewApplyTable(QObject* owner, const char* name) {
    auto* table = new platform::TMemTableEh(owner);
    table->setObjectName(QString::fromLatin1(name));
    AddFields(*table, ApplyDataFields);
    for (int i = 0; i < ApplyDataLabels.size(); ++i)
        table->SetDisplayLabel(i, ApplyDataLabels.at(i));
    table->SetReadOnly(true);
    return table;
}

// A column showing the display name of the ordinal it holds; a null value shows nothing.
template <class TNames> TLumoDisplayModel::TTextOf NameOf(const TNames& ANames) {
    // The name table is captured by reference and must outlive the view that holds this function.
    return [&ANames](const QModelIndex& source) {
        // EditRole fetches the stored ordinal. The null test has to come before toInt, which turns
        // a null value into 0 and would show the name of ordinal 0.
        const QVariant value = source.data(Qt::EditRole);
        return value.isNull() ? QString() : ANames[value.toInt()];
    };
}

// The page's view: display names where the table holds ordinals, written like texts.
class TApplyDataView : public TLumoDisplayModel {
public:
    using TLumoDisplayModel::TLumoDisplayModel;
    // Sets the text function and notes the column for data(), so that names and left alignment go
    // together.
    void SetNameColumn(int column, TTextOf textOf) {
        SetColumnText(column, std::move(textOf));
        FNameColumns << column;
    }
    // Only the alignment of the noted columns is answered here; other roles and columns go to the
    // base class, which also delivers the names.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole && FNameColumns.contains(index.column()))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return TLumoDisplayModel::data(index, role);
    }

private:
    QList<int> FNameColumns;
};

} // namespace

// Builds widgets and connections only. No query can run yet, because the manager comes in DoCreate
// and the pager in InitUI.
TCardApplyStatisticsFrame::TCardApplyStatisticsFrame(QWidget* owner, TBaseFrameContext* context)
    : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacSearch = NewAction(FacMain, "acSearch", QStringLiteral("搜索"));
    FacExport = NewAction(FacMain, "acExport", QStringLiteral("导出"));

    auto* layout = new QVBoxLayout(this);
    auto* filter = new QHBoxLayout;
    FedtProducerApprovalTime = NewButtonedEdit(this, "edtProducerApprovalTime");
    FedtProducerApprovalTime->setMinimumWidth(220);
    FactedtProducerApprovalTime = FedtProducerApprovalTime->RightButton();
    FactedtProducerApprovalTime->setObjectName(QStringLiteral("actedtProducerApprovalTime"));
    filter->addWidget(NewLabel(this, QStringLiteral("管理员审批同意时间：")));
    filter->addWidget(FedtProducerApprovalTime);
    filter->addStretch(1);
    filter->addWidget(NewToolButton(this, "btnSearch", FacSearch));
    filter->addWidget(NewToolButton(this, "btnExport", FacExport));
    layout->addLayout(filter);

    FmtApplyData = NewApplyTable(this, "mtApplyData");
    FmtExportCard = NewApplyTable(this, "mtExportCard");
    // The view stands between table and grid: the table keeps the ordinals, and only what the grid
    // shows is turned into names.
    auto* view = new TApplyDataView(FmtApplyData, this);
    view->SetNameColumn(FmtApplyData->FieldByName(QStringLiteral("card_apply_type")), NameOf(CardApplyTypeNames()));
    view->SetNameColumn(FmtApplyData->FieldByName(QStringLiteral("card_use")), NameOf(DeviceUseNames()));
    view->SetNameColumn(FmtApplyData->FieldByName(QStringLiteral("card_type")), NameOf(DeviceTypeNames()));
    FApplyDataView = view;
    FdbgrdhApplyData = new TLumoDBGrid(this);
    FdbgrdhApplyData->setObjectName(QStringLiteral("dbgrdhApplyData"));
    FdbgrdhApplyData->setModel(FApplyDataView);
    FdbgrdhApplyData->SetReadOnly(true);
    FdbgrdhApplyData->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(FdbgrdhApplyData, 1);
    FpnlPageControl = AddPagerPanel(this, layout);

    // A search starts again at page 1, as the range may have changed and the page shown before may
    // no longer exist.
    LumoConnect(FacSearch, &QAction::triggered, this, [this] { QueryPage(1); });
    LumoConnect(FacExport, &QAction::triggered, this, &TCardApplyStatisticsFrame::Export);
    // Confirming the popup only stores the range; the rows stay as they are until the next search
    // or page change.
    LumoConnect(FactedtProducerApprovalTime, &QAction::triggered, this, [this] {
        DateRangeFrame()->Popup(FedtProducerApprovalTime, [this](QObject*, TDateTime begin, TDateTime end) {
            SetProducerApprovalRange(begin, end);
        });
    });
}

TCardApplyStatisticsFrame::~TCardApplyStatisticsFrame() = default;

void TCardApplyStatisticsFrame::DoCreate() { FFormApplyManager = std::make_unique<TLumoFormApplyNewManager>(); }

void TCardApplyStatisticsFrame::DoDestroy() {
    FFormApplyManager.reset();
    // Deleting null is allowed, so this also holds when InitUI has not run. Clearing the pointer
    // keeps PageFrame() from returning a deleted frame.
    delete FPageFrame;
    FPageFrame = nullptr;
}

void TCardApplyStatisticsFrame::InitUI() {
    FPageFrame = CreateFrame<TPageControlFrame>(FpnlPageControl);
    FpnlPageControl->layout()->addWidget(FPageFrame);
    // The pager must exist before the first query, since QueryPage takes the page size from it and
    // writes the count back to it.
    FPageFrame->SetOnPageEvent([this](QObject*, int page, TPageActionType) { QueryPage(page); });
    QueryPage(1);
    // Fitted to the first page only; QueryPage does not touch the widths, so they stay steady
    // while paging.
    FdbgrdhApplyData->resizeColumnsToContents();
}

void TCardApplyStatisticsFrame::SetProducerApprovalRange(TDateTime ABegin, TDateTime AEnd) {
    FProducerApprovalStartTime = ABegin;
    FProducerApprovalEndTime = AEnd;
    const QString text =
        QStringLiteral("[%1]~[%2]").arg(LumoQueryUtils::FormatQueryDate(ABegin), LumoQueryUtils::FormatQueryDate(AEnd));
    FedtProducerApprovalTime->setText(text);
    FedtProducerApprovalTime->setToolTip(text);
    // Tag 1 marks that a range has been stored; DateTexts goes by this mark and not by the text in
    // the edit.
    SetTag(FedtProducerApprovalTime, 1);
}

void TCardApplyStatisticsFrame::DateTexts(QString& ABegin, QString& AEnd) const {
    // Cleared first, so that without a stored range both texts come back empty, whatever the
    // caller passed in. The query then gets no dates.
    ABegin.clear();
    AEnd.clear();
    if (Tag(FedtProducerApprovalTime) == 1) {
        ABegin = LumoQueryUtils::FormatQueryDate(FProducerApprovalStartTime);
        AEnd = LumoQueryUtils::FormatQueryDate(FProducerApprovalEndTime);
    }
}

void TCardApplyStatisticsFrame::QueryPage(int APageIndex) {
    // Lives until the function returns, also when the query raises.
    TPageQueryScope pageScope(FPageFrame);
    // Emptied before the query, so that a failed one does not leave the rows of the previous page
    // in the grid.
    LumoQueryUtils::ClearMemTable(*FmtApplyData);
    QString begin, end;
    DateTexts(begin, end);
    int total = 0;
    FFormApplyManager->QueryCardApplyStatistics(begin, end, APageIndex, FPageFrame->RecordCountPerPage(), *FmtApplyData,
                                                total);
    // The page and the count reach the pager only after the query has returned without an error.
    // The count is the total reported by the query, not the number of rows on this page.
    FPageFrame->SetCurrentPage(APageIndex);
    FPageFrame->SetRecordCount(total);
    FPageFrame->UpdateUI();
    // An empty result has no first row to select.
    if (FmtApplyData->RecordCount() > 0)
        FdbgrdhApplyData->setCurrentIndex(FApplyDataView->index(0, 0));
}

// Declining the question or leaving the save dialog ends the export before the progress indicator
// is started, so these exits have nothing to undo.
void TCardApplyStatisticsFrame::Export() {
    if (LumoPromptUtils::ShowConfirm(QStringLiteral("表单涉及的信息过多，处理速度可能较慢，是否继续？"),
                                     MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    QString fileName;
    if (!ExecuteSaveDialog(this, QStringLiteral(".xlsx"), QStringLiteral("Excel files (*.xlsx)|*.xlsx"), fileName) ||
        fileName.isEmpty())
        return;
    ILumoFormService* service = GetFormService();
    service->BeginProgress(QStringLiteral("导出过程可能需要一些时间，请稍等..."));
    // Both functions capture locals such as fileName and service by reference, so they have to run
    // before Export returns.
    LumoStatisticsUtils::RunThen(
        [&] {
            LumoQueryUtils::ClearMemTable(*FmtExportCard);
            QString begin, end;
            DateTexts(begin, end);
            // Required by the call but not used further; the closing message counts the rows of
            // the table instead.
            int total = 0;
            // Page -1 with the largest page size: every row of the range now in the edit, however
            // many the last search counted (the range may have changed since).
            FFormApplyManager->QueryCardApplyStatistics(begin, end, -1, std::numeric_limits<int>::max(), *FmtExportCard,
                                                        total);
            // The export table has no display view in front of it, so the writer receives ordinals
            // in the three columns that the grid shows as names.
            TLumoExcelOperation::Execute(*FmtExportCard, fileName, etCardApplyStatisticsExport);
        },
        [&] { service->EndProgress(); });
    // Reached only when the file was written; a failure reports only its error.
    LumoPromptUtils::ShowInfo(QStringLiteral("导出完成，共 %1 条记录！").arg(FmtExportCard->RecordCount()));
}
