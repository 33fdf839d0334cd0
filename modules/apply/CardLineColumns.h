#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "modules/apply/LumoLineRecords.h"

#include <QStringList>

#include <functional>

// The card columns that the hand-card, product, lost-card and return-card lines share, for any
// line record with the members DeviceNum, CardType, CardUse, ProductCount, Remark and CardId.
namespace CardLineColumns {

using LumoApplyLines::TLumoRecordColumn;

// The card type's display name (a value outside the names shows the first one).
QString CardTypeText(const platform::TMemTableEh& ATable, int ARow, int AField);
QString CardUseText(const platform::TMemTableEh& ATable, int ARow, int AField);
// The products column is blue: its edit button shows the card's products.
QColor ProductCountColor(const platform::TMemTableEh& ATable, int ARow);
// A typed card remark above 25 characters shows the message and keeps the first 25.
bool CheckRemark(platform::TMemTableEh& ATable, int ARow, int AField, const QVariant& AValue);

template <class TRecord> TLumoRecordColumn<TRecord> DeviceNum() {
    return {{.Field = "card_devicenum", .Type = platform::ftString, .Title = "锁号"}, &TRecord::DeviceNum};
}
template <class TRecord> TLumoRecordColumn<TRecord> CardType() {
    return {{.Field = "card_type", .Type = platform::ftInteger, .Title = "锁类型", .Text = CardTypeText},
            &TRecord::CardType};
}
template <class TRecord> TLumoRecordColumn<TRecord> CardUse() {
    return {{.Field = "card_use", .Type = platform::ftInteger, .Title = "锁用途", .Text = CardUseText},
            &TRecord::CardUse};
}
// The product count with the edit button that opens the row's products, blue where ABlue.
template <class TRecord>
TLumoRecordColumn<TRecord> ProductCount(std::function<void(int ARow)> AClick, bool ABlue = true) {
    return {{.Field = "product_count",
             .Type = platform::ftInteger,
             .Title = "产品数",
             .Color = ABlue ? LumoApplyLines::TColorOf(ProductCountColor) : LumoApplyLines::TColorOf(),
             .Editor = TLumoCellEditor::Button(std::move(AClick))},
            &TRecord::ProductCount};
}
// The remark, checked as the user types it (a remark the frame fills in is taken as it stands).
template <class TRecord> TLumoRecordColumn<TRecord> Remark() {
    return {{.Field = "remark", .Type = platform::ftString, .Title = "备注", .Editable = true, .Check = CheckRemark},
            &TRecord::Remark};
}
template <class TRecord> TLumoRecordColumn<TRecord> CardId(const char* ATitle = nullptr) {
    return {{.Field = "card_id", .Type = platform::ftInteger, .Title = ATitle, .Hidden = true}, &TRecord::CardId};
}

// A picked card as a new unchecked row: the number, type, use, product count, id and state, in the
// fields of those the table has. Answers the row.
int AppendCard(platform::TMemTableEh& ATable, const TLumoCardInfo& ACard);
// The return time a picked card's row starts with: its own, or 2019-12-31 23:59:59 when unset.
platform::TDateTime PickedReturnTime(const TLumoCardInfo& ACard);
// Renumbers the rows and answers their card ids as decimal texts, in grid order.
QStringList RenumberCards(platform::TMemTableEh& ATable);
// Appends each picked card whose id AIds (the grid's cards, as RenumberCards answers them) does not
// hold yet, lets AFill complete its row, and renumbers; AIds follows the rows.
void AddCards(platform::TMemTableEh& ATable, QStringList& AIds, const QList<TLumoCardInfo>& ACards,
              const std::function<void(int ARow, const TLumoCardInfo& ACard)>& AFill);
// Deletes the checked rows after the question and renumbers; AIds follows the rows.
void DeleteCheckedCards(platform::TMemTableEh& ATable, QStringList& AIds);
// The products of the row's card, read-only.
void ShowCardProducts(const platform::TMemTableEh& ATable, int ARow);

} // namespace CardLineColumns
