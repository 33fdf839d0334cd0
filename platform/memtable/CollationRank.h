#pragma once

#include <QCollator>
#include <QString>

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

} // namespace platform
