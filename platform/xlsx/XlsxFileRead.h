#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The bytes of a file chosen for import. Raises XlsxError for anything but a regular file
// (checked on the opened file itself, so a symbolic link to a device or a FIFO is refused
// without blocking) and for a file longer than maxBytes, whatever its size claims: the read
// stops one byte past the bound.
QByteArray ReadRegularFile(const QString& fileName, qint64 maxBytes);

} // namespace platform
