/*
 * Lets an applicant pick cards, change the products on them and file the result for approval. Each
 * card lives in two places: a row of the grid's memory table and an entry of FCardList, which also
 * holds the card's products. Rows and entries are matched by card id, or by device number in the
 * batch step, so code that adds or removes a card must do it in both. LoadApply and PickCards fill
 * the two, the product buttons change the entry and copy its count to the row, and GatherApply
 * merges both into FApplyContext, which FileApply sends. The card use limits which cards can be
 * picked, so acMainUpdate locks it once a row exists.
 */
#include "modules/apply/product/ProductApplyFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/CardApplyTexts.h"
#include "modules/apply/CardLineColumns.h"
#include "modules/apply/LumoApplyLines.h"
#include "modules/apply/LumoProductUtils.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoLocale.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using namespace CardApplyTexts;
using namespace LumoApplyLines;
using LumoPromptUtils::ShowInfo;
using platform::TDateTime;

namespace {

// These settings go to the base class constructor. Storing and submitting are set differently:
// only the submit is marked as catching exceptions. FetchIdAfterSubmit is off, and FileApply
// itself hands back no id either.
TLumoApplyKind ProductKind() {
    TLumoApplyKind kind;
    kind.ApplyType = atProductApply;
    kind.TopicPattern = QStringLiteral("%s@%s（%s）@增删产品申请");
    kind.StoreCatchesExceptions = false;
    kind.SubmitCatchesExceptions = true;
    kind.FetchIdAfterSubmit = false;
    return kind;
}

// A typed return time: the wire text, a date with "-" or "/", or a date-time value.
bool ParseReturnTime(const QVariant& AValue, TDateTime& AResult) {
    // A plain date converts to the start of that day, so the result carries no time of day unless
    // the editor supplied one.
    if (AValue.metaType().id() == QMetaType::QDateTime || AValue.metaType().id() == QMetaType::QDate) {
        const QDateTime value = AValue.toDateTime();
        if (!value.isValid())
            return false;
        AResult = TDateTime::FromQDateTime(value);
        return true;
    }
    const QString text = AValue.toString().trimmed();
    // A text that parses to 0.0 counts as no date and goes on to the formats below.
    if (TDateTime::TryParseWireText(text, AResult) && AResult.Value() != 0.0)
        return true;
    // The formats are tried in order and each must match the whole text. For example 2024/3/5
    // fails yyyy/MM/dd, which wants two digits, and is taken by yyyy/M/d. Among these formats a
    // time of day is accepted only together with slashes.
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/MM/dd"),
                                  QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy/MM/dd hh:mm:ss")}) {
        const QDateTime value = QDateTime::fromString(text, format);
        if (value.isValid()) {
            AResult = TDateTime::FromQDateTime(value);
            return true;
        }
    }
    return false;
}

// Sub-items carry the code of their parent and are not counted. With product A, product B whose
// ParentCode is A, and product C, the result is 2. The product count column shows this number
// after an edit.
int TopLevelCount(const QList<TLumoProductInfo>& AProducts) {
    int count = 0;
    for (const TLumoProductInfo& product : AProducts)
        if (product.ParentCode.isEmpty())
            ++count;
    return count;
}

} // namespace

// Types 1 and 2 belong to users outside a branch, types 3 and 4 to branch users; within each pair
// the even one is for gduPresent. Any other card use falls into the odd type.
// ApplyManagerFromContext relies on this pairing, so a change here must be made there too.
TLumoWorkFlowType TProductApplyFrame::SubmitWorkFlowType(TLumoDeviceUse ACardUse, bool AIsUserBranch) {
    if (ACardUse == gduPresent)
        return AIsUserBranch ? wfOperateProduct4Apply : wfOperateProduct2Apply;
    return AIsUserBranch ? wfOperateProduct3Apply : wfOperateProduct1Apply;
}

QString TProductApplyFrame::CardCondition(TLumoDeviceUse ACardUse) {
    // Each use is tied to exactly one card state: dstOther for gduPresent, dstUse for any other
    // use. The enum numbers go straight into the condition text, so they have to agree with the
    // values the server stores.
    const int state = ACardUse == gduPresent ? int(dstOther) : int(dstUse);
    return QStringLiteral("card_use in (%1) and card_state_id in (%2)").arg(int(ACardUse)).arg(state);
}

