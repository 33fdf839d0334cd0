/*
 * Appends JSON tokens to the caller's string as the calls arrive, with no tree in between. Commas
 * come from one flag, FNeedComma: Separate writes one when a value or key has gone before at the
 * same level, and opening a container or writing a key clears it. Nothing checks the order of
 * calls, so the caller must pair each Begin with its End and write a Key before each value in an
 * object.
 */
#include "core/transport/text/LumoJsonWriter.h"

#include "core/transport/text/LumoWireDateTime.h"

#include <charconv>
#include <cmath>

namespace {

const char kHex[] = "0123456789abcdef";

void Escape(std::string& out, unsigned c) {
    switch (c) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    default:
        out += "\\u00";
        out += kHex[(c >> 4) & 0xF];
        out += kHex[c & 0xF];
        return;
    }
}

} // namespace

void TLumoJsonWriter::Separate() {
    if (FNeedComma) {
        FOut += ',';
    }
    FNeedComma = true;
}

void TLumoJsonWriter::BeginObject() {
    Separate();
    FOut += '{';
    FNeedComma = false;
}

void TLumoJsonWriter::EndObject() {
    FOut += '}';
    // The closed object is itself a value of the level around it, so a single flag serves any
    // nesting: in [{},2] the comma before 2 comes from here.
    FNeedComma = true;
}

void TLumoJsonWriter::BeginArray() {
    Separate();
    FOut += '[';
    FNeedComma = false;
}

void TLumoJsonWriter::EndArray() {
    FOut += ']';
    FNeedComma = true;
}

void TLumoJsonWriter::Key(const char* key, std::size_t size) {
    StringUtf8(key, size);
    FOut += ':';
    // StringUtf8 has set the flag; left so, the value would get a comma after the colon.
    FNeedComma = false;
}

void TLumoJsonWriter::String(const QString& value) {
    Separate();
    FOut += '"';
    const char16_t* p = reinterpret_cast<const char16_t*>(value.utf16());
    const char16_t* e = p + value.size();
    while (p < e) {
        char32_t c = *p++;
        if (c < 0x80) {
            if (c < 0x20 || c == '"' || c == '\\') {
                Escape(FOut, static_cast<unsigned>(c));
            } else {
                FOut += static_cast<char>(c);
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && p < e && *p >= 0xDC00 && *p <= 0xDFFF) {
            // Each half carries 10 bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(*p++) - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        if (c < 0x800) {
            FOut += static_cast<char>(0xC0 | (c >> 6));
            FOut += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            FOut += static_cast<char>(0xE0 | (c >> 12));
            FOut += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            FOut += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            FOut += static_cast<char>(0xF0 | (c >> 18));
            FOut += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            FOut += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            FOut += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    FOut += '"';
}

void TLumoJsonWriter::StringUtf8(const char* data, std::size_t size) {
    Separate();
    FOut += '"';
    const char* run = data;
    const char* e = data + size;
    for (const char* p = data; p < e; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == '"' || c == '\\') {
            // Bytes that need no escape are copied as one run up to here; those from 0x80 up pass
            // unchanged, so the data must already be UTF-8.
            FOut.append(run, static_cast<std::size_t>(p - run));
            Escape(FOut, c);
            run = p + 1;
        }
    }
    FOut.append(run, static_cast<std::size_t>(e - run));
    FOut += '"';
}

void TLumoJsonWriter::Integer(long long value) {
    Separate();
    // The longest value, -9223372036854775808, takes 20 characters; to_chars adds no terminator,
    // so r.ptr marks the end.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    FOut.append(buf, r.ptr);
}

void TLumoJsonWriter::Float(double value) {
    if (!std::isfinite(value)) {
        Null(); // JSON has no form for these
        return;
    }
    Separate();
    char buf[32];
    // Gives the shortest text that reads back as the same double, whatever the locale: 0.1 stays
    // 0.1.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    FOut.append(buf, r.ptr);
}

void TLumoJsonWriter::Boolean(bool value) {
    Separate();
    FOut += value ? "true" : "false";
}

void TLumoJsonWriter::Null() {
    Separate();
    FOut += "null";
}

void TLumoJsonWriter::DateTime(platform::TDateTime value) {
    if (value.IsZero()) {
        // Null calls Separate itself, so this test must come before the call below, or two commas
        // could be written.
        Null();
        return;
    }
    Separate();
    FOut += '"';
    LumoWireDateTime::AppendDateTime(FOut, value);
    FOut += '"';
}
