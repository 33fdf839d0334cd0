#include "tools/devserver/LumoDevStore.h"

#include "tools/devserver/LumoDevFunctions.h"
#include "tools/devserver/LumoDevPatterns.h"
#include "tools/devserver/LumoDevTemporaryStores.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Idle read connections kept for the next query; more are opened while many queries run at once.
constexpr std::size_t kIdleReaders = 16;
constexpr int kBusyMs = 5000;

// The reason an open or a change failed: SQLite's words, and the system's where it has them.
QString Reason(sqlite3* ADb, int ACode) {
    QString reason = QString::fromUtf8(ADb ? sqlite3_errmsg(ADb) : sqlite3_errstr(ACode));
    if (const int system = ADb ? sqlite3_system_errno(ADb) : 0; system != 0)
        reason += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(system)));
    return reason;
}

// What the file refused, as opposed to a statement at fault.
bool IsUnwritable(int ACode) {
    switch (ACode & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_NOMEM:
        return true;
    default:
        return false;
    }
}

// What the file holds is no store, or a damaged one: no change can help, the file must be
// mended or replaced.
bool IsDamaged(int ACode) { return (ACode & 0xff) == SQLITE_CORRUPT || (ACode & 0xff) == SQLITE_NOTADB; }

// A temporary store is read through a map of its file, as fast as a database in memory; each
// connection would otherwise copy every page a scan reads into a small cache of its own.
constexpr const char* kMapTemporary = "PRAGMA mmap_size=268435456;";

// Every connection, the change one and the readers: bounded texts and patterns, the server's own
// functions and patterns, a wait for a lock rather than an error.
void SetUp(sqlite3* ADb, bool ATemporary) {
    sqlite3_extended_result_codes(ADb, 1);
    sqlite3_busy_timeout(ADb, kBusyMs);
    if (ATemporary)
        sqlite3_exec(ADb, kMapTemporary, nullptr, nullptr, nullptr);
    LumoDevFunctions::Register(ADb);
    LumoDevPatterns::Register(ADb);
}

