/*
 * Runs the application to return cards, for ordinary and big-customer returns alike.
 * FReturnCardType makes the difference: it decides which card states can be picked, imported,
 * preset and set by the approver, and which workflow is used. The grid's table is the only working
 * copy of the lines: LoadApply fills it, picking and importing both add through AddCards, and
 * GatherApply reads it back into FApplyContext. FCacheDeviceId accompanies the rows and has to be
 * brought up to date whenever they change. In approval the approver chooses a state per card,
 * which Agree checks and NewExtendData packs for sending.
 */
#include "modules/apply/product/ReturnCardApplyFram.h"

#include "core/office/LumoExcelImport.h"
#include "core/office/LumoExcelOperation.h"
#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/CardApplyTexts.h"
#include "modules/apply/CardLineColumns.h"
#include "modules/apply/LumoApplyLines.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoFileDialogUtils.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/WriteResultFrm.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace LumoModuleWidgets;
using namespace CardApplyTexts;
using namespace LumoApplyLines;
using LumoPromptUtils::ShowInfo;
using platform::TDateTime;

namespace {

const QString ExcelFilter = QStringLiteral("Excel files (*.xlsx)|*.xlsx");
// The refusal message in ImportCards spells out the same 9, so the two must be changed together.
constexpr int MaxDeviceDigits = 9;
// The question comes only above this number: 200 rows are exported at once, 201 ask first.
constexpr int ExportQuestionRows = 200;
constexpr int ShortTagCount = 5;

// The kind goes to the base class constructor, so the topic wording is fixed by the type known at
// construction. Here neither storing nor submitting is marked as catching exceptions, and the id
// is to be fetched after a submit.
TLumoApplyKind ReturnCardKind(TLumoReturnCardType AType) {
    TLumoApplyKind kind;
    kind.ApplyType = atReturnApply;
    kind.TopicPattern = AType == BigCustomerReturnCard ? QStringLiteral("%s@%s（%s）@大客户退锁申请")
                                                       : QStringLiteral("%s@%s（%s）@退锁申请");
    kind.StoreCatchesExceptions = false;
    kind.SubmitCatchesExceptions = false;
    kind.FetchIdAfterSubmit = true;
    return kind;
}

// A null context or one of another class makes the cast yield null, and the form is then an
// ordinary return.
TLumoReturnCardType TypeOfContext(TBaseFrameContext* AContext) {
    auto* context = dynamic_cast<TReturnCardApplyFrameContext*>(AContext);
    return context ? context->ReturnCardType() : NomarlReturnCard;
}

// The whole list as one text the way a string list writes it out: items joined by the
// delimiter, and an item holding a blank or a control character, a double quote or the delimiter
// written between double quotes with its own quotes doubled, so that it reads back as one item.
// A list of one empty item is written as two quotes.
QString DelimitedText(const QStringList& AItems, QChar ADelimiter) {
    // Without this case a list with one empty item would give the same empty text as a list with
    // none.
    if (AItems.size() == 1 && AItems.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList written;
    written.reserve(AItems.size());
    // With a semicolon as delimiter, the items A1, B 2 and C"3 become A1;"B 2";"C""3": the first
    // needs no quotes, the second holds a blank, and the third has its own quote doubled.
    for (const QString& item : AItems) {
        // The first character that asks for quotes decides; a NUL ends the item's text.
        const auto stop = std::find_if(item.cbegin(), item.cend(), [ADelimiter](QChar c) {
            return c.unicode() <= u' ' || c == QLatin1Char('"') || c == ADelimiter;
        });
        if (stop == item.cend() || stop->isNull()) {
            written << item;
            continue;
        }
        QString text = item;
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        written << QLatin1Char('"') + text + QLatin1Char('"');
    }
    return written.join(ADelimiter);
}

} // namespace

TLumoWorkFlowType TReturnCardApplyFrame::ReturnWorkFlowType(TLumoReturnCardType AType) {
    return AType == BigCustomerReturnCard ? wfBigReturnCardApply : wfReturnCardApply;
}

QString TReturnCardApplyFrame::CardCondition(TLumoReturnCardType AType) {
    if (AType == BigCustomerReturnCard)
        return QStringLiteral("card_state_id in (%1)").arg(int(dstStopUse));
    // An ordinary return may pick cards in any of these states, while a big-customer return takes
    // only dstStopUse. The enum numbers are written into the condition, so they must agree with
    // the server's values.
    QStringList states;
    for (TLumoDeviceStateType state : {dstInit, dstInRoad, dstUse, dstInStorage, dstTrial, dstOther, dstProblemDevice,
                                       dstWaitingForRecovery, dstCanAgainUse, dstLost})
        states << QString::number(int(state));
    return QStringLiteral("card_state_id in (%1)").arg(states.join(QLatin1Char(',')));
}

TLumoDeviceStateTypeSet TReturnCardApplyFrame::ImportStates(TLumoReturnCardType AType) {
    if (AType == BigCustomerReturnCard)
        return {dstStopUse};
    // The list is narrower than the one in CardCondition: dstInit and dstInRoad can be picked in
    // the dialog but are not accepted from a file.
    return {dstInStorage, dstUse, dstLost, dstTrial, dstOther, dstProblemDevice, dstWaitingForRecovery, dstCanAgainUse};
}

TLumoDeviceStateType TReturnCardApplyFrame::PresetState(TLumoReturnCardType AType) {
    // The preset must be one of ApproverStates for the same type, so that rows the approver leaves
    // unchanged still pass CollectCardStates.
    return AType == BigCustomerReturnCard ? dstTemporaryStorage : dstReturnCard;
}

// Serves both as the content of the drop-down, in this order, and as the list of states
// CollectCardStates accepts.
QList<TLumoDeviceStateType> TReturnCardApplyFrame::ApproverStates(TLumoReturnCardType AType) {
    if (AType == BigCustomerReturnCard)
        return {dstInit, dstProblemDevice, dstTemporaryStorage};
    return {dstInit, dstReturnCard, dstDamage, dstProblemDevice};
}

bool TReturnCardApplyFrame::ReadDeviceNumFile(const QString& AFileName, QStringList& ADeviceNums,
                                              QStringList& ARefused) {
    TLumoExcelImport::TDeviceNumList list = TLumoExcelImport::ReadDeviceNums(AFileName, MaxDeviceDigits);
    ADeviceNums = std::move(list.Counters);
    ARefused = std::move(list.Refused);
    // False means that a number had more digits than allowed. Both lists are handed out even then,
    // and the caller has to ignore them, as ImportCards does.
    return !list.TooManyDigits;
}

// A count of zero or less writes the whole list with quoting; a positive count joins only the
// first tags, without quotes. With a count of 5, seven tags give the first five and the closing
// mark for more, while exactly five tags give no mark.
QString TReturnCardApplyFrame::JoinTags(const QStringList& ATags, int ACount) {
    if (ACount <= 0)
        return DelimitedText(ATags, QLatin1Char(';'));
    QString text = ATags.mid(0, ACount).join(QLatin1Char(';'));
    if (ATags.size() > ACount)
        text += QStringLiteral(" 等");
    return text;
}

void TReturnCardApplyFrame::ImportResultTexts(int ACardCount, const QList<TLumoDataCheckResultInfo>& ARefusals,
                                              QString& AShort, QString& AFull) {
    AFull = QStringLiteral("导入成功 %1 个锁号，导入失败 %2 个锁号。").arg(ACardCount).arg(ARefusals.size());
    AShort = AFull;
    // Without refusals the short and the full text are the same single sentence.
    if (ARefusals.isEmpty())
        return;
    AFull += QStringLiteral("失败原因：");
    AShort = AFull;
    const QStringList categories = {QStringLiteral("锁号问题"), QStringLiteral("锁状态问题"),
                                    QStringLiteral("无权限问题")};
    // One tag list per category, at the same index. A refusal whose message matches no category is
    // counted in the total above but appears under no heading.
    QList<QStringList> tags(categories.size());
    for (const TLumoDataCheckResultInfo& refusal : ARefusals)
        for (int i = 0; i < categories.size(); ++i)
            if (refusal.ErrorMessage.compare(categories.at(i), Qt::CaseInsensitive) == 0)
                tags[i] << refusal.Tag;
    // Categories without a tag get no heading. The full text lists all tags of a category, the
    // short one at most ShortTagCount.
    for (int i = 0; i < categories.size(); ++i) {
        if (tags.at(i).isEmpty())
            continue;
        const QString head = QStringLiteral("\r\n") + categories.at(i) + QStringLiteral("：");
        AFull += head + JoinTags(tags.at(i), 0);
        AShort += head + JoinTags(tags.at(i), ShortTagCount);
    }
}

// The base class needs the return type for its topic before any member of this class exists, so
// the type is read from the context by a free function and passed on.
TReturnCardApplyFrame::TReturnCardApplyFrame(QWidget* owner, TBaseFrameContext* context)
    : TReturnCardApplyFrame(owner, context, TypeOfContext(context)) {}

// The order of the entries fixes the cell indexes, which the col constants used below must match.
// The recover_data column is hidden and bound to no field of the card record; AddCards sets it by
// hand.
TReturnCardApplyFrame::TReturnCardApplyFrame(QWidget* owner, TBaseFrameContext* context, TLumoReturnCardType AType)
    : TLumoLinesApplyFrame(owner, context, ReturnCardKind(AType)), FReturnCardType(AType),
      FColumns({{SelectedColumn()},
                {NumColumn()},
                CardLineColumns::DeviceNum<TLumoCardProductsContext>(),
                CardLineColumns::CardUse<TLumoCardProductsContext>(),
                CardLineColumns::CardType<TLumoCardProductsContext>(),
                {{.Field = "estimate_return_time",
                  .Type = platform::ftDateTime,
                  .Title = "预计归还时间",
                  .Text =
                      [](const platform::TMemTableEh& table, int row, int field) {
                          // A null or a value of 0.1 or less stands for no return time and shows
                          // as blank.
                          const TDateTime value = table.AsDateTime(row, field);
                          return table.IsNull(row, field) || value.Value() <= 0.1
                                     ? QString()
                                     : value.Format(QStringLiteral("yyyy-mm-dd"));
                      }},
                 &TLumoCardProductsContext::ReturnTime},
                CardLineColumns::ProductCount<TLumoCardProductsContext>(
                    [this](int row) { dgCardsColumns6EditButtonClick(row); }),
                // The approver's pick list of states comes with the approval step.
                {{.Field = "card_state",
                  .Type = platform::ftInteger,
                  .Title = "锁状态",
                  .Text =
                      [](const platform::TMemTableEh& table, int row, int field) {
                          return table.IsNull(row, field)
                                     ? QString()
                                     : ReturnDeviceStateTypeNames()[int(table.AsInteger(row, field))];
                      },
                  .Color = CardLineColumns::ProductCountColor},
                 &TLumoCardProductsContext::CardState},
                CardLineColumns::Remark<TLumoCardProductsContext>(),
                CardLineColumns::CardId<TLumoCardProductsContext>(),
                {{.Field = "recover_data", .Type = platform::ftBoolean, .Hidden = true}}}) {
    FacImport = NewAction(acMain(), "acImport", QStringLiteral("导入"));
    FacImportTemplate = NewAction(acMain(), "acImportTemplate", QStringLiteral("下载导入模板"));
    FacExport = NewAction(acMain(), "acExport", QStringLiteral("导出"));

    BodyLayout()->addLayout(NewLinesBar(this, {{"btnAdd", acAdd()},
                                               {"btnDel", acDel()},
                                               {"btnImport", FacImport},
                                               {"btnImportTemplate", FacImportTemplate},
                                               {"btnExport", FacExport}}));
    CreateLines("mtCards", "dgCards", FColumns.Columns());
    AddReasonMemos("mmoReasonContent", "pnlReasonRemark", "memReasonRemark", &FlblRemark);
    FlblRemark->setObjectName(QStringLiteral("lblRemark"));

    // The product manager's agree first checks the states the approver chose.
    disconnect(acAgree(), &QAction::triggered, this, nullptr);
    // Had an earlier connection to this form stayed in place, one click would run both handlers,
    // and the other one does not check the card states.
    LumoConnect(acAgree(), &QAction::triggered, this, &TReturnCardApplyFrame::Agree);
    LumoConnect(acAdd(), &QAction::triggered, this, &TReturnCardApplyFrame::PickCards);
    LumoConnect(acDel(), &QAction::triggered, this, &TReturnCardApplyFrame::DeleteCheckedCards);
    LumoConnect(FacImport, &QAction::triggered, this, &TReturnCardApplyFrame::ImportCards);
    LumoConnect(FacImportTemplate, &QAction::triggered, this, &TReturnCardApplyFrame::DownloadTemplate);
    LumoConnect(FacExport, &QAction::triggered, this, &TReturnCardApplyFrame::ExportCards);
    OnLineCountChanged([this] { UpdateLineActions(); });
}

TReturnCardApplyFrame::~TReturnCardApplyFrame() = default;

void TReturnCardApplyFrame::DoCreate() {
    TLumoApplyFrame::DoCreate();
    FCacheDeviceId.clear();
    FDataQueryManager = std::make_unique<TLumoDataQueryManager>();
    // TypeOfContext falls back to an ordinary return for other contexts, so without this test a
    // type given to the constructor could be lost.
    if (ContextAs<TReturnCardApplyFrameContext>())
        FReturnCardType = TypeOfContext(Context());
}

void TReturnCardApplyFrame::DoDestroy() {
    FDataQueryManager.reset();
    TLumoApplyFrame::DoDestroy();
}

// The base version may take the type from the context, so it runs first and the fixed type and
// mode are set after it. The big-customer class depends on the same order.
void TNormalReturnCardApplyFrame::DoCreate() {
    TReturnCardApplyFrame::DoCreate();
    FReturnCardType = NomarlReturnCard;
    FApplyMode = amNew;
}

void TBigCustomReturnCardApplyFrame::DoCreate() {
    TReturnCardApplyFrame::DoCreate();
    FReturnCardType = BigCustomerReturnCard;
    FApplyMode = amNew;
}

void TReturnCardApplyFrame::HideApprovalRemark() {
    // The casts give the braced list one common element type, QWidget*.
    for (QWidget* widget : {static_cast<QWidget*>(FRemarkMemo), static_cast<QWidget*>(FlblRemark), FpnlRemark})
        widget->setVisible(false);
}

void TReturnCardApplyFrame::InitNewUI() {
    TLumoLinesApplyFrame::InitNewUI();
    HideApprovalRemark();
    // The state of a card is for the approver to choose, so the column appears only in approval
    // mode.
    LinesGrid()->setColumnHidden(colCardState, true);
}

void TReturnCardApplyFrame::InitEditUI() {
    TLumoApplyFrame::InitEditUI();
    LinesGrid()->setColumnHidden(colCardState, true);
    SetEditorReadOnly(FReasonMemo, false);
    HideApprovalRemark();
}

void TReturnCardApplyFrame::InitApprovalUI() {
    TLumoApplyFrame::InitApprovalUI();
    // The state column can be edited only while the form is in asSubmit or asInApproval. In any
    // other state the empty list leaves no column editable, and the drop-down is not built.
    const bool awaiting = FApplyStateContext.ApplyState == asSubmit || FApplyStateContext.ApplyState == asInApproval;
    if (awaiting)
        FillCardStatePickList();
    FLines.View->SetEditableColumns(awaiting ? QList<int>{colCardState} : QList<int>{});
    // FacExport is not in this list, nor in the one for view mode, so these modes do not take the
    // export away.
    SetActionsVisible(
        {acSubmit(), acStore(), acAdd(), acDel(), FacImport, FacImportTemplate, acRevoke(), acCopy(), acUse()}, false);
    SetEditorReadOnly(FReasonMemo, true);
    LinesGrid()->setColumnHidden(colCardState, false);
    FLines.HideCheckColumn();
}

void TReturnCardApplyFrame::InitViewUI() {
    TLumoApplyFrame::InitViewUI();
    FLines.SetEditable(false);
    SetActionsVisible({acSubmit(), acStore(), acAgree(), acReject(), acAdd(), acDel(), FacImport, FacImportTemplate},
                      false);
    LinesGrid()->setColumnHidden(colCardState, true);
    FLines.HideCheckColumn();
    SetEditorReadOnly(FReasonMemo, true);
    HideApprovalRemark();
}

void TReturnCardApplyFrame::FillCardStatePickList() {
    FCardStatePickList.clear();
    FCardStateKeyList.clear();
    // Names, keys and editor items are built in one loop, so the same index means the same state
    // in all three. The lists are emptied first because the method may run again on the same form.
    QList<std::pair<QString, int>> items;
    for (TLumoDeviceStateType state : ApproverStates(FReturnCardType)) {
        FCardStatePickList << ReturnDeviceStateTypeNames()[state];
        FCardStateKeyList << QString::number(int(state));
        items.append({FCardStatePickList.last(), int(state)});
    }
    FLines.Editors->SetColumnEditor(colCardState, TLumoCellEditor::DropDown(items));
}

bool TReturnCardApplyFrame::LoadApply() {
    if (!FFormApplyManager->GetReturnCardApply(FApplyId, FApplyContext, FApplyStateContext))
        return false;
    ShowApplyHeader(FApplyContext.FormNum, FApplyContext.Topic, FApplyContext.ApplyTime, FApplyContext.Applicant,
                    FApplyContext.ApplicantId, FApplyContext.Department);
    FReasonMemo->setPlainText(FApplyContext.Reason);
    const bool awaiting = FApplyStateContext.ApplyState == asSubmit || FApplyStateContext.ApplyState == asInApproval;
    // The preset is applied to a copy, so FApplyContext keeps the states as they were loaded.
    QList<TLumoCardProductsContext> lines = FApplyContext.CardList;
    // A form awaiting its approval starts every card in the state the approver most often sets.
    if (awaiting)
        for (TLumoCardProductsContext& line : lines)
            line.CardState = PresetState(FReturnCardType);
    FColumns.Fill(*Lines(), lines);
    // Filling the table directly does not go through AddCards, so the cache has to be rebuilt
    // here. Otherwise a later pick or import would work with a cache that does not know the loaded
    // rows.
    RenumberCards();
    return true;
}

bool TReturnCardApplyFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    // The reloaded lines go into a local that is dropped; only the state reaches the caller, so
    // edits in the grid are not lost.
    TLumoReturnCardApplyContext reloaded;
    return FFormApplyManager->GetReturnCardApply(FApplyId, reloaded, AStateContext);
}

