/*
 * Lists region grants one page at a time and lets them be added or deleted. Searching, paging and
 * a completed add or delete lead to QueryPage, which builds the filter from the combo and the
 * edit, refills the memory table and brings the pager and title box into line with it. The grid
 * reads that table through a display model, and the table's own signals drive the delete button.
 * DoCreate must run before the first query, since it makes the data manager and the pager that
 * QueryPage uses.
 */
#include "modules/admin/UserRightsManagerFram.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "modules/admin/LumoAdminUtils.h"
#include "modules/admin/UserCountrySelectFram.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFrameRegisterCenter.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;

void TUserRightsManagerFrame::Register() {
    RegisterFrameClass<TUserRightsManagerFrame>({QStringLiteral("管理"), QStringLiteral("选择加密锁权限"), 20, 10, 20});
}

TUserRightsManagerFrame::TUserRightsManagerFrame(QWidget* owner, TBaseFrameContext* context)
    : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacSearch = NewAction(FacMain, "acSearch", QStringLiteral("查询"));
    FacClear = NewAction(FacMain, "acClear", QStringLiteral("清空"));
    FacAdd = NewAction(FacMain, "acAdd", QStringLiteral("添加"));
    FacDelete = NewAction(FacMain, "acDelete", QStringLiteral("删除"));

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    FcbbCountry = NewCombo(this, "cbbCountry");
    FedtSearch = NewEdit(this, "edtSearch", QStringLiteral("姓名、域账号或部门"));
    bar->addWidget(NewLabel(this, QStringLiteral("地区：")));
    bar->addWidget(FcbbCountry);
    bar->addWidget(FedtSearch, 1);
    bar->addWidget(NewToolButton(this, "btnSearch", FacSearch));
    bar->addWidget(NewToolButton(this, "btnClear", FacClear));
    bar->addWidget(NewToolButton(this, "btnAdd", FacAdd));
    FbtnDelete = NewToolButton(this, "btnDelete", FacDelete);
    bar->addWidget(FbtnDelete);
    layout->addLayout(bar);

    FmtUserRights = new platform::TMemTableEh(this);
    FmtUserRights->setObjectName(QStringLiteral("mtUserRights"));
    AddFields(*FmtUserRights, {{LumoAdminUtils::TickField, platform::ftBoolean},
                               {QStringLiteral("user_id"), platform::ftInteger},
                               {QStringLiteral("country_id"), platform::ftInteger},
                               {QStringLiteral("user_name"), platform::ftString},
                               {QStringLiteral("domain_name"), platform::ftString},
                               {QStringLiteral("country_name"), platform::ftString},
                               {QStringLiteral("country_code"), platform::ftString},
                               {QStringLiteral("department"), platform::ftString}});
    // Labels are matched to fields by position: index 0 is the untitled tick column, index 3 is
    // user_name, index 7 is department. A field inserted into the list above needs its label
    // inserted at the same place.
    const QStringList labels = {QString(),
                                QStringLiteral("用户编号"),
                                QStringLiteral("地区编号"),
                                QStringLiteral("姓名"),
                                QStringLiteral("域账号"),
                                QStringLiteral("地区"),
                                QStringLiteral("地区代码"),
                                QStringLiteral("部门")};
    for (int i = 0; i < labels.size(); ++i)
        FmtUserRights->SetDisplayLabel(i, labels.at(i));
    // Both column numbers are looked up once and captured by value, so the field layout must stay
    // as it is after this point.
    const int countryName = FmtUserRights->FieldByName(QStringLiteral("country_name"));
    const int countryCode = FmtUserRights->FieldByName(QStringLiteral("country_code"));
    auto* display = new TLumoDisplayModel(FmtUserRights, this);
    display->SetColumnText(countryName, [this, countryName, countryCode](const QModelIndex& i) {
        return LumoAdminUtils::CountryText(FmtUserRights->AsString(i.row(), countryCode),
                                           FmtUserRights->AsString(i.row(), countryName));
    });
    FdgUserRights = new TLumoDBGrid(this);
    FdgUserRights->setObjectName(QStringLiteral("dgUserRights"));
    FdgUserRights->setModel(display);
    FdgUserRights->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FdgUserRights->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Hidden columns still carry data: DeleteGrants reads user_id and country_id from them, and
    // country_code feeds the region text.
    for (const char* hidden : {"user_id", "country_id", "country_code"})
        FdgUserRights->setColumnHidden(FmtUserRights->FieldByName(QString::fromLatin1(hidden)), true);
    layout->addWidget(FdgUserRights, 1);
    FpnlPageControl = AddPagerPanel(this, layout);

    LumoConnect(FacSearch, &QAction::triggered, this, [this] { QueryPage(1); });
    // Enter goes through the action, so it takes the same path as the search button.
    LumoConnect(FedtSearch, &QLineEdit::returnPressed, FacSearch, &QAction::trigger);
    // Only the filter inputs are reset. The rows on screen stay until the next query.
    LumoConnect(FacClear, &QAction::triggered, this, [this] {
        FcbbCountry->setCurrentIndex(-1);
        FedtSearch->clear();
    });
    LumoConnect(FacAdd, &QAction::triggered, this, &TUserRightsManagerFrame::AddGrants);
    LumoConnect(FacDelete, &QAction::triggered, this, &TUserRightsManagerFrame::DeleteGrants);
    // Reset, insert and remove together cover the table being emptied, filled and cut down, so the
    // delete button follows the row count without calls from the query code.
    LumoConnect(FmtUserRights, &QAbstractItemModel::modelReset, this, &TUserRightsManagerFrame::acIdleUpdate);
    LumoConnect(FmtUserRights, &QAbstractItemModel::rowsInserted, this, &TUserRightsManagerFrame::acIdleUpdate);
    LumoConnect(FmtUserRights, &QAbstractItemModel::rowsRemoved, this, &TUserRightsManagerFrame::acIdleUpdate);
}