// The kept file, made when it is not there yet; its descriptor.
int OpenKept(const QString& AFile) {
    const int fd = ::open(QFile::encodeName(AFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw platform::Exception(QStringLiteral("cannot open or create the store %1: %2")
                                      .arg(AFile, QString::fromLocal8Bit(std::strerror(errno))));
    return fd;
}

// Whether the file holds another program's tables: schema of any kind, but not the table every
// store of this server has. A file that is no database at all answers false here and is refused
// by the first statement that reads it.
bool HoldsOtherTables(sqlite3* ADb) {
    sqlite3_stmt* raw = nullptr;
    const char* const sql =
        "SELECT count(*), count(CASE WHEN type = 'table' AND name = 't_card' THEN 1 END) FROM sqlite_master";
    if (sqlite3_prepare_v2(ADb, sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;
    }
    const bool other = sqlite3_step(raw) == SQLITE_ROW && sqlite3_column_int64(raw, 0) > 0 &&
                       sqlite3_column_int64(raw, 1) == 0;
    sqlite3_finalize(raw);
    return other;
}

} // namespace

TLumoDevStore::TLumoDevStore(const QString& AFile) : FFile(AFile), FTemporary(AFile.isEmpty()) {
    LumoDevFunctions::BoundMemory();
    // Servers ended without a chance to remove their temporary stores (killed, crashed) leave
    // them behind, with every user's password digest: the next start removes them.
    LumoDevTemporaryStores::RemoveGone(QDir::tempPath());
    // The lock is the file's own: it goes with the process, however that ends.
    FLockFd = FTemporary ? LumoDevTemporaryStores::Make(FFile) : OpenKept(FFile);
    if (::flock(FLockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        Close();
        throw platform::Exception(
            error == EWOULDBLOCK
                ? QStringLiteral("the store %1 is in use by another server: stop that one first, or start this "
                                 "one with another --db file")
                      .arg(FFile)
                : QStringLiteral("cannot lock the store %1: %2")
                      .arg(FFile, QString::fromLocal8Bit(std::strerror(error))));
    }
    const QByteArray name = FFile.toUtf8();
    const int opened = sqlite3_open_v2(name.constData(), &FDb,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        const QString message = Reason(FDb, opened);
        Close();
        throw platform::Exception(QStringLiteral("cannot open the store %1: %2").arg(FFile, message));
    }
    SetUp(FDb, FTemporary);
    // Another program's database given as --db is left as it is: nothing is written into it, not
    // even the mode of its log.
    if (!FTemporary && HoldsOtherTables(FDb)) {
        Close();
        throw platform::Exception(QStringLiteral("the file %1 is not a store of this server: it holds another "
                                                 "program's tables. Start with another --db file (a new name makes "
                                                 "a new store with the sample data)")
                                      .arg(FFile));
    }
    try {
        // The rows are kept in a write-ahead log, so a crash leaves no half-done change behind in a
        // kept file and readers need not wait for a change. Nothing in a temporary file outlives
        // the process, so it is never synced to the disk.
        Exec(FTemporary ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;"
                        : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        Exec("PRAGMA foreign_keys=ON;");
    } catch (const platform::Exception& e) {
        Close();
        throw platform::Exception(QStringLiteral("cannot use the store %1: %2").arg(FFile, e.Message()));
    }
}

TLumoDevStore::~TLumoDevStore() { Close(); }

void TLumoDevStore::Close() {
    for (sqlite3* reader : FReaders)
        sqlite3_close(reader);
    FReaders.clear();
    sqlite3_close(FDb);
    FDb = nullptr;
    if (FTemporary)
        for (const char* suffix : {"", "-wal", "-shm"})
            ::unlink(QFile::encodeName(FFile + QLatin1String(suffix)).constData());
    // Only after SQLite let go of the file: closing any descriptor of it ends SQLite's own locks.
    if (FLockFd >= 0)
        ::close(FLockFd);
    FLockFd = -1;
}

void TLumoDevStore::Fail(int ACode, const QString& AContext) const {
    const QString reason = Reason(FDb, ACode);
    if (IsDamaged(ACode))
        throw TUnwritable(QStringLiteral("the store %1 is damaged or is not a store: %2").arg(FFile, reason));
    if (IsUnwritable(ACode))
        throw TUnwritable(QStringLiteral("the store %1 cannot be written: %2").arg(FFile, reason));
    throw platform::Exception(QStringLiteral("store: %1%2").arg(reason, AContext));
}

void TLumoDevStore::Exec(const char* ASql) {
    const int result = sqlite3_exec(FDb, ASql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        Fail(result, {});
}

void TLumoDevStore::Bind(sqlite3_stmt* AStatement, const json& AParams) {
    int index = 0;
    for (const json& value : AParams) {
        ++index;
        if (value.is_null())
            sqlite3_bind_null(AStatement, index);
        else if (value.is_boolean())
            sqlite3_bind_int(AStatement, index, value.get<bool>() ? 1 : 0);
        else if (value.is_number_integer())
            sqlite3_bind_int64(AStatement, index, value.get<long long>());
        else if (value.is_number())
            sqlite3_bind_double(AStatement, index, value.get<double>());
        else if (value.is_string()) {
            const std::string& text = value.get_ref<const std::string&>();
            sqlite3_bind_text(AStatement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        } else {
            const std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
            sqlite3_bind_text(AStatement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
}

TLumoDevStore::TStatement::TStatement(TLumoDevStore& AStore, const QString& ASql, const json& AParams)
    : FStore(AStore) {
    const QByteArray sql = ASql.toUtf8();
    const int prepared = sqlite3_prepare_v2(FStore.FDb, sql.constData(), int(sql.size()), &FStatement, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(FStatement);
        FStatement = nullptr;
        FStore.Fail(prepared, QStringLiteral(" in ") + ASql);
    }
    Bind(FStatement, AParams);
}

TLumoDevStore::TStatement::~TStatement() { sqlite3_finalize(FStatement); }

void TLumoDevStore::TStatement::Reset(const json& AParams) {
    sqlite3_reset(FStatement);
    sqlite3_clear_bindings(FStatement);
    Bind(FStatement, AParams);
}

void TLumoDevStore::TStatement::Again(const json& AParams) {
    Reset(AParams);
    while (Next()) {
    }
}

bool TLumoDevStore::TStatement::Next() {
    const int result = sqlite3_step(FStatement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    FStore.Fail(result, {});
}

namespace {
TLumoDevStore::json ColumnValue(sqlite3_stmt* AStatement, int AColumn) {
    switch (sqlite3_column_type(AStatement, AColumn)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(AStatement, AColumn);
    case SQLITE_FLOAT:
        return sqlite3_column_double(AStatement, AColumn);
    case SQLITE_NULL:
        return nullptr;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(AStatement, AColumn));
        return std::string(text ? text : "", std::size_t(sqlite3_column_bytes(AStatement, AColumn)));
    }
    }
}
} // namespace

TLumoDevStore::json TLumoDevStore::TStatement::Row() const {
    json row = json::object();
    for (int i = 0; i < sqlite3_column_count(FStatement); ++i)
        row[sqlite3_column_name(FStatement, i)] = ColumnValue(FStatement, i);
    return row;
}

long long TLumoDevStore::TStatement::Integer(int AColumn) const { return sqlite3_column_int64(FStatement, AColumn); }

QString TLumoDevStore::TStatement::Text(int AColumn) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, AColumn));
    return QString::fromUtf8(text ? text : "", sqlite3_column_bytes(FStatement, AColumn));
}

int TLumoDevStore::Run(const QString& ASql, const json& AParams) {
    TStatement statement(*this, ASql, AParams);
    while (statement.Next()) {
    }
    return sqlite3_changes(FDb);
}

TLumoDevStore::json TLumoDevStore::Rows(const QString& ASql, const json& AParams) {
    TStatement statement(*this, ASql, AParams);
    json rows = json::array();
    while (statement.Next())
        rows.push_back(statement.Row());
    return rows;
}

long long TLumoDevStore::Scalar(const QString& ASql, const json& AParams, long long ADefault) {
    TStatement statement(*this, ASql, AParams);
    return statement.Next() ? statement.Integer(0) : ADefault;
}

bool TLumoDevStore::HasTable(const char* AName) {
    return Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND name = ?"),
                  json::array({AName})) > 0;
}

sqlite3* TLumoDevStore::OpenReader() {
    {
        std::lock_guard guard(FReadersLock);
        if (!FReaders.empty()) {
            sqlite3* reader = FReaders.back();
            FReaders.pop_back();
            return reader;
        }
    }
    sqlite3* reader = nullptr;
    const QByteArray name = FFile.toUtf8();
    const int opened = sqlite3_open_v2(name.constData(), &reader, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        const QString reason = Reason(reader, opened);
        sqlite3_close(reader);
        throw platform::Exception(QStringLiteral("cannot read the store %1: %2").arg(FFile, reason));
    }
    SetUp(reader, FTemporary);
    // A reader never changes the file, whatever a query asks.
    sqlite3_exec(reader, "PRAGMA query_only=1;", nullptr, nullptr, nullptr);
    return reader;
}

void TLumoDevStore::ReturnReader(sqlite3* ADb) {
    {
        std::lock_guard guard(FReadersLock);
        if (FReaders.size() < kIdleReaders) {
            FReaders.push_back(ADb);
            return;
        }
    }
    sqlite3_close(ADb);
}

TLumoDevStore::TReader::TReader(TLumoDevStore& AStore) : FStore(AStore) {
    // Every transaction is under the lock: one open while this thread gets the lock is its own.
    if (FStore.FLock.tryLock()) {
        if (!sqlite3_get_autocommit(FStore.FDb)) {
            FLocked = true;
            FDb = FStore.FDb;
            return;
        }
        FStore.FLock.unlock();
    }
    FDb = FStore.OpenReader();
    FPooled = true;
}

TLumoDevStore::TReader::~TReader() {
    if (FPooled)
        FStore.ReturnReader(FDb);
    if (FLocked)
        FStore.FLock.unlock();
}

TLumoDevStore::TTransaction::TTransaction(TLumoDevStore& AStore)
    : FStore(AStore), FNested(!sqlite3_get_autocommit(AStore.FDb)) {
    // Deferred: one that only reads takes no write lock, so a request that changes nothing is
    // answered even when the file cannot be written. The file has no other writer (it is locked).
    FStore.Exec(FNested ? "SAVEPOINT lumo_part" : "BEGIN");
}

TLumoDevStore::TTransaction::~TTransaction() {
    if (FDone)
        return;
    if (FNested)
        sqlite3_exec(FStore.FDb, "ROLLBACK TO lumo_part; RELEASE lumo_part", nullptr, nullptr, nullptr);
    else if (!sqlite3_get_autocommit(FStore.FDb))
        sqlite3_exec(FStore.FDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

void TLumoDevStore::TTransaction::Commit() {
    FStore.Exec(FNested ? "RELEASE lumo_part" : "COMMIT");
    FDone = true;
}
