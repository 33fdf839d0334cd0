#pragma once

#include "platform/xlsx/XlsxReader.h"

#include <QByteArray>
#include <QString>

#include <functional>

struct unz_file_info64_s;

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
    // One entry as ForEachEntry hands it to its check: its first and last bytes (up to edgeSize
    // each) and its inflated size. Whole is false for the glanced entry, read no further than its
    // head (its tail stays empty).
    struct Entry {
        QString Name;
        QByteArray Head;
        QByteArray Tail;
        qint64 Size = 0;
        bool Whole = true;
    };
    // Inflates every entry in chunks, checking its CRC, without keeping it, and hands it to check.
    // When given, chunk sees every inflated chunk of the entry before check sees its edges. Every
    // entry must also lie where the directory says, its header right where the one before it
    // ends. The entry named glanced, when given, is not inflated whole: only its first glanceSize
    // bytes become its head. Raises XlsxError.
    void ForEachEntry(int edgeSize, const std::function<void(const Entry& entry)>& check,
                      const std::function<void(const QString& name, const char* data, int size)>& chunk = {},
                      const QString& glanced = {}, int glanceSize = 0);

private:
    // Opens the current entry after checking what its header (info) declares; gives the byte limit.
    qint64 OpenCurrent(const QString& name, const unz_file_info64_s& info);

    XlsxLimits FLimits;
    qint64 FTotalRead = 0;
    void* FHandle = nullptr;
};

} // namespace platform
