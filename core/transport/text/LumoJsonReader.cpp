/*
 * Walks JSON text with one pointer that only moves forward, throwing ESyntaxError at the first
 * break of the grammar, and turns string spans into UTF-8 or QString text. Reading and unescaping
 * are separate: ReadString checks the escapes and returns a span into the source, and Unescape
 * later relies on that check. Spans are therefore good only while the source buffer lives
 * unchanged. Containers are walked by an Enter call and then NextKey or NextItem until it gives
 * false, with FOpen telling whether a comma is due. Validate runs the same cursor over a whole
 * text.
 */
#include "core/transport/text/LumoJsonReader.h"

#include "core/transport/text/LumoJsonScan.h"
#include "core/transport/text/LumoUtf8Text.h"

#include <cstdint>
#include <cstring>

namespace LumoJson {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The UTF-8 form of a code point into `out` (room for 4 bytes); returns its length.
std::size_t EncodeUtf8(char* out, char32_t cp) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    // Example: U+20AC gives E2 82 AC, from its top 4, middle 6 and low 6 bits.
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    // No range check is made: the largest value a surrogate pair can give is 0x10FFFF, which fits
    // these four bytes, and Unescape replaces lone surrogates beforehand.
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

} // namespace

void TCursor::Expect(char c) {
    SkipWhiteSpace();
    if (FP == FEnd || *FP != c) {
        throw ESyntaxError();
    }
    ++FP;
}

// Leaves the cursor past the closing quote, while the span excludes both quotes. The source "a\n",
// with a backslash and an n, gives Size 3 and Escaped true.
TSpan TCursor::ReadString() {
    Expect('"');
    FOpen = false;
    TSpan span;
    span.Data = FP;
    for (;;) {
        FP = LumoJsonScan::FindStopShort(FP, FEnd);
        if (FP == FEnd) {
            throw ESyntaxError();
        }
        const char c = *FP;
        if (c == '"') {
            span.Size = static_cast<std::size_t>(FP - span.Data);
            ++FP;
            return span;
        }
        if (c != '\\') {
            throw ESyntaxError(); // a raw control character
        }
        span.Escaped = true;
        ++FP;
        if (FP == FEnd) {
            throw ESyntaxError();
        }
        switch (*FP) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            ++FP;
            break;
        case 'u':
            if (FEnd - FP < 5 || HexValue(FP[1]) < 0 || HexValue(FP[2]) < 0 || HexValue(FP[3]) < 0 ||
                HexValue(FP[4]) < 0) {
                throw ESyntaxError();
            }
            FP += 5;
            break;
        default:
            throw ESyntaxError();
        }
    }
}

// Only marks the number's extent and converts nothing, so its size or precision cannot overflow
// here.
TSpan TCursor::ReadNumber() {
    SkipWhiteSpace();
    FOpen = false;
    TSpan span;
    span.Data = FP;
    if (FP != FEnd && *FP == '-') {
        ++FP;
    }
    if (FP == FEnd || !IsDigit(*FP)) {
        throw ESyntaxError();
    }
    // A leading zero ends the integer part. For "012" the span is "0" and the cursor stays on "1",
    // which then fails wherever a comma, a closing bracket or the end is required.
    if (*FP == '0') {
        ++FP;
    } else {
        while (FP != FEnd && IsDigit(*FP)) {
            ++FP;
        }
    }
    if (FP != FEnd && *FP == '.') {
        ++FP;
        if (FP == FEnd || !IsDigit(*FP)) {
            throw ESyntaxError();
        }
        while (FP != FEnd && IsDigit(*FP)) {
            ++FP;
        }
    }
    if (FP != FEnd && (*FP == 'e' || *FP == 'E')) {
        ++FP;
        if (FP != FEnd && (*FP == '+' || *FP == '-')) {
            ++FP;
        }
        // An exponent needs at least one digit after its optional sign, so "1e" and "1e+" are
        // errors.
        if (FP == FEnd || !IsDigit(*FP)) {
            throw ESyntaxError();
        }
        while (FP != FEnd && IsDigit(*FP)) {
            ++FP;
        }
    }
    span.Size = static_cast<std::size_t>(FP - span.Data);
    return span;
}

