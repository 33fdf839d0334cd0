/*
 * Feeds a zip archive held in a QByteArray to minizip through a set of callbacks and hands its
 * entries back inflated. The constructor checks the size, opens the archive and checks the entry
 * count; from then on FHandle carries the state that the other methods cast back. Read and
 * ForEachEntry both make an entry current, let OpenCurrent check it and work out a byte limit,
 * then inflate it. They share minizip's single current entry and the running sum FTotalRead, so
 * the order of select, open, read and close must be kept.
 */
#include "platform/xlsx/XlsxZip.h"

#include <minizip/unzip.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

// Holds a pointer, not a copy: the byte array must outlive the open archive and stay unchanged.
struct MemoryStream {
    const QByteArray* Bytes = nullptr;
    qint64 Pos = 0;
};

// Returns opaque as the stream handle, so the other callbacks need opaque alone. A mode other than
// plain reading gets null, which makes the open fail.
voidpf ZCALLBACK MemOpen(voidpf opaque, const void* /*filename*/, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    return opaque;
}

// Gives a short count near the end and 0 at the end: with 100 bytes, Pos 90 and size 30 it copies
// 10.
uLong ZCALLBACK MemRead(voidpf opaque, voidpf /*stream*/, void* buf, uLong size) {
    auto* src = static_cast<MemoryStream*>(opaque);
    const qint64 left = src->Bytes->size() - src->Pos;
    const qint64 n = left < qint64(size) ? left : qint64(size);
    if (n <= 0)
        return 0;
    std::memcpy(buf, src->Bytes->constData() + src->Pos, size_t(n));
    src->Pos += n;
    return uLong(n);
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemTell(voidpf opaque, voidpf) { return ZPOS64_T(static_cast<MemoryStream*>(opaque)->Pos); }

// Moves Pos within 0..size and returns 0, or returns -1 and leaves Pos alone. With 100 bytes and
// Pos 60, an offset of 50 from the current place gives 110 and is refused.
long ZCALLBACK MemSeek(voidpf opaque, voidpf, ZPOS64_T offset, int origin) {
    auto* src = static_cast<MemoryStream*>(opaque);
    const qint64 size = src->Bytes->size();
    qint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = src->Pos;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = size;
        break;
    default:
        return -1;
    }
    // Checked while still unsigned: a huge offset would turn negative in the cast below, or
    // overflow the sum.
    if (offset > ZPOS64_T(size))
        return -1;
    const qint64 target = base + qint64(offset);
    if (target < 0 || target > size)
        return -1;
    src->Pos = target;
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf) { return 0; }
int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

} // namespace

// Lives on the heap because Funcs carries the address of Stream; the state must not move or go
// away before File is closed.
struct XlsxZipState {
    MemoryStream Stream;
    zlib_filefunc64_def Funcs;
    unzFile File = nullptr;
};

XlsxZip::XlsxZip(const QByteArray& bytes, const XlsxLimits& limits) : FLimits(limits) {
    if (bytes.size() > limits.MaxFileSize)
        throw XlsxError(QStringLiteral("The file is larger than %1 bytes").arg(limits.MaxFileSize));
    // A constructor that throws gets no destructor call, so each failure below has to free the
    // state itself.
    auto* state = new XlsxZipState;
    state->Stream.Bytes = &bytes;
    state->Funcs = {MemOpen, MemRead, MemWrite, MemTell, MemSeek, MemClose, MemError, &state->Stream};
    state->File = unzOpen2_64("memory", &state->Funcs);
    if (!state->File) {
        delete state;
        throw XlsxError(QStringLiteral("The file is not an .xlsx workbook (not a zip archive, or a damaged one)"));
    }
    FHandle = state;
    unz_global_info64 info{};
    // An archive with exactly MaxEntries entries still passes.
    if (unzGetGlobalInfo64(state->File, &info) != UNZ_OK || info.number_entry > ZPOS64_T(limits.MaxEntries)) {
        unzClose(state->File);
        delete state;
        FHandle = nullptr;
        throw XlsxError(QStringLiteral("The archive holds more than %1 entries").arg(limits.MaxEntries));
    }
}