// The entries of FColumns must stay in the order of TCardColumn, since the rest of the class
// addresses cells by those indexes. The member pointer beside a column binds it to a field of the
// card record, which is how Fill knows what to put into the cell.
TProductApplyFrame::TProductApplyFrame(QWidget* owner, TBaseFrameContext* context)
    : TLumoLinesApplyFrame(owner, context, ProductKind()),
      FColumns({{SelectedColumn()},
                {NumColumn()},
                CardLineColumns::DeviceNum<TLumoCardProductsContext>(),
                CardLineColumns::CardType<TLumoCardProductsContext>(),
                {{.Field = "estimate_return_time",
                  .Type = platform::ftDateTime,
                  .Title = "归还时间",
                  .Text =
                      [](const platform::TMemTableEh& table, int row, int field) {
                          if (table.IsNull(row, field))
                              return QString();
                          // A value of 0.1 or less is treated as no time at all and shows as a
                          // blank cell, the same as null.
                          const TDateTime value = table.AsDateTime(row, field);
                          // The return day the date editor chose, as the other card lines show it.
                          return value.Value() > 0.1 ? LumoDayText(value.ToQDateTime()) : QString();
                      },
                  .Editable = true,
                  .Editor = TLumoCellEditor::Date(),
                  .Check = [this](platform::TMemTableEh&, int row, int,
                                  const QVariant& value) { return CheckReturnTimeEdit(row, value); }},
                 &TLumoCardProductsContext::ReturnTime},
                CardLineColumns::ProductCount<TLumoCardProductsContext>(
                    [this](int row) { dgCardsColumns5EditButtonDown(row); }),
                CardLineColumns::Remark<TLumoCardProductsContext>(),
                CardLineColumns::CardId<TLumoCardProductsContext>("编号")}) {
    FacBatchProduct = NewAction(acMain(), "acBatchProduct", QStringLiteral("批量添加产品"));
    FcbCardUse = NewCombo(this, "cbCardUse");
    FbedtDepartmentManager = NewButtonedEdit(this, "bedtDepartmentManager");
    FbedtManager = NewButtonedEdit(this, "bedtManager");
    AddHeaderField(QStringLiteral("部门经理："), FbedtDepartmentManager);
    AddHeaderField(QStringLiteral("锁用途："), FcbCardUse);
    AddHeaderField(QString(), FbedtManager);
    // The label is found by its position: the last layout item is the manager edit just added, and
    // the one before it is its label. Adding another header field before this line would make it
    // pick the wrong widget. The label is kept because ApplyManagerFromContext changes its text
    // with the manager's role.
    FlblManager = qobject_cast<QLabel*>(HeaderLayout()->itemAt(HeaderLayout()->count() - 2)->widget());
    FlblManager->setObjectName(QStringLiteral("lblManager"));
    BodyLayout()->addLayout(
        NewLinesBar(this, {{"btnAdd", acAdd()}, {"btnDel", acDel()}, {"btnBatchProduct", FacBatchProduct}}));
    // The table has to exist before the connections below, which attach to Lines().
    CreateLines("mtCards", "dgCards", FColumns.Columns());
    AddReasonMemos("memApplyReason", "pnlRemark", "memApplyRemark");

    LumoConnect(acAdd(), &QAction::triggered, this, &TProductApplyFrame::PickCards);
    LumoConnect(acDel(), &QAction::triggered, this, &TProductApplyFrame::DeleteCheckedCards);
    LumoConnect(FacBatchProduct, &QAction::triggered, this, &TProductApplyFrame::BatchProduct);
    LumoConnect(FbedtManager->RightButton(), &QAction::triggered, this, &TProductApplyFrame::PickManager);
    LumoConnect(FbedtDepartmentManager->RightButton(), &QAction::triggered, this,
                &TProductApplyFrame::PickDepartmentManager);
    // A new card use may switch the manager edit on or off, so the update runs on each change,
    // including those made in code by LoadApply and InitNewUI.
    LumoConnect(FcbCardUse, &QComboBox::currentIndexChanged, this, &TProductApplyFrame::acMainUpdate);
    // The number of checked cards is counted afresh on every data change instead of being stepped
    // up and down, so it cannot drift from the check marks. DeleteCheckedCards sets it back to
    // zero itself.
    LumoConnect(Lines(), &QAbstractItemModel::dataChanged, this,
                [this] { FCardSelectedCount = int(CheckedRows(*Lines()).size()); });
    OnLineCountChanged([this] { acMainUpdate(); });
}

