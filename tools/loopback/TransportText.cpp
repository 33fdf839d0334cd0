/*
 * Converts between JSON and its Base64 transport form; decoding reports bad input through a
 * discarded value instead of an exception.
 */
#include "tools/loopback/TransportText.h"

QByteArray EncodeTransportText(const nlohmann::ordered_json& json) {
    return EncodeTransportText(QByteArray::fromStdString(json.dump()));
}

QByteArray EncodeTransportText(const QByteArray& utf8Json) { return utf8Json.toBase64(); }

nlohmann::ordered_json DecodeTransportText(const QByteArray& text) {
    // Without this flag Qt skips illegal characters and would decode damaged text into other
    // bytes.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return nlohmann::ordered_json::value_t::discarded;
    }
    return ParseJson(*decoded);
}

nlohmann::ordered_json ParseJson(const QByteArray& utf8Json) {
    // The final false turns parse exceptions off.
    return nlohmann::ordered_json::parse(utf8Json.constBegin(), utf8Json.constEnd(), nullptr, false);
}

QString JsonValueText(const nlohmann::ordered_json& value) {
    if (value.is_null() || value.is_discarded()) {
        return {};
    }
    // dump() would keep the quotes: "ab" must give ab, while 12 gives 12.
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}
