/*
 * Answers product requests over loopback HTTP from data that a test has scripted. A test stores
 * its data through the setters, the handler set in the constructor picks a reply by the request's
 * path, and the recorded requests can be read back as JSON afterwards. The setters and the handler
 * take the same mutex, so one reply is built from one consistent state. Connect must come before a
 * frame sends anything, since it leads the requests here, and destruction clears the test ports
 * again.
 */
#include "ProductTestServer.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "tools/loopback/TransportText.h"

#include <QMutexLocker>

// The type and the group flag are independent: a test can pass ptApp with AIsGroup true, and only
// the package type follows the flag. The name comes from AProductId and not from AId, so
// MakeProduct(1, 101, ...) is named 产品101.
TLumoProductInfo MakeProduct(int AId, int AProductId, TLumoProductType AType, const QString& ACode,
                             const QString& AParentCode, bool AIsGroup) {
    TLumoProductInfo product;
    product.ID = AId;
    product.ProductId = AProductId;
    product.ProductType = AType;
    product.ProductName = QStringLiteral("产品%1").arg(AProductId);
    product.ProductCode = ACode;
    product.ParentCode = AParentCode;
    product.IsGroup = AIsGroup;
    product.ProductPackageType = AIsGroup ? pptGroup : pptSingle;
    product.UserCount = 1;
    return product;
}

TProductTestServer::TProductTestServer() {
    SetHandler([this](const TRecordedRequest& request) { return Handle(request); });
}

TProductTestServer::~TProductTestServer() { Disconnect(); }

void TProductTestServer::Connect() {
    TLumoSessionManager::Instance()->SetLastServer(Url(QString::fromLatin1(OlderBase)));
    LumoServerEndpoints::SetTestPorts(Port(), 0);
}

void TProductTestServer::Disconnect() { LumoServerEndpoints::SetTestPorts(0, 0); }

// Rows, page size and total change under one lock, so a page is never cut with the size of another
// catalogue. ATotal is reported as given and not checked against the rows, so a test can announce
// more records than it serves.
void TProductTestServer::SetCatalogue(const json& ARows, int ARowsPerPage, int ATotal) {
    QMutexLocker lock(&FLock);
    FCatalogue = ARows;
    FRowsPerPage = ARowsPerPage;
    FTotal = ATotal;
}

void TProductTestServer::SetMembers(const QString& APackageCode, const QList<TLumoProductInfo>& AMembers) {
    QMutexLocker lock(&FLock);
    FMembers[APackageCode] = AMembers;
}

void TProductTestServer::SetTemplate(int AStatus, const QByteArray& ABody) {
    QMutexLocker lock(&FLock);
    FTemplateStatus = AStatus;
    FTemplate = ABody;
}

void TProductTestServer::SetFeatureProducts(const QList<TLumoProductInfo>& AProducts) {
    QMutexLocker lock(&FLock);
    FFeatureProducts = AProducts;
}

void TProductTestServer::SetQueryError(const QString& AMessage) {
    QMutexLocker lock(&FLock);
    FQueryError = AMessage;
}

// APath must equal the recorded path in full, leading slash included; OlderPath builds it for the
// older API.
QList<TProductTestServer::json> TProductTestServer::Bodies(const QByteArray& APath) const {
    QList<json> bodies;
    for (const TRecordedRequest& request : Requests())
        if (request.Path == APath)
            bodies.append(request.Json());
    return bodies;
}

TProductTestServer::json TProductTestServer::LastBody(const QByteArray& APath) const {
    const QList<json> bodies = Bodies(APath);
    // Null JSON means that no request has reached the path.
    return bodies.isEmpty() ? json() : bodies.last();
}

TProductTestServer::json TProductTestServer::ProductJson(const TLumoProductInfo& AProduct) {
    json features = json::array();
    for (const TLumoProductFeatureInfo& feature : AProduct.FeatureList)
        features.push_back({{"FeatureName", feature.FeatureName.toStdString()},
                            {"FeatureCode", feature.FeatureCode.toStdString()},
                            {"FeatureValue", feature.FeatureValue.toStdString()}});
    // Both trial dates go out as null whatever the record holds, and ProductPackageType is not
    // sent at all, so a test cannot script these through a TLumoProductInfo.
    return {{"ID", AProduct.ID},
            {"ProductId", AProduct.ProductId},
            {"ProductType", int(AProduct.ProductType)},
            {"ProductName", AProduct.ProductName.toStdString()},
            {"UserCount", AProduct.UserCount},
            {"TrialStartDate", nullptr},
            {"TrialEndDate", nullptr},
            {"ParentCode", AProduct.ParentCode.toStdString()},
            {"ProductCode", AProduct.ProductCode.toStdString()},
            {"IsGroup", AProduct.IsGroup},
            {"FloatCount", AProduct.FloatCount},
            {"TrialType", int(AProduct.TrialType)},
            {"TrialDay", AProduct.TrialDay},
            {"FeatureList", features}};
}

TScriptedReply TProductTestServer::Handle(const TRecordedRequest& ARequest) {
    QMutexLocker lock(&FLock);
    const json body = ARequest.Json();
    if (ARequest.Path == OlderPath("data/product")) {
        const int page = body.value("CurrentPage", 1);
        json rows = json::array();
        // Pages count from 1: with 20 rows a page, page 2 covers the indexes 20 to 39. A page past
        // the end yields an empty array, still with the full total beside it.
        const int first = (page - 1) * FRowsPerPage;
        for (int i = first; i < first + FRowsPerPage && i < int(FCatalogue.size()); ++i)
            rows.push_back(FCatalogue[size_t(i)]);
        return TScriptedReply::Transport(
            {{"ProductDataSet", EncodeTransportText(rows).toStdString()}, {"RecordCount", FTotal}});
    }
    if (ARequest.Path == OlderPath("data/productpackagedetail")) {
        json members = json::array();
        const QString code = QString::fromStdString(body.value("ProductCode", std::string()));
        // A code without scripted members gives an empty list through QMap::value, and the reply
        // still says Result true.
        for (const TLumoProductInfo& member : FMembers.value(code))
            members.push_back(ProductJson(member));
        return TScriptedReply::Transport({{"ProductPackageInfo", members}, {"Result", true}});
    }
    if (ARequest.Path == OlderPath("data/download/product"))
        return TScriptedReply::Raw(FTemplateStatus, FTemplate);
    if (ARequest.Path == "/api/v1/data/product/query") {
        if (!FQueryError.isEmpty())
            return TScriptedReply::Raw(
                299, QByteArray(json{{"code", "500"}, {"message", FQueryError.toStdString()}}.dump().c_str()));
        // Completes each product with a name and a code, as the server does.
        json products = json::array();
        for (json product : body.value("ProductList", json::array())) {
            // Product 234 comes back as 导入234 with code I234 and ID 5234. The record is a copy of
            // the one sent, so its other fields return unchanged.
            const std::string id = std::to_string(product.value("ProductId", 0));
            product["ProductName"] = "导入" + id;
            product["ProductCode"] = "I" + id;
            product["ID"] = 5000 + product.value("ProductId", 0);
            products.push_back(product);
        }
        return TScriptedReply::Transport({{"ProductList", products}});
    }
    if (ARequest.Path == "/api/v1/data/product/feature") {
        json products = json::array();
        for (const TLumoProductInfo& product : FFeatureProducts)
            products.push_back(ProductJson(product));
        return TScriptedReply::Transport({{"ProductList", products}});
    }
    return TScriptedReply::Raw(404);
}
