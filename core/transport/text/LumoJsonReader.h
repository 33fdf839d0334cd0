#pragma once

#include "platform/rtl/Exception.h"

#include <QString>

#include <cstddef>
#include <string>

// A small JSON reader over UTF-8 bytes, made for the reading rules of the transport text: it
// keeps the source text of numbers (integers and floats stay apart), lets the caller take the
// first of two equal keys, and reads strings in place. The cursor walks the text without building
// a tree and checks the syntax of all it reads or skips, so one pass both reads and checks a text.
namespace LumoJson {

enum class TType { Null, False, True, Number, String, Object, Array, Invalid };

// Raised by the cursor on malformed text; Validate turns it into TType::Invalid.
class ESyntaxError : public platform::Exception {
public:
    ESyntaxError() : platform::Exception(QStringLiteral("Invalid JSON text")) {}
    QString ClassName() const override { return QStringLiteral("ESyntaxError"); }
};

// A string's bytes between the quotes (still escaped when Escaped), or a number's text.
struct TSpan {
    const char* Data = nullptr;
    std::size_t Size = 0;
    bool Escaped = false;
};

// The type of the one JSON value that [begin, end) holds (white space around it allowed), or
// Invalid. Nesting deeper than MaxDepth counts as invalid.
constexpr int MaxDepth = 256;
TType Validate(const char* begin, const char* end);

class TCursor {
public:
    TCursor(const char* begin, const char* end) : FP(begin), FEnd(end) {}

    // Type of the next value (white space skipped).
    TType Peek() {
        SkipWhiteSpace();
        if (FP == FEnd) {
            return TType::Invalid;
        }
        switch (*FP) {
        case '"':
            return TType::String;
        case '{':
            return TType::Object;
        case '[':
            return TType::Array;
        case 't':
            return TType::True;
        case 'f':
            return TType::False;
        case 'n':
            return TType::Null;
        default:
            return (*FP == '-' || (*FP >= '0' && *FP <= '9')) ? TType::Number : TType::Invalid;
        }
    }
    TSpan ReadString();
    TSpan ReadNumber();
    // Consumes null, true or false.
    void ReadLiteral();
    // Consumes any value.
    void Skip(int depth = 0);

    // Objects: EnterObject consumes "{"; NextKey gives the next key and leaves the cursor on its
    // value, or consumes "}" and gives false. Between members it requires the ",", and consume
    // each value before the next NextKey (read it or Skip it).
    void EnterObject();
    bool NextKey(TSpan& key);
    // Arrays: EnterArray consumes "["; NextItem leaves the cursor on the next element, or
    // consumes "]" and gives false; the same rules as for members.
    void EnterArray();
    bool NextItem();

    const char* Position() const { return FP; }
    // In line: the reader calls it before every token, and mostly there is none.
    void SkipWhiteSpace() {
        while (FP != FEnd && (*FP == ' ' || *FP == '\n' || *FP == '\r' || *FP == '\t')) {
            ++FP;
        }
    }
    bool AtEnd() {
        SkipWhiteSpace();
        return FP == FEnd;
    }

private:
    void Expect(char c);
    const char* FP;
    const char* FEnd;
    bool FOpen = false; // just past "{" or "[": the next member or element needs no ","
};

// The text of a string span with its escapes resolved (as UTF-8).
void AppendUnescaped(std::string& out, const TSpan& span);
std::string Unescaped(const TSpan& span);
// Writes the text to `out`, which may be the span's own first byte or any place before it in the
// same buffer; returns its length.
std::size_t UnescapeTo(char* out, const TSpan& span);
QString ToQString(const TSpan& span);
// True when the span, unescaped, equals [text, text + size).
bool SpanEquals(const TSpan& span, const char* text, std::size_t size);

} // namespace LumoJson
