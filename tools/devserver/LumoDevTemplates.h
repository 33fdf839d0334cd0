#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

#include <optional>

// The blank import templates of the older API, as .xlsx files written by the client's own sheet
// writer: the product list (the product import's headings in the first row) and the device
// numbers of a return ("锁号" in A1).
namespace LumoDevTemplates {

// A reply for the older API's template downloads; none for other paths.
std::optional<TScriptedReply> OlderApi(const QByteArray& APath);

// The template's bytes; empty when it cannot be written.
QByteArray ProductTemplate();
QByteArray ReturnCardTemplate();

} // namespace LumoDevTemplates
