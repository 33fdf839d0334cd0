#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QMutex>
#include <QString>

#include <map>

#include <nlohmann/json.hpp>

// A loopback server for the product, lost-card and return-card applications: form numbers, cards
// of a holder, users, products of a card, the device check, the return template, and the forms
// it stores and hands back with the approval state the test sets.
class TProductApplyServer : public TLoopbackHttpServer {
public:
    using json = nlohmann::ordered_json;
    static constexpr const char* OlderBase = "/Server/LumoWebServer.dll/";

    TProductApplyServer();
    void Connect();
    void Disconnect();

    static QByteArray OlderPath(const char* APath) { return QByteArray(OlderBase) + APath; }
    static QByteArray ApiPath(const char* APath) { return QByteArray("/api/v1/apply/") + APath; }
    static QString ApplyIdOf(const QString& AFormNumber) { return QStringLiteral("F-") + AFormNumber; }

    // What the server answers.
    void Set(const char* AKey, const json& AValue);
    json LastBody(const QByteArray& APath) const;
    int Count(const QByteArray& APath) const;

private:
    TScriptedReply Handle(const TRecordedRequest& ARequest);

    mutable QMutex FLock;
    int FSequence = 0;
    json FSettings = json::object();
    std::map<QString, json> FForms;
};
