#pragma once

// Fields of the card application's lines table, in table order.
namespace CardApplyColumns {
enum TColumn {
    colSelected,
    colNum,
    colItemId,
    colCardType, // "card_type_id", shown as the type's name
    colCardUse,  // "card_use_id", shown as the use's name
    colCardCount,
    colReturnTime, // "estimate_return_time"
    colProductCount,
    colDeviceNum, // "card_devicenum": cards distributed to the line
    colDetailId,  // "card_apply_card_detail_id"
    colRemark
};
inline constexpr int MaxCardCount = 99999999;
} // namespace CardApplyColumns