TUserRightsManagerFrame::~TUserRightsManagerFrame() = default;

void TUserRightsManagerFrame::DoCreate() {
    LumoAdminUtils::SetUpTickColumn(FdgUserRights, FmtUserRights, FmtUserRights->FieldByName(LumoAdminUtils::TickField),
                                    true);
    FDataManager = std::make_unique<TLumoDataQueryManager>();
    FPageFrame = CreateFrame<TPageControlFrame>(FpnlPageControl);
    FpnlPageControl->layout()->addWidget(FPageFrame);
    // The pager only asks for a page; QueryPage decides which one is loaded and may go back to 1
    // when the filter has changed.
    FPageFrame->SetOnPageEvent([this](QObject*, int page, TPageActionType) { QueryPage(page); });
    TComboBoxHelper::Bind(FcbbCountry, 0);
    FDataManager->GetCountyInfo(FCountyList);
    // Each item carries its position in FCountyList, not a region id. QueryPage uses it as an
    // index, so the list must not be reordered or reloaded without refilling the combo.
    for (int i = 0; i < FCountyList.size(); ++i)
        FcbbCountry->addItem(LumoAdminUtils::CountryText(FCountyList.at(i).CountryCode, FCountyList.at(i).CountryName),
                             i);
    // Adding items to an empty combo can select the first one. Index -1 means no region filter, so
    // the frame opens on all regions.
    FcbbCountry->setCurrentIndex(-1);
    acIdleUpdate();
}

// Deleting the pager also takes it out of its parent panel, so the panel will not delete it again.
// The pointer is nulled because PageFrame() still hands it out.
void TUserRightsManagerFrame::DoDestroy() {
    FDataManager.reset();
    delete FPageFrame;
    FPageFrame = nullptr;
}

void TUserRightsManagerFrame::InitUI() { QueryPage(1); }

