#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// UTF-8 text of a reply turned into a QString.
namespace LumoUtf8Text {

// The characters of the UTF-8 text; unlike QString::fromUtf8 a leading U+FEFF is kept, since in a
// value it is a character and no byte-order mark.
QString ToQString(const char* data, std::size_t size);

// The characters of the whole buffer, which is used up on the way: a well-formed text is turned
// from its end backwards and the buffer gives back its memory as it shrinks, so the two are never
// held at full size together. The text holds exactly as much memory as its characters need.
QString Take(QByteArray& buffer);

} // namespace LumoUtf8Text
