#pragma once

#include "tools/loopback/TransportText.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <string>

// How the desks read the fields of a request body or a stored object.
namespace LumoDevFields {

// The field's text, whatever its JSON type (JsonValueText); empty when it is missing.
inline QString Str(const nlohmann::ordered_json& AObject, const char* AKey) {
    return JsonValueText(AObject.value(AKey, nlohmann::ordered_json()));
}
// The whole number the field's text holds; ADefault when it holds none.
inline int Int(const nlohmann::ordered_json& AObject, const char* AKey, int ADefault = 0) {
    bool ok = false;
    const int value = Str(AObject, AKey).toInt(&ok);
    return ok ? value : ADefault;
}
inline std::string Std(const QString& AText) { return AText.toStdString(); }

} // namespace LumoDevFields
