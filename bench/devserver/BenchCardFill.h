#pragma once

// Many cards for one holder, written straight into a development server's store: the load the
// store benchmarks measure under.

#include "tools/devserver/LumoDevServer.h"

#include <QMutexLocker>

namespace bench {

// ACards cards of AUserId from card id AFirst on.
inline void FillCards(TLumoDevServer& AServer, int AUserId, long long AFirst, int ACards) {
    TLumoDevStore& store = AServer.Store();
    QMutexLocker lock(&store.Lock());
    TLumoDevStore::TTransaction transaction(store);
    store.Run(
        QStringLiteral("INSERT INTO t_card (id, card_id, card_devicenum, card_type, card_use, card_state_id, "
                       "card_statuses, country_id, country_name, user_id, user_name, department, "
                       "product_count, init_time) "
                       "SELECT value, value, 'HX' || value, value % 2, value % 11, 3, value % 4, "
                       "1 + value % 2, CASE value % 2 WHEN 0 THEN '华东' ELSE '华南' END, u.user_id, u.user_name, "
                       "u.department, 1, '2025-12-01 09:00:00' "
                       "FROM (WITH RECURSIVE n(value) AS (SELECT ? UNION ALL SELECT value + 1 FROM n "
                       "WHERE value < ? + ? - 1) SELECT value FROM n), t_user u WHERE u.user_id = ?"),
        nlohmann::ordered_json::array({AFirst, AFirst, ACards, AUserId}));
    transaction.Commit();
}

} // namespace bench
