/*
 * Collects a set of cards, from the frame's filter or from an imported sheet, and passes it on to
 * a follow-up step. The hand-over path runs from the filter through a server query into FHandCards
 * and from there to the opener. The change path reads the sheet, has the server check the numbers,
 * and carries found ids and refused numbers in one TCheckOutcome to the update.
 * FImportExcelFileName, set while reading, later gives the sheet of refused numbers its name. File
 * reading and server calls run inside InProgress.
 */
#include "modules/query/batch/CardBatchOperations.h"

#include "core/office/LumoExcelImport.h"
#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/HandCardFram.h"
#include "modules/query/CardQueryFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDialogUtils.h"
#include "shell/controls/LumoFileDialogUtils.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QSet>
#include <QToolButton>

#include <limits>

namespace {

// A gathering above this many cards is slow enough to ask first.
constexpr int kLargeHandOver = 200;
// Card numbers longer than this are not card numbers.
constexpr int kMaxDeviceNumDigits = 9;

// Shared by the operations of all frames in the process; while it is empty, OpenHandCards opens
// the THandCardFrame tab itself.
TCardBatchOperations::THandCardsOpener GHandCardsOpener;

int UserId() { return TLumoSessionManager::Instance()->UserId(); }

// Runs AWork between BeginProgress and EndProgress; the indicator is ended also when AWork raises.
template <class F> void InProgress(const QString& AMessage, F&& AWork) {
    GetFormService()->BeginProgress(AMessage);
    try {
        AWork();
    } catch (...) {
        GetFormService()->EndProgress();
        // Raised again so that callers skip their next step: Hand, for one, opens no application
        // after a failed gathering.
        throw;
    }
    GetFormService()->EndProgress();
}

// ARow must be an existing row and the table must hold all the columns named here. The three enum
// fields are plain casts of the stored ordinals, so the numbers in the table have to follow the
// order of the enums.
TLumoCardInfo CardOfRow(const platform::TMemTableEh& ACards, int ARow) {
    TLumoCardInfo card;
    card.CardId = int(ACards.AsInteger(ARow, QStringLiteral("id")));
    card.DeviceNum = ACards.AsString(ARow, QStringLiteral("card_devicenum"));
    card.DeviceType = TLumoDeviceType(ACards.AsInteger(ARow, QStringLiteral("card_type")));
    card.DeviceUse = TLumoDeviceUse(ACards.AsInteger(ARow, QStringLiteral("card_use")));
    card.CardState = TLumoDeviceStateType(ACards.AsInteger(ARow, QStringLiteral("card_state_id")));
    card.ReturnTime = ACards.AsDateTime(ARow, ACards.FieldByName(QStringLiteral("estimate_return_time")));
    card.CountryName = ACards.AsString(ARow, QStringLiteral("country_name"));
    card.ProductCount = int(ACards.AsInteger(ARow, QStringLiteral("product_count")));
    return card;
}

} // namespace

// The frame is the QObject parent, so this object is deleted with it and the FFrame reference does
// not outlive its target.
TCardBatchOperations::TCardBatchOperations(TCardQueryFrame& AFrame) : QObject(&AFrame), FFrame(AFrame) {
    setObjectName(QStringLiteral("CardBatchOperations"));
    FacHand = new QAction(QStringLiteral("批量交接"), this);
    FacHand->setObjectName(QStringLiteral("acHand"));
    FacBatchChangeCardInfo = new QAction(QStringLiteral("批量修改"), this);
    FacBatchChangeCardInfo->setObjectName(QStringLiteral("acBatchChangeCardInfo"));
    // The frame decides who sees the buttons; the actions only drive them.
    const bool handVisible = !FFrame.btnHand()->isHidden();
    // isHidden reads the button's own flag; isVisible would also be false for a shown button as
    // long as the frame around it is not on screen.
    const bool changeVisible = !FFrame.btnBatchChangeCardInfo()->isHidden();
    FFrame.btnHand()->setDefaultAction(FacHand);
    FFrame.btnBatchChangeCardInfo()->setDefaultAction(FacBatchChangeCardInfo);
    // The flags were read before the actions were attached and are put back afterwards, so
    // attaching an action cannot change who sees a button.
    FFrame.btnHand()->setHidden(!handVisible);
    FFrame.btnBatchChangeCardInfo()->setHidden(!changeVisible);
    LumoConnect(FacHand, &QAction::triggered, this, &TCardBatchOperations::Hand);
    LumoConnect(FacBatchChangeCardInfo, &QAction::triggered, this, &TCardBatchOperations::BatchChangeCardInfo);
}