void TCursor::ReadLiteral() {
    SkipWhiteSpace();
    FOpen = false;
    // Peek judges by the first letter alone, so the whole word is compared here; the length test
    // comes first to keep memcmp inside the text.
    auto take = [this](const char* word, std::size_t n) {
        if (static_cast<std::size_t>(FEnd - FP) < n || std::memcmp(FP, word, n) != 0) {
            throw ESyntaxError();
        }
        FP += n;
    };
    switch (Peek()) {
    case TType::Null:
        take("null", 4);
        break;
    case TType::True:
        take("true", 4);
        break;
    case TType::False:
        take("false", 5);
        break;
    default:
        throw ESyntaxError();
    }
}

// Calls itself for nested values, checking the same syntax as the reading methods, and stops just
// past the value.
void TCursor::Skip(int depth) {
    FOpen = false;
    switch (Peek()) {
    case TType::String:
        ReadString();
        return;
    case TType::Number:
        ReadNumber();
        return;
    case TType::Null:
    case TType::True:
    case TType::False:
        ReadLiteral();
        return;
    case TType::Object: {
        // The outermost container has depth 0, so 256 nested levels pass and the 257th throws.
        // This bounds the recursion on deeply nested input.
        if (depth >= MaxDepth) {
            throw ESyntaxError();
        }
        ++FP;
        SkipWhiteSpace();
        if (FP != FEnd && *FP == '}') {
            ++FP;
            return;
        }
        for (;;) {
            // This also runs after each comma, so {"a":1,} fails here on the "}".
            if (Peek() != TType::String) {
                throw ESyntaxError();
            }
            ReadString();
            Expect(':');
            Skip(depth + 1);
            SkipWhiteSpace();
            if (FP == FEnd) {
                throw ESyntaxError();
            }
            if (*FP == '}') {
                ++FP;
                return;
            }
            if (*FP != ',') {
                throw ESyntaxError();
            }
            ++FP;
        }
    }
    case TType::Array: {
        if (depth >= MaxDepth) {
            throw ESyntaxError();
        }
        ++FP;
        SkipWhiteSpace();
        if (FP != FEnd && *FP == ']') {
            ++FP;
            return;
        }
        for (;;) {
            Skip(depth + 1);
            SkipWhiteSpace();
            if (FP == FEnd) {
                throw ESyntaxError();
            }
            if (*FP == ']') {
                ++FP;
                return;
            }
            if (*FP != ',') {
                throw ESyntaxError();
            }
            ++FP;
        }
    }
    // Peek gives Invalid at the end of the text too, so a missing value throws as well.
    case TType::Invalid:
        throw ESyntaxError();
    }
}

void TCursor::EnterObject() {
    Expect('{');
    FOpen = true;
}

bool TCursor::NextKey(TSpan& key) {
    SkipWhiteSpace();
    // The flag is copied and cleared at once. In {"a":1,"b":2} the first call sees true and wants
    // no comma, the second sees false and requires one. One flag serves all nesting levels,
    // because an inner container that has been read to its end leaves it false, as the outer one
    // needs.
    const bool first = FOpen;
    FOpen = false;
    if (FP == FEnd) {
        throw ESyntaxError();
    }
    if (*FP == '}') {
        ++FP;
        return false;
    }
    if (!first) {
        if (*FP != ',') {
            throw ESyntaxError();
        }
        ++FP;
    }
    key = ReadString(); // a "}" after a "," is no key either
    Expect(':');
    return true;
}

void TCursor::EnterArray() {
    Expect('[');
    FOpen = true;
}

bool TCursor::NextItem() {
    SkipWhiteSpace();
    const bool first = FOpen;
    FOpen = false;
    if (FP == FEnd) {
        throw ESyntaxError();
    }
    if (*FP == ']') {
        ++FP;
        return false;
    }
    if (!first) {
        if (*FP != ',') {
            throw ESyntaxError();
        }
        ++FP;
    }
    if (Peek() == TType::Invalid) {
        throw ESyntaxError(); // no value where one must stand ("[,1]", "[1,]", "[1,,2]")
    }
    // Unlike NextKey, nothing of the element is consumed; the caller must read or skip it before
    // the next call.
    return true;
}