void TReturnCardApplyFrame::RenumberCards() { FCacheDeviceId = CardLineColumns::RenumberCards(*Lines()); }

void TReturnCardApplyFrame::PickCards() {
    QList<TLumoCardInfo> cards;
    if (TCardSelectByOwnerFrame::Execute(true, TLumoSessionManager::Instance()->UserId(),
                                         CardCondition(FReturnCardType), cards, false, false, gduGeneric))
        AddCards(cards);
}

void TReturnCardApplyFrame::AddCards(const QList<TLumoCardInfo>& ACards) {
    // The callback fills the two columns the shared helper leaves to this form. The recover flag
    // is read later by the button of the product column.
    CardLineColumns::AddCards(*Lines(), FCacheDeviceId, ACards, [this](int row, const TLumoCardInfo& card) {
        Lines()->SetDateTime(row, colReturnTime, CardLineColumns::PickedReturnTime(card));
        Lines()->SetBoolean(row, colRecoverData, card.UseRecoverTable);
    });
}

// The cache is passed along so that it can follow the deletion.
void TReturnCardApplyFrame::DeleteCheckedCards() { CardLineColumns::DeleteCheckedCards(*Lines(), FCacheDeviceId); }

void TReturnCardApplyFrame::ImportCards() {
    QString fileName;
    if (!ExecuteOpenDialog(this, QStringLiteral(".xlsx"), ExcelFilter, fileName))
        return;
    QStringList deviceNums;
    QStringList unreadable;
    // A large sheet takes a while to read: the indicator shows before the first byte is read.
    bool read = false;
    GetFormService()->BeginProgress(QStringLiteral("正在读取文件，请稍等..."));
    try {
        read = ReadDeviceNumFile(fileName, deviceNums, unreadable);
    } catch (...) {
        // The indicator must be closed on this way out too, or it would stay up after a failed
        // read. The exception itself goes on to the caller.
        GetFormService()->EndProgress();
        throw;
    }
    GetFormService()->EndProgress();
    // One number that is too long refuses the whole file; nothing is imported in part.
    if (!read) {
        ShowInfo(QStringLiteral("导入的锁号数字位数不能超过9位，请修改后重新导入"));
        return;
    }
    QList<TLumoCardInfo> cards;
    QList<TLumoDataCheckResultInfo> refusals;
    // Sorts the numbers into cards that may be returned and refusals. The texts that are no card
    // number are added to the same list after this call, so one result covers both.
    FDataQueryManager->CheckDeviceState(true, TLumoSessionManager::Instance()->UserId(), deviceNums,
                                        ImportStates(FReturnCardType), cards, refusals);
    // A text that is no card number is refused here, under the same heading the server uses.
    for (const QString& text : unreadable)
        refusals << TLumoDataCheckResultInfo{QStringLiteral("锁号问题"), 0, text};
    AddCards(cards);
    // The success count in the result is the number of cards that passed the check, not the number
    // of rows AddCards put into the grid.
    ShowImportResult(cards, refusals);
}

