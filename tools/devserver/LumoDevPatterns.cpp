#include "tools/devserver/LumoDevPatterns.h"

#include "tools/devserver/LumoDevStatementClock.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace LumoDevPatterns {

namespace {

using TText = const unsigned char*;

// What the characters of a pattern mean. A wildcard the ESCAPE character takes over is 0: it
// then stands for itself.
struct TDialect {
    std::uint32_t Any;  // any run of characters: '%' or '*'
    std::uint32_t One;  // one character: '_' or '?'
    std::uint32_t Sets; // '[' when the dialect has [...] sets, else 0
    bool CaseBlind;     // ASCII letters match either case
};

constexpr TDialect kLike{'%', '_', 0, true};
constexpr TDialect kGlob{'*', '?', '[', false};

// A comparison's outcome. Beyond a plain miss, a wildcard that found no place in the whole rest
// of the text tells the wildcards before it that no later place can do better (so none looks
// further), and Stopped runs up every level at once.
enum class TOutcome { Match, Miss, MissToTheEnd, Stopped };

// The clock is looked at about this often, in steps: a character of the text passed over or of
// the pattern compared.
constexpr std::uint64_t kStepsPerLook = 1000;

// The rest of a character whose lead byte ALead (0xC0 or more) was read, moving AAt past it.
std::uint32_t ReadRest(std::uint32_t ALead, TText& AAt) {
    std::uint32_t c = ALead < 0xE0   ? ALead & 0x1F
                      : ALead < 0xF0 ? ALead & 0x0F
                      : ALead < 0xF8 ? ALead & 0x07
                      : ALead < 0xFC ? ALead & 0x03
                      : ALead < 0xFE ? ALead & 0x01
                                     : 0;
    while ((*AAt & 0xC0) == 0x80)
        c = (c << 6) + (*AAt++ & 0x3F);
    if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE)
        c = 0xFFFD;
    return c;
}

// The character at AAt as SQLite reads a text (the same numbers for malformed UTF-8 as its own
// matching gives), moving AAt past it. The text ends with a NUL, which reads as 0. A single byte
// is read in line: it is most of what a pattern and a text hold.
inline std::uint32_t Read(TText& AAt) {
    const std::uint32_t c = *AAt++;
    return c < 0xC0 ? c : ReadRest(c, AAt);
}

// Past the character at AAt, without reading it.
void Skip(TText& AAt) {
    if (*AAt++ >= 0xC0)
        while ((*AAt & 0xC0) == 0x80)
            ++AAt;
}

std::uint32_t Lower(std::uint32_t AAscii) { return AAscii >= 'A' && AAscii <= 'Z' ? AAscii + 32 : AAscii; }
std::uint32_t Upper(std::uint32_t AAscii) { return AAscii >= 'a' && AAscii <= 'z' ? AAscii - 32 : AAscii; }

class TMatcher {
public:
    // AEscape: LIKE's ESCAPE character, GLOB's '[' (which escapes by a set), or 0. APatternEnd:
    // the end of the pattern's bytes.
    TMatcher(const TDialect& ADialect, std::uint32_t AEscape, TText APatternEnd)
        : FDialect(ADialect), FEscape(AEscape), FPatternEnd(APatternEnd) {}

    // APattern against the whole of AText. Up to the next Any wildcard this reads at most the rest
    // of the pattern, so only the wildcards' loops over the text count steps (each place they try
    // as the rest of the pattern) and look at the clock.
    TOutcome Compare(TText APattern, TText AText) {
        TText escaped = nullptr; // just past the last escaped character of the pattern
        std::uint32_t p;
        while ((p = Read(APattern)) != 0) {
            if (p == FDialect.Any)
                return AfterAny(APattern, AText);
            if (p == FEscape) {
                if (FDialect.Sets == 0) {
                    p = Read(APattern);
                    if (p == 0)
                        return TOutcome::Miss;
                    escaped = APattern;
                } else {
                    const TOutcome set = InSet(APattern, AText);
                    if (set != TOutcome::Match)
                        return set;
                    continue;
                }
            }
            const std::uint32_t t = Read(AText);
            if (p == t || (FDialect.CaseBlind && p < 0x80 && t < 0x80 && Lower(p) == Lower(t)))
                continue;
            if (p == FDialect.One && APattern != escaped && t != 0)
                continue;
            return TOutcome::Miss;
        }
        return *AText == 0 ? TOutcome::Match : TOutcome::Miss;
    }

private:
    // Counts ASteps and, about every kStepsPerLook, looks at the clock of the statement this
    // thread runs (none for the server's own statements): true once it has passed.
    bool Stop(std::uint64_t ASteps) {
        FSteps += ASteps;
        if (FSteps < FNextLook)
            return false;
        FNextLook = FSteps + kStepsPerLook;
        TLumoDevStatementClock* const clock = TLumoDevStatementClock::Running();
        return clock && clock->Passed();
    }

