#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// The transport text of both server APIs: standard Base64 (with padding, no line breaks) of the
// UTF-8 bytes of a JSON text. The loopback server's answers and the bodies it records are read and
// written with these.

QByteArray EncodeTransportText(const nlohmann::ordered_json& json);
QByteArray EncodeTransportText(const QByteArray& utf8Json);

// The JSON inside a transport text; a discarded value (is_discarded()) when the text is not
// Base64 or the bytes are not JSON.
nlohmann::ordered_json DecodeTransportText(const QByteArray& text);

// Plain JSON bytes (no Base64), discarded when invalid.
nlohmann::ordered_json ParseJson(const QByteArray& utf8Json);

// A JSON value as a caller compares it: a string's own text, other values in JSON form, empty
// for an absent (null or discarded) value.
QString JsonValueText(const nlohmann::ordered_json& value);
