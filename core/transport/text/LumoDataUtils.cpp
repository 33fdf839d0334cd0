/*
 * Chains three independent steps, Base64 coding, JSON text and the mapping to an object or a
 * table, so that callers deal in transport text alone. Saving builds the whole JSON string first
 * and encodes it afterwards; loading decodes the whole text first and gives the mapper plain
 * bytes. No state is kept between calls. Overloads taking an rvalue array decode over the bytes
 * they were given, while those taking a view decode into a second buffer and leave the source as
 * it was.
 */
#include "core/transport/text/LumoDataUtils.h"

#include "core/transport/text/LumoDataSetMapper.h"
#include "core/transport/text/LumoJsonReader.h"
#include "core/transport/text/LumoObjectMapper.h"
#include "core/vocabulary/LumoTransportBase64.h"

namespace {

QByteArray ToTransportText(const std::string& json) {
    return LumoTransportBase64::Encode(QByteArrayView(json.data(), static_cast<qsizetype>(json.size())));
}

// The JSON bytes of a transport text, or an empty result for text that is not strict Base64.
QByteArray FromTransportText(QByteArrayView text) {
    QByteArray json;
    if (!LumoTransportBase64::Decode(text, json)) {
        // A fresh empty array is returned so that nothing Decode may have left in json can reach
        // the JSON reader.
        return QByteArray();
    }
    return json;
}

// Reads the JSON object of the buffer into the object in one pass; the first large table text or
// text may take the buffer over.
void ReadJsonBuffer(TLumoWireObject& object, QByteArray& json) {
    const char* b = json.data(); // detached: the takeover writes into it
    LumoObjectMapper::TBufferTakeover takeover(json);
    // Finish runs only when ReadText reports success, and json must stay alive and unresized until
    // then because b points into it.
    if (LumoObjectMapper::ReadText(b, b + json.size(), object, &takeover)) {
        takeover.Finish();
    }
}

} // namespace

std::string TLumoDataUtils::ObjectToJson(const TLumoWireObject& AObject) {
    std::string json;
    TLumoJsonWriter writer(json);
    LumoObjectMapper::Write(writer, AObject);
    return json;
}

void TLumoDataUtils::LoadObjectFromJson(TLumoWireObject& AObject, QByteArrayView AJson) {
    // Anything but one JSON object leaves the object as it was.
    LumoObjectMapper::ReadText(AJson.data(), AJson.data() + AJson.size(), AObject);
}

QByteArray TLumoDataUtils::SaveDataObjectToJsonData(const TLumoWireObject& ABaseData) {
    return ToTransportText(ObjectToJson(ABaseData));
}

bool TLumoDataUtils::IsDataObjectText(QByteArrayView AData) {
    const QByteArray json = FromTransportText(AData);
    // Failed decoding arrives here as zero bytes, which Validate reports as Invalid, so one
    // comparison covers both bad Base64 and bad JSON.
    return LumoJson::Validate(json.constData(), json.constData() + json.size()) == LumoJson::TType::Object;
}

void TLumoDataUtils::LoadDataObjectFromJsonData(TLumoWireObject& ABaseData, QByteArrayView AData) {
    QByteArray json = FromTransportText(AData);
    ReadJsonBuffer(ABaseData, json);
}

void TLumoDataUtils::LoadDataObjectFromJsonData(TLumoWireObject& ABaseData, QByteArray&& AData) {
    // The caller's array is given up even when decoding fails and the object stays unchanged.
    QByteArray json = std::move(AData);
    if (!LumoTransportBase64::DecodeInPlace(json)) {
        return;
    }
    // Four Base64 characters carry at most three bytes, so 4000 characters leave about 1000 spare.
    // This must precede ReadJsonBuffer, since shrinking may move the bytes its pointers refer to.
    json.squeeze(); // what the Base64 took beyond the JSON goes back now
    ReadJsonBuffer(ABaseData, json);
}

void TLumoDataUtils::LoadDataObjectFromJsonData(TLumoWireObject& ABaseData, const QString& AData) {
    // The temporary Latin-1 array lives until the call returns, which keeps the view valid
    // throughout.
    LoadDataObjectFromJsonData(ABaseData, QByteArrayView(AData.toLatin1()));
}

void TLumoDataUtils::LoadExceptionFromJsonData(TLumoBaseException* AException, QByteArrayView AData) {
    if (AException) {
        LoadDataObjectFromJsonData(*AException, AData);
    }
}

void TLumoDataUtils::LoadExceptionFromJsonDataEx(TLumoBaseException* AException, QByteArrayView AData) {
    if (AException) {
        // No Base64 step here: encoded text passed by mistake is not a JSON object and leaves the
        // exception unchanged.
        LoadObjectFromJson(*AException, AData);
    }
}

QByteArray TLumoDataUtils::SaveExceptionToJsonData(const TLumoBaseException* AException) {
    if (!AException) {
        // An absent exception gives zero bytes, unlike the Base64 of an empty object "{}", which
        // is "e30=".
        return QByteArray();
    }
    return SaveDataObjectToJsonData(*AException);
}

void TLumoDataUtils::LoadDataSetFromJson(platform::TMemTableEh& ADataSet, QByteArrayView AJson) {
    LumoDataSetMapper::Load(ADataSet, AJson.data(), static_cast<std::size_t>(AJson.size()));
}

void TLumoDataUtils::LoadDataSetFromJsonData(platform::TMemTableEh& ADataSet, QByteArrayView AData) {
    std::string json;
    if (!LumoTransportBase64::DecodeAppend(AData.data(), static_cast<std::size_t>(AData.size()), json)) {
        return;
    }
    LumoDataSetMapper::Load(ADataSet, json.data(), json.size());
}

void TLumoDataUtils::LoadDataSetFromJsonData(platform::TMemTableEh& ADataSet, QByteArray&& AData) {
    QByteArray json = std::move(AData);
    if (!LumoTransportBase64::DecodeInPlace(json)) {
        return;
    }
    // Load gets a const pointer, so after decoding this buffer is only read, with no takeover as
    // for objects.
    LumoDataSetMapper::Load(ADataSet, json.constData(), static_cast<std::size_t>(json.size()));
}

void TLumoDataUtils::LoadDataSetFromJsonData(platform::TMemTableEh& ADataSet, const QString& AData) {
    LoadDataSetFromJsonData(ADataSet, QByteArrayView(AData.toLatin1()));
}

QByteArray TLumoDataUtils::SaveDataSetToJsonData(const platform::TMemTableEh& ADataSet) {
    return ToTransportText(LumoDataSetMapper::Save(ADataSet));
}
