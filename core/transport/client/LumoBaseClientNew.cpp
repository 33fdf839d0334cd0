#include "core/transport/client/LumoBaseClientNew.h"

#include "core/transport/text/LumoDataUtils.h"
#include "platform/settings/Config.h"

namespace {

QString ServerOrSetting(const QString& AServerAddress) {
    return AServerAddress.isEmpty() ? platform::config::Value(platform::config::kCurrentApiServer) : AServerAddress;
}

} // namespace

TLumoBaseNewClient::TLumoBaseNewClient(const QString& AServerAddress, int AServerPort, const QString& ABaseURL)
    : TLumoRestClient({ServerOrSetting(AServerAddress), AServerPort == 0 ? quint16(8082) : quint16(AServerPort),
                       ABaseURL.isEmpty() ? QStringLiteral("/") : ABaseURL},
                      "text/html;charset=utf-8", "Authorization-basic") {}

void TLumoBaseNewClient::Get(const QString& APath, TLumoBaseData& AResponse) {
    ReadReply(Send("GET", APath), AResponse, false);
}

void TLumoBaseNewClient::Post(const QString& APath, const TLumoBaseRequest& ARequest, TLumoBaseData& AResponse) {
    ReadReply(Send("POST", APath, TLumoDataUtils::SaveDataObjectToJsonData(ARequest)), AResponse, true);
}

void TLumoBaseNewClient::HandleGetError(const platform::THttpResponse& AReply) {
    RaiseServerError(AReply, ebBase64, false);
}

void TLumoBaseNewClient::HandlePostError(const platform::THttpResponse& AReply) {
    RaiseServerError(AReply, ebPlainJson, true);
}