void TReturnCardApplyFrame::ShowImportResult(const QList<TLumoCardInfo>& ACards,
                                             const QList<TLumoDataCheckResultInfo>& ARefusals) {
    QString shortText;
    QString fullText;
    ImportResultTexts(int(ACards.size()), ARefusals, shortText, fullText);
    TWriteResultForm::Execute(shortText, fullText);
}

void TReturnCardApplyFrame::DownloadTemplate() {
    QString fileName = QStringLiteral("退锁导入模板");
    if (!ExecuteSaveDialog(this, QStringLiteral(".xlsx"), ExcelFilter, fileName))
        return;
    bool saved = false;
    try {
        TLumoDataQueryManager manager;
        QByteArray bytes;
        if (manager.DownLoadTemplateFile(ttReturnCardTemplate, bytes)) {
            SaveStringToFile(fileName, bytes);
            // Set only after both the download and the writing of the file went through. An
            // exception from either step ends in the same failure message and goes no further.
            saved = true;
        }
    } catch (...) {
        saved = false;
    }
    ShowInfo(saved ? QStringLiteral("下载模板文件成功！") : QStringLiteral("下载模板文件失败！"));
}

void TReturnCardApplyFrame::ExportCards() {
    const int rows = Lines()->RecordCount();
    if (rows > ExportQuestionRows &&
        LumoPromptUtils::ShowConfirm(QStringLiteral("当前记录高达 %1 条，处理速度可能较慢，是否继续？").arg(rows)) !=
            IDYES)
        return;
    QString fileName;
    if (!ExecuteSaveDialog(nullptr, QStringLiteral(".xlsx"), ExcelFilter, fileName))
        return;
    // Export stays disabled until the run is over, so it cannot be started a second time while the
    // progress indicator is up.
    FacExport->setEnabled(false);
    GetFormService()->BeginProgress(QStringLiteral("导出过程可能需要一些时间，请稍等..."));
    // Both ways out call this one closing step, so the indicator and the button are reset after a
    // failure as well.
    auto finish = [this] {
        GetFormService()->EndProgress();
        FacExport->setEnabled(true);
    };
    try {
        TLumoExcelOperation::Execute(*Lines(), fileName, etCardReturnExport);
    } catch (...) {
        // A failed export reports only its error: no file was written.
        finish();
        throw;
    }
    finish();
    ShowInfo(QStringLiteral("导出完成，共 %1 条记录！").arg(rows));
}

