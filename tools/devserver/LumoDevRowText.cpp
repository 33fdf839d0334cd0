/*
 * Turns the row an SQLite statement stands on into the text of one JSON object, without building a
 * JSON tree. The constructor escapes the column names once; Append then reads the row's values,
 * makes room for their longest possible text, writes keys and values through a raw pointer and
 * cuts off what was not used. The statement is borrowed: the caller steps it to a row before
 * Append and keeps it alive as long as this object is used.
 */
#include "tools/devserver/LumoDevRowText.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace {

// What follows the backslash of a byte's escape in a JSON string ('u' for "\u00XX"); 0 for a
// byte that stands as it is.
constexpr std::array<char, 256> kEscapes = [] {
    // Entries start at 0, so bytes from 0x80 up, the parts of UTF-8 characters, are copied
    // unchanged. The loop marks the control characters first, and the short forms below then
    // replace five of them, so the order matters.
    std::array<char, 256> escapes{};
    for (int c = 0; c < 0x20; ++c)
        escapes[c] = 'u';
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    escapes['\n'] = 'n';
    escapes['\r'] = 'r';
    escapes['\t'] = 't';
    escapes['\b'] = 'b';
    escapes['\f'] = 'f';
    return escapes;
}();

// The longest text of an integer ("-9223372036854775808") and of a double as the JSON library
// writes one ("-1.7976931348623157e+308"), with room to spare.
constexpr qsizetype kIntegerRoom = 24;
constexpr qsizetype kFloatRoom = 32;

} // namespace

TLumoDevRowText::TLumoDevRowText(sqlite3_stmt* AStatement) : FStatement(AStatement) {
    const int columns = sqlite3_column_count(AStatement);
    FValues.resize(std::size_t(std::max(columns, 0)));
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(AStatement, i);
        const qsizetype bytes = name ? qsizetype(std::strlen(name)) : 0;
        FKeyStart << FKeys.size();
        // The worst case is six bytes for each byte of the name, plus comma, two quotes and colon.
        // A second column "id" gets 16 bytes and keeps the 6 of ,"id": after the truncation.
        QByteArray key(6 * bytes + 4, Qt::Uninitialized);
        char* out = key.data();
        if (i > 0)
            *out++ = ',';
        out = WriteString(out, name ? name : "", bytes);
        *out++ = ':';
        key.truncate(out - key.constData());
        FKeys += key;
    }
    // This closing entry lets Append take the last key's length, too, as the difference of two
    // neighbours.
    FKeyStart << FKeys.size();
}

char* TLumoDevRowText::WriteString(char* AOut, const char* AText, qsizetype ABytes) {
    static const char* const kHex = "0123456789abcdef";
    const auto* at = reinterpret_cast<const unsigned char*>(AText);
    const unsigned char* end = at + ABytes;
    *AOut++ = '"';
    // Each stretch of plain bytes is copied in one go, then the byte that ended it is escaped. The
    // end is tested after the copy, so trailing plain bytes are kept and an empty text gives just
    // the two quotes.
    while (true) {
        const unsigned char* run = at;
        while (at < end && !kEscapes[*at])
            ++at;
        std::memcpy(AOut, run, std::size_t(at - run));
        AOut += at - run;
        if (at == end)
            break;
        const unsigned char c = *at++;
        const char escape = kEscapes[c];
        *AOut++ = '\\';
        *AOut++ = escape;
        if (escape == 'u') {
            *AOut++ = '0';
            *AOut++ = '0';
            *AOut++ = kHex[c >> 4];
            *AOut++ = kHex[c & 15];
        }
    }
    *AOut++ = '"';
    return AOut;
}

// Works in two passes: the first fetches the values and adds up the room, the second writes. The
// buffer must have its full size before the pointer into it is taken, as a later reallocation
// would leave that pointer dangling.
void TLumoDevRowText::Append(QByteArray& AOut) {
    qsizetype room = FKeys.size() + 2;
    for (int i = 0; i < int(FValues.size()); ++i) {
        TValue& value = FValues[std::size_t(i)];
        value.Type = sqlite3_column_type(FStatement, i);
        switch (value.Type) {
        case SQLITE_INTEGER:
            value.Integer = sqlite3_column_int64(FStatement, i);
            room += kIntegerRoom;
            break;
        case SQLITE_FLOAT:
            value.Float = sqlite3_column_double(FStatement, i);
            room += kFloatRoom;
            break;
        case SQLITE_NULL:
            room += 4;
            break;
        default: // text, and a blob's bytes as they are
            // The text is fetched before its size, since this call may convert the value and the
            // size must be the converted one. SQLite owns the bytes and may drop them when the
            // statement moves on, so they are written out within this call.
            value.Text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, i));
            value.Bytes = value.Text ? sqlite3_column_bytes(FStatement, i) : 0;
            room += 6 * value.Bytes + 2;
        }
    }
    const qsizetype at = AOut.size();
    // At least doubling keeps reallocations few over many rows: a full buffer of 1000 bytes that
    // needs 100 more goes to 2000.
    if (at + room > AOut.capacity())
        AOut.reserve(std::max(2 * AOut.capacity(), at + room));
    AOut.resize(at + room);
    char* out = AOut.data() + at;
    *out++ = '{';
    for (int i = 0; i < int(FValues.size()); ++i) {
        const TValue& value = FValues[std::size_t(i)];
        const qsizetype keyBytes = FKeyStart[i + 1] - FKeyStart[i];
        std::memcpy(out, FKeys.constData() + FKeyStart[i], std::size_t(keyBytes));
        out += keyBytes;
        switch (value.Type) {
        case SQLITE_INTEGER:
            out = std::to_chars(out, out + kIntegerRoom, value.Integer).ptr;
            break;
        case SQLITE_FLOAT: {
            // The library's own dump keeps its number format: 2.0 stays "2.0", and an infinity
            // becomes null.
            const std::string text = nlohmann::ordered_json(value.Float).dump();
            std::memcpy(out, text.data(), std::min<std::size_t>(text.size(), kFloatRoom));
            out += std::min<qsizetype>(qsizetype(text.size()), kFloatRoom);
            break;
        }
        case SQLITE_NULL:
            std::memcpy(out, "null", 4);
            out += 4;
            break;
        default:
            out = WriteString(out, value.Text ? value.Text : "", value.Bytes);
        }
    }
    *out++ = '}';
    AOut.truncate(out - AOut.constData());
}
