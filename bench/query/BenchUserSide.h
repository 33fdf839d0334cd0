#pragma once

// The client side of the card query benchmarks: a session signed in against the benchmark's
// card server, and the card query frame in a window with the frame service it needs.

#include "bench/query/BenchCardServer.h"
#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "modules/query/CardQueryFram.h"
#include "shell/frames/LumoLocalFormService.h"

#include <QApplication>
#include <QWidget>

#include <memory>

namespace bench {

constexpr int kCardUser = 77;

inline void ConnectToCardServer(quint16 APort) {
    TLumoSessionManager* session = TLumoSessionManager::Instance();
    session->SetLastServer(TBenchCardServer::OlderBase(APort));
    session->SetUserId(kCardUser);
    session->SetUserRoleTypes(TLumoUserRoleTypeSet{urAdmin});
    LumoServerEndpoints::SetTestPorts(APort, 0);
}

struct TCardQueryUser {
    std::unique_ptr<QWidget> Host = std::make_unique<QWidget>();
    std::unique_ptr<TLumoLocalFormService> Service = std::make_unique<TLumoLocalFormService>(Host.get());
    TCardQueryFrame* Frame = nullptr;

    TCardQueryUser() {
        Host->resize(1280, 800);
        Frame = CreateFrame<TCardQueryFrame>(Host.get());
        Frame->resize(1280, 800);
        Frame->UpdateUI();
        Host->show();
        QApplication::processEvents();
    }
    ~TCardQueryUser() {
        delete Frame;
        Service.reset();
        Host.reset();
    }
};

} // namespace bench
