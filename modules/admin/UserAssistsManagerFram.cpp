/*
 * Lists the signed-in user's assistants in a grid with tick boxes, and adds or deletes them on the
 * server. FmtUserAssists holds the raw values, a display model turns function types and dates into
 * text, and the grid shows that model. An addition is followed by a fresh LoadAssists, while a
 * deletion takes the rows out of the table directly. Changes in the table's rows lead to
 * acIdleUpdate, which sets whether ticking and deleting are offered. Loading and changing need
 * FDataManager, which lives from DoCreate to DoDestroy.
 */
#include "modules/admin/UserAssistsManagerFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/admin/AddUserAssistsFram.h"
#include "modules/admin/LumoAdminUtils.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFrameRegisterCenter.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;

namespace {

// An insert or delete of assistants; a failed call shows its message and answers false.
bool ServerChanged(TLumoDataQueryManager& AManager, TLumoAssistType AAction, QList<TLumoUserAssistsInfo>& AAssists) {
    // HandleUserAssists gives no verdict that is used here, so returning without an exception
    // counts as success. The refusal text is therefore never shown; false comes only from a caught
    // exception, whose own message the user has then already seen.
    return LumoAdminUtils::ServerAgreed(
        [&] {
            AManager.HandleUserAssists(AAction, AAssists);
            return true;
        },
        QString());
}

} // namespace

void TUserAssistsManagerFrame::Register() {
    RegisterFrameClass<TUserAssistsManagerFrame>({QStringLiteral("管理"), QStringLiteral("设置辅助功能"), 20, 0, 17});
}