void TReturnCardApplyFrame::dgCardsColumns6EditButtonClick(int ARow) {
    if (ARow < 0 || ARow >= Lines()->RecordCount())
        return;
    // A row flagged this way opens the viewer with an empty product list; the card's own products
    // are not looked up.
    if (Lines()->AsBoolean(ARow, colRecoverData)) {
        TProductDataViewFrame::Execute({}, pttDate, false);
        return;
    }
    CardLineColumns::ShowCardProducts(*Lines(), ARow);
}

bool TReturnCardApplyFrame::ValidateApply(QString& AMessage) {
    // An empty form is reported before a reason that is too long, and only one message is given.
    AMessage.clear();
    if (Lines()->RecordCount() == 0)
        AMessage = Incomplete(QStringLiteral("锁数据"));
    else if (FReasonMemo->toPlainText().length() > ReasonMaxLength)
        AMessage = RemarkTooLong;
    return AMessage.isEmpty();
}

void TReturnCardApplyFrame::GatherApply() {
    TakeApplyHeader(FApplyContext.FormNum, FApplyContext.Topic, FApplyContext.ApplyTime, FApplyContext.Applicant,
                    FApplyContext.ApplicantId, FApplyContext.Department);
    FApplyContext.Reason = FReasonMemo->toPlainText();
    FApplyContext.WorkFlowType = ReturnWorkFlowType(FReturnCardType);
    // The records are built from the rows through the column bindings, so whatever is in the grid
    // at this moment is what gets filed.
    FApplyContext.CardList = FColumns.Records(*Lines());
}

