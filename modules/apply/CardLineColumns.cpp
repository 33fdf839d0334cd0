/*
 * Supplies the cell texts, checks and row operations for grids of cards. Rows are added and
 * deleted here together with a list of card ids, which serves as the duplicate check.
 * RenumberCards rebuilds that list from the grid after a change, so the caller should keep one
 * list per table and pass the same one each time.
 */
#include "modules/apply/CardLineColumns.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/apply/CardApplyTexts.h"
#include "modules/pickers/product/ProductDataViewFram.h"

namespace CardLineColumns {

namespace {

int IntOf(const platform::TMemTableEh& ATable, int ARow, int AField) { return int(ATable.AsInteger(ARow, AField)); }

const LumoApplyLines::TLumoLineBinding<TLumoCardInfo>& PickedCard() {
    static const LumoApplyLines::TLumoLineBinding<TLumoCardInfo> binding = {
        {"card_devicenum", &TLumoCardInfo::DeviceNum}, {"card_type", &TLumoCardInfo::DeviceType},
        {"card_use", &TLumoCardInfo::DeviceUse},       {"product_count", &TLumoCardInfo::ProductCount},
        {"card_id", &TLumoCardInfo::CardId},           {"card_state", &TLumoCardInfo::CardState}};
    return binding;
}

} // namespace

// With N names, a type of -1 or N falls back to index 0, and 0 to N-1 show their own name.
QString CardTypeText(const platform::TMemTableEh& ATable, int ARow, int AField) {
    const int type = IntOf(ATable, ARow, AField);
    return DeviceTypeNames()[type >= 0 && type < DeviceTypeNames().Size() ? type : 0];
}

QString CardUseText(const platform::TMemTableEh& ATable, int ARow, int AField) {
    return DeviceUseNames()[IntOf(ATable, ARow, AField)];
}

QColor ProductCountColor(const platform::TMemTableEh&, int) { return QColor(Qt::blue); }

// The shortened remark is written to the cell here, and false tells the caller that the typed
// value was not accepted as it stood.
bool CheckRemark(platform::TMemTableEh& ATable, int ARow, int AField, const QVariant& AValue) {
    QString remark = AValue.toString();
    if (CardApplyTexts::CheckCardRemark(remark))
        return true;
    ATable.SetText(ARow, AField, remark);
    return false;
}

int AppendCard(platform::TMemTableEh& ATable, const TLumoCardInfo& ACard) {
    const int row = ATable.AppendRow();
    ATable.SetBoolean(row, ATable.FieldByName(QStringLiteral("selected")), false);
    PickedCard().ToRow(ATable, row, ACard);
    return row;
}

// The test is against 0.1 and not exact zero: a value of 0.0 or 0.05 counts as unset, 45000.5 is
// returned unchanged.
platform::TDateTime PickedReturnTime(const TLumoCardInfo& ACard) {
    return ACard.ReturnTime.Value() < 0.1 ? platform::TDateTime(CardApplyTexts::UnsetReturnTime) : ACard.ReturnTime;
}

QStringList RenumberCards(platform::TMemTableEh& ATable) {
    LumoApplyLines::Renumber(ATable);
    const int cardId = ATable.FieldByName(QStringLiteral("card_id"));
    QStringList ids;
    for (int row = 0; row < ATable.RecordCount(); ++row)
        ids << QString::number(ATable.AsInteger(row, cardId));
    return ids;
}

// Each id is noted as soon as its row exists, so a card listed twice in ACards is also added once.
// AFill runs before the rows are renumbered.
void AddCards(platform::TMemTableEh& ATable, QStringList& AIds, const QList<TLumoCardInfo>& ACards,
              const std::function<void(int ARow, const TLumoCardInfo& ACard)>& AFill) {
    for (const TLumoCardInfo& card : ACards) {
        const QString id = QString::number(card.CardId);
        if (AIds.contains(id))
            continue;
        AFill(AppendCard(ATable, card), card);
        AIds << id;
    }
    AIds = RenumberCards(ATable);
}

// When no rows were deleted, the numbers and AIds stay as they are.
void DeleteCheckedCards(platform::TMemTableEh& ATable, QStringList& AIds) {
    if (LumoApplyLines::DeleteCheckedRows(ATable))
        AIds = RenumberCards(ATable);
}

// A row outside the table is ignored, and a failed product query opens no window.
void ShowCardProducts(const platform::TMemTableEh& ATable, int ARow) {
    if (ARow < 0 || ARow >= ATable.RecordCount())
        return;
    TLumoDataQueryManager manager;
    QList<TLumoProductInfo> products;
    const QString cardId = QString::number(ATable.AsInteger(ARow, ATable.FieldByName(QStringLiteral("card_id"))));
    if (manager.GetProductList(pmCardId, cardId, products))
        TProductDataViewFrame::Execute(products, pttDate, false);
}

} // namespace CardLineColumns
