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
        return QByteArray();
    }
    return json;
}

} // namespace

std::string TLumoDataUtils::ObjectToJson(const TLumoWireObject& AObject) {
    std::string json;
    TLumoJsonWriter writer(json);
    LumoObjectMapper::Write(writer, AObject);
    return json;
}

void TLumoDataUtils::LoadObjectFromJson(TLumoWireObject& AObject, QByteArrayView AJson) {
    const char* b = AJson.data();
    const char* e = b + AJson.size();
    // Anything but one JSON object leaves the object as it was.
    if (LumoJson::Validate(b, e) != LumoJson::TType::Object) {
        return;
    }
    LumoJson::TCursor cursor(b, e);
    LumoObjectMapper::Read(cursor, AObject);
}

QByteArray TLumoDataUtils::SaveDataObjectToJsonData(const TLumoWireObject& ABaseData) {
    return ToTransportText(ObjectToJson(ABaseData));
}

bool TLumoDataUtils::IsDataObjectText(QByteArrayView AData) {
    const QByteArray json = FromTransportText(AData);
    return LumoJson::Validate(json.constData(), json.constData() + json.size()) == LumoJson::TType::Object;
}

void TLumoDataUtils::LoadDataObjectFromJsonData(TLumoWireObject& ABaseData, QByteArrayView AData) {
    QByteArray json = FromTransportText(AData);
    char* b = json.data(); // detached: the takeover below writes into it
    const char* e = b + json.size();
    if (LumoJson::Validate(b, e) != LumoJson::TType::Object) {
        return;
    }
    LumoObjectMapper::TBufferTakeover takeover(json);
    LumoJson::TCursor cursor(b, e);
    LumoObjectMapper::Read(cursor, ABaseData, &takeover);
    takeover.Finish();
}

void TLumoDataUtils::LoadDataObjectFromJsonData(TLumoWireObject& ABaseData, const QString& AData) {
    LoadDataObjectFromJsonData(ABaseData, QByteArrayView(AData.toLatin1()));
}

void TLumoDataUtils::LoadExceptionFromJsonData(TLumoBaseException* AException, QByteArrayView AData) {
    if (AException) {
        LoadDataObjectFromJsonData(*AException, AData);
    }
}

void TLumoDataUtils::LoadExceptionFromJsonDataEx(TLumoBaseException* AException, QByteArrayView AData) {
    if (AException) {
        LoadObjectFromJson(*AException, AData);
    }
}

QByteArray TLumoDataUtils::SaveExceptionToJsonData(const TLumoBaseException* AException) {
    if (!AException) {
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

void TLumoDataUtils::LoadDataSetFromJsonData(platform::TMemTableEh& ADataSet, const QString& AData) {
    LoadDataSetFromJsonData(ADataSet, QByteArrayView(AData.toLatin1()));
}

QByteArray TLumoDataUtils::SaveDataSetToJsonData(const platform::TMemTableEh& ADataSet) {
    return ToTransportText(LumoDataSetMapper::Save(ADataSet));
}
