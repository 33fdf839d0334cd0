#include "tools/devserver/LumoDevReply.h"

namespace LumoDevReply {

TScriptedReply Error(TApi AApi, const QByteArray& AMethod, const QString& ACode, const QString& AMessage) {
    const nlohmann::ordered_json error = {{"code", ACode.toStdString()}, {"message", AMessage.toStdString()}};
    const bool plain = AApi == TApi::Current && AMethod.compare("POST", Qt::CaseInsensitive) == 0;
    TScriptedReply reply = plain ? TScriptedReply::Raw(299, QByteArray::fromStdString(error.dump()))
                                 : TScriptedReply::Transport(error, 299);
    reply.ContentType = "text/html;charset=utf-8";
    return reply;
}

TScriptedReply Error(const TRecordedRequest& ARequest, const QString& ACode, const QString& AMessage) {
    // The customer look-up's path is joined to the base path "/" with a slash of its own.
    QByteArrayView path(ARequest.Path);
    while (path.startsWith('/'))
        path = path.sliced(1);
    const TApi api = path.startsWith("api/v1/") ? TApi::Current : TApi::Older;
    return Error(api, ARequest.Method, ACode, AMessage);
}

QString Quoted(QStringView AText) {
    if (AText.size() <= kQuotedLength)
        return AText.toString();
    qsizetype length = kQuotedLength;
    if (AText.at(length - 1).isHighSurrogate()) // a character is not cut in two
        --length;
    return AText.left(length).toString() + QChar(0x2026);
}

} // namespace LumoDevReply
