#include "tools/devserver/LumoDevFunctions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace LumoDevFunctions {

namespace {

// SQLite may take this much heap in the whole process; a kept file's pages beyond it stay on disk.
constexpr sqlite3_int64 kHeapBytes = 512LL * 1024 * 1024;

sqlite3_int64 MaxLength(sqlite3_context* AContext) {
    return sqlite3_limit(sqlite3_context_db_handle(AContext), SQLITE_LIMIT_LENGTH, -1);
}

struct TText {
    const char* Data = nullptr;
    sqlite3_int64 Size = 0;
};

// The argument as UTF-8 text; Data null for NULL.
TText TextOf(sqlite3_value* AValue) {
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(AValue));
    return {data, data ? sqlite3_value_bytes(AValue) : 0};
}

// The first AWhat in AIn from AFrom on, or null: glibc's memmem runs in time linear in both. It is
// asked window by window (each window overlapping the next by the pattern's length), so a caller
// that finds one occurrence after another never has the rest of the text looked at again: a
// memory checker that vets the whole haystack of every call would otherwise make a long replace
// quadratic.
const char* Find(const TText& AIn, sqlite3_int64 AFrom, const TText& AWhat) {
    const sqlite3_int64 window = std::max<sqlite3_int64>(64 * 1024, 4 * AWhat.Size);
    for (sqlite3_int64 at = AFrom; at < AIn.Size; at += window) {
        const sqlite3_int64 size = std::min(AIn.Size - at, window + AWhat.Size - 1);
        if (size < AWhat.Size)
            return nullptr;
        if (const void* found = ::memmem(AIn.Data + at, std::size_t(size), AWhat.Data, std::size_t(AWhat.Size)))
            return static_cast<const char*>(found);
    }
    return AWhat.Size == 0 && AFrom <= AIn.Size ? AIn.Data + AFrom : nullptr;
}

// MySQL's CONCAT: NULL when any argument is NULL, else the texts one after another.
void Concat(sqlite3_context* AContext, int ACount, sqlite3_value** AValues) {
    sqlite3_int64 size = 0;
    for (int i = 0; i < ACount; ++i) {
        if (sqlite3_value_type(AValues[i]) == SQLITE_NULL) {
            sqlite3_result_null(AContext);
            return;
        }
        size += TextOf(AValues[i]).Size;
        if (size > MaxLength(AContext)) {
            sqlite3_result_error_toobig(AContext);
            return;
        }
    }
    char* out = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(size) + 1));
    if (!out) {
        sqlite3_result_error_nomem(AContext);
        return;
    }
    sqlite3_int64 at = 0;
    for (int i = 0; i < ACount; ++i) {
        const TText part = TextOf(AValues[i]);
        if (!part.Data) { // the conversion to text ran out of memory
            sqlite3_free(out);
            sqlite3_result_error_nomem(AContext);
            return;
        }
        std::memcpy(out + at, part.Data, std::size_t(part.Size));
        at += part.Size;
    }
    out[at] = '\0';
    sqlite3_result_text64(AContext, out, sqlite3_uint64(at), sqlite3_free, SQLITE_UTF8);
}

// INSTR(X, Y): the 1-based character position of the first Y in X (bytes for two blobs), 0 when
// there is none, NULL when either is NULL.
void Instr(sqlite3_context* AContext, int, sqlite3_value** AValues) {
    if (sqlite3_value_type(AValues[0]) == SQLITE_NULL || sqlite3_value_type(AValues[1]) == SQLITE_NULL)
        return;
    const bool bytes = sqlite3_value_type(AValues[0]) == SQLITE_BLOB && sqlite3_value_type(AValues[1]) == SQLITE_BLOB;
    TText in;
    TText what;
    if (bytes) {
        in = {static_cast<const char*>(sqlite3_value_blob(AValues[0])), sqlite3_value_bytes(AValues[0])};
        what = {static_cast<const char*>(sqlite3_value_blob(AValues[1])), sqlite3_value_bytes(AValues[1])};
    } else {
        in = TextOf(AValues[0]);
        what = TextOf(AValues[1]);
    }
    if ((!in.Data && in.Size > 0) || (!what.Data && what.Size > 0)) {
        sqlite3_result_error_nomem(AContext);
        return;
    }
    if (what.Size == 0) {
        sqlite3_result_int64(AContext, 1);
        return;
    }
    if (!in.Data || what.Size > in.Size) {
        sqlite3_result_int64(AContext, 0);
        return;
    }
    const char* found = Find(in, 0, what);
    if (!found) {
        sqlite3_result_int64(AContext, 0);
        return;
    }
    sqlite3_int64 position = found - in.Data;
    if (!bytes) // characters: every byte that does not continue a UTF-8 sequence
        position = std::count_if(in.Data, found, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    sqlite3_result_int64(AContext, position + 1);
}

// REPLACE(X, Y, Z): X with every Y replaced by Z; X itself for an empty Y; NULL for a NULL. The
// length of the result is known before it is made.
void Replace(sqlite3_context* AContext, int, sqlite3_value** AValues) {
    const TText in = TextOf(AValues[0]);
    const TText what = TextOf(AValues[1]);
    if (!in.Data || !what.Data)
        return;
    if (what.Size == 0) {
        sqlite3_result_value(AContext, AValues[0]);
        return;
    }
    const TText with = TextOf(AValues[2]);
    if (!with.Data)
        return;
    sqlite3_int64 matches = 0;
    for (const char* at = Find(in, 0, what); at; at = Find(in, at - in.Data + what.Size, what)) {
        ++matches;
        if (in.Size + matches * (with.Size - what.Size) > MaxLength(AContext)) {
            sqlite3_result_error_toobig(AContext);
            return;
        }
    }
    const sqlite3_int64 size = in.Size + matches * (with.Size - what.Size);
    char* out = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(size) + 1));
    if (!out) {
        sqlite3_result_error_nomem(AContext);
        return;
    }
    sqlite3_int64 from = 0;
    sqlite3_int64 to = 0;
    for (const char* at = Find(in, 0, what); at; at = Find(in, from, what)) {
        const sqlite3_int64 before = (at - in.Data) - from;
        std::memcpy(out + to, in.Data + from, std::size_t(before));
        to += before;
        std::memcpy(out + to, with.Data, std::size_t(with.Size));
        to += with.Size;
        from = (at - in.Data) + what.Size;
    }
    std::memcpy(out + to, in.Data + from, std::size_t(in.Size - from));
    to += in.Size - from;
    out[to] = '\0';
    sqlite3_result_text64(AContext, out, sqlite3_uint64(to), sqlite3_free, SQLITE_UTF8);
}

