#include "tools/devserver/LumoDevTemporaryStores.h"

#include "platform/rtl/Exception.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("lumo-devstore-");
constexpr qsizetype kRandomPart = 6; // mkostemp's XXXXXX
// A store that cannot be made and locked after this many tries is not a passing race.
constexpr int kTries = 8;

// Whether the name AFile has now is the file AFd has open.
bool StillNamed(const QByteArray& AFile, int AFd) {
    struct stat named {};
    struct stat open {};
    return ::stat(AFile.constData(), &named) == 0 && ::fstat(AFd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

// Whether AFile is a plain file of this user's, by its own name: a symbolic link, a FIFO or a
// device named like a store or a log is not one, and is neither followed nor opened.
bool IsOwnPlainFile(const QByteArray& AFile) {
    struct stat status {};
    return ::lstat(AFile.constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

void RemoveWithLogs(const QByteArray& AFile) {
    ::unlink(AFile.constData());
    for (const char* suffix : {"-wal", "-shm"})
        if (IsOwnPlainFile(AFile + suffix))
            ::unlink((AFile + suffix).constData());
}

// The store's name, when AName is one (without a log's ending).
bool IsStoreName(const QString& AName) {
    return AName.size() == kPrefix.size() + kRandomPart && AName.startsWith(kPrefix);
}

} // namespace

namespace LumoDevTemporaryStores {

int Make(QString& AFile) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        QByteArray name = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + kPrefix + QStringLiteral("XXXXXX"));
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            throw platform::Exception(QStringLiteral("cannot make a temporary store in %1: %2")
                                          .arg(QDir::tempPath(), QString::fromLocal8Bit(std::strerror(errno))));
        // Another server starting at this moment may take the new, still unlocked file for a gone
        // one and remove it: then it is locked by that one, or no longer under this name, and
        // this server makes another.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(name, fd)) {
            AFile = QFile::decodeName(name);
            return fd;
        }
        ::close(fd);
    }
    throw platform::Exception(
        QStringLiteral("cannot make a temporary store in %1: its files keep being removed").arg(QDir::tempPath()));
}

void RemoveGone(const QString& ADir) {
    const QDir dir(ADir);
    const QStringList names =
        dir.entryList({kPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QByteArray file = QFile::encodeName(dir.filePath(name));
        if (!IsStoreName(name)) {
            // A log left behind by a server that was ended while it removed its store.
            const QString store = name.chopped(4);
            if (IsStoreName(store) && (name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm"))) &&
                IsOwnPlainFile(file) && !QFileInfo::exists(dir.filePath(store)))
                ::unlink(file.constData());
            continue;
        }
        if (!IsOwnPlainFile(file))
            continue;
        const int fd = ::open(file.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue; // another user's, or gone meanwhile
        struct stat status {};
        // Only this user's own plain files, and only those no live server holds.
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(file, fd))
            RemoveWithLogs(file);
        ::close(fd);
    }
}

} // namespace LumoDevTemporaryStores
