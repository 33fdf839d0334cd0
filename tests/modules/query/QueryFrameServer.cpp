/*
 * Points the session and the test ports at a loopback server, gives the frames a host widget and a
 * service, and hands the recorded requests back to the tests by path.
 */
#include "QueryFrameServer.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "shell/frames/LumoLocalFormService.h"

namespace {
const char* const OlderBase = "/Server/LumoWebServer.dll/";
}

TQueryFrameServer::TQueryFrameServer() {
    TLumoSessionManager* session = TLumoSessionManager::Instance();
    session->SetLastServer(Url(QString::fromLatin1(OlderBase)));
    LumoServerEndpoints::SetTestPorts(Port(), 0);
    FHost = std::make_unique<QWidget>();
    FHost->resize(1200, 800);
    FService = std::make_unique<TLumoLocalFormService>(FHost.get());
}

TQueryFrameServer::~TQueryFrameServer() {
    // The service was built on the host widget, so it goes first; the ports return to 0 only after
    // both are gone.
    FService.reset();
    FHost.reset();
    LumoServerEndpoints::SetTestPorts(0, 0);
}

QByteArray TQueryFrameServer::OlderPath(const char* APath) { return QByteArray(OlderBase) + APath; }
QByteArray TQueryFrameServer::ApiPath(const char* APath) { return QByteArray("/api/v1/apply/") + APath; }

QList<TQueryFrameServer::json> TQueryFrameServer::Bodies(const QByteArray& APath) const {
    QList<json> bodies;
    for (const TRecordedRequest& request : Requests())
        if (request.Path == APath)
            bodies.append(request.Json());
    return bodies;
}

TQueryFrameServer::json TQueryFrameServer::LastBody(const QByteArray& APath) const {
    const QList<json> bodies = Bodies(APath);
    // A path without requests gives a null json, because last() must not be called on an empty
    // list.
    return bodies.isEmpty() ? json() : bodies.last();
}

std::string TableText(const nlohmann::ordered_json& ARows) { return EncodeTransportText(ARows).toStdString(); }