// The UTF-8 character starting at AText: its length (1 for a stray byte) and a number for it, the
// code point (a stray byte numbered past the last code point).
constexpr std::uint32_t kStray = 0x110000;

int CharAt(const char* AText, const char* AEnd, std::uint32_t& ANumber) {
    const auto lead = static_cast<unsigned char>(*AText);
    const int length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t number = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (int i = 1; i < length; ++i) {
        if (AText + i >= AEnd || (static_cast<unsigned char>(AText[i]) & 0xC0) != 0x80) {
            ANumber = kStray + lead;
            return 1;
        }
        number = (number << 6) | (static_cast<unsigned char>(AText[i]) & 0x3F);
    }
    ANumber = (length == 1 && lead >= 0x80) || number >= kStray ? kStray + lead : number;
    return ANumber >= kStray ? 1 : length;
}

// TRIM, LTRIM, RTRIM with a set of characters: the set is a bitmap of every character, so the
// time is the texts' lengths, not the text's times the set's.
void TrimSet(sqlite3_context* AContext, int, sqlite3_value** AValues) {
    const int sides = static_cast<int>(reinterpret_cast<std::intptr_t>(sqlite3_user_data(AContext)));
    const TText in = TextOf(AValues[0]);
    const TText set = TextOf(AValues[1]);
    if (!in.Data || !set.Data)
        return;
    try {
        std::vector<bool> inSet(kStray + 256, false);
        std::uint32_t number = 0;
        for (const char* at = set.Data; at < set.Data + set.Size;) {
            at += CharAt(at, set.Data + set.Size, number);
            inSet[number] = true;
        }
        const char* begin = in.Data;
        const char* end = in.Data + in.Size;
        if (sides & 1)
            while (begin < end) {
                const int length = CharAt(begin, end, number);
                if (!inSet[number])
                    break;
                begin += length;
            }
        if (sides & 2)
            while (end > begin) {
                // The last character: its lead byte is at most three bytes back.
                const char* last = end - 1;
                while (last > begin && end - last < 4 && (static_cast<unsigned char>(*last) & 0xC0) == 0x80)
                    --last;
                if (CharAt(last, end, number) != end - last) {
                    last = end - 1;
                    CharAt(last, end, number);
                }
                if (!inSet[number])
                    break;
                end = last;
            }
        sqlite3_result_text64(AContext, begin, sqlite3_uint64(end - begin), SQLITE_TRANSIENT, SQLITE_UTF8);
    } catch (...) {
        sqlite3_result_error_nomem(AContext);
    }
}

} // namespace

void Register(sqlite3* ADb) {
    sqlite3_limit(ADb, SQLITE_LIMIT_LENGTH, kMaxTextBytes);
    sqlite3_limit(ADb, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kMaxPatternBytes);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(ADb, "concat", -1, flags, nullptr, Concat, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(ADb, "instr", 2, flags, nullptr, Instr, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(ADb, "replace", 3, flags, nullptr, Replace, nullptr, nullptr, nullptr);
    const struct {
        const char* Name;
        std::intptr_t Sides;
    } trims[] = {{"ltrim", 1}, {"rtrim", 2}, {"trim", 3}};
    for (const auto& trim : trims)
        sqlite3_create_function_v2(ADb, trim.Name, 2, flags, reinterpret_cast<void*>(trim.Sides), TrimSet, nullptr,
                                   nullptr, nullptr);
}

void BoundMemory() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_hard_heap_limit64(kHeapBytes); });
}

} // namespace LumoDevFunctions
