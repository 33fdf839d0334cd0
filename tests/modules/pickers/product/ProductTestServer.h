#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <nlohmann/json.hpp>

// A loopback server playing both APIs for the product frames: pages of the product catalogue,
// package members, the import template, product completion and the products with features.
// Connect() points the session's older API and the frames' managers at it.
class TProductTestServer : public TLoopbackHttpServer {
public:
    using json = nlohmann::ordered_json;
    static constexpr const char* OlderBase = "/Server/LumoWebServer.dll/";

    TProductTestServer();
    ~TProductTestServer();

    void Connect();
    void Disconnect();
    static QByteArray OlderPath(const char* APath) { return QByteArray(OlderBase) + APath; }

    // Catalogue rows, served RowsPerPage a page; the server reports Total rows.
    void SetCatalogue(const json& ARows, int ARowsPerPage, int ATotal);
    // Members of a package by its code.
    void SetMembers(const QString& APackageCode, const QList<TLumoProductInfo>& AMembers);
    void SetTemplate(int AStatus, const QByteArray& ABody);
    void SetFeatureProducts(const QList<TLumoProductInfo>& AProducts);
    // "api/v1/data/product/query" answers 299 with this message when it is set.
    void SetQueryError(const QString& AMessage);

    QList<json> Bodies(const QByteArray& APath) const;
    json LastBody(const QByteArray& APath) const;

    static json ProductJson(const TLumoProductInfo& AProduct);

private:
    TScriptedReply Handle(const TRecordedRequest& ARequest);

    mutable QMutex FLock;
    json FCatalogue = json::array();
    int FRowsPerPage = 20;
    int FTotal = 0;
    QMap<QString, QList<TLumoProductInfo>> FMembers;
    int FTemplateStatus = 200;
    QByteArray FTemplate;
    QList<TLumoProductInfo> FFeatureProducts;
    QString FQueryError;
};

// A product record in one line.
TLumoProductInfo MakeProduct(int AId, int AProductId, TLumoProductType AType, const QString& ACode,
                             const QString& AParentCode = {}, bool AIsGroup = false);
