#pragma once

#include "core/model/LumoDataIntfs.h"
#include "core/transport/client/LumoBaseClient.h"
#include "core/transport/client/LumoBaseClientNew.h"
#include "core/transport/client/LumoExceptionHook.h"

#include <QList>
#include <QPair>

// A request and a response as a manager would declare them.
class TProbeRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TProbeRequest, TLumoBaseRequest,
        (QString, Remark))
    // clang-format on
};

class TProbeResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TProbeResponse, TLumoBaseResponse,
        (bool, Result),
        (QString, Echo))
    // clang-format on
};

// The clients with their protected operations opened up, as a manager subclass sees them.
class TProbeNewClient : public TLumoBaseNewClient {
public:
    using TLumoBaseNewClient::CreateRESTClient;
    using TLumoBaseNewClient::Get;
    using TLumoBaseNewClient::Post;
    using TLumoBaseNewClient::TLumoBaseNewClient;
};

class TProbeClient : public TLumoBaseClient {
public:
    using TLumoBaseClient::CreateRESTClient;
    using TLumoBaseClient::Get;
    using TLumoBaseClient::GetRaw;
    using TLumoBaseClient::Post;
    using TLumoBaseClient::TLumoBaseClient;
};

// Records the exception hits the transport reports, registered for its own lifetime.
class TRecordingHook : public ILumoExceptionHook {
public:
    TRecordingHook() { TLumoExceptionHook::SetHook(this); }
    ~TRecordingHook() override { TLumoExceptionHook::SetHook(nullptr); }
    void LogException(const QString& AMessage, bool AFatal) override { Hits.append({AMessage, AFatal}); }
    QList<QPair<QString, bool>> Hits;
};