TProductApplyFrame::~TProductApplyFrame() = default;

void TProductApplyFrame::DoCreate() {
    TLumoApplyFrame::DoCreate();
    FDataQueryManager = std::make_unique<TLumoDataQueryManager>();
    FManager.Name.clear();
    FManager.Id = 0;
    FCardSelectedCount = 0;
    // This is only a starting type, 3 or 1, the two for cards other than gduPresent. A temp-store
    // files it unchanged, a loaded form replaces it, and a submit works it out again from the
    // chosen use.
    FApplyContext.WorkFlowType = FManager.RoleForSessionUser() ? wfOperateProduct3Apply : wfOperateProduct1Apply;
}

void TProductApplyFrame::DoDestroy() {
    // PickCards queries products through this object, so it may run only between DoCreate and
    // DoDestroy.
    FDataQueryManager.reset();
    TLumoApplyFrame::DoDestroy();
}

void TProductApplyFrame::InitKindUI() {
    TLumoLinesApplyFrame::InitKindUI();
    TComboBoxHelper::Bind(FcbCardUse, 0);
    FcbCardUse->clear();
    // The positions matter: LoadApply selects index 0 for gduInsideAuthorized and 1 for
    // gduPresent. The enum number is kept as item data, and GetCardUse reads the choice from
    // there, not from the position.
    FcbCardUse->addItem(QStringLiteral("内部试用锁"), int(gduInsideAuthorized));
    FcbCardUse->addItem(QStringLiteral("外部体验锁"), int(gduPresent));
    // Adding an item to an empty combo box selects it, so the selection is cleared here. Otherwise
    // a form whose stored use is not valid could not be told from one with the first use.
    FcbCardUse->setCurrentIndex(-1);
}

void TProductApplyFrame::InitUI() {
    TLumoApplyFrame::InitUI();
    // The approver's role follows from the workflow type in FApplyContext, so the context must be
    // complete by now. acMainUpdate comes after it because it enables the edit through FManager.
    ApplyManagerFromContext();
    acRefresh()->setVisible(false);
    acMainUpdate();
}

void TProductApplyFrame::InitNewUI() {
    TLumoLinesApplyFrame::InitNewUI();
    FpnlRemark->setVisible(false);
    // A new form starts with gduInsideAuthorized, so PickCards works at once without the error
    // about a missing card use.
    FcbCardUse->setCurrentIndex(0);
}

void TProductApplyFrame::InitEditUI() {
    TLumoApplyFrame::InitEditUI();
    SetEditorReadOnly(FReasonMemo, false);
    FpnlRemark->setVisible(false);
    // LoadApply fills the rows but does not number them, so it is done here and in the approval
    // and view variants.
    RenumberCards();
}

// Shared by the approval and view modes. The check column goes too, because the actions that work
// on checked rows are hidden there. FRemarkMemo is left alone: in approval mode it stays as the
// base class set it until LockApprovalActions makes it read-only.
void TProductApplyFrame::LockEditors() {
    for (TLumoButtonedEdit* edit : {FbedtDepartmentManager, FbedtManager}) {
        edit->setEnabled(false);
        edit->SetButtonedReadOnly(true);
    }
    FcbCardUse->setEnabled(false);
    SetFieldColor(FcbCardUse, clInfoBk);
    FLines.SetEditable(false);
    FLines.HideCheckColumn();
    SetEditorReadOnly(FReasonMemo, true);
}

void TProductApplyFrame::InitApprovalUI() {
    TLumoApplyFrame::InitApprovalUI();
    LockEditors();
    SetActionsVisible({acAdd(), acDel(), FacBatchProduct, acSubmit(), acStore(), acRevoke(), acCopy()}, false);
    RenumberCards();
}

void TProductApplyFrame::InitViewUI() {
    TLumoApplyFrame::InitViewUI();
    LockEditors();
    // Compared with approval mode, agree and reject disappear here while acRevoke and acCopy are
    // not touched.
    SetActionsVisible({acAdd(), acDel(), FacBatchProduct, acAgree(), acReject(), acSubmit(), acStore(), acUse()},
                      false);
    FpnlRemark->setVisible(false);
    RenumberCards();
}

