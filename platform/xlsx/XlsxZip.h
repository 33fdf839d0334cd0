#pragma once

#include "platform/xlsx/XlsxReader.h"

#include <QByteArray>
#include <QString>

#include <functional>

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
    // Inflates every entry in chunks, checking its CRC, without keeping it, and hands each entry's
    // name with its first and last bytes (up to edgeSize each) to check. When given, chunk sees
    // every inflated chunk of the entry before check sees its edges. Raises XlsxError.
    void
    ForEachEntry(int edgeSize,
                 const std::function<void(const QString& name, const QByteArray& head, const QByteArray& tail)>& check,
                 const std::function<void(const QString& name, const char* data, int size)>& chunk = {});

private:
    // Opens the current entry after checking what its header declares; gives the byte limit.
    qint64 OpenCurrent(const QString& name);

    XlsxLimits FLimits;
    qint64 FTotalRead = 0;
    void* FHandle = nullptr;
};

} // namespace platform