// Searches by type among the frame's direct children, which works because the constructor makes
// the object a child of the frame itself.
TCardBatchOperations* TCardBatchOperations::Of(const TCardQueryFrame& AFrame) {
    return AFrame.findChild<TCardBatchOperations*>(QString(), Qt::FindDirectChildrenOnly);
}

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid. Hand's early check and the query condition both read this list and therefore agree on
// what may be handed over.
const QList<TLumoDeviceStateType>& TCardBatchOperations::HandOverStates() {
    static const QList<TLumoDeviceStateType> states{
        dstUse, dstPreSale, dstSale, dstOther, dstWaitingForRecovery, dstTemporaryStorage, dstCanAgainUse, dstStopUse};
    return states;
}

// The enum ordinals are joined as text: two states with ordinals 1 and 3 would give "card_state_id
// in (1, 3)". The list above is not empty, so there is always a number between the brackets.
QString TCardBatchOperations::HandOverStateCondition() {
    QStringList ordinals;
    for (const TLumoDeviceStateType state : HandOverStates())
        ordinals << QString::number(int(state));
    return QStringLiteral("card_state_id in (%1)").arg(ordinals.join(QStringLiteral(", ")));
}

// "list.XLSX" has 9 characters, loses the last 5 and becomes "list错误锁号.xlsx"; a name with another
// ending keeps it, so "list.xls" becomes "list.xls错误锁号.xlsx".
QString TCardBatchOperations::ErrorSheetFileName(const QString& AImportFileName) {
    // The ending of the file name itself: a folder whose name holds ".xlsx" stays as it is.
    static const QString ending = QStringLiteral(".xlsx");
    if (!AImportFileName.endsWith(ending, Qt::CaseInsensitive))
        return AImportFileName + QStringLiteral("错误锁号.xlsx");
    return AImportFileName.left(AImportFileName.size() - ending.size()) + QStringLiteral("错误锁号.xlsx");
}

void TCardBatchOperations::SetHandCardsOpener(THandCardsOpener AOpen) { GHandCardsOpener = std::move(AOpen); }

void TCardBatchOperations::OpenHandCards(const QList<TLumoCardInfo>& ACards) {
    if (GHandCardsOpener) {
        GHandCardsOpener(ACards);
        return;
    }
    // The cards and the batch flag go into the context before the frame is entered; afterwards
    // this function keeps no pointer to the context.
    auto* context = new THandCardFrameContext(QString(), amNew, 0, aemRemain);
    context->SetFreeOnRelease(true);
    context->SetBatchHandCards(ACards);
    context->SetIsBatchHand(true);
    GetFormService()->EnterDetailFrame<THandCardFrame>(GetApplyTypeName(atHandleApply, 0), context);
}

// ---- Batch hand-over --------------------------------------------------------------------------

