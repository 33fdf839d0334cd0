#pragma once

#include "core/model/LumoBaseData.h"
#include "platform/memtable/MemTableEh.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Converts request and response objects, the server's error objects and in-memory tables to and
// from the transport text: standard Base64 of the UTF-8 bytes of a JSON text.
//
//   QByteArray body = TLumoDataUtils::SaveDataObjectToJsonData(request);
//   TLumoDataUtils::LoadDataObjectFromJsonData(response, replyBody);
//   TLumoDataUtils::LoadDataSetFromJsonData(table, response.DataList());
//
// Transport text is ASCII, so it is passed as bytes; the QString overloads take its Latin-1 form.
// Reading never empties what an object already holds: lists are appended to, missing keys leave
// properties as they were, and a text that is not Base64 of a JSON object leaves the object as it
// was without an error. A value of the wrong kind raises ELumoMapperException or EInvalidCast
// (core/transport/text/LumoMapperErrors.h).
class TLumoDataUtils {
public:
    static QByteArray SaveDataObjectToJsonData(const TLumoWireObject& ABaseData);
    // Whether the text is transport text of one JSON object, which is all that
    // LoadDataObjectFromJsonData reads (anything else it passes over in silence).
    static bool IsDataObjectText(QByteArrayView AData);
    static void LoadDataObjectFromJsonData(TLumoWireObject& ABaseData, QByteArrayView AData);
    static void LoadDataObjectFromJsonData(TLumoWireObject& ABaseData, const QString& AData);
    static void LoadDataObjectFromJsonData(TLumoWireObject& ABaseData, const QByteArray& AData) {
        LoadDataObjectFromJsonData(ABaseData, QByteArrayView(AData));
    }
    // The same, decoding the text over its own bytes: a reply body handed over this way is the
    // only buffer of the read (the embedded table text, when large, ends up in it too).
    static void LoadDataObjectFromJsonData(TLumoWireObject& ABaseData, QByteArray&& AData);
    static void LoadDataObjectFromJsonData(TLumoWireObject& ABaseData, const char* AData) {
        LoadDataObjectFromJsonData(ABaseData, QByteArrayView(AData));
    }

    // Base64 error body; nothing when AException is absent.
    static void LoadExceptionFromJsonData(TLumoBaseException* AException, QByteArrayView AData);
    // Plain UTF-8 JSON error body (the current API after a POST); nothing when AException is absent.
    static void LoadExceptionFromJsonDataEx(TLumoBaseException* AException, QByteArrayView AData);
    static QByteArray SaveExceptionToJsonData(const TLumoBaseException* AException);

    // Appends the rows of a table text to the dataset, field by field by exact name. A text that is
    // not Base64 of a JSON array leaves the dataset untouched; a row that fails is not kept.
    static void LoadDataSetFromJsonData(platform::TMemTableEh& ADataSet, QByteArrayView AData);
    static void LoadDataSetFromJsonData(platform::TMemTableEh& ADataSet, const QString& AData);
    static void LoadDataSetFromJsonData(platform::TMemTableEh& ADataSet, const QByteArray& AData) {
        LoadDataSetFromJsonData(ADataSet, QByteArrayView(AData));
    }
    // The same, decoding the table text over its own bytes (hand over a response's table text
    // once nothing else needs it).
    static void LoadDataSetFromJsonData(platform::TMemTableEh& ADataSet, QByteArray&& AData);
    static void LoadDataSetFromDataList(platform::TMemTableEh& ADataSet, QByteArrayView AData) {
        LoadDataSetFromJsonData(ADataSet, AData);
    }
    // Every row into table text; keys are the field names in lower case, time-only fields left out.
    static QByteArray SaveDataSetToJsonData(const platform::TMemTableEh& ADataSet);

    // The JSON side alone (no Base64), for callers that already hold the decoded text.
    static std::string ObjectToJson(const TLumoWireObject& AObject);
    static void LoadObjectFromJson(TLumoWireObject& AObject, QByteArrayView AJson);
    static void LoadDataSetFromJson(platform::TMemTableEh& ADataSet, QByteArrayView AJson);
};