void TProductApplyFrame::ApplyManagerFromContext() {
    const TLumoWorkFlowType type = FApplyContext.WorkFlowType;
    // Types 1 and 2 load the manager with the role urCEO, the others with urSalesServiceManager.
    // The flag for ShowIn is true only for types other than 1 and 3. Type 4, for example, gives
    // urSalesServiceManager and true; type 1 gives urCEO and false.
    FManager.LoadFrom(FApplyContext,
                      type == wfOperateProduct1Apply || type == wfOperateProduct2Apply ? urCEO : urSalesServiceManager);
    FManager.ShowIn(FbedtManager, type != wfOperateProduct1Apply && type != wfOperateProduct3Apply);
    FlblManager->setText(ManagerCaption(FManager.Role));
}

bool TProductApplyFrame::LoadApply() {
    if (!FFormApplyManager->GetProductOperaterApply(FApplyId, FApplyContext, FApplyStateContext))
        return false;
    ShowApplyHeader(FApplyContext.FormNumber, FApplyContext.Topic, FApplyContext.ApplyTime, FApplyContext.Applicant,
                    FApplyContext.ApplicantId, FApplyContext.Department);
    FbedtDepartmentManager->setText(FApplyContext.DepartmentManager);
    SetTag(FbedtDepartmentManager, FApplyContext.DepartmentManagerId);
    FReasonMemo->setPlainText(FApplyContext.Reason);
    // The combo stays empty when the stored use is flagged as not valid or is neither of the two
    // offered uses.
    int useIndex = -1;
    if (FApplyContext.CardUseValidFlag)
        useIndex = FApplyContext.CardUse == gduPresent ? 1 : FApplyContext.CardUse == gduInsideAuthorized ? 0 : -1;
    FcbCardUse->setCurrentIndex(useIndex);
    // The rows and FCardList are filled from the same list, so FindCard succeeds for each loaded
    // row. Later product edits change FCardList, not FApplyContext, until GatherApply runs.
    FColumns.Fill(*Lines(), FApplyContext.CardList);
    FCardList = FApplyContext.CardList;
    return true;
}

bool TProductApplyFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    // Only the state is wanted. The rest of the reloaded form goes into a local that is dropped,
    // so edits not yet saved in FApplyContext and the grid are kept.
    TLumoProductOperaterApplyContext reloaded;
    return FFormApplyManager->GetProductOperaterApply(FApplyId, reloaded, AStateContext);
}

TLumoDeviceUse TProductApplyFrame::GetCardUse() const {
    if (FcbCardUse->currentIndex() < 0)
        RaiseLumoError(QStringLiteral("请选择锁用途！"));
    return TLumoDeviceUse(FcbCardUse->currentData().toInt());
}

void TProductApplyFrame::CheckReturnTime(TDateTime AReturnTime) const {
    // Called only for its error: without a chosen card use the check stops here, and the result is
    // not needed.
    GetCardUse();
    // Both limits are cut to midnight and both are allowed. With an apply time of 2024-03-05 14:30
    // the range runs from 2024-03-05 00:00 to 2025-03-05 00:00, so 2025-03-05 08:00 is refused. An
    // apply date of 29 February ends on 28 February of the next year.
    const QDate startDay = HeaderApplyTime().Date();
    const TDateTime start = TDateTime::FromDate(startDay.year(), startDay.month(), startDay.day());
    const QDate endDay = startDay.addYears(1);
    const TDateTime end = TDateTime::FromDate(endDay.year(), endDay.month(), endDay.day());
    if (AReturnTime.Value() < start.Value() || AReturnTime.Value() > end.Value())
        RaiseLumoError(QStringLiteral("归还时间必须在%1--%2内，请更改")
                           .arg(start.Format(QStringLiteral("yyyy-mm-dd")), end.Format(QStringLiteral("yyyy-mm-dd"))));
}