XlsxZip::~XlsxZip() {
    auto* state = static_cast<XlsxZipState*>(FHandle);
    if (state) {
        // Closing still goes through the callbacks and Stream, so it comes before the delete.
        unzClose(state->File);
        delete state;
    }
}

// The 2 asks minizip to ignore case in names. A hit also makes the found entry the current one.
bool XlsxZip::Contains(const QString& name) {
    auto* state = static_cast<XlsxZipState*>(FHandle);
    return unzLocateFile(state->File, name.toUtf8().constData(), 2) == UNZ_OK;
}

// Works on the entry that is current in minizip and leaves it open on success, so the caller must
// close it. FTotalRead is not changed here; the callers add what they really read.
qint64 XlsxZip::OpenCurrent(const QString& name, const unz_file_info64& info) {
    auto* state = static_cast<XlsxZipState*>(FHandle);
    // Bit 0 of the flags marks an encrypted entry.
    if (info.flag & 1)
        throw XlsxError(QStringLiteral("The workbook is encrypted (%1)").arg(name));
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        throw XlsxError(QStringLiteral("The archive entry %1 uses an unsupported compression").arg(name));
    // The smaller of the entry cap and what is left of the total, never below 0. With caps of 8
    // and 16 MB and 12 MB already read, the limit is 4 MB.
    const qint64 limit = qMax<qint64>(qMin(FLimits.MaxEntrySize, FLimits.MaxTotalSize - FTotalRead), 0);
    if (info.uncompressed_size > ZPOS64_T(limit))
        throw XlsxError(QStringLiteral("The archive entry %1 is too large").arg(name));
    if (unzOpenCurrentFile(state->File) != UNZ_OK)
        throw XlsxError(QStringLiteral("The archive entry %1 cannot be opened").arg(name));
    return limit;
}

namespace {

// Reads the open entry in chunks to its end, counting against limit; closes it and checks the CRC.
template <typename Sink> qint64 Inflate(unzFile file, const QString& name, qint64 limit, Sink&& sink) {
    // One buffer per thread for each sink type, reused by later calls. The sink must copy what it
    // wants to keep before it returns.
    static thread_local std::vector<char> storage(256 * 1024);
    char* buffer = storage.data();
    qint64 total = 0;
    int n = 0;
    while ((n = unzReadCurrentFile(file, buffer, unsigned(storage.size()))) > 0) {
        total += n;
        // Tested before the sink runs, so the chunk that crosses the limit is never handed on. The
        // declared size was checked earlier, but this counts the real bytes.
        if (total > limit) {
            unzCloseCurrentFile(file);
            throw XlsxError(QStringLiteral("The archive entry %1 is too large").arg(name));
        }
        sink(buffer, n);
    }
    // minizip reports a CRC mismatch at close, and only once the entry was read to its end, so
    // this must follow the loop.
    int closed = unzCloseCurrentFile(file);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Lets the fuzzer reach the XML parsers with mutated stored entries.
    if (closed == UNZ_CRCERROR)
        closed = UNZ_OK;
#endif
    if (n < 0 || closed != UNZ_OK)
        throw XlsxError(QStringLiteral("The archive entry %1 is damaged").arg(name));
    return total;
}

} // namespace

