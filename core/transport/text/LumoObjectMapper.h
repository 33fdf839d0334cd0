#pragma once

#include "core/model/LumoSchema.h"
#include "core/transport/text/LumoJsonReader.h"
#include "core/transport/text/LumoJsonWriter.h"

#include <QString>
#include <QtGlobal>

// Moves wire objects to and from JSON by their schema, with the value rules of each property
// kind. TLumoDataUtils wraps it into transport text.
namespace LumoObjectMapper {

void Write(TLumoJsonWriter& writer, const TLumoWireObject& object);

// A decoded JSON text owned by the caller that the reader may hand over to the first large
// table-text or text property instead of copying it. A table text without escapes stays where it
// stands: in Finish the buffer becomes its value, its start moved up to the string's first byte
// (no byte is copied). Otherwise the string is moved to the front of the buffer, its escapes
// resolved on the way (only bytes already read are overwritten), and in Finish the buffer becomes
// the table text's value, or is turned into the text's characters from its end backwards, giving
// its memory back as it goes. A reply's embedded table or long text is most of its bytes, so this
// halves the peak memory; writers that escape every "/" of the Base64 text, or write a Chinese
// text as \u escapes, lose nothing by it.
class TBufferTakeover {
public:
    explicit TBufferTakeover(QByteArray& buffer) : FBuffer(buffer) {}
    ~TBufferTakeover();
    TBufferTakeover(const TBufferTakeover&) = delete;
    TBufferTakeover& operator=(const TBufferTakeover&) = delete;
    // Takes the string of the buffer for `taker`; false when it does not apply.
    bool Take(const LumoJson::TSpan& string, QByteArray& taker);
    bool Take(const LumoJson::TSpan& string, QString& taker);
    // Hands the buffer over; may raise std::bad_alloc while it builds a text.
    void Finish();
    // Gives up what was taken: the buffer goes to no one.
    void Cancel();

private:
    bool Claim(const LumoJson::TSpan& string, bool inPlace);

    QByteArray& FBuffer;
    QByteArray* FTaker = nullptr;
    QString* FTextTaker = nullptr;
    std::size_t FOffset = 0;
    std::size_t FSize = 0;
};

// Reads the one JSON object that [begin, end) holds (white space around it allowed) into
// `object`, in one pass that also checks the syntax of the whole text, the values it passes over
// included (nesting deeper than LumoJson::MaxDepth counts as malformed). Text that is not one
// well-formed JSON object leaves the object as it was and gives false. A value that does not fit
// its property raises ELumoMapperException or EInvalidCast, once the rest of the text is known to
// be well-formed, with what was read before that value kept and nothing after it.
bool ReadText(const char* begin, const char* end, TLumoWireObject& object, TBufferTakeover* takeover = nullptr);

// Shared number rules.
// A decimal integer (optional sign, digits only) within [min, max].
bool ParseDecimalInteger(const char* text, std::size_t size, qint64 min, qint64 max, qint64& out);
// The integer part of a JSON number's text; false when it does not fit 64 bits.
bool NumberIntegerPart(const LumoJson::TSpan& number, qint64& out);
bool NumberValue(const LumoJson::TSpan& number, double& out);

} // namespace LumoObjectMapper