TType Validate(const char* begin, const char* end) {
    try {
        TCursor c(begin, end);
        // The type comes from the first character only, so it counts only after Skip has checked
        // the value and AtEnd has found nothing behind it: "{} x" peeks as Object but ends as
        // Invalid.
        const TType type = c.Peek();
        c.Skip();
        return c.AtEnd() ? type : TType::Invalid;
    } catch (const ESyntaxError&) {
        return TType::Invalid;
    }
}

namespace {

// Hands the span's text with its escapes resolved to put(data, size), piece by piece. What it has
// handed out is never longer than what it has read, so the text may be written over the span.
template <typename TPut> void Unescape(const TSpan& span, TPut&& put) {
    const char* p = span.Data;
    const char* e = span.Data + span.Size;
    while (p < e) {
        const char* run = p;
        const void* slash = std::memchr(p, '\\', static_cast<std::size_t>(e - p));
        p = slash ? static_cast<const char*>(slash) : e;
        // The run is empty when one escape directly follows another, so put must accept size 0. It
        // must also use the bytes at once, since writing in place can overwrite them later.
        put(run, static_cast<std::size_t>(p - run));
        if (p >= e || e - p < 2) {
            break;
        }
        ++p; // backslash
        const char c = *p++;
        switch (c) {
        case 'b':
            put("\b", 1);
            break;
        case 'f':
            put("\f", 1);
            break;
        case 'n':
            put("\n", 1);
            break;
        case 'r':
            put("\r", 1);
            break;
        case 't':
            put("\t", 1);
            break;
        case 'u': {
            if (e - p < 4) {
                return;
            }
            char32_t cp = 0;
            for (int i = 0; i < 4; ++i) {
                cp = (cp << 4) | static_cast<char32_t>(HexValue(p[i]) & 0xF);
            }
            p += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF && e - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                char32_t lo = 0;
                bool hex = true;
                for (int i = 2; i < 6; ++i) {
                    const int h = HexValue(p[i]);
                    hex = hex && h >= 0;
                    lo = (lo << 4) | static_cast<char32_t>(h & 0xF);
                }
                if (hex && lo >= 0xDC00 && lo <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    p += 6;
                }
            }
            if (cp >= 0xD800 && cp <= 0xDFFF) {
                cp = 0xFFFD; // a lone surrogate has no UTF-8 form
            }
            char utf8[4];
            put(utf8, EncodeUtf8(utf8, cp));
            break;
        }
        default: // '"', '\\', '/'
            put(p - 1, 1);
            break;
        }
    }
}

} // namespace

void AppendUnescaped(std::string& out, const TSpan& span) {
    if (!span.Escaped) {
        out.append(span.Data, span.Size);
        return;
    }
    Unescape(span, [&](const char* data, std::size_t size) { out.append(data, size); });
}

// Writes no terminating zero; span.Size bytes of room are enough, escaped or not.
std::size_t UnescapeTo(char* out, const TSpan& span) {
    if (!span.Escaped) {
        std::memmove(out, span.Data, span.Size);
        return span.Size;
    }
    char* w = out;
    Unescape(span, [&](const char* data, std::size_t size) {
        // memmove is needed because source and target may overlap when unescaping in place.
        std::memmove(w, data, size);
        w += size;
    });
    return static_cast<std::size_t>(w - out);
}

std::string Unescaped(const TSpan& span) {
    std::string out;
    // Unescaping never lengthens the text, so this one reservation is enough.
    out.reserve(span.Size);
    AppendUnescaped(out, span);
    return out;
}

QString ToQString(const TSpan& span) {
    if (!span.Escaped) {
        return LumoUtf8Text::ToQString(span.Data, span.Size);
    }
    // Escapes are resolved in UTF-8 before the conversion, and s must outlive it.
    const std::string s = Unescaped(span);
    return LumoUtf8Text::ToQString(s.data(), s.size());
}

bool SpanEquals(const TSpan& span, const char* text, std::size_t size) {
    if (!span.Escaped) {
        return span.Size == size && std::memcmp(span.Data, text, size) == 0;
    }
    const std::string s = Unescaped(span);
    return s.size() == size && std::memcmp(s.data(), text, size) == 0;
}

} // namespace LumoJson
