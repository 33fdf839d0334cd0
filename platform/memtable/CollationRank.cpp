#include "platform/memtable/CollationRank.h"

#include <QLocale>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <numeric>
#include <utility>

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

// Each text's place among the distinct places of the collation (0 first), texts that collate
// equal sharing one, found by the ranks of the characters where that holds and by comparison
// otherwise.
std::vector<int> RankByCollation(const std::vector<QString>& texts, const QCollator& collator) {
    std::vector<int> rank(texts.size(), 0);
    const std::vector<int> quick = ByCharacterRanks(texts, collator);
    if (!quick.empty() && RankAlong(quick, texts, collator, true, rank)) {
        return rank;
    }
    RankAlong(ByComparison(texts, collator), texts, collator, false, rank);
    return rank;
}

// The order by ranking the distinct texts as QStrings, which read any bytes as QString does.
// Distinct texts are found by open addressing: a node per text would cost more than the ranking
// it serves.
std::vector<int> ByRanking(const std::vector<std::string_view>& texts, const QCollator& collator,
                           std::vector<int>& AGroups) {
    const std::size_t n = texts.size();
    std::vector<std::string_view> distinct;
    std::vector<int> textOf(n);
    std::vector<int> seats(std::bit_ceil(std::max<std::size_t>(2 * n, 16)), -1);
    const std::size_t mask = seats.size() - 1;
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t h = hash(texts[i]) & mask;
        while (seats[h] >= 0 && distinct[std::size_t(seats[h])] != texts[i]) {
            h = (h + 1) & mask;
        }
        if (seats[h] < 0) {
            seats[h] = int(distinct.size());
            distinct.push_back(texts[i]);
        }
        textOf[i] = seats[h];
    }
    std::vector<QString> strings;
    strings.reserve(distinct.size());
    for (const std::string_view t : distinct) {
        strings.push_back(QString::fromUtf8(t.data(), qsizetype(t.size())));
    }
    const std::vector<int> rank = RankByCollation(strings, collator);
    // The texts by rank in one counting pass, equal ranks in their order.
    const int ranks = rank.empty() ? 0 : *std::max_element(rank.begin(), rank.end()) + 1;
    std::vector<std::size_t> start(std::size_t(ranks) + 1, 0);
    for (const int t : textOf) {
        ++start[std::size_t(rank[std::size_t(t)]) + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> order(n);
    AGroups.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int r = rank[std::size_t(textOf[i])];
        const std::size_t at = start[std::size_t(r)]++;
        order[at] = int(i);
        AGroups[at] = r;
    }
    return order;
}

