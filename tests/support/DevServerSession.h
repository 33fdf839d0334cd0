#pragma once

#include "tools/devserver/LumoDevServer.h"

#include <QString>

#include <memory>

class TBaseFrame;

// The development server with its sample data on ports chosen at run time, the client's current
// API and sign-on server pointed at it for as long as the session lives, as scripts/run serves
// it to a person at the client.
class TDevServerSession {
public:
    TDevServerSession();
    ~TDevServerSession();

    TLumoDevServer& Server() const { return *FServer; }
    // "http://127.0.0.1:<port>" of the server's older API, the session's LastServer.
    QString OlderApiUrl() const;
    // Signs AUser in with the sample password "demo123" as the login window does, and points the
    // older API's managers at the server.
    void SignIn(const QString& AUser) const;

private:
    std::unique_ptr<TLumoDevServer> FServer;
};

// In the stock-card picker AFrame, clicks the rows of the first ACount cards, adds them to the
// selection and confirms, as the manufacturing step does when it hands cards to a line.
void PickStockCards(TBaseFrame* AFrame, int ACount);