void TCardBatchOperations::Hand() {
    // A filter fixed to a state outside the list could only find cards that may not be handed
    // over, so it ends here, before any question or query. A filter without a state goes on and is
    // narrowed in GatherHandCards.
    const TCardQueryFilter filter = FFrame.CurrentFilter();
    if (filter.CardState && !HandOverStates().contains(TLumoDeviceStateType(*filter.CardState))) {
        LumoPromptUtils::ShowInfo(QStringLiteral("当前搜索条件不存在可交接状态的锁！"));
        return;
    }
    // The count comes from the pager, so asking costs no query; 200 records pass without a
    // question, 201 bring it up.
    if (FFrame.PageFrame()->RecordCount() > kLargeHandOver &&
        LumoDialogUtils::ShowConfirmBox(QStringLiteral("当前锁记录太多，处理速度可能较慢，是否继续？"),
                                        MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    if (LumoDialogUtils::ShowConfirmBox(
            QStringLiteral("只有部分状态的锁才能交接，系统将忽略其他状态的锁交接。是否继续？"),
            MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    // The action is off while the gathering runs and is switched on again on both ways out. After
    // an error the rethrow leaves before OpenHandCards, so no application opens with a partial
    // list.
    FacHand->setEnabled(false);
    try {
        InProgress(QStringLiteral("正在批量交接"), [this] { GatherHandCards(); });
    } catch (...) {
        FacHand->setEnabled(true);
        throw;
    }
    FacHand->setEnabled(true);
    // FHandCards keeps its cards after this call, readable through HandCards(), until the next
    // gathering clears it.
    OpenHandCards(FHandCards);
}

// Refills the frame's own mtAllCards and then FHandCards, replacing what both held. The filter is
// queried afresh, so cards beyond the page on screen are included.
void TCardBatchOperations::GatherHandCards() {
    platform::TMemTableEh& cards = *FFrame.mtAllCards();
    LumoQueryUtils::ClearMemTable(cards);
    FHandCards.clear();
    const TCardQueryFilter filter = FFrame.CurrentFilter();
    TCardQueryConditions c = TCardQueryFrame::BuildConditions(filter);
    // A filter with a state of its own has passed the check in Hand; only an open one needs the
    // list of allowed states added.
    if (!filter.CardState)
        c.Card = LumoQueryUtils::AndCondition(c.Card, HandOverStateCondition());
    int total = 0;
    TLumoDataQueryManager manager;
    // Page -1 with the largest int as page size asks for all rows at once. The call requires
    // total, but the loop below goes by the table's own count.
    manager.QueryCardsByOwnerUserId(false, UserId(), c.Card, c.Country, c.User, c.CardRange, false, -1,
                                    std::numeric_limits<int>::max(), cards, total);
    // The first row of a card wins and the row order is kept: rows with ids 5, 7, 5 give the two
    // cards 5 and 7.
    QSet<int> gathered;
    for (int row = 0; row < cards.RecordCount(); ++row) {
        const TLumoCardInfo card = CardOfRow(cards, row);
        if (gathered.contains(card.CardId))
            continue;
        gathered.insert(card.CardId);
        FHandCards << card;
    }
}

// ---- Batch change -----------------------------------------------------------------------------

void TCardBatchOperations::BatchChangeCardInfo() {
    // One choice is enough, and a QComboBox reports -1 while nothing is chosen.
    const int countryIndex = FFrame.cbBatchChangeCardCountry()->currentIndex();
    const int stateIndex = FFrame.cbBatchChangeCardState()->currentIndex();
    if (countryIndex < 0 && stateIndex < 0) {
        LumoPromptUtils::ShowInfo(QStringLiteral("请先选择预改成的归属地区或锁状态"));
        return;
    }
    // The combo index picks the region directly, so the entries must stand in the same order as
    // CountyList().
    const bool changeCountry = countryIndex >= 0 && countryIndex < FFrame.CountyList().size();
    const int countryId = changeCountry ? FFrame.CountyList().at(countryIndex).CountryID : 0;
    const bool changeState = stateIndex >= 0;
    // The index itself serves as the state's ordinal, so the entries must follow the order of
    // TLumoDeviceStateType. Since 0 is also the index of the first entry, changeState travels
    // along to tell a chosen 0 from no choice.
    const int state = changeState ? stateIndex : 0;

    TCheckOutcome outcome;
    if (!ReadAndCheck(outcome))
        return;
    // One found card is enough to go on, and ChangeCards then reports the refused numbers as well.
    // Only when no card was found are they reported here.
    if (!outcome.CardIds.isEmpty()) {
        ChangeCards(outcome, countryId, changeCountry, state, changeState);
    } else if (!outcome.RefusedNums.isEmpty()) {
        LumoPromptUtils::ShowInfo(QStringLiteral("无法修改，%1条锁号错误").arg(outcome.RefusedNums.size()));
        TLumoExcelImport::WriteErrorDeviceNums(ErrorSheetFileName(FImportExcelFileName), outcome.RefusedNums);
    }
}

// False means there is nothing to go on with: the dialog was left, or a message has told the user
// why. True can also mean that only refused numbers were found. Failures in reading or checking
// are raised, not returned.
bool TCardBatchOperations::ReadAndCheck(TCheckOutcome& AOutcome) {
    QString fileName;
    if (!ExecuteOpenDialog(FFrame.window(), QStringLiteral(".xlsx"), QStringLiteral("Excel files (*.xlsx)|*.xlsx"),
                           fileName) ||
        fileName.isEmpty())
        return false;
    // Only the part after the last dot counts, in either case: "a.b.XLSX" passes, "a.xlsx.bak"
    // does not.
    if (QFileInfo(fileName).suffix().toLower() != QStringLiteral("xlsx")) {
        LumoPromptUtils::ShowInfo(QStringLiteral("文件格式无效，请导入后缀为.xlsx的文件！"));
        return false;
    }
    FImportExcelFileName = fileName;
    // A large sheet takes a while to read: the indicator shows before the first byte is read.
    TLumoExcelImport::TDeviceNumList list;
    InProgress(QStringLiteral("正在读取文件，请稍等..."), [&] {
        // Reading errors of the platform's exception type become one message about the contents;
        // others pass unchanged. Either way the error leaves through InProgress, which closes the
        // indicator first.
        try {
            list = TLumoExcelImport::ReadDeviceNums(fileName, kMaxDeviceNumDigits);
        } catch (const platform::Exception&) {
            throw ELumoException(QStringLiteral("文件内容不正确，请检查"));
        }
    });
    // This flag turns down the whole import, before any number is sent to the server.
    if (list.TooManyDigits) {
        LumoPromptUtils::ShowInfo(QStringLiteral("导入的锁号数字位数不能超过9位，请修改后重新导入"));
        return false;
    }
    const QStringList& nums = list.Counters;
    // Refusals from the reading come first and the server check appends its own, so both kinds end
    // up in one error sheet.
    AOutcome.RefusedNums = list.Refused;
    if (nums.isEmpty() && AOutcome.RefusedNums.isEmpty()) {
        LumoPromptUtils::ShowInfo(QStringLiteral("导入的Excel中锁号数量为0，请修改Excel后再重新导入"));
        return false;
    }
    // Only refused numbers are left: the server has nothing to check, but the caller must still
    // report them, hence true.
    if (nums.isEmpty())
        return true;
    InProgress(QStringLiteral("检查锁状态可能需要一些时间，请稍等..."), [&] {
        QList<TLumoCardInfo> cards;
        QList<TLumoDataCheckResultInfo> results;
        TLumoDataQueryManager manager;
        // The check is asked with the full set of states; unlike the hand-over, the change is not
        // limited to some of them.
        manager.CheckDeviceState(false, UserId(), nums, TLumoDeviceStateTypeSet::All(), cards, results);
        for (const TLumoCardInfo& card : cards)
            AOutcome.CardIds << QString::number(card.CardId);
        for (const TLumoDataCheckResultInfo& result : results) {
            // The message decides how Tag is read, so the text must match the server's exactly.
            // With this message Tag "123" joins the refused numbers; with another one it is taken
            // as card id 123 and that card is changed too.
            if (result.ErrorMessage == QStringLiteral("锁号问题")) {
                AOutcome.RefusedNums << result.Tag;
                continue;
            }
            qint32 id = 0;
            // A Tag that is not an integer stops the whole import at a point where no card has
            // been changed yet.
            if (!LumoQueryUtils::TryStrToIntStrict(result.Tag, id))
                throw ELumoException(QStringLiteral("'%1' is not a valid integer value").arg(result.Tag));
            AOutcome.CardIds << QString::number(id);
        }
    });
    return true;
}

// Sends all ids in one call, as text joined by commas: ids 12 and 15 go out as "12,15". The two
// flags tell the server call which of the values to apply, since an unchosen one arrives as 0.
void TCardBatchOperations::ChangeCards(const TCheckOutcome& AOutcome, int ACountryId, bool AChangeCountry, int AState,
                                       bool AChangeState) {
    if (LumoDialogUtils::ShowConfirmBox(QStringLiteral("请确认是否要修改锁信息"), MB_YESNO) != IDYES)
        return;
    bool ok = false;
    InProgress(QStringLiteral("批量更改过程可能需要一些时间，请稍等..."), [&] {
        TLumoDataQueryManager manager;
        ok = manager.BatchChangeCardInfo(AOutcome.CardIds.join(QLatin1Char(',')), ACountryId,
                                         TLumoDeviceStateType(AState), UserId(), AChangeCountry, AChangeState);
    });
    // After a failed update the refused numbers are neither counted nor written to a sheet.
    if (!ok) {
        LumoPromptUtils::ShowInfo(QStringLiteral("修改锁信息失败"));
        return;
    }
    // The count may be 0 here; the error sheet is written only when it is not.
    LumoPromptUtils::ShowInfo(QStringLiteral("批量修改锁信息成功，共有%1条锁号错误").arg(AOutcome.RefusedNums.size()));
    if (!AOutcome.RefusedNums.isEmpty())
        TLumoExcelImport::WriteErrorDeviceNums(ErrorSheetFileName(FImportExcelFileName), AOutcome.RefusedNums);
}
