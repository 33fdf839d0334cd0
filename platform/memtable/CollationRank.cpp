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

bool TCollationTexts::AppendUtf8(std::string_view text) {
    const std::size_t start = Units.size();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            Units.push_back(char16_t(c));
            ++p;
            continue;
        }
        char16_t u = 0;
        if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            u = char16_t((c & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            u = char16_t((c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            p += 3;
            // Overlong forms, surrogates and the characters QString treats apart.
            if (u < 0x800 || QChar::isSurrogate(u) || u == 0xFEFF || u == 0xFFFE || u == 0xFFFF) {
                Units.resize(start);
                return false;
            }
        } else {
            Units.resize(start);
            return false;
        }
        Units.push_back(u);
    }
    Starts.push_back(Units.size());
    return true;
}

namespace {

struct TOrderKey {
    std::uint64_t Prefix;
    int Text;
};

// Stable least-significant-digit radix sort by the prefix, a byte a pass, passing over the bytes
// that all keys share.
void SortByPrefix(std::vector<TOrderKey>& keys) {
    std::uint64_t all = ~std::uint64_t(0), any = 0;
    for (const TOrderKey& key : keys) {
        all &= key.Prefix;
        any |= key.Prefix;
    }
    const std::uint64_t varying = all ^ any;
    std::vector<TOrderKey> other(keys.size());
    for (int shift = 0; shift < 64; shift += 8) {
        if (((varying >> shift) & 0xFF) == 0) {
            continue;
        }
        std::size_t start[257] = {};
        for (const TOrderKey& key : keys) {
            ++start[((key.Prefix >> shift) & 0xFF) + 1];
        }
        for (int b = 0; b < 256; ++b) {
            start[b + 1] += start[b];
        }
        for (const TOrderKey& key : keys) {
            other[start[(key.Prefix >> shift) & 0xFF]++] = key;
        }
        keys.swap(other);
    }
}

} // namespace

std::vector<int> OrderByCollation(const TCollationTexts& texts, const QCollator& collator, std::vector<int>& AGroups) {
    AGroups.clear();
    const std::size_t n = texts.Size();
    // Each character ranked once by the collator, characters it holds equal sharing a rank.
    std::vector<std::uint16_t> rankOf(0x10000, 0);
    std::vector<char16_t> chars;
    for (const char16_t u : texts.Units) {
        if (rankOf[u] == 0) {
            rankOf[u] = 1;
            chars.push_back(u);
        }
    }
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
    std::vector<TOrderKey> keys(n);
    std::vector<std::size_t> tailStart(n + 1, 0);
    std::vector<std::uint16_t> tails;
    bool anyTail = false;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t* units = texts.Units.data() + texts.Starts[i];
        const std::size_t size = texts.Starts[i + 1] - texts.Starts[i];
        std::uint64_t prefix = 0;
        for (std::size_t k = 0; k < prefixLength; ++k) {
            prefix = prefix << bits | (k < size ? rankOf[units[k]] : 0);
        }
        keys[i] = {prefix, int(i)};
        for (std::size_t k = prefixLength; k < size; ++k) {
            tails.push_back(rankOf[units[k]]);
        }
        tailStart[i + 1] = tails.size();
        anyTail = anyTail || size > prefixLength;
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
    // order given.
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
            const QStringView ahead = texts.At(std::size_t(order[k - 1])), text = texts.At(std::size_t(order[k]));
            if (ahead != text) {
                const int c = collator.compare(ahead, text);
                if (c > 0) {
                    AGroups.clear();
                    return {};
                }
                if (c < 0) {
                    closeGroup(k);
                    ++group;
                } else {
                    mixed = true;
                }
            }
        }
        AGroups[k] = group;
    }
    closeGroup(n);
    return order;
}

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
