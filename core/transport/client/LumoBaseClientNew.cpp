/*
 * Sends calls to the current API and reads their replies, with a stricter path for signing in. Get
 * and Post leave the reply to ReadReply, which fills the response or goes through the error
 * handlers here. PostSignIn decodes a successful reply itself, because it needs the JSON text both
 * for filling the response and for the caller's check.
 */
#include "core/transport/client/LumoBaseClientNew.h"

#include "core/transport/client/LumoServerEndpoints.h"
#include "core/transport/text/LumoDataUtils.h"
#include "core/transport/text/LumoJsonReader.h"
#include "core/vocabulary/LumoTransportBase64.h"
#include "core/vocabulary/LumoTypes.h"
#include "core/vocabulary/LumoUtils.h"

// Each argument falls back separately, so a host given with port 0 still gets the current API
// port.
TLumoBaseNewClient::TLumoBaseNewClient(const QString& AServerAddress, int AServerPort, const QString& ABaseURL)
    : TLumoRestClient({AServerAddress.isEmpty() ? LumoServerEndpoints::CurrentApiServer() : AServerAddress,
                       quint16(AServerPort == 0 ? LumoServerEndpoints::CurrentApiPort() : AServerPort),
                       ABaseURL.isEmpty() ? QStringLiteral("/") : ABaseURL},
                      "text/html;charset=utf-8", "Authorization-basic") {}

void TLumoBaseNewClient::Get(const QString& APath, TLumoBaseData& AResponse) {
    ReadReply(Send("GET", APath), AResponse, false);
}

void TLumoBaseNewClient::Post(const QString& APath, const TLumoBaseRequest& ARequest, TLumoBaseData& AResponse) {
    ReadReply(Send("POST", APath, TLumoDataUtils::SaveDataObjectToJsonData(ARequest)), AResponse, true);
}

void TLumoBaseNewClient::PostSignIn(const QString& APath, const TLumoBaseRequest& ARequest, TLumoBaseData& AResponse,
                                    const TSignInCheck& ACheck) {
    const platform::THttpResponse reply = Send("POST", APath, TLumoDataUtils::SaveDataObjectToJsonData(ARequest));
    if (reply.Status != 200) {
        // With a status other than 200 this call does not return, so the code below sees only
        // successful replies.
        ReadReply(reply, AResponse, true); // raises
    }
    // Throws on every call, so no step after a refusal runs. The log gets the body's size and at
    // most 100 bytes of its content type, but not the body itself.
    const auto refuse = [&](const QString& AWhy) {
        WriteEventLog(QStringLiteral("Sign-in reply of %1 refused: %2 (%3 bytes, Content-Type \"%4\")")
                          .arg(APath, AWhy)
                          .arg(reply.Body.size())
                          .arg(QString::fromLatin1(reply.Header("Content-Type").left(100))));
        throw ELumoException(QStringLiteral("登录失败：服务器返回的数据无法识别"));
    };
    QByteArray json;
    if (!LumoTransportBase64::Decode(QByteArrayView(reply.Body), json) ||
        LumoJson::Validate(json.constData(), json.constData() + json.size()) != LumoJson::TType::Object) {
        refuse(QStringLiteral("not transport text of an object"));
    }
    try {
        TLumoDataUtils::LoadObjectFromJson(AResponse, QByteArrayView(json));
    } catch (const platform::Exception& e) {
        refuse(e.ClassName() + QStringLiteral(": ") + e.Message());
    }
    // AResponse is already filled when the check runs, so a caller must not use it after a
    // refusal. An empty ACheck accepts the reply.
    if (const QString why = ACheck ? ACheck(QByteArrayView(json)) : QString(); !why.isEmpty()) {
        refuse(why);
    }
}

void TLumoBaseNewClient::HandleGetError(const platform::THttpResponse& AReply) {
    RaiseServerError(AReply, ebBase64, false);
}

void TLumoBaseNewClient::HandlePostError(const platform::THttpResponse& AReply) {
    RaiseServerError(AReply, ebPlainJson, true);
}
