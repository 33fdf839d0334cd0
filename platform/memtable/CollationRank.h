#pragma once

#include <QCollator>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

// Ranks texts as a collator orders them: the result holds, for each text, its place among the
// distinct places (0 first); texts the collator holds equal share a rank. Sorting by rank is then
// sorting by the collation, at the cost of integer comparisons.
//
// Comparing with the collation costs far more than the sort around it, and making the locale's
// sort keys costs more still (microseconds a text for Chinese). So the texts are first put in
// order by a cheap key, each character's own rank in the collation, and that order is checked
// with one comparison per neighbouring pair. Where a character does not collate on its own
// (letters that differ by case or accent only, ignorable or combined characters), the check
// fails and the texts are sorted by comparing them, as sure as before.
std::vector<int> RankByCollation(const std::vector<QString>& texts, const QCollator& collator);

// Texts laid end to end as UTF-16, text i being Units[Starts[i]] .. Units[Starts[i + 1] - 1]: no
// string of its own per text.
struct TCollationTexts {
    std::vector<char16_t> Units;
    std::vector<std::size_t> Starts{0};

    std::size_t Size() const { return Starts.size() - 1; }
    QStringView At(std::size_t i) const {
        return QStringView(Units.data() + Starts[i], static_cast<qsizetype>(Starts[i + 1] - Starts[i]));
    }
    // Appends a text given as UTF-8; false, appending nothing, unless it is well-formed UTF-8 of
    // characters within 16 bits other than U+FEFF, U+FFFE and U+FFFF (the rest go the way of
    // QString, with RankByCollation).
    bool AppendUtf8(std::string_view text);
};

// The positions of the texts in collation order, texts that collate equal in the order given, in
// one sort: by each character's own rank in the collation, every neighbouring pair then checked
// with one comparison (a pair of identical texts with none). AGroups gets, for each place of the
// order, the number of its group of texts that collate equal (0 first). Empty, and AGroups too,
// where the characters do not collate one by one; RankByCollation then ranks by comparison.
std::vector<int> OrderByCollation(const TCollationTexts& texts, const QCollator& collator, std::vector<int>& AGroups);

} // namespace platform
