#include "platform/memtable/CollationRank.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>

namespace platform {

namespace {

// The texts in collation order by comparing them; a merge sort compares less often than
// introsort, and comparing is what costs.
std::vector<int> ByComparison(const std::vector<QString>& texts, const QCollator& collator) {
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return collator.compare(texts[std::size_t(a)], texts[std::size_t(b)]) < 0; });
    return order;
}

// The texts in the order of their characters' ranks (each character ranked once by the
// collator, characters it holds equal sharing a rank), compared as sequences; empty when a text
// holds a surrogate, which has no collation of its own.
std::vector<int> ByCharacterRanks(const std::vector<QString>& texts, const QCollator& collator) {
    std::vector<std::uint16_t> rankOf(0x10000, 0);
    std::vector<QString> chars;
    for (const QString& text : texts) {
        for (const QChar c : text) {
            if (c.isSurrogate()) {
                return {};
            }
            if (rankOf[c.unicode()] == 0) {
                rankOf[c.unicode()] = 1;
                chars.push_back(QString(c));
            }
        }
    }
    std::sort(chars.begin(), chars.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    std::uint16_t rank = 0; // at most 63,488 characters outside the surrogates: 16 bits hold them
    for (std::size_t k = 0; k < chars.size(); ++k) {
        if (k == 0 || collator.compare(chars[k - 1], chars[k]) != 0) {
            ++rank;
        }
        rankOf[chars[k][0].unicode()] = rank;
    }

    // Each text's first ranks as one number, in as few bits as the ranks need, so that most texts
    // are told apart by it (0 past a text's end, so a text sorts before its continuations); the
    // rest of its ranks laid end to end.
    const int bits = std::max(1, int(std::bit_width(rank)));
    const std::size_t prefixLength = std::size_t(64 / bits);
    struct TKey {
        std::uint64_t Prefix;
        int Text;
    };
    std::vector<TKey> keys(texts.size());
    std::vector<std::size_t> tailStart(texts.size() + 1, 0);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t size = std::size_t(texts[i].size());
        tailStart[i + 1] = tailStart[i] + (size > prefixLength ? size - prefixLength : 0);
    }
    std::vector<std::uint16_t> tails(tailStart.back());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        const std::size_t size = std::size_t(text.size());
        std::uint64_t prefix = 0;
        for (std::size_t k = 0; k < prefixLength; ++k) {
            prefix = prefix << bits | (k < size ? rankOf[text[qsizetype(k)].unicode()] : 0);
        }
        keys[i] = {prefix, int(i)};
        std::uint16_t* tail = tails.data() + tailStart[i];
        for (std::size_t k = prefixLength; k < size; ++k) {
            *tail++ = rankOf[text[qsizetype(k)].unicode()];
        }
    }
    std::sort(keys.begin(), keys.end(), [&](const TKey& a, const TKey& b) {
        if (a.Prefix != b.Prefix) {
            return a.Prefix < b.Prefix;
        }
        const std::uint16_t* base = tails.data();
        const std::size_t ia = std::size_t(a.Text), ib = std::size_t(b.Text);
        return std::lexicographical_compare(base + tailStart[ia], base + tailStart[ia + 1], base + tailStart[ib],
                                            base + tailStart[ib + 1]);
    });
    std::vector<int> order(texts.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        order[k] = keys[k].Text;
    }
    return order;
}

// Ranks along an order; when AChecked, false where the order is not the collation's (a
// neighbour collates before the text ahead of it). Neighbours that collate equal share a rank;
// in a true order texts that collate equal are never parted by one that does not.
bool RankAlong(const std::vector<int>& order, const std::vector<QString>& texts, const QCollator& collator,
               bool AChecked, std::vector<int>& rank) {
    int r = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0) {
            const int c = collator.compare(texts[std::size_t(order[k - 1])], texts[std::size_t(order[k])]);
            if (AChecked && c > 0) {
                return false;
            }
            r += c < 0 ? 1 : 0;
        }
        rank[std::size_t(order[k])] = r;
    }
    return true;
}

} // namespace

std::vector<int> RankByCollation(const std::vector<QString>& texts, const QCollator& collator) {
    std::vector<int> rank(texts.size(), 0);
    const std::vector<int> quick = ByCharacterRanks(texts, collator);
    if (!quick.empty() && RankAlong(quick, texts, collator, true, rank)) {
        return rank;
    }
    RankAlong(ByComparison(texts, collator), texts, collator, false, rank);
    return rank;
}

} // namespace platform