// The check hook of the return-time column. It answers false on success as well, which keeps the
// grid from storing the raw input over the parsed value. A time out of range leaves through the
// exception of CheckReturnTime before the entry or the row is changed.
bool TProductApplyFrame::CheckReturnTimeEdit(int ARow, const QVariant& AValue) {
    TDateTime value;
    if (!ParseReturnTime(AValue, value)) {
        ShowInfo(QStringLiteral("请输入合法的时间"));
        return false;
    }
    CheckReturnTime(value);
    if (TLumoCardProductsContext* card = FindCard(int(Lines()->AsInteger(ARow, colCardId)))) {
        card->ReturnTime = value;
        // All products on the card take the new time as their trial end, which overwrites end
        // dates that differed from product to product.
        for (TLumoProductInfo& product : card->Products)
            product.TrialEndDate = value;
    }
    Lines()->SetDateTime(ARow, colReturnTime, value);
    return false; // stored here as the parsed value
}

// Returns a pointer into FCardList, or null when no entry has the id. The pointer must not be kept
// across an append or a removal, which can move the entries.
TProductApplyFrame::TLumoCardProductsContext* TProductApplyFrame::FindCard(int ACardId) {
    for (TLumoCardProductsContext& card : FCardList)
        if (card.CardId == ACardId)
            return &card;
    return nullptr;
}

TProductApplyFrame::TLumoCardProductsContext* TProductApplyFrame::FindCardByDeviceNum(const QString& ADeviceNum) {
    for (TLumoCardProductsContext& card : FCardList)
        if (card.DeviceNum == ADeviceNum)
            return &card;
    return nullptr;
}

void TProductApplyFrame::RenumberCards() { Renumber(*Lines()); }

void TProductApplyFrame::PickCards() {
    // Without a card use this raises, and the application's handler says so.
    const TLumoDeviceUse use = GetCardUse();
    QList<TLumoCardInfo> cards;
    if (TCardSelectByOwnerFrame::Execute(false, TLumoSessionManager::Instance()->UserId(), CardCondition(use), cards,
                                         false, true, use)) {
        for (const TLumoCardInfo& card : cards) {
            // A card already on the form is skipped, so picking it again keeps its remark and
            // edited products. FCardList grows inside the loop, so a card that occurs twice in one
            // pick is caught as well.
            if (FindCard(card.CardId))
                continue;
            const int row = CardLineColumns::AppendCard(*Lines(), card);
            Lines()->SetDateTime(row, colReturnTime, CardLineColumns::PickedReturnTime(card));
            TLumoCardProductsContext line;
            line.CardType = card.DeviceType;
            line.DeviceNum = card.DeviceNum;
            line.ReturnTime = card.ReturnTime;
            line.CardId = card.CardId;
            line.CardState = card.CardState;
            line.CardUse = card.DeviceUse;
            line.ProductCount = card.ProductCount;
            QList<TLumoProductInfo> products;
            // The products already on the card become the starting point for later edits. If the
            // query answers false the card is still added, with an empty product list.
            if (FDataQueryManager->GetCardProducts(card.CardId, products))
                line.Products = products;
            FCardList.append(line);
        }
    }
    RenumberCards();
}

void TProductApplyFrame::DeleteCheckedCards() {
    // The ids are collected before the deletion, because afterwards the row numbers point at other
    // cards.
    QList<int> ids;
    for (int row : CheckedRows(*Lines()))
        ids << int(Lines()->AsInteger(row, colCardId));
    // When nothing was deleted the method ends here, before FCardList is touched, so rows and
    // entries stay in step.
    if (!LumoApplyLines::DeleteCheckedRows(*Lines()))
        return;
    FCardList.removeIf([&ids](const TLumoCardProductsContext& card) { return ids.contains(card.CardId); });
    FCardSelectedCount = 0;
    RenumberCards();
}

