#pragma once

#include <QCollator>

#include <string_view>
#include <vector>

namespace platform {

// The positions of texts given as UTF-8 in the order a collator puts them, texts that collate
// equal in the order given; AGroups gets, for each place of the order, the number of its group of
// texts that collate equal (0 first). Sorting by it is sorting by the collation, stable.
//
// Comparing with the collation costs far more than the sort around it, and making the locale's
// sort keys costs more still (microseconds a text for Chinese). So the texts are put in order in
// one sort by a cheap key, each character's own rank in the collation, read straight from the
// UTF-8, and that order is checked with one comparison per neighbouring pair of texts that differ
// (none under the C locale, whose collation is the order of the characters' codes, which the
// ranks then are). Where a character does not collate on its own (letters that differ by case
// or accent only, ignorable or combined characters), or a text is one QString would read
// otherwise (not well-formed, beyond 16 bits), the check fails or is not tried, and the distinct
// texts are ranked by comparing them, as sure as before.
std::vector<int> OrderByCollation(const std::vector<std::string_view>& texts, const QCollator& collator,
                                  std::vector<int>& AGroups);

} // namespace platform