bool TReturnCardApplyFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    AApplyId.clear();
    FApplyContext.FormActionType = AAction;
    // The workflow type is not set here, because GatherApply has already derived it from the same
    // return type.
    FApplyContext.ReturnCardType = FReturnCardType;
    return FFormApplyManager->ReturnCardApply(FApplyContext);
}

bool TReturnCardApplyFrame::CollectCardStates(QList<TLumoCardInfo>& ACards) const {
    ACards.clear();
    const QList<TLumoDeviceStateType> allowed = ApproverStates(FReturnCardType);
    for (int row = 0; row < Lines()->RecordCount(); ++row) {
        // Null is tested first, so an unset cell is not read as a state number. On a false answer
        // ACards holds the rows before the failing one and must not be used.
        if (Lines()->IsNull(row, colCardState) ||
            !allowed.contains(TLumoDeviceStateType(Lines()->AsInteger(row, colCardState))))
            return false;
        // Only the id and the new state are filled in; the other fields keep their defaults.
        TLumoCardInfo card;
        card.CardId = int(Lines()->AsInteger(row, colCardId));
        card.CardState = TLumoDeviceStateType(Lines()->AsInteger(row, colCardState));
        ACards.append(card);
    }
    return true;
}

void TReturnCardApplyFrame::Agree() {
    QList<TLumoCardInfo> cards;
    // Only the product manager has to set states; other approvers go straight on. The cards
    // collected here serve just for the check, and NewExtendData gathers them again for sending.
    if (FApplyStateContext.NextApproverRoleType == urProductManager && !CollectCardStates(cards)) {
        ShowInfo(QStringLiteral("请首先设置锁状态"));
        return;
    }
    PostApproval(atAgree);
}