// The UTF-16 unit of the character that p starts (well-formed and within 16 bits, as checked
// before), p moved past it.
inline char16_t NextUnit(const unsigned char*& p) {
    const unsigned c = *p;
    if (c < 0x80) {
        ++p;
        return char16_t(c);
    }
    if (c < 0xE0) {
        const char16_t u = char16_t((c & 0x1F) << 6 | (p[1] & 0x3F));
        p += 2;
        return u;
    }
    const char16_t u = char16_t((c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
    p += 3;
    return u;
}

inline const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The text as UTF-16 in units (its UTF-8 checked before).
QStringView ToUtf16(std::string_view text, std::vector<char16_t>& units) {
    units.resize(text.size());
    const unsigned char* p = Bytes(text);
    const unsigned char* const end = p + text.size();
    char16_t* out = units.data();
    while (p < end) {
        *out++ = NextUnit(p);
    }
    return QStringView(units.data(), out - units.data());
}

struct TOrderKey {
    std::uint64_t Prefix;
    int Text;
};

// Stable least-significant-digit radix sort by the prefix, 11 bits a pass over the bits in which
// the keys differ; every pass counted in one read of the keys.
void SortByPrefix(std::vector<TOrderKey>& keys) {
    std::uint64_t all = ~std::uint64_t(0), any = 0;
    for (const TOrderKey& key : keys) {
        all &= key.Prefix;
        any |= key.Prefix;
    }
    const std::uint64_t varying = all ^ any;
    if (varying == 0) {
        return;
    }
    constexpr int kDigitBits = 11;
    constexpr std::size_t kBuckets = std::size_t(1) << kDigitBits;
    const int low = std::countr_zero(varying);
    const int passes = (64 - std::countl_zero(varying) - low + kDigitBits - 1) / kDigitBits;
    std::vector<std::array<std::size_t, kBuckets>> start(static_cast<std::size_t>(passes)); // all 0
    for (const TOrderKey& key : keys) {
        const std::uint64_t bits = key.Prefix >> low;
        for (int d = 0; d < passes; ++d) {
            ++start[std::size_t(d)][(bits >> (d * kDigitBits)) & (kBuckets - 1)];
        }
    }
    std::vector<TOrderKey> other(keys.size());
    for (int d = 0; d < passes; ++d) {
        auto& counts = start[std::size_t(d)];
        std::size_t at = 0;
        for (std::size_t& c : counts) {
            at += std::exchange(c, at);
        }
        const int shift = low + d * kDigitBits;
        for (const TOrderKey& key : keys) {
            other[counts[(key.Prefix >> shift) & (kBuckets - 1)]++] = key;
        }
        keys.swap(other);
    }
}

// The C locale collates by the characters' codes, case and all (the collator compares the
// UTF-16 units): the characters' ranks are then in that order, every one of its own, and an
// order by them is the collation's without a check.
bool CollatesByCodes(const QCollator& collator) {
    return collator.locale().language() == QLocale::C && collator.caseSensitivity() == Qt::CaseSensitive;
}

} // namespace

std::vector<int> OrderByCollation(const std::vector<std::string_view>& texts, const QCollator& collator,
                                  std::vector<int>& AGroups) {
    AGroups.clear();
    const std::size_t n = texts.size();
    if (n == 0) {
        return {};
    }
    // Each character marked once, its text checked to be well-formed UTF-8 of characters within 16
    // bits other than U+FEFF, U+FFFE and U+FFFF (the rest go the way of QString, by ranking).
    std::vector<std::uint16_t> rankOf(0x10000, 0);
    std::vector<char16_t> chars;
    std::size_t longest = 0;
    for (const std::string_view text : texts) {
        const unsigned char* p = Bytes(text);
        const unsigned char* const end = p + text.size();
        std::size_t length = 0;
        while (p < end) {
            const unsigned c = *p;
            char16_t u = 0;
            if (c < 0x80) {
                u = char16_t(c);
                ++p;
            } else if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
                u = char16_t((c & 0x1F) << 6 | (p[1] & 0x3F));
                p += 2;
            } else if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
                u = char16_t((c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
                p += 3;
                // Overlong forms, surrogates and the characters QString treats apart.
                if (u < 0x800 || QChar::isSurrogate(u) || u == 0xFEFF || u == 0xFFFE || u == 0xFFFF) {
                    return ByRanking(texts, collator, AGroups);
                }
            } else {
                return ByRanking(texts, collator, AGroups);
            }
            if (rankOf[u] == 0) {
                rankOf[u] = 1;
                chars.push_back(u);
            }
            ++length;
        }
        longest = std::max(longest, length);
    }

    // Each character ranked once by the collator, characters it holds equal sharing a rank.
    auto one = [](const char16_t& u) { return QStringView(&u, 1); };
    std::sort(chars.begin(), chars.end(),
              [&](const char16_t& a, const char16_t& b) { return collator.compare(one(a), one(b)) < 0; });
    std::uint16_t rank = 0; // at most 63,488 characters outside the surrogates: 16 bits hold them
    for (std::size_t k = 0; k < chars.size(); ++k) {
        if (k == 0 || collator.compare(one(chars[k - 1]), one(chars[k])) != 0) {
            ++rank;
        }
        rankOf[chars[k]] = rank;
    }

    // Each text's first ranks as one number, in as few bits as the ranks need (0 past a text's
    // end, so a text sorts before its continuations), the rest of its ranks laid end to end.
    const int bits = std::max(1, int(std::bit_width(rank)));
    const std::size_t prefixLength = std::size_t(64 / bits);
    const bool anyTail = longest > prefixLength;
    std::vector<TOrderKey> keys(n);
    std::vector<std::size_t> tailStart(anyTail ? n + 1 : 0, 0);
    std::vector<std::uint16_t> tails;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* p = Bytes(texts[i]);
        const unsigned char* const end = p + texts[i].size();
        std::uint64_t prefix = 0;
        std::size_t k = 0;
        for (; k < prefixLength && p < end; ++k) {
            prefix = prefix << bits | rankOf[NextUnit(p)];
        }
        if (k > 0 && k < prefixLength) {
            prefix <<= bits * int(prefixLength - k);
        }
        keys[i] = {prefix, int(i)};
        if (anyTail) {
            while (p < end) {
                tails.push_back(rankOf[NextUnit(p)]);
            }
            tailStart[i + 1] = tails.size();
        }
    }
    SortByPrefix(keys);
    if (anyTail) {
        // Runs of one prefix in the order of their tails, equal tails keeping their order.
        auto tailLess = [&](const TOrderKey& a, const TOrderKey& b) {
            const std::size_t ia = std::size_t(a.Text), ib = std::size_t(b.Text);
            return std::lexicographical_compare(
                tails.begin() + std::ptrdiff_t(tailStart[ia]), tails.begin() + std::ptrdiff_t(tailStart[ia + 1]),
                tails.begin() + std::ptrdiff_t(tailStart[ib]), tails.begin() + std::ptrdiff_t(tailStart[ib + 1]));
        };
        for (std::size_t a = 0; a < n;) {
            std::size_t b = a + 1;
            while (b < n && keys[b].Prefix == keys[a].Prefix) {
                ++b;
            }
            if (b - a > 1) {
                std::stable_sort(keys.begin() + std::ptrdiff_t(a), keys.begin() + std::ptrdiff_t(b), tailLess);
            }
            a = b;
        }
    }

    // The check: each text collates after or equal to the one ahead of it. Texts that collate
    // equal then stand together; a group of them that are not all the same text goes back to the
    // order given. Identical texts stand together in the order given already.
    const bool checked = !CollatesByCodes(collator);
    // The UTF-16 of the last text the collator saw, ready for its comparison with the next one.
    std::vector<char16_t> seenUnits, units;
    std::string_view seen;
    QStringView seen16;
    std::vector<int> order(n);
    AGroups.resize(n);
    int group = 0;
    std::size_t groupStart = 0;
    bool mixed = false;
    auto closeGroup = [&](std::size_t end) {
        if (mixed) {
            std::sort(order.begin() + std::ptrdiff_t(groupStart), order.begin() + std::ptrdiff_t(end));
        }
        groupStart = end;
        mixed = false;
    };
    for (std::size_t k = 0; k < n; ++k) {
        order[k] = keys[k].Text;
        if (k > 0) {
            const std::string_view ahead = texts[std::size_t(order[k - 1])], text = texts[std::size_t(order[k])];
            if (ahead != text && !checked) {
                ++group;
            } else if (ahead != text) {
                if (ahead != seen) {
                    seen16 = ToUtf16(ahead, seenUnits);
                }
                const QStringView text16 = ToUtf16(text, units);
                const int c = collator.compare(seen16, text16);
                if (c > 0) {
                    return ByRanking(texts, collator, AGroups);
                }
                if (c < 0) {
                    closeGroup(k);
                    ++group;
                } else {
                    mixed = true;
                }
                seenUnits.swap(units);
                seen = text;
                seen16 = QStringView(seenUnits.data(), text16.size());
            }
        }
        AGroups[k] = group;
    }
    closeGroup(n);
    return order;
}

} // namespace platform