void TProductApplyFrame::BatchProduct() {
    const QList<int> rows = CheckedRows(*Lines());
    if (rows.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择要操作的加密锁!"));
        return;
    }
    // One dialog serves all checked cards with a single licence type and a single end time, so the
    // first row sets both and the others must equal them. The times are compared in full: the same
    // day at 00:00 and at 08:00 does not match.
    const int cardType = int(Lines()->AsInteger(rows.first(), colCardType));
    const TDateTime returnTime = Lines()->AsDateTime(rows.first(), colReturnTime);
    for (int row : rows)
        if (Lines()->AsInteger(row, colCardType) != cardType ||
            Lines()->AsDateTime(row, colReturnTime).Value() != returnTime.Value()) {
            ShowInfo(QStringLiteral("请选择类型相同、归还时间相同的加密锁！"));
            return;
        }
    const TDateTime applyTime = HeaderApplyTime();
    if (applyTime.Value() > returnTime.Value()) {
        ShowInfo(QStringLiteral("锁的归还时间已过期，请先修改归还时间"));
        return;
    }
    QList<TLumoProductInfo> picked;
    // The dialog starts with no products, since the checked cards may hold different ones.
    if (!TProductSelectFrame::Execute({}, picked, applyTime.DateOnly(), returnTime, TLumoLicenseType(cardType)))
        return;
    for (int row : rows) {
        TLumoCardProductsContext* card = FindCardByDeviceNum(Lines()->AsString(row, colDeviceNum));
        if (!card)
            continue;
        // The pick is merged into what each card already has, unlike the button of a single card,
        // which replaces the list. The count is then taken from the merged list, not from the
        // pick.
        TLumoProductUtils::MergeProductInfos(card->Products, picked);
        card->ProductCount = TopLevelCount(card->Products);
        Lines()->SetInteger(row, colProductCount, card->ProductCount);
    }
}

void TProductApplyFrame::dgCardsColumns5EditButtonDown(int ARow) {
    if (ARow < 0 || ARow >= Lines()->RecordCount())
        return;
    TLumoCardProductsContext* card = FindCard(int(Lines()->AsInteger(ARow, colCardId)));
    if (!card)
        return;
    // Outside editing, and once the form is submitted, the same button only shows the products.
    if (FApplyMode == amApproval || FApplyMode == amView || FSubmited) {
        TProductDataViewFrame::Execute(card->Products, pttDate, false);
        return;
    }
    // The start is cut to midnight, so a return time on the apply day itself still passes the test
    // below.
    const TDateTime start = HeaderApplyTime().DateOnly();
    const TDateTime returnTime = Lines()->AsDateTime(ARow, colReturnTime);
    if (returnTime.Value() < start.Value()) {
        ShowInfo(QStringLiteral("锁的归还时间已过期，请先修改归还时间"));
        return;
    }
    QList<TLumoProductInfo> products;
    // The dialog receives the card's present products and gives back the complete new list, so
    // products left out of it are removed from the card. Cancelling leaves the entry and the row
    // as they were.
    if (!TProductSelectFrame::Execute(card->Products, products, start, returnTime, TLumoLicenseType(card->CardType)))
        return;
    card->Products = products;
    card->ProductCount = TopLevelCount(products);
    Lines()->SetInteger(ARow, colProductCount, card->ProductCount);
}

void TProductApplyFrame::PickManager() { FManager.Pick(FbedtManager); }

void TProductApplyFrame::PickDepartmentManager() { PickUser(FbedtDepartmentManager, {urDepartmentManager}); }

bool TProductApplyFrame::ValidateApply(QString& AMessage) {
    AMessage.clear();
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    const QString manager = FbedtManager->text().trimmed();
    // The first failed check gives the message and the later ones are skipped. The tag of the
    // department manager's edit holds a user id, which is compared with the session user. The
    // approval manager is required only when its edit is enabled and the use is gduPresent, and
    // the NoManager text counts as empty. GetCardUse cannot raise in that branch, because a
    // missing use was caught just before.
    if (FbedtDepartmentManager->text().trimmed().isEmpty())
        AMessage = Incomplete(QStringLiteral("部门经理"));
    else if (Tag(FbedtDepartmentManager) == session->UserId())
        AMessage = QStringLiteral("部门经理不能为本人");
    else if (FReasonMemo->toPlainText().length() > ReasonMaxLength)
        AMessage = RemarkTooLong;
    else if (FcbCardUse->currentIndex() < 0)
        AMessage = Incomplete(QStringLiteral("锁用途"));
    else if (FbedtManager->isEnabled() && GetCardUse() == gduPresent && (manager.isEmpty() || manager == NoManager))
        AMessage = Incomplete(ManagerFieldName(session->IsUserBranch()));
    else if (Lines()->RecordCount() == 0)
        AMessage = Incomplete(QStringLiteral("锁数据"));
    if (!AMessage.isEmpty())
        return false;
    // A return time out of range does not set AMessage but raises from CheckReturnTime, so the
    // caller must expect an exception as well as a false answer.
    for (const TLumoCardProductsContext& card : FCardList)
        CheckReturnTime(card.ReturnTime);
    return true;
}