    // The rest of the pattern after an Any wildcard (APattern just past it), tried at every place
    // of AText where it could start.
    TOutcome AfterAny(TText APattern, TText AText) {
        std::uint32_t p;
        // Further wildcards right after it: an Any adds nothing, a One takes a character.
        while ((p = Read(APattern)) == FDialect.Any || (p == FDialect.One && FDialect.One != 0))
            if (p == FDialect.One && Read(AText) == 0)
                return TOutcome::MissToTheEnd;
        if (p == 0)
            return TOutcome::Match;
        // The most one place can cost before a later wildcard counts for itself.
        const std::uint64_t place = std::uint64_t(std::max<std::ptrdiff_t>(FPatternEnd - APattern, 0)) + 1;
        if (p == FEscape) {
            if (FDialect.Sets == 0) {
                p = Read(APattern);
                if (p == 0)
                    return TOutcome::MissToTheEnd;
            } else {
                // A set comes next: tried at every character (APattern - 1 is its '[').
                for (; *AText != 0; Skip(AText)) {
                    if (Stop(place))
                        return TOutcome::Stopped;
                    const TOutcome rest = Compare(APattern - 1, AText);
                    if (rest != TOutcome::Miss)
                        return rest;
                }
                return TOutcome::MissToTheEnd;
            }
        }
        // p is the next character the text must have: each place that has it is tried.
        if (p < 0x80) {
            const char stops[3] = {char(FDialect.CaseBlind ? Upper(p) : p), char(FDialect.CaseBlind ? Lower(p) : p),
                                   '\0'};
            while (true) {
                const std::size_t skipped = std::strcspn(reinterpret_cast<const char*>(AText), stops);
                if (Stop(skipped + place))
                    return TOutcome::Stopped;
                AText += skipped;
                if (*AText == 0)
                    break;
                const TOutcome rest = Compare(APattern, ++AText);
                if (rest != TOutcome::Miss)
                    return rest;
            }
        } else {
            std::uint32_t t;
            while ((t = Read(AText)) != 0) {
                if (Stop(t == p ? place : 1))
                    return TOutcome::Stopped;
                if (t != p)
                    continue;
                const TOutcome rest = Compare(APattern, AText);
                if (rest != TOutcome::Miss)
                    return rest;
            }
        }
        return TOutcome::MissToTheEnd;
    }

    // A [...] set (APattern just past its '[') against the text's next character; both move past
    // them. A ']' first is a member, "^" first inverts the set, "a-z" is a range; a set without its
    // closing ']' matches nothing.
    static TOutcome InSet(TText& APattern, TText& AText) {
        const std::uint32_t t = Read(AText);
        if (t == 0)
            return TOutcome::Miss;
        std::uint32_t p = Read(APattern);
        const bool inverted = p == '^';
        if (inverted)
            p = Read(APattern);
        bool member = false;
        if (p == ']') {
            member = t == ']';
            p = Read(APattern);
        }
        std::uint32_t before = 0; // the member just read, which a '-' may make a range's start
        while (p != 0 && p != ']') {
            if (p == '-' && *APattern != ']' && *APattern != 0 && before > 0) {
                p = Read(APattern);
                member = member || (t >= before && t <= p);
                before = 0;
            } else {
                member = member || t == p;
                before = p;
            }
            p = Read(APattern);
        }
        return p == 0 || member == inverted ? TOutcome::Miss : TOutcome::Match;
    }

    const TDialect& FDialect;
    const std::uint32_t FEscape;
    const TText FPatternEnd;
    std::uint64_t FSteps = 0;
    std::uint64_t FNextLook = kStepsPerLook;
};

// The number of characters in a NUL-terminated text.
int Characters(TText AText) {
    int count = 0;
    for (; *AText != 0; Skip(AText))
        ++count;
    return count;
}

// like(pattern, text[, escape]) and glob(pattern, text), called by SQLite for "text LIKE pattern"
// and "text GLOB pattern": 1 or 0, NULL when an argument is NULL, 0 when either is a blob (as
// this SQLite is built). Throws nothing.
void Match(sqlite3_context* AContext, int ACount, sqlite3_value** AValues) {
    if (sqlite3_value_type(AValues[0]) == SQLITE_BLOB || sqlite3_value_type(AValues[1]) == SQLITE_BLOB) {
        sqlite3_result_int(AContext, 0);
        return;
    }
    const int patternBytes = sqlite3_value_bytes(AValues[0]);
    if (patternBytes > sqlite3_limit(sqlite3_context_db_handle(AContext), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(AContext, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    TDialect dialect = *static_cast<const TDialect*>(sqlite3_user_data(AContext));
    std::uint32_t escape = dialect.Sets;
    if (ACount == 3) {
        TText given = sqlite3_value_text(AValues[2]);
        if (!given)
            return;
        if (Characters(given) != 1) {
            sqlite3_result_error(AContext, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = Read(given);
        if (escape == dialect.Any)
            dialect.Any = 0;
        if (escape == dialect.One)
            dialect.One = 0;
    }
    TText pattern = sqlite3_value_text(AValues[0]);
    TText text = sqlite3_value_text(AValues[1]);
    if (!pattern || !text)
        return;
    TMatcher matcher(dialect, escape, pattern + patternBytes);
    const TOutcome outcome = matcher.Compare(pattern, text);
    if (outcome == TOutcome::Stopped) {
        sqlite3_result_error(AContext, "interrupted: the statement ran past its time", -1);
        sqlite3_result_error_code(AContext, SQLITE_INTERRUPT);
        return;
    }
    sqlite3_result_int(AContext, outcome == TOutcome::Match ? 1 : 0);
}

} // namespace

void Register(sqlite3* ADb) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // SQLite hands the dialect back as it is; it never writes to it.
    auto* like = const_cast<TDialect*>(&kLike);
    auto* glob = const_cast<TDialect*>(&kGlob);
    sqlite3_create_function_v2(ADb, "like", 2, flags, like, Match, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(ADb, "like", 3, flags, like, Match, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(ADb, "glob", 2, flags, glob, Match, nullptr, nullptr, nullptr);
}

} // namespace LumoDevPatterns
