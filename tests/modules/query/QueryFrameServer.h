#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QWidget>

#include <memory>

#include <nlohmann/json.hpp>

class TLumoLocalFormService;

// The loopback server both APIs of the query frames talk to, with the frame service the frames
// need. Connect() points the session's older API and the frames' current-API managers at it.
class TQueryFrameServer : public TLoopbackHttpServer {
public:
    using json = nlohmann::ordered_json;

    TQueryFrameServer();
    ~TQueryFrameServer();

    static QByteArray OlderPath(const char* APath);
    static QByteArray ApiPath(const char* APath);

    // Decoded bodies of the requests to one path, oldest first.
    QList<json> Bodies(const QByteArray& APath) const;
    json LastBody(const QByteArray& APath) const;
    int Count(const QByteArray& APath) const { return int(Bodies(APath).size()); }

    QWidget* Host() const { return FHost.get(); }
    TLumoLocalFormService* Service() const { return FService.get(); }

private:
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;
};

// A table text of rows, as the older API carries tables inside replies.
std::string TableText(const nlohmann::ordered_json& ARows);
