/*
 * Runs a modal picker that turns one chosen user and the ticked regions into a list of grants.
 * Execute owns a context object and lends it to the frame; Confirm writes the grants into that
 * context and closes with mrOk, after which Execute copies them out to the caller. The user comes
 * from the selected tree node, or in search mode from the one ticked row that Chosen() tracks.
 * DoCreate has to bind FContext before the lists are used, because Chosen() and Confirm fall back
 * to lists local to the frame while it is null.
 */
#include "modules/admin/UserCountrySelectFram.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "modules/admin/LumoAdminUtils.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QBoxLayout>
#include <QTreeWidgetItem>

#include <memory>

using namespace LumoModuleWidgets;

// The caller's list is emptied first, so a cancelled picker leaves it empty rather than holding
// old grants. The context lives until this method returns, which lets the grants be read after the
// modal frame has ended.
bool TUserCountrySelectFram::Execute(QList<TLumoUserCountryInfo>& AUserCountryInfos) {
    AUserCountryInfos.clear();
    auto context = std::make_unique<TUserCountrySelectContext>();
    const int result =
        GetFormService()->ShowModalFrame<TUserCountrySelectFram>(QStringLiteral("添加权限"), context.get());
    if (result == mrOk && !context->UserCountryInfo().isEmpty()) {
        AUserCountryInfos = context->UserCountryInfo();
        return true;
    }
    return false;
}

TUserCountrySelectFram::TUserCountrySelectFram(QWidget* owner, TBaseFrameContext* context)
    : TLumoDepartmentPickFrame(owner, context) {
    FacConfim = NewAction(acMain(), "acConfim", QStringLiteral("确定"));
    FacCancel = NewAction(acMain(), "acCancel", QStringLiteral("取消"));

    FmtCountry = new platform::TMemTableEh(this);
    FmtCountry->setObjectName(QStringLiteral("mtCountry"));
    AddFields(*FmtCountry, {{QStringLiteral("selected"), platform::ftBoolean},
                            {QStringLiteral("country_id"), platform::ftInteger},
                            {QStringLiteral("country_name"), platform::ftString},
                            {QStringLiteral("country_code"), platform::ftString}});
    FmtCountry->SetDisplayLabel(CountryField("country_name"), QStringLiteral("地区"));
    auto* display = new TLumoDisplayModel(FmtCountry, this);
    // The shown region text is built from code and name when painted; the table keeps the raw
    // values, which Confirm reads. The view's row number is used directly as the table's row
    // number, so the display model must not reorder rows.
    display->SetColumnText(CountryField("country_name"), [this](const QModelIndex& i) {
        return LumoAdminUtils::CountryText(FmtCountry->AsString(i.row(), CountryField("country_code")),
                                           FmtCountry->AsString(i.row(), CountryField("country_name")));
    });
    FdgCountry = new TLumoDBGrid(pnlRight());
    FdgCountry->setObjectName(QStringLiteral("dgCountry"));
    FdgCountry->setModel(display);
    FdgCountry->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FdgCountry->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const char* hidden : {"country_id", "country_code"})
        FdgCountry->setColumnHidden(CountryField(hidden), true);
    RightLayout()->addWidget(FdgCountry, 1);
    AddConfirmButtons(this, MainLayout(), "btnConfim", FacConfim, FacCancel);

    LumoConnect(FacConfim, &QAction::triggered, this, &TUserCountrySelectFram::Confirm);
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });
    // A click elsewhere in a row flips its tick. Clicks on the tick column are left out, so this
    // handler does not add a second flip there.
    LumoConnect(FdgCountry, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != CountryField("selected"))
            LumoAdminUtils::ToggleTick(*FmtCountry, index.row(), CountryField("selected"));
    });
}

void TUserCountrySelectFram::DoCreate() {
    // Bound before the base DoCreate, so that if the base reaches LeftPageQueried or SearchLeft
    // while creating itself, Chosen() already means the context's list.
    FContext = ContextAs<TUserCountrySelectContext>();
    TLumoDepartmentPickFrame::DoCreate();
    // One user only: the search grid's ticks follow the clicks, never a title box.
    LumoAdminUtils::SetUpTickColumn(dgLeft(), mtLeft(), LeftField("selected"), false);
    dgLeft()->SetReadOnly(true);
    LumoAdminUtils::SetUpTickColumn(FdgCountry, FmtCountry, CountryField("selected"), true);
    BuildTree();
    int total = 0;
    // Loads the regions with empty filter conditions. The leading true sets this call apart from
    // the paged grant query, which passes false; the total is not used here.
    FDataManager->GetUserCountryDataSet(true, total, *FmtCountry, QString(), QString(), 1, 1);
    LumoAdminUtils::OfferTicks(FdgCountry, *FmtCountry);
}

