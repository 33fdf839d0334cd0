/*
 * Lets the user tick licence accounts in a modal list and hands the ticked ones back through a
 * shared context. Execute fills the context, runs the frame and reads the result from the same
 * list it put the starting accounts in. DoCreate makes the query manager and runs a first search,
 * so the list is already filled from the server on opening. Each search reloads the memory table
 * and then drops accounts the context already holds. Confirming appends the ticked rows to the
 * context and closes with mrOk, which is the only result Execute accepts.
 */
#include "modules/pickers/customer/AccountSelectFram.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace LumoModuleWidgets;

namespace {

// Column positions in the memory table. The order must match the AddFields list and the labels in
// the constructor, because rows are read and written by these numbers.
enum {
    colSelected,
    colChannelCustomerId,
    colCustomerId,
    colCustomerName,
    colAdminName,
    colAdminGlobalId,
    colAuthType,
    colProductCount
};

// The filter of the search: any licence type, accounts in use.
constexpr int AnyLicenseType = -1;
constexpr int AccountsInUse = 1;
// Page index and row count that ask the server for every account on one page.
constexpr int AllAccounts = -1;

} // namespace

bool TAccountSelectFrame::Execute(int AUserId, const QString& AmemberStateCondition,
                                  const QList<TLumoAccountInfo>& ASelectedAccount,
                                  QList<TLumoAccountInfo>& AAccountInfos) {
    // Emptied before the picker runs, so a cancelled call leaves no old accounts behind.
    // ASelectedAccount must therefore be a different list, as it is copied only afterwards.
    AAccountInfos.clear();
    auto context = std::make_unique<TSelectAccountContext>();
    context->SetUserId(AUserId);
    context->SetMemberStateCondition(AmemberStateCondition);
    context->SetSelectedAccount(ASelectedAccount);
    if (GetFormService()->ShowModalFrame<TAccountSelectFrame>(QStringLiteral("选择客户"), context.get()) != mrOk)
        return false;
    // The context list began as the accounts passed in and acConfirmExecute appended to it. With 2
    // passed in and 3 ticked, the caller gets 5, the new ones at positions 2 to 4.
    AAccountInfos = context->SelectedAccount();
    return true;
}

TAccountSelectFrame::TAccountSelectFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacSelectAccount = NewActionList(this);
    FacSelectAccount->setObjectName(QStringLiteral("acSelectAccount"));
    FacSearch = NewAction(FacSelectAccount, "acSearch", QStringLiteral("搜索"));
    FacClear = NewAction(FacSelectAccount, "acClear", QStringLiteral("清空"));
    FacConfirm = NewAction(FacSelectAccount, "acConfirm", QStringLiteral("确定"));
    FacCancel = NewAction(FacSelectAccount, "acCancel", QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    auto* filter = new QHBoxLayout;
    FedtSearch = NewEdit(this, "edtSearch", QStringLiteral("客户名称"));
    filter->addWidget(FedtSearch, 1);
    filter->addWidget(NewToolButton(this, "btnSearch", FacSearch));
    filter->addWidget(NewToolButton(this, "btnClear", FacClear));
    layout->addLayout(filter);

    FmtAccount = new platform::TMemTableEh(this);
    FmtAccount->setObjectName(QStringLiteral("mtAccount"));
    AddFields(*FmtAccount, {{QStringLiteral("selected"), platform::ftBoolean},
                            {QStringLiteral("channel_customer_id"), platform::ftString},
                            {QStringLiteral("customer_id"), platform::ftString},
                            {QStringLiteral("customer_name"), platform::ftString},
                            {QStringLiteral("admin_name"), platform::ftString},
                            {QStringLiteral("admin_global_id"), platform::ftString},
                            {QStringLiteral("auth_type"), platform::ftInteger},
                            {QStringLiteral("product_count"), platform::ftInteger}});
    const QStringList labels = {QString(),
                                QStringLiteral("账号编号"),
                                QStringLiteral("客户编号"),
                                QStringLiteral("客户名称"),
                                QStringLiteral("管理员"),
                                QStringLiteral("管理员编号"),
                                QStringLiteral("授权类型"),
                                QStringLiteral("产品数")};
    // Label i goes to column i. The first one is empty because that column holds the tick.
    for (int i = 0; i < labels.size(); ++i)
        FmtAccount->SetDisplayLabel(i, labels.at(i));
    auto* display = new TLumoDisplayModel(FmtAccount, this);
    display->SetColumnText(colAuthType, [this](const QModelIndex& i) {
        // An account without a licence type gets a blank cell, not the name of some type.
        if (FmtAccount->IsNull(i.row(), colAuthType))
            return QString();
        return LicenseTypeNames()[int(FmtAccount->AsInteger(i.row(), colAuthType))];
    });
    FdgAccount = new TLumoDBGrid(this);
    FdgAccount->setObjectName(QStringLiteral("dgAccount"));
    FdgAccount->setModel(display);
    OfferTicksOnly(FdgAccount);
    // Hidden from view only. The search compares the administrator id and the confirm step copies
    // all three values, so the columns must stay in the table.
    for (int hidden : {colChannelCustomerId, colCustomerId, colAdminGlobalId})
        FdgAccount->setColumnHidden(hidden, true);
    layout->addWidget(FdgAccount, 1);
    AddConfirmButtons(this, layout, "btnConfirm", FacConfirm, FacCancel);

    LumoConnect(FacSearch, &QAction::triggered, this, &TAccountSelectFrame::acSearchExecute);
    LumoConnect(FacClear, &QAction::triggered, this, &TAccountSelectFrame::acClearExecute);
    LumoConnect(FacConfirm, &QAction::triggered, this, &TAccountSelectFrame::acConfirmExecute);
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });
    LumoConnect(FdgAccount, &TLumoDBGrid::TitleBtnClick, this, &TAccountSelectFrame::TickAll);
}

