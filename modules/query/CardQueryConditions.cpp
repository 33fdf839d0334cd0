// The condition texts of the card query. Values typed by the user enter only as escaped literals;
// ordinals come from the lists, never from typed text.
#include "modules/query/CardQueryFram.h"

#include "core/transport/query/LumoQueryUtils.h"
#include "modules/query/LumoQueryFrameUtils.h"

using LumoQueryUtils::AndCondition;

namespace {

QString Equality(const char* AColumn, int AValue) {
    return QStringLiteral("%1 = %2").arg(QLatin1String(AColumn)).arg(AValue);
}

QString Range(const char* AColumn, const std::optional<TCardQueryFilter::TRange>& ARange) {
    return ARange ? LumoQueryFrameUtils::DateRangeCondition(QLatin1String(AColumn), ARange->Begin, ARange->End)
                  : QString();
}

} // namespace

TCardQueryConditions TCardQueryFrame::BuildConditions(const TCardQueryFilter& AFilter) {
    TCardQueryConditions c;
    const QString nums = AFilter.DeviceNums.trimmed();
    if (!nums.isEmpty())
        c.CardRange = LumoQueryUtils::BuildNumberListCondition(nums, QStringLiteral("id"));

    if (AFilter.CardUse)
        c.Card = AndCondition(c.Card, Equality("card_use", *AFilter.CardUse));
    if (AFilter.CardType)
        c.Card = AndCondition(c.Card, Equality("card_type", *AFilter.CardType));
    c.Card = AndCondition(c.Card, Range("init_time", AFilter.InitTime));
    c.Card = AndCondition(c.Card, Range("complete_time", AFilter.UseTime));
    c.Card = AndCondition(c.Card, Range("estimate_return_time", AFilter.EstimateTime));
    c.Card = AndCondition(c.Card, Range("sell_date", AFilter.SellTime));
    if (AFilter.Atonable)
        c.Card = AndCondition(c.Card, *AFilter.Atonable
                                          ? QStringLiteral("(card_statuses & 000001) = 1")
                                          : QStringLiteral("((card_statuses & 000001) = 0 OR card_statuses is NULL)"));

    if (AFilter.CountryName)
        c.Country = LumoQueryUtils::LikeCondition(QStringLiteral("country_name"), *AFilter.CountryName);

    // Both matches are always sent, '%%' for an empty text: how the server treats cards without a
    // holder depends on them.
    c.User = AndCondition(LumoQueryUtils::LikeCondition(QStringLiteral("user_name"), AFilter.UserName.trimmed()),
                          LumoQueryUtils::LikeCondition(QStringLiteral("department"), AFilter.Department.trimmed()));

    c.Search = AndCondition(AndCondition(AndCondition(c.Card, c.Country), c.User), c.CardRange);
    if (AFilter.CardState) {
        const QString state = Equality("card_state_id", *AFilter.CardState);
        c.Card = AndCondition(c.Card, state);
        c.Search = AndCondition(c.Search, state);
    }
    return c;
}
