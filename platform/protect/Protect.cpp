/*
 * Turns data into a blob tied to the current user and back, through DPAPI on Windows and through
 * AES-256-GCM under a key file elsewhere. In the key file branch nothing caches the key: each
 * Protect or Unprotect call reads and checks the file again through LoadKey, uses the key for one
 * cipher run and wipes it. Only Protect may lead to a new key, and only when the file does not
 * exist. The state shared between calls is the path override, guarded by one mutex that is
 * released before the cipher runs. Failures come back as an empty or absent value, without a
 * reason; KeyProblem repeats the key check to give one.
 */
#include "platform/protect/Protect.h"

#include "platform/settings/ConfigFolders.h"

#include <QMutex>

#ifdef _WIN32
#include <windows.h>

#include <dpapi.h>
#else
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstring>
#include <memory>

namespace platform::protect {

namespace {

QMutex& KeyLock() {
    static QMutex lock;
    return lock;
}

QString& KeyFileOverride() {
    static QString path;
    return path;
}

// Call with KeyLock held, since it reads the override. The mutex is not recursive, so code that
// already holds it must use this and not KeyFile, which would deadlock.
QString KeyFileLocked() {
    return KeyFileOverride().isEmpty() ? detail::UserConfigFolder() + QStringLiteral("/protect.key")
                                       : KeyFileOverride();
}

#ifndef _WIN32

// Blob: "LP", format version 1, a 12-byte nonce, the cipher text, the 16-byte tag. The three
// header bytes are authenticated too, so a changed version fails like any other change.
constexpr char kMagic[] = {'L', 'P', 1};
constexpr int kHeaderSize = sizeof(kMagic);
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// Owns a file descriptor and closes it on every way out of a scope, which the many early returns
// of ReadKey rely on. A negative value means the open failed and nothing is closed.
class Fd {
public:
    explicit Fd(int fd) : FFd(fd) {}
    ~Fd() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    // A copy would close the same descriptor twice, the second time perhaps one that has since
    // been reused.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

// Moves all `size` bytes with read or write, retrying after signals and short transfers.
template <typename Buffer, typename Transfer> bool TransferAll(int fd, Buffer* data, size_t size, Transfer transfer) {
    while (size > 0) {
        const ssize_t n = transfer(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too: on a read it means the file ended before `size` bytes had
        // arrived.
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool ReadAll(int fd, char* data, size_t size) { return TransferAll(fd, data, size, ::read); }

bool WriteAll(int fd, const char* data, size_t size) { return TransferAll(fd, data, size, ::write); }

// The key of an existing file, accepted only when it is a regular file of this user that nobody
// else may read or write, of exactly the key's size. `missing` when there is none; otherwise why
// it cannot be used in `problem` (when given).
std::optional<QByteArray> ReadKey(const QByteArray& path, bool& missing, QString* problem = nullptr) {
    missing = false;
    const auto refuse = [&](const QString& why) -> std::optional<QByteArray> {
        if (problem) {
            *problem = QStringLiteral("the key file %1 %2").arg(QString::fromLocal8Bit(path), why);
        }
        return std::nullopt;
    };
    // O_NOFOLLOW makes the open fail with ELOOP when the last path component is a symbolic link.
    // The checks below use fstat on the open descriptor, not the path, so they hold for the very
    // file that is then read.
    Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() < 0) {
        // Set only for ENOENT, before another call can change errno. LoadKey creates a key on this
        // flag alone, so any other failure leaves the existing file untouched.
        missing = errno == ENOENT;
        return refuse(errno == ELOOP
                          ? QStringLiteral("is a symbolic link")
                          : QStringLiteral("cannot be opened (%1)").arg(QString::fromLocal8Bit(strerror(errno))));
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return refuse(QStringLiteral("is not a regular file"));
    }
    if (info.st_uid != ::geteuid()) {
        return refuse(QStringLiteral("belongs to another user"));
    }
    // Any group or other bit refuses the file: 0644 & 077 is 044, so it is reported as mode 0644,
    // while 0600 and 0400 pass.
    if ((info.st_mode & 077) != 0) {
        return refuse(
            QStringLiteral("may be read or written by others (mode %1)").arg(info.st_mode & 0777, 4, 8, QChar('0')));
    }
    if (info.st_size != kKeySize) {
        return refuse(QStringLiteral("holds %1 bytes instead of %2").arg(qint64(info.st_size)).arg(kKeySize));
    }
    QByteArray key(kKeySize, '\0');
    if (!ReadAll(fd.Get(), key.data(), kKeySize)) {
        return refuse(QStringLiteral("cannot be read"));
    }
    return key;
}

// Creates the path prefix by prefix: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the empty
// prefix before a leading slash. Folders that exist are accepted and keep their mode.
bool MakeFolders(const QByteArray& folder) {
    // Each missing folder is made private to the user.
    for (qsizetype at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            const QByteArray part = folder.left(at);
            if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    return true;
}

// Writes a new random key under a temporary name and links it into place, so that the key file
// appears whole or not at all, and a key that another process created first wins.
bool CreateKey(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && !MakeFolders(path.left(slash))) {
        return false;
    }
    QByteArray key(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1) {
        return false;
    }
    // A file left under this name by an earlier process with the same id would make the O_EXCL
    // open below fail, hence the unlink first.
    const QByteArray temp = path + ".new." + QByteArray::number(qint64(::getpid()));
    ::unlink(temp.constData());
    bool written = false;
    {
        Fd fd(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        // The umask can clear bits of the mode given to open, so fchmod sets exactly 0600. The
        // fsync comes before the link, so the final name is not given to a key whose bytes are
        // still unwritten.
        written = fd.Get() >= 0 && ::fchmod(fd.Get(), 0600) == 0 && WriteAll(fd.Get(), key.constData(), kKeySize) &&
                  ::fsync(fd.Get()) == 0;
    }
    // Unlike rename, link never replaces an existing name. EEXIST therefore counts as success: a
    // key is in place, though not the one generated here.
    const bool linked = written && (::link(temp.constData(), path.constData()) == 0 || errno == EEXIST);
    ::unlink(temp.constData());
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    return linked;
}

// Holds the lock over the check, the creation and the second read, so threads of this process
// cannot create keys at the same time. The caller wipes the returned key.
std::optional<QByteArray> LoadKey(bool create) {
    QMutexLocker guard(&KeyLock());
    const QByteArray path = KeyFileLocked().toLocal8Bit();
    bool missing = false;
    if (auto key = ReadKey(path, missing)) {
        return key;
    }
    if (!missing || !create || !CreateKey(path)) {
        return std::nullopt;
    }
    // Reads the file back instead of returning the generated key, because another process may have
    // linked its own first; a blob made under the losing key could never be opened.
    return ReadKey(path, missing);
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

auto Bytes(const QByteArray& data) { return reinterpret_cast<const unsigned char*>(data.constData()); }
auto Bytes(QByteArray& data) { return reinterpret_cast<unsigned char*>(data.data()); }

// The result is 31 bytes longer than the data (3 + 12 + 16), so empty data gives a 31-byte blob
// and an empty result can only mean failure. Each call draws a fresh nonce, which GCM needs:
// repeating one under the same key breaks its protection.
QByteArray Encrypt(const QByteArray& key, const QByteArray& data) {
    QByteArray blob(kHeaderSize + kNonceSize + data.size() + kTagSize, '\0');
    memcpy(blob.data(), kMagic, kHeaderSize);
    unsigned char* nonce = Bytes(blob) + kHeaderSize;
    unsigned char* text = nonce + kNonceSize;
    Cipher ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    int final = 0;
    // The order matters: cipher, nonce length, key and nonce, header, text, final, tag. The update
    // with a null output authenticates the header without encrypting it.
    if (!ctx || RAND_bytes(nonce, kNonceSize) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, Bytes(blob), kHeaderSize) != 1 ||
        EVP_EncryptUpdate(ctx.get(), text, &length, Bytes(data), int(data.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), text + length, &final) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, text + data.size()) != 1) {
        return {};
    }
    return blob;
}

std::optional<QByteArray> Decrypt(const QByteArray& key, const QByteArray& blob) {
    const qsizetype textSize = blob.size() - kHeaderSize - kNonceSize - kTagSize;
    // The length test must come first, as it guarantees the bytes memcmp reads. A 31-byte blob
    // leaves 0 bytes of text and is accepted; 30 gives -1 and is refused.
    if (textSize < 0 || memcmp(blob.constData(), kMagic, kHeaderSize) != 0 || textSize > INT_MAX) {
        return std::nullopt;
    }
    const unsigned char* nonce = Bytes(blob) + kHeaderSize;
    const unsigned char* text = nonce + kNonceSize;
    QByteArray tag = blob.right(kTagSize);
    QByteArray data(textSize, '\0');
    Cipher ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    int final = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, Bytes(blob), kHeaderSize) != 1 ||
        EVP_DecryptUpdate(ctx.get(), Bytes(data), &length, text, int(textSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, Bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), Bytes(data) + length, &final) != 1) {
        // The tag is checked only in the final step, after the text has been written to `data`, so
        // a failed run wipes that unverified text.
        OPENSSL_cleanse(data.data(), size_t(data.size()));
        return std::nullopt;
    }
    return data;
}

#endif

} // namespace

#ifdef _WIN32

QByteArray Protect(const QByteArray& data) {
    DATA_BLOB in{DWORD(data.size()), reinterpret_cast<BYTE*>(const_cast<char*>(data.constData()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        return {};
    }
    QByteArray blob(reinterpret_cast<const char*>(out.pbData), int(out.cbData));
    LocalFree(out.pbData);
    return blob;
}

std::optional<QByteArray> Unprotect(const QByteArray& blob) {
    if (blob.isEmpty()) {
        return std::nullopt;
    }
    DATA_BLOB in{DWORD(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.constData()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        return std::nullopt;
    }
    QByteArray data(reinterpret_cast<const char*>(out.pbData), int(out.cbData));
    // DPAPI allocates the output, which holds the plain data here, so it is wiped before LocalFree
    // hands the memory back.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return data;
}

#else

QByteArray Protect(const QByteArray& data) {
    // OpenSSL takes lengths as int. The margin of 64 also covers the 31 bytes Encrypt adds, so the
    // blob's size fits an int as well.
    if (data.size() > INT_MAX - 64) {
        return {};
    }
    auto key = LoadKey(true);
    if (!key) {
        return {};
    }
    QByteArray blob = Encrypt(*key, data);
    OPENSSL_cleanse(key->data(), size_t(key->size()));
    return blob;
}

std::optional<QByteArray> Unprotect(const QByteArray& blob) {
    // Never creates a key: a new one could not open a blob that already exists.
    auto key = LoadKey(false);
    if (!key) {
        return std::nullopt;
    }
    auto data = Decrypt(*key, blob);
    OPENSSL_cleanse(key->data(), size_t(key->size()));
    return data;
}

#endif

QString KeyProblem() {
#ifdef _WIN32
    return {};
#else
    QMutexLocker guard(&KeyLock());
    bool missing = false;
    QString problem;
    // A missing file also fills `problem`, so `missing` is tested to keep that normal first-use
    // state from being reported.
    return ReadKey(KeyFileLocked().toLocal8Bit(), missing, &problem) || missing ? QString() : problem;
#endif
}

QString KeyFile() {
    QMutexLocker guard(&KeyLock());
    return KeyFileLocked();
}

void SetKeyFile(const QString& path) {
    QMutexLocker guard(&KeyLock());
    KeyFileOverride() = path;
}

} // namespace platform::protect