std::unique_ptr<TLumoWireObject> TReturnCardApplyFrame::NewExtendData(TLumoActionType AAction) {
    QList<TLumoCardInfo> cards;
    // Null means that the action carries no extra data. This holds for a reject, for approvers
    // other than the product manager, and for rows without an accepted state.
    if (AAction != atAgree || FApplyStateContext.NextApproverRoleType != urProductManager || !CollectCardStates(cards))
        return nullptr;
    auto data = std::make_unique<LumoDataIntfsNew::TLumoReturnCardApplyCard>();
    data->SetApplyID(FApplyId);
    for (const TLumoCardInfo& card : cards)
        data->CardList().Add().LoadFromCardRecord(card);
    return data;
}

void TReturnCardApplyFrame::CopyKindParams(TBaseApplyFrameContext& AContext) const {
    // Passes the kind of return on to the context of the copy; without it a copied big-customer
    // form would lose its type. A context of another class is left unchanged.
    if (auto* context = dynamic_cast<TReturnCardApplyFrameContext*>(&AContext))
        context->SetReturnCardType(FReturnCardType);
}

void TReturnCardApplyFrame::LockApprovalActions() {
    // The base version is not called, so everything an approval has to lock is named here,
    // including the state column.
    SetActionsEnabled({acAgree(), acReject()}, false);
    SetEditorReadOnly(FRemarkMemo, true);
    FLines.SetEditable(false);
}

void TReturnCardApplyFrame::LockSubmittedForm() {
    // This list is complete in itself, as the base version is not called. Export is left out on
    // purpose of the list, so a filed form can still be exported.
    SetActionsEnabled({acSubmit(), acStore(), acAdd(), acDel(), acCopy(), FacImport, FacImportTemplate}, false);
    SetEditorReadOnly(FReasonMemo, true);
    // A filed form's lines are filed too: no cell takes typed values any more.
    FLines.SetEditable(false);
    FLines.HideCheckColumn();
}
