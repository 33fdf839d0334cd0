#pragma once

#include "core/model/LumoSchema.h"
#include "core/transport/text/LumoJsonReader.h"
#include "core/transport/text/LumoJsonWriter.h"

#include <QtGlobal>

// Moves wire objects to and from JSON by their schema, with the value rules of each property
// kind. TLumoDataUtils wraps it into transport text.
namespace LumoObjectMapper {

void Write(TLumoJsonWriter& writer, const TLumoWireObject& object);
// The cursor stands on a JSON object of text that LumoJson::Validate accepted.
void Read(LumoJson::TCursor& cursor, TLumoWireObject& object);

// Shared number rules.
// A decimal integer (optional sign, digits only) within [min, max].
bool ParseDecimalInteger(const char* text, std::size_t size, qint64 min, qint64 max, qint64& out);
// The integer part of a JSON number's text; false when it does not fit 64 bits.
bool NumberIntegerPart(const LumoJson::TSpan& number, qint64& out);
bool NumberValue(const LumoJson::TSpan& number, double& out);

} // namespace LumoObjectMapper