// Columns are found by name on each call, so the order of the fields in the constructor can change
// without touching the callers. The table and its fields must exist first.
int TUserCountrySelectFram::CountryField(const char* AName) const {
    return FmtCountry->FieldByName(QString::fromLatin1(AName));
}

// Returns the live list, not a copy: clearing or assigning the result changes the choice itself.
QList<TLumoUserInfo>& TUserCountrySelectFram::Chosen() { return FContext ? FContext->UserInfos() : FLocalUsers; }

// Page 1 drops the choice; any other page keeps it. A user ticked on page 1 is therefore still
// remembered on page 2, but Confirm accepts that user only if the page on screen shows the tick.
void TUserCountrySelectFram::LeftPageQueried(int APageIndex) {
    if (APageIndex == 1)
        Chosen().clear();
}

// A user chosen in the search result is not on screen once the tree is back.
void TUserCountrySelectFram::SearchLeft() { Chosen().clear(); }

// Makes the ticks behave like a radio button that can also be switched off. With user 7 ticked in
// row 2, a click on row 5 ticks row 5, unticks row 2 and leaves only the user of row 5 chosen; a
// second click on row 5 leaves nobody chosen.
void TUserCountrySelectFram::LeftRowClicked(int ARow, int AColumn) {
    Q_UNUSED(AColumn)
    platform::TMemTableEh& left = *mtLeft();
    const int selected = LeftField("selected");
    if (ARow < 0 || ARow >= left.RecordCount())
        return;
    const bool wasTicked = left.AsBoolean(ARow, selected);
    left.SetBoolean(ARow, selected, !wasTicked);
    QList<TLumoUserInfo>& chosen = Chosen();
    if (wasTicked) {
        chosen.clear();
        return;
    }
    // The user chosen before loses the tick when the row is on this page.
    if (!chosen.isEmpty()) {
        const int previous = chosen.first().UserId;
        for (int row = 0; row < left.RecordCount(); ++row)
            if (row != ARow && left.AsBoolean(row, selected) && left.AsInteger(row, LeftField("user_id")) == previous)
                left.SetBoolean(row, selected, false);
    }
    chosen = {UserOfRow(left, ARow)};
}

bool TUserCountrySelectFram::ChosenRowShown(int AUserId) const {
    const platform::TMemTableEh& left = *mtLeft();
    for (int row : LumoAdminUtils::TickedRows(left, LeftField("selected")))
        if (left.AsInteger(row, LeftField("user_id")) == AUserId)
            return true;
    return false;
}

// Closes the frame only when there is both a user and at least one region; otherwise it prompts
// and stays open. The grants are cleared on entry, so a repeated attempt does not add to an
// earlier one.
void TUserCountrySelectFram::Confirm() {
    QList<TLumoUserCountryInfo>& grants = FContext ? FContext->UserCountryInfo() : FLocalGrants;
    grants.clear();
    // Grants go only to the user shown as chosen: the selected user node of the tree, or the ticked
    // row of the search page on screen.
    QList<TLumoUserInfo>& chosen = Chosen();
    if (!SearchMode()) {
        chosen.clear();
        QTreeWidgetItem* node = SelectedLeaf();
        if (!node) {
            LumoPromptUtils::ShowInfo(QStringLiteral("请选择人员!"));
            return;
        }
        TLumoUserInfo user;
        // A node that yields no user leaves the list empty, and the check below then shows the
        // same prompt as for no selection.
        if (NodeUser(node, user))
            chosen = {user};
    } else if (!chosen.isEmpty() && !ChosenRowShown(chosen.first().UserId)) {
        chosen.clear();
    }
    if (chosen.isEmpty()) {
        LumoPromptUtils::ShowInfo(QStringLiteral("请选择人员!"));
        return;
    }
    const TLumoUserInfo& user = chosen.first();
    // Three ticked regions give three grants with the same user fields and different CountryId
    // values. The name stored is the raw country_name, not the text shown in the grid.
    for (int row : LumoAdminUtils::TickedRows(*FmtCountry, CountryField("selected"))) {
        TLumoUserCountryInfo grant;
        grant.UserCountryName = FmtCountry->AsString(row, CountryField("country_name"));
        grant.CountryId = int(FmtCountry->AsInteger(row, CountryField("country_id")));
        grant.UserId = user.UserId;
        grant.UserName = user.UserName;
        grant.UserDomainName = user.DomainName;
        grant.UserDepartment = user.Department;
        grants.append(grant);
    }
    if (grants.isEmpty()) {
        LumoPromptUtils::ShowInfo(QStringLiteral("请选择地区权限!"));
        return;
    }
    GetFormService()->LeaveModalFrame(this, mrOk);
}