void TProductApplyFrame::GatherApply() {
    TakeApplyHeader(FApplyContext.FormNumber, FApplyContext.Topic, FApplyContext.ApplyTime, FApplyContext.Applicant,
                    FApplyContext.ApplicantId, FApplyContext.Department);
    FApplyContext.DepartmentManager = FbedtDepartmentManager->text();
    FApplyContext.DepartmentManagerId = Tag(FbedtDepartmentManager);
    FManager.StoreInto(FApplyContext);
    FApplyContext.Reason = FReasonMemo->toPlainText();
    // Without a choice the flag is false and CardUse merely carries the value of the first entry.
    // Readers must test the flag first, as LoadApply does.
    FApplyContext.CardUseValidFlag = FcbCardUse->currentIndex() >= 0;
    FApplyContext.CardUse = FApplyContext.CardUseValidFlag ? TLumoDeviceUse(FcbCardUse->currentData().toInt())
                                                           : TLumoDeviceUse(FcbCardUse->itemData(0).toInt());
    FApplyContext.CardList.clear();
    // The list is rebuilt in row order. Products come from the entry, while the remark and return
    // time come from the row, because a typed remark reaches the entry only here. A row without an
    // entry is left out.
    for (int row = 0; row < Lines()->RecordCount(); ++row) {
        TLumoCardProductsContext* card = FindCard(int(Lines()->AsInteger(row, colCardId)));
        if (!card)
            continue;
        card->Remark = Lines()->AsString(row, colRemark);
        TLumoCardProductsContext line = *card;
        line.ReturnTime = Lines()->AsDateTime(row, colReturnTime);
        FApplyContext.CardList.append(line);
    }
}

bool TProductApplyFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    // The id stays empty even on success. GatherApply must have run before, because FApplyContext
    // is sent as it stands.
    AApplyId.clear();
    FApplyContext.FormActionType = AAction;
    // A temp-store keeps the workflow type of the new or loaded form.
    if (AAction == fatSubmit)
        FApplyContext.WorkFlowType =
            SubmitWorkFlowType(FApplyContext.CardUse, TLumoSessionManager::Instance()->IsUserBranch());
    return FFormApplyManager->ProductOperaterApply(FApplyContext);
}

void TProductApplyFrame::LockApprovalActions() {
    TLumoApplyFrame::LockApprovalActions();
    acRevoke()->setEnabled(false);
    SetEditorReadOnly(FRemarkMemo, true);
}

void TProductApplyFrame::LockSubmittedForm() {
    TLumoApplyFrame::LockSubmittedForm();
    // The base class knows nothing of the batch button and this form's header fields, so they are
    // locked here.
    FacBatchProduct->setEnabled(false);
    for (TLumoButtonedEdit* edit : {FbedtDepartmentManager, FbedtManager}) {
        edit->setEnabled(false);
        SetFieldColor(edit, clInfoBk);
    }
    FcbCardUse->setEnabled(false);
    SetFieldColor(FcbCardUse, clInfoBk);
    SetEditorReadOnly(FReasonMemo, true);
    // A filed form's lines are filed too: no cell takes typed values any more.
    FLines.SetEditable(false);
    FLines.HideCheckColumn();
}

void TProductApplyFrame::acMainUpdate() {
    const bool rows = Lines()->RecordCount() > 0;
    const bool editable = (FApplyMode == amNew || FApplyMode == amEdit) && !FSubmited;
    LinesGrid()->SetShowChecked(rows && editable);
    // LockSubmittedForm has already disabled the controls of a submitted form; going on would
    // enable some of them again.
    if (FSubmited)
        return;
    // The listed cards were picked for the chosen use, so it can be changed only while the list is
    // empty. Deleting the last row unlocks it again.
    if (editable)
        FcbCardUse->setEnabled(!rows);
    acDel()->setEnabled(rows);
    FacBatchProduct->setEnabled(rows);
    if (!editable)
        return;
    // The index is tested first because an empty selection has no item data and would read as 0.
    const bool present = FcbCardUse->currentIndex() >= 0 && FcbCardUse->currentData().toInt() == int(gduPresent);
    FManager.EnableIn(FbedtManager, present);
}