// A set-up that fails is never destroyed as a frame: it frees its manager itself.
void TAccountSelectFrame::DoCreate() try {
    // Must exist before acSearchExecute below, which calls it without a check.
    FDataManager = new TLumoDataQueryManager();
    FContext = ContextAs<TSelectAccountContext>();
    FSearchAccountConditionRecord = TLumoAuthAccount{};
    FSearchAccountConditionRecord.LicenseType = AnyLicenseType;
    FSearchAccountConditionRecord.StateType = AccountsInUse;
    // The first search runs with whatever the name box holds, using the licence and state filter
    // set just above.
    acSearchExecute();
    FdgAccount->SetShowChecked(true);
    FdgAccount->SetChecked(false);
} catch (...) {
    delete FDataManager;
    // Cleared as well as deleted, so that a later DoDestroy would delete a null pointer, which
    // does nothing.
    FDataManager = nullptr;
    throw;
}

void TAccountSelectFrame::DoDestroy() {
    delete FDataManager;
    FDataManager = nullptr;
}

void TAccountSelectFrame::acSearchExecute() {
    // Ticks live in the rows, so a new search drops the ticks of the previous one. Only rows
    // present when the user confirms can be returned.
    LumoQueryUtils::ClearMemTable(*FmtAccount);
    FSearchAccountConditionRecord.CustomerName = FedtSearch->text();
    int count = 0;
    FDataManager->GetAuthAccounts(FContext ? FContext->UserId() : 0, FSearchAccountConditionRecord, AllAccounts,
                                  AllAccounts, true, count, *FmtAccount);
    if (!FContext)
        return;
    // An account already chosen is not offered again.
    FmtAccount->BeginUpdate();
    // Accounts are matched by administrator id. Rows are walked from last to first, so a deletion
    // shifts only rows already tested: if row 2 of 4 goes, old row 3 becomes row 2 and the loop
    // moves on to row 1. It does not stop at a match, so repeated rows for one administrator are
    // all removed.
    for (const TLumoAccountInfo& account : FContext->SelectedAccount())
        for (int row = FmtAccount->RecordCount() - 1; row >= 0; --row)
            if (FmtAccount->AsString(row, colAdminGlobalId) == account.AdminAccountId)
                FmtAccount->DeleteRow(row);
    FmtAccount->EndUpdate();
}

// Empties the name box and the list without asking the server, so the list stays empty until the
// next search.
void TAccountSelectFrame::acClearExecute() {
    FedtSearch->clear();
    LumoQueryUtils::ClearMemTable(*FmtAccount);
}

void TAccountSelectFrame::TickAll(int AColumn) {
    // Title clicks on other columns must not touch the ticks.
    if (AColumn != colSelected)
        return;
    // The title's check state is read once and written to each row, so the whole list ends up the
    // same whatever was ticked before.
    const bool checked = FdgAccount->Checked();
    FmtAccount->BeginUpdate();
    for (int row = 0; row < FmtAccount->RecordCount(); ++row)
        FmtAccount->SetBoolean(row, colSelected, checked);
    FmtAccount->EndUpdate();
}

void TAccountSelectFrame::acConfirmExecute() {
    // Without a context there is nowhere to put the accounts, but the frame still closes with
    // mrOk.
    if (FContext) {
        for (int row = 0; row < FmtAccount->RecordCount(); ++row) {
            if (!FmtAccount->AsBoolean(row, colSelected))
                continue;
            TLumoAccountInfo account;
            // AccountId takes the channel customer id, while the customer's own id goes to
            // CustomerId. Exchanging the two columns would still compile, since both are strings.
            account.AccountId = FmtAccount->AsString(row, colChannelCustomerId);
            account.CustomerId = FmtAccount->AsString(row, colCustomerId);
            account.AccountName = FmtAccount->AsString(row, colCustomerName);
            account.AdminAccount = FmtAccount->AsString(row, colAdminName);
            account.AdminAccountId = FmtAccount->AsString(row, colAdminGlobalId);
            account.AdminType = int(FmtAccount->AsInteger(row, colAuthType));
            account.ProductCount = int(FmtAccount->AsInteger(row, colProductCount));
            // Appending keeps the accounts passed in at the front. They cannot be added twice from
            // this list, because the search removed rows with their administrator ids.
            FContext->SelectedAccount().append(account);
        }
    }
    GetFormService()->LeaveModalFrame(this, mrOk);
}