// Loads a page under the filter as it stands now, not as it was at the last search. If that filter
// differs from the remembered one, the requested page number belongs to another result set and
// page 1 is loaded instead.
void TUserRightsManagerFrame::QueryPage(int APageIndex) {
    TPageQueryScope pageScope(FPageFrame, FOldSearchCondition, FOldUserSearchCondition, FOldCountrySearchCondition);
    LumoQueryUtils::ClearMemTable(*FmtUserRights);
    const QString userCondition = LumoAdminUtils::MemberCondition(FedtSearch->text());
    QString countryCondition;
    const int country = FcbbCountry->currentIndex() >= 0 ? FcbbCountry->currentData().toInt() : -1;
    if (country >= 0 && country < FCountyList.size())
        countryCondition = LumoAdminUtils::CountryCondition(FCountyList.at(country).CountryName);
    const QString condition = LumoQueryUtils::AndCondition(countryCondition, userCondition);
    // With nothing remembered and the pager on page 1, the current filter becomes the baseline, so
    // the comparison below finds no change and the requested page stands.
    if (FOldSearchCondition.isEmpty() && FPageFrame->CurrentPage() == 1)
        FOldSearchCondition = condition;
    int page = APageIndex;
    // Suppose a non-empty filter is remembered, the text is then edited and page 3 is requested:
    // the conditions differ, so page becomes 1. A difference in letter case alone does not count
    // as a change.
    if (condition.compare(FOldSearchCondition, Qt::CaseInsensitive) != 0) {
        FOldSearchCondition = condition;
        page = 1;
    }
    FOldUserSearchCondition = userCondition;
    FOldCountrySearchCondition = countryCondition;
    // Zeroed so that a total from an earlier query cannot reach the pager if this call leaves the
    // count unset.
    FRecordCount = 0;
    FDataManager->GetUserCountryDataSet(false, FRecordCount, *FmtUserRights, userCondition, countryCondition, page,
                                        FPageFrame->RecordCountPerPage());
    // Page numbers other than 1 come from the pager's own event; only a jump to page 1 has to be
    // told to it, and that before UpdateUI.
    if (page == 1)
        FPageFrame->SetCurrentPage(1);
    FPageFrame->SetRecordCount(FRecordCount);
    FPageFrame->UpdateUI();
    // The cursor goes to user_name because the tick column comes first and the two id columns are
    // hidden.
    if (FmtUserRights->RecordCount() > 0)
        FdgUserRights->setCurrentIndex(
            FdgUserRights->model()->index(0, FmtUserRights->FieldByName(QStringLiteral("user_name"))));
    // The title box speaks for the page now shown, not for the page it was ticked on.
    LumoAdminUtils::ShowRowsTicked(FdgUserRights, *FmtUserRights,
                                   FmtUserRights->FieldByName(LumoAdminUtils::TickField));
}

// A cancelled picker skips the server call and still reloads page 1. A refused add returns early
// and leaves the rows as they are.
void TUserRightsManagerFrame::AddGrants() {
    QList<TLumoUserCountryInfo> grants;
    if (TUserCountrySelectFram::Execute(grants) &&
        !LumoAdminUtils::ServerAgreed([&] { return FDataManager->OperateUserCountry(operationAdd, grants); },
                                      LumoAdminUtils::AddRefused))
        return;
    QueryPage(1);
}

void TUserRightsManagerFrame::DeleteGrants() {
    if (LumoPromptUtils::ShowConfirm(QStringLiteral("确认删除？"), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    const QList<int> rows =
        LumoAdminUtils::TickedRows(*FmtUserRights, FmtUserRights->FieldByName(LumoAdminUtils::TickField));
    QList<TLumoUserCountryInfo> grants;
    // A grant to delete is named by its user and region ids alone; the other fields stay at their
    // defaults. Rows 0 and 2 ticked send two such pairs.
    for (int row : rows) {
        TLumoUserCountryInfo grant;
        grant.UserId = int(FmtUserRights->AsInteger(row, QStringLiteral("user_id")));
        grant.CountryId = int(FmtUserRights->AsInteger(row, QStringLiteral("country_id")));
        grants.append(grant);
    }
    if (grants.isEmpty())
        return;
    // The rows go only once the server has removed the grants.
    if (!LumoAdminUtils::ServerAgreed([&] { return FDataManager->OperateUserCountry(operationDelete, grants); },
                                      LumoAdminUtils::DeleteRefused))
        return;
    // The row numbers were taken before the server call, so nothing in between may add, remove or
    // reorder rows.
    LumoAdminUtils::DeleteRows(*FmtUserRights, rows);
    QueryPage(1);
}

// Runs on the table's signals and once from DoCreate, not on a timer. The button depends on rows
// being present, not on ticks, which is why DeleteGrants checks for an empty list itself.
void TUserRightsManagerFrame::acIdleUpdate() {
    LumoAdminUtils::OfferTicks(FdgUserRights, *FmtUserRights);
    FbtnDelete->setEnabled(!FmtUserRights->IsEmpty());
}
