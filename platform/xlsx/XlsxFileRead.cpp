/*
 * Reads a whole file into memory under a size bound and turns a refusal into an XlsxError that
 * carries a text for the user and a detail for the log. ReadRegularFile is built on POSIX calls,
 * or on QFile for Windows; both builds check in the same order: the open, the kind of file, the
 * reported size, then the running total while reading.
 */
#include "platform/xlsx/XlsxFileRead.h"

#include "platform/xlsx/XlsxReader.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Also raised when fstat or read fails after a successful open, so the reason in the detail is
// what tells the cases apart.
[[noreturn]] void CannotOpen(const QString& fileName, const QString& why) {
    throw XlsxError(QStringLiteral("无法打开文件“%1”").arg(QDir::toNativeSeparators(fileName)),
                    QStringLiteral("Cannot open %1: %2").arg(fileName, why));
}

[[noreturn]] void TooLarge(qint64 maxBytes) {
    throw XlsxError(QStringLiteral("文件太大，无法导入（最多%1字节）").arg(maxBytes),
                    QStringLiteral("The file is larger than %1 bytes").arg(maxBytes));
}

[[noreturn]] void NotRegular(const QString& fileName) {
    throw XlsxError(QStringLiteral("“%1”不是普通文件，无法导入").arg(QDir::toNativeSeparators(fileName)),
                    QStringLiteral("%1 is not a regular file").arg(fileName));
}

} // namespace

#ifndef _WIN32

QByteArray ReadRegularFile(const QString& fileName, qint64 maxBytes) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer before the check below refuses it.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        CannotOpen(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    // Declared only after the open succeeded, so it never closes -1; it gives the descriptor back
    // on return and on every throw below.
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        CannotOpen(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(info.st_mode))
        NotRegular(fileName);
    if (qint64(info.st_size) > maxBytes)
        TooLarge(maxBytes);
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size) + 1);
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before any byte came, so asking again loses nothing.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            CannotOpen(fileName, QString::fromLocal8Bit(std::strerror(errno)));
        if (got == 0)
            break;
        // The file may have grown since fstat, so the total is checked before each append. With
        // maxBytes 100000, a first read of 65536 bytes is kept; a second of 65536 would make
        // 131072 and throws.
        if (bytes.size() + got > maxBytes)
            TooLarge(maxBytes);
        bytes.append(chunk, qsizetype(got));
    }
    return bytes;
}

#else

QByteArray ReadRegularFile(const QString& fileName, qint64 maxBytes) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        CannotOpen(fileName, file.errorString());
    // A sequential device has no meaningful size(), so this test has to come before the size
    // check.
    if (file.isSequential())
        NotRegular(fileName);
    if (file.size() > maxBytes)
        TooLarge(maxBytes);
    QByteArray bytes;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        if (bytes.size() + chunk.size() > maxBytes)
            TooLarge(maxBytes);
        bytes.append(chunk);
    }
    return bytes;
}

#endif

} // namespace platform
