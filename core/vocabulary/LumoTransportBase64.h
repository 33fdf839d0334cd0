#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <string>

// Base64 of the transport text: standard alphabet, "=" padding, no line breaks. Decoding is
// strict (length a multiple of 4, only the alphabet, at most two "=" and only at the end) and
// table-driven, since whole reply tables pass through it.
namespace LumoTransportBase64 {

QByteArray Encode(QByteArrayView bytes);
void EncodeAppend(std::string& out, const char* data, std::size_t size);
// False (and `out` unspecified) when the text is not strict Base64.
bool Decode(QByteArrayView text, QByteArray& out);
// Decodes the text over itself (the bytes only shrink) and cuts it to the decoded size; false
// (and `text` unspecified) when it is not strict Base64.
bool DecodeInPlace(QByteArray& text);
bool DecodeAppend(const char* text, std::size_t size, std::string& out);

} // namespace LumoTransportBase64
