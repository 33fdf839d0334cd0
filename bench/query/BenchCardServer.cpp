/*
 * Makes up the replies to the card query from card numbers, so within one server a number gives
 * the same card on each request. Rows are encoded into DataSetStream and wrapped with the total
 * count. The constructor builds the reply holding every card once, then sets the handler; Answer
 * returns that ready reply or builds a page for the request. The paging switches are atomics that
 * Answer reads per request.
 */
#include "bench/query/BenchCardServer.h"

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

const char* const CardPath = "/Server/LumoWebServer.dll/data/owner/card";
const char* const CountryPath = "/Server/LumoWebServer.dll/data/countyinfo";

std::string WireTime(int day, int hour) {
    char text[32];
    // The day stays within 1 to 28, so it exists in each month: day 30, hour 9 gives 2025-07-03
    // 09:30:00.
    std::snprintf(text, sizeof text, "2025-%02d-%02d %02d:30:00", 1 + day % 12, 1 + day % 28, hour % 24);
    return text;
}

// Card i, with the mix of set and null values the export rules tell apart. AAsked: every card
// carries a question in its remark (its "?" gives the table's Base64 text its "/").
json Card(int i, bool AAsked) {
    // Different divisors spread the nulls: card 0 has its last three dates null, card 1 has them
    // all set and, unless AAsked, an empty remark.
    json card = {{"id", 100000000 + i},
                 {"card_devicenum", "HX" + std::to_string(100000000 + i)},
                 {"card_state_id", i % 21},
                 {"card_use", i % 5},
                 {"card_type", i % 2},
                 {"country_name", i % 3 ? "北京" : "上海"},
                 {"user_name", "用户" + std::to_string(i % 500)},
                 {"department", "研发部"},
                 {"init_time", WireTime(i, 9)},
                 {"complete_time", i % 7 ? json(WireTime(i + 3, 14)) : json(nullptr)},
                 {"estimate_return_time", i % 10 ? json(WireTime(i + 40, 18)) : json(nullptr)},
                 {"sell_date", i % 3 ? json(WireTime(i + 90, 10)) : json(nullptr)},
                 {"product_count", i % 4},
                 {"card_statuses", i % 4},
                 {"return_card_flag", i % 5 == 0 ? 1 : 0},
                 {"apply_remark", AAsked   ? json("急用?")
                                  : i % 11 ? json("")
                                           : json("急用")}};
    return card;
}

// AEscapedSlashes: the reply written as JSON writers that escape every "/" write it ("\/").
TScriptedReply Page(int AFirst, int ACount, int ATotal, bool AEscapedSlashes) {
    json rows = json::array();
    for (int i = AFirst; i < AFirst + ACount; ++i)
        rows.push_back(Card(i, AEscapedSlashes));
    const json reply = {{"DataSetStream", EncodeTransportText(rows).toStdString()}, {"RecordCount", ATotal}};
    if (!AEscapedSlashes)
        return TScriptedReply::Transport(reply);
    QByteArray text = QByteArray::fromStdString(reply.dump());
    // Must come before the outer encoding: the slashes to escape are those in this JSON text,
    // mostly from the encoded rows.
    text.replace("/", "\\/");
    return TScriptedReply::Raw(200, EncodeTransportText(text));
}

} // namespace

TBenchCardServer::TBenchCardServer(int ACards, bool AEscapedSlashes)
    : FCards(ACards), FEscapedSlashes(AEscapedSlashes), FFull(Page(0, ACards, ACards, AEscapedSlashes)) {
    AnswerTransport(CountryPath, {{"CountryList",
                                   json::array({{{"CountryID", 1}, {"CountryName", "北京"}, {"CountryCode", "BJ"}},
                                                {{"CountryID", 2}, {"CountryName", "上海"}, {"CountryCode", "SH"}}})}});
    SetHandler([this](const TRecordedRequest& request) { return Answer(request); });
}

QString TBenchCardServer::OlderBase(quint16 APort) {
    return QStringLiteral("http://127.0.0.1:%1/Server/LumoWebServer.dll/").arg(APort);
}

TScriptedReply TBenchCardServer::Answer(const TRecordedRequest& ARequest) const {
    if (ARequest.Path != CardPath)
        return TScriptedReply::Raw(404);
    const json body = ARequest.Json();
    // A missing or non-numeric page size counts as 20. contains() goes first because the const
    // operator[] needs a key that exists.
    const int perPage = body.is_object() && body.contains("RecordCountPerPage") &&
                                body["RecordCountPerPage"].is_number()
                            ? body["RecordCountPerPage"].get<int>()
                            : 20;
    if (FFullPages || perPage >= FCards)
        return FFull;
    const int count = std::min(perPage, FCards);
    // With 100 cards and pages of 20 the start runs 0, 20, 40, 60, then 0 again: the remainder by
    // 80 keeps the page within the cards.
    const int first = FShiftingPages && FCards > count ? FPagesServed++ * count % (FCards - count) : 0;
    return Page(first, count, FCards, FEscapedSlashes);
}
