#pragma once

#include "platform/xlsx/XlsxReader.h"

#include <QByteArray>
#include <QString>

namespace platform {

// A zip archive held in memory, read through minizip with every inflated byte counted: an entry
// that inflates past MaxEntrySize, or reads that pass MaxTotalSize together, raise XlsxError
// whatever the central directory declares.
class XlsxZip {
public:
    XlsxZip(const QByteArray& bytes, const XlsxLimits& limits);
    ~XlsxZip();
    XlsxZip(const XlsxZip&) = delete;
    XlsxZip& operator=(const XlsxZip&) = delete;

    bool Contains(const QString& name);
    // The inflated entry; raises XlsxError when it is missing, encrypted, corrupt or too big.
    QByteArray Read(const QString& name);

private:
    XlsxLimits FLimits;
    qint64 FTotalRead = 0;
    void* FHandle = nullptr;
};

} // namespace platform
