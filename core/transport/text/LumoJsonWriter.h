#pragma once

#include "platform/rtl/DateTime.h"

#include <QString>

#include <cstddef>
#include <string>

// Writes compact JSON as UTF-8 straight into one buffer: strings escaped as RFC 8259 asks
// (quote, backslash and control characters), everything else as it stands.
class TLumoJsonWriter {
public:
    explicit TLumoJsonWriter(std::string& out) : FOut(out) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(const char* key, std::size_t size);
    void String(const QString& value);
    void StringUtf8(const char* data, std::size_t size);
    void Integer(long long value);
    void Float(double value);
    void Boolean(bool value);
    void Null();
    // "yyyy-mm-dd hh:nn:ss", or null for 0.
    void DateTime(platform::TDateTime value);
    // The raw text of a value that is already JSON (a Base64 string written by the caller).
    std::string& Raw() {
        Separate();
        return FOut;
    }

private:
    void Separate();
    std::string& FOut;
    bool FNeedComma = false;
};
