#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// The development server's error replies, in the body form the client reads for each API and
// verb: status 299 with the error object {"code", "message"} as plain UTF-8 JSON after a
// current-API POST, and as transport text (Base64 JSON) after a GET of either API and after every
// older-API call. Every refusal of every desk is made here, so no desk picks a body form itself.
namespace LumoDevReply {

enum class TApi { Current, Older };

TScriptedReply Error(TApi AApi, const QByteArray& AMethod, const QString& ACode, const QString& AMessage);
// The API is told by the request's path ("/api/v1/…", also after more than one slash, is the
// current one).
TScriptedReply Error(const TRecordedRequest& ARequest, const QString& ACode, const QString& AMessage);

// How much of a text the client sent a refusal quotes.
constexpr qsizetype kQuotedLength = 200;
// A text the client sent as a refusal names it: its first kQuotedLength characters, and "…" when
// it is longer, so that refusing a text of many megabytes costs no more than refusing a short one.
QString Quoted(QStringView AText);

} // namespace LumoDevReply