TUserAssistsManagerFrame::TUserAssistsManagerFrame(QWidget* owner, TBaseFrameContext* context)
    : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacAdd = NewAction(FacMain, "acAdd", QStringLiteral("添加"));
    FacDelete = NewAction(FacMain, "acDelete", QStringLiteral("删除"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(NewToolButton(this, "btnAdd", FacAdd));
    FbtnDelete = NewToolButton(this, "btnDelete", FacDelete);
    bar->addWidget(FbtnDelete);
    bar->addStretch(1);
    layout->addLayout(bar);

    FmtUserAssists = new platform::TMemTableEh(this);
    FmtUserAssists->setObjectName(QStringLiteral("mtUserAssists"));
    AddFields(*FmtUserAssists, {{QStringLiteral("selected"), platform::ftBoolean},
                                {QStringLiteral("id"), platform::ftInteger},
                                {QStringLiteral("assist_id"), platform::ftInteger},
                                {QStringLiteral("function_type"), platform::ftInteger},
                                {QStringLiteral("assist_name"), platform::ftString},
                                {QStringLiteral("department"), platform::ftString},
                                {QStringLiteral("trial_start_date"), platform::ftDateTime},
                                {QStringLiteral("trial_end_date"), platform::ftDateTime}});
    // Matched to the fields above by position: eight fields, eight labels, the first one empty for
    // the tick column.
    const QStringList labels = {QString(),
                                QStringLiteral("编号"),
                                QStringLiteral("辅助人员编号"),
                                QStringLiteral("辅助功能"),
                                QStringLiteral("辅助人员"),
                                QStringLiteral("部门"),
                                QStringLiteral("开始时间"),
                                QStringLiteral("结束时间")};
    for (int i = 0; i < labels.size(); ++i)
        FmtUserAssists->SetDisplayLabel(i, labels.at(i));
    auto* display = new TLumoDisplayModel(FmtUserAssists, this);
    // Only the shown text changes; the table keeps the number, which AddAssist compares. That
    // number selects the entry in FunctionTypeNames, so a new function type needs a name there
    // too. A null field is checked first and stays blank instead of being looked up as a number.
    display->SetColumnText(Field("function_type"), [this](const QModelIndex& i) {
        return FmtUserAssists->IsNull(i.row(), i.column())
                   ? QString()
                   : FunctionTypeNames()[int(FmtUserAssists->AsInteger(i.row(), i.column()))];
    });
    for (const char* date : {"trial_start_date", "trial_end_date"})
        display->SetColumnText(Field(date), [this](const QModelIndex& i) {
            return FmtUserAssists->IsNull(i.row(), i.column())
                       ? QString()
                       : FmtUserAssists->AsDateTime(i.row(), i.column()).ToWireText();
        });
    FdgUserAssists = new TLumoDBGrid(this);
    FdgUserAssists->setObjectName(QStringLiteral("dgUserAssists"));
    FdgUserAssists->setModel(display);
    FdgUserAssists->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FdgUserAssists->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Hidden from the user but needed in the table: DeleteAssists sends "id", and AddAssist looks
    // for duplicates by "assist_id".
    for (const char* hidden : {"id", "assist_id"})
        FdgUserAssists->setColumnHidden(Field(hidden), true);
    layout->addWidget(FdgUserAssists, 1);

    LumoConnect(FacAdd, &QAction::triggered, this, &TUserAssistsManagerFrame::AddAssist);
    LumoConnect(FacDelete, &QAction::triggered, this, &TUserAssistsManagerFrame::DeleteAssists);
    // Connected last because acIdleUpdate uses both the grid and the delete button, which must
    // exist by then. The three signals cover a refilled table as well as single rows that come or
    // go.
    LumoConnect(FmtUserAssists, &QAbstractItemModel::modelReset, this, &TUserAssistsManagerFrame::acIdleUpdate);
    LumoConnect(FmtUserAssists, &QAbstractItemModel::rowsInserted, this, &TUserAssistsManagerFrame::acIdleUpdate);
    LumoConnect(FmtUserAssists, &QAbstractItemModel::rowsRemoved, this, &TUserAssistsManagerFrame::acIdleUpdate);
}

TUserAssistsManagerFrame::~TUserAssistsManagerFrame() = default;

int TUserAssistsManagerFrame::Field(const char* AName) const {
    return FmtUserAssists->FieldByName(QString::fromLatin1(AName));
}

void TUserAssistsManagerFrame::DoCreate() {
    LumoAdminUtils::SetUpTickColumn(FdgUserAssists, FmtUserAssists, Field("selected"), true);
    FDataManager = std::make_unique<TLumoDataQueryManager>();
    // Sets the state for the still empty table before the server is asked, so deleting is not
    // offered even if the load fails.
    acIdleUpdate();
    LoadAssists();
}

void TUserAssistsManagerFrame::DoDestroy() { FDataManager.reset(); }

void TUserAssistsManagerFrame::LoadAssists() {
    // The list serves as both question and answer: it goes in with one entry that carries only the
    // user's id, and the rows are then built from what it holds after the call.
    TLumoUserAssistsInfo mine;
    mine.UserId = TLumoSessionManager::Instance()->UserId();
    QList<TLumoUserAssistsInfo> assists{mine};
    FDataManager->HandleUserAssists(astGet, assists);
    // The old rows are dropped only after the server call has returned, so a call that throws
    // leaves the list on screen as it was.
    FmtUserAssists->BeginUpdate();
    FmtUserAssists->EmptyTable();
    for (const TLumoUserAssistsInfo& assist : assists) {
        const int row = FmtUserAssists->AppendRow();
        FmtUserAssists->SetBoolean(row, Field("selected"), false);
        FmtUserAssists->SetInteger(row, Field("id"), assist.Id);
        FmtUserAssists->SetInteger(row, Field("assist_id"), assist.AssistUserId);
        FmtUserAssists->SetInteger(row, Field("function_type"), assist.FunctionType);
        FmtUserAssists->SetText(row, Field("assist_name"), assist.AssistUserName);
        FmtUserAssists->SetText(row, Field("department"), assist.Department);
        FmtUserAssists->SetDateTime(row, Field("trial_start_date"), assist.TrialStartDate);
        FmtUserAssists->SetDateTime(row, Field("trial_end_date"), assist.TrialEndDate);
    }
    FmtUserAssists->EndUpdate();
}

void TUserAssistsManagerFrame::AddAssist() {
    QList<TLumoUserAssistsInfo> added;
    if (!TAddUserAssistsFrame::Execute(added))
        return;
    // Relies on Execute leaving at least one entry in the list whenever it returns true.
    const TLumoUserAssistsInfo& assist = added.first();
    for (int row = 0; row < FmtUserAssists->RecordCount(); ++row) {
        // A duplicate is the same person with the same function type, whatever the dates: if
        // person 12 is already listed for one type, a second entry of that type is turned down,
        // while another type for person 12 goes through. The check uses the rows loaded here and
        // saves a call to the server.
        if (FmtUserAssists->AsInteger(row, Field("assist_id")) == assist.AssistUserId &&
            FmtUserAssists->AsInteger(row, Field("function_type")) == assist.FunctionType) {
            LumoPromptUtils::ShowInfo(QStringLiteral("用户%1的%2辅助功能已被设置，请删除后再添加")
                                          .arg(assist.AssistUserName, FunctionTypeNames()[assist.FunctionType]));
            return;
        }
    }
    // A failed insert shows its message and leaves the list as it was.
    if (!ServerChanged(*FDataManager, astInsert, added))
        return;
    // Read again rather than appended by hand, so that the new row carries the id under which the
    // server knows it; DeleteAssists could not name the row without it.
    LoadAssists();
}

void TUserAssistsManagerFrame::DeleteAssists() {
    if (LumoPromptUtils::ShowConfirm(QStringLiteral("确认删除？"), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    // The positions are taken once and used twice, to build the request and to remove the rows
    // afterwards. Nothing between here and DeleteRows may add, remove or reorder rows.
    const QList<int> rows = LumoAdminUtils::TickedRows(*FmtUserAssists, Field("selected"));
    QList<TLumoUserAssistsInfo> removed;
    for (int row : rows) {
        // Only the owner's id and the entry's id are filled in; the other fields keep their
        // initial values.
        TLumoUserAssistsInfo assist;
        assist.UserId = TLumoSessionManager::Instance()->UserId();
        assist.Id = int(FmtUserAssists->AsInteger(row, Field("id")));
        removed.append(assist);
    }
    // With nothing ticked, the question has been asked but no request is sent.
    if (removed.isEmpty())
        return;
    // The rows go only once the server has deleted them; they are taken out of the list here,
    // without reading the list again.
    if (!ServerChanged(*FDataManager, astDelete, removed))
        return;
    // When this takes out the last row, the rowsRemoved connection runs acIdleUpdate, which
    // switches the delete button off.
    LumoAdminUtils::DeleteRows(*FmtUserAssists, rows);
}

void TUserAssistsManagerFrame::acIdleUpdate() {
    LumoAdminUtils::OfferTicks(FdgUserAssists, *FmtUserAssists);
    // Depends on there being rows, not on ticks: the button stays enabled with nothing ticked, and
    // DeleteAssists deals with that case itself.
    FbtnDelete->setEnabled(!FmtUserAssists->IsEmpty());
}
