/*
 * Ties cards to a form by writing the form's id into reserved_by, and the later steps find their
 * cards by that mark. Hold checks and marks each card; TakeIntoUse and SetStates change the marked
 * cards and clear the mark, while Release only clears it. A form must therefore hold its cards
 * before a decision can move them, and repeating a decision after the mark is gone changes no
 * card.
 */
#include "tools/devserver/LumoDevCardMoves.h"

#include "tools/devserver/LumoDevFields.h"
#include "tools/loopback/TransportText.h"

#include <QDateTime>

namespace LumoDevCardMoves {

namespace {
using namespace LumoDevFields;
QString Now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
} // namespace

QString Hold(TLumoDevStore& AStore, const QString& AFormId, const QList<int>& ACardIds, int AHolder) {
    TLumoDevStore::TTransaction transaction(AStore);
    const std::string form = AFormId.toStdString();
    // The form's earlier marks go first; otherwise a form filed again with the same cards would be
    // refused below as already held.
    AStore.Run(QStringLiteral("UPDATE t_card SET reserved_by = NULL WHERE reserved_by = ?"), json::array({form}));
    for (int id : ACardIds) {
        TLumoDevStore::TStatement card(
            AStore, QStringLiteral("SELECT card_devicenum, user_id, reserved_by FROM t_card WHERE id = ?"),
            json::array({id}));
        if (!card.Next())
            return QStringLiteral("锁 %1 不存在").arg(id);
        const QString device = card.Text(0);
        const long long holder = card.Integer(1);
        const QString holdingForm = card.Text(2);
        // A card listed twice is refused here too, since its first pass marked it. The message
        // drops the id's first three characters: HC-12-A shows as 12-A.
        if (!holdingForm.isEmpty())
            return QStringLiteral("锁 %1 已在申请单 %2 中").arg(device, holdingForm.mid(3));
        if (AHolder == 0 && holder != 0)
            return QStringLiteral("锁 %1 已发放，不在库中").arg(device);
        if (AHolder != 0 && holder != AHolder)
            return QStringLiteral("锁 %1 不是申请人的锁").arg(device);
        AStore.Run(QStringLiteral("UPDATE t_card SET reserved_by = ? WHERE id = ?"), json::array({form, id}));
    }
    // Every refusal returns before this commit, so a form gets all its cards or none.
    transaction.Commit();
    return {};
}

void Release(TLumoDevStore& AStore, const QString& AFormId) {
    AStore.Run(QStringLiteral("UPDATE t_card SET reserved_by = NULL WHERE reserved_by = ?"),
               json::array({AFormId.toStdString()}));
}

void TakeIntoUse(TLumoDevStore& AStore, const QString& AFormId, const json& AUser, const QString& AReturnTime) {
    // An empty AReturnTime turns into NULL and leaves the card's estimate as it was;
    // apply_submit_time is filled only when still NULL.
    AStore.Run(
        QStringLiteral("UPDATE t_card SET user_id = ?, user_name = ?, department = ?, card_state_id = 3, "
                       "complete_time = ?, apply_submit_time = coalesce(apply_submit_time, ?), "
                       "estimate_return_time = coalesce(nullif(?, ''), estimate_return_time), "
                       "reserved_by = NULL WHERE reserved_by = ?"),
        json::array({AUser.value("UserId", 0), AUser.value("UserName", ""), AUser.value("Department", ""),
                     Now().toStdString(), Now().toStdString(), AReturnTime.toStdString(), AFormId.toStdString()}));
}

void SetStates(TLumoDevStore& AStore, const QString& AFormId, const QList<QPair<int, int>>& AStates) {
    TLumoDevStore::TTransaction transaction(AStore);
    for (const auto& [id, state] : AStates)
        AStore.Run(QStringLiteral("UPDATE t_card SET card_state_id = ? WHERE id = ? AND reserved_by = ?"),
                   json::array({state, id, AFormId.toStdString()}));
    // Must follow the updates, which match on the mark this clears.
    Release(AStore, AFormId);
    transaction.Commit();
}

QList<int> CardsOf(const json& ABody) {
    QList<int> ids;
    for (const char* list : {"CardList", "LostCardApplyCardList"})
        for (const json& line : ABody.value(list, json::array())) {
            const int id = Str(line, line.contains("CardID") ? "CardID" : "CardId").toInt();
            // Ids that are missing or not numeric read as 0 and are dropped; repeats are dropped
            // because Hold would refuse them.
            if (id > 0 && !ids.contains(id))
                ids << id;
        }
    return ids;
}

} // namespace LumoDevCardMoves