QByteArray XlsxZip::Read(const QString& name) {
    auto* state = static_cast<XlsxZipState*>(FHandle);
    if (unzLocateFile(state->File, name.toUtf8().constData(), 2) != UNZ_OK)
        throw XlsxError(QStringLiteral("The workbook has no part %1").arg(name));
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(state->File, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw XlsxError(QStringLiteral("The archive entry %1 is damaged").arg(name));
    const qint64 limit = OpenCurrent(name, info);
    QByteArray out;
    // A failed Inflate throws before the addition, so FTotalRead grows only by entries read in
    // full.
    FTotalRead += Inflate(state->File, name, limit, [&](const char* data, int n) { out.append(data, n); });
    return out;
}

void XlsxZip::ForEachEntry(int edgeSize, const std::function<void(const Entry& entry)>& check,
                           const std::function<void(const QString& name, const char* data, int size)>& chunk,
                           const QString& glanced, int glanceSize) {
    auto* state = static_cast<XlsxZipState*>(FHandle);
    int status = unzGoToFirstFile(state->File);
    // Where the directory begins: right after the last entry.
    const qint64 directory = status == UNZ_OK ? qint64(unzGetOffset64(state->File)) : 0;
    // Where the entry before ends, and whether a data descriptor (12 to 24 bytes) follows it.
    qint64 end = 0;
    bool descriptor = false;
    // With a descriptor the gap may be 12 bytes (CRC and two 4-byte sizes) up to 24 (signature and
    // 8-byte sizes). If the last entry ended at 1000, a next header at 1016 passes and one at 1030
    // does not; without a descriptor only 1000 does.
    const auto follows = [&](qint64 at) { return descriptor ? at - end >= 12 && at - end <= 24 : at == end; };
    for (; status == UNZ_OK; status = unzGoToNextFile(state->File)) {
        char rawName[512];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(state->File, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw XlsxError(QStringLiteral("The archive's directory is damaged"));
        Entry entry;
        entry.Name = QString::fromUtf8(rawName);
        entry.Whole = entry.Name != glanced;
        // The glanced entry goes through the same checks, so its declared size must fit the limit
        // even though just its head is read.
        const qint64 limit = OpenCurrent(entry.Name, info);
        // Opening has compared the local header with the directory; now where it lies.
        const qint64 data = qint64(unzGetCurrentFileZStreamPos64(state->File));
        const int extra = unzGetLocalExtrafield(state->File, nullptr, 0);
        // Steps back from the data over the extra field, the name and the 30 fixed header bytes.
        // Data at 49 after a 19-byte name and no extra field puts the header at 0, where the first
        // entry has to start.
        if (extra < 0 || !follows(data - 30 - qint64(info.size_filename) - extra)) {
            unzCloseCurrentFile(state->File);
            throw XlsxError(QStringLiteral("The archive entry %1 is not where the directory puts it").arg(entry.Name));
        }
        end = data + qint64(info.compressed_size);
        // Bit 3 says a data descriptor follows the data. It is stored after the test above because
        // it describes the gap to the next entry.
        descriptor = (info.flag & 8) != 0;
        if (!entry.Whole) {
            // This is the declared size, not a counted one: closing after a partial read gives no
            // CRC check either.
            entry.Size = qint64(info.uncompressed_size);
            entry.Head.resize(glanceSize);
            int n = 0;
            qsizetype have = 0;
            while (have < glanceSize &&
                   (n = unzReadCurrentFile(state->File, entry.Head.data() + have, unsigned(glanceSize - have))) > 0)
                have += n;
            unzCloseCurrentFile(state->File);
            if (n < 0)
                throw XlsxError(QStringLiteral("The archive entry %1 is damaged").arg(entry.Name));
            entry.Head.truncate(have);
            FTotalRead += have;
            check(entry);
            continue;
        }
        // The chunks reach chunk before the CRC is known; check runs only after the entry proved
        // whole.
        entry.Size = Inflate(state->File, entry.Name, limit, [&](const char* data, int n) {
            if (entry.Head.size() < edgeSize)
                entry.Head.append(data, qMin<qsizetype>(n, edgeSize - entry.Head.size()));
            // Keep only the last edgeSize bytes seen.
            const qsizetype keep = qMin<qsizetype>(n, edgeSize);
            // With edgeSize 4, a tail "abcd" and a chunk "ef" make "abcdef", cut to "cdef" below.
            // In a short entry Head and Tail overlap.
            entry.Tail.append(data + n - keep, keep);
            if (entry.Tail.size() > edgeSize)
                entry.Tail.remove(0, entry.Tail.size() - edgeSize);
            if (chunk)
                chunk(entry.Name, data, n);
        });
        FTotalRead += entry.Size;
        check(entry);
    }
    // A loop that stops for another reason than the end of the list met a broken directory record.
    if (status != UNZ_END_OF_LIST_OF_FILE)
        throw XlsxError(QStringLiteral("The archive's directory is damaged"));
    // Applies the same gap rule to the last entry, including its descriptor, with the directory in
    // place of a next header.
    if (directory > 0 && !follows(directory))
        throw XlsxError(QStringLiteral("The archive's last entry does not end where its directory begins"));
}

} // namespace platform
