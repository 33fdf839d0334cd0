#pragma once

#include "platform/rtl/Exception.h"

#include <QMutex>
#include <QString>

#include <nlohmann/json.hpp>

#include <mutex>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The development server's data: one SQLite database in a file, either one that keeps what
// happened across restarts or a private temporary one (mode 0600, in $TMPDIR or /tmp) that is
// removed with its log when the store closes, so every start brings the sample rows back; a new
// store also removes those of servers that ended without closing theirs (LumoDevTemporaryStores).
// Statements take their values as bound parameters; only the guarded condition evaluation
// (LumoDevCondition) puts a text the client sent into a statement.
//
// Changes go through one connection under Lock(); the file is in write-ahead-log mode, so the
// queries read on connections of their own (TReader) and wait neither for each other nor for a
// change. The file is locked for the server's lifetime: a second server on it refuses to start.
class TLumoDevStore {
public:
    using json = nlohmann::ordered_json;

    // A change the store could not write (a read-only or full disk, a file gone, a damaged file):
    // the request is refused, what it changed rolled back, and the server goes on answering reads.
    class TUnwritable : public platform::Exception {
    public:
        explicit TUnwritable(const QString& AWhy) : platform::Exception(AWhy) {}
    };

    // A prepared statement, finalised when it goes out of scope.
    class TStatement {
    public:
        TStatement(TLumoDevStore& AStore, const QString& ASql, const json& AParams = json::array());
        ~TStatement();
        TStatement(const TStatement&) = delete;
        TStatement& operator=(const TStatement&) = delete;

        // The next row, false after the last; raises platform::Exception on an error
        // (TUnwritable when the file cannot take a change).
        bool Next();
        // Starts the statement over with AParams: Next then gives the rows they select.
        void Reset(const json& AParams);
        // Runs the statement once more with AParams (a row of a bulk insert).
        void Again(const json& AParams);
        // The current row as an object with the column names as keys.
        json Row() const;
        long long Integer(int AColumn) const;
        QString Text(int AColumn) const;

    private:
        TLumoDevStore& FStore;
        sqlite3_stmt* FStatement = nullptr;
    };

    // A connection for one query: a reader of its own, or the change connection (under the lock)
    // inside the calling thread's own transaction, which a reader would not see.
    class TReader {
    public:
        explicit TReader(TLumoDevStore& AStore);
        ~TReader();
        TReader(const TReader&) = delete;
        TReader& operator=(const TReader&) = delete;
        sqlite3* Handle() const { return FDb; }

    private:
        TLumoDevStore& FStore;
        sqlite3* FDb = nullptr;
        bool FLocked = false;
        bool FPooled = false;
    };

    // AFile empty: a private temporary file. Raises platform::Exception naming the file and the
    // reason when it cannot be opened or made, when another server holds it, or when it is
    // another program's database (which is left as it is).
    explicit TLumoDevStore(const QString& AFile = {});
    ~TLumoDevStore();
    TLumoDevStore(const TLumoDevStore&) = delete;
    TLumoDevStore& operator=(const TLumoDevStore&) = delete;

    // The change connection.
    sqlite3* Handle() const { return FDb; }
    // Held around changes and around reads of the change connection: the server answers on
    // several threads. A thread may take it again while it holds it.
    QRecursiveMutex& Lock() { return FLock; }
    // The store's file: the one kept, or the temporary one.
    const QString& File() const { return FFile; }

    // Runs statements without parameters (the schema); raises platform::Exception on an error.
    void Exec(const char* ASql);
    // Runs one statement with parameters and returns the number of rows it changed.
    int Run(const QString& ASql, const json& AParams = json::array());
    // Every row of a query.
    json Rows(const QString& ASql, const json& AParams = json::array());
    // The first column of the first row, or ADefault.
    long long Scalar(const QString& ASql, const json& AParams = json::array(), long long ADefault = 0);
    // Whether the schema is there (a kept file opened again).
    bool HasTable(const char* AName);

    // Binds AParams (numbers, texts, null, Booleans) to AStatement's parameters in order.
    static void Bind(sqlite3_stmt* AStatement, const json& AParams);

    // One change as one transaction: committed when Commit is called, rolled back otherwise. One
    // begun inside another is a part of it (a savepoint): it is kept or undone with the outer one.
    class TTransaction {
    public:
        explicit TTransaction(TLumoDevStore& AStore);
        ~TTransaction();
        void Commit();

    private:
        TLumoDevStore& FStore;
        bool FNested = false;
        bool FDone = false;
    };

private:
    // Raises the error of the change connection's last call: TUnwritable for what the file refused.
    [[noreturn]] void Fail(int ACode, const QString& AContext) const;
    // Closes the connections and the file, and removes a temporary file with its log.
    void Close();
    sqlite3* OpenReader();
    void ReturnReader(sqlite3* ADb);

    QString FFile;
    bool FTemporary = false;
    int FLockFd = -1; // holds the file's lock while the server runs
    sqlite3* FDb = nullptr;
    QRecursiveMutex FLock;
    std::mutex FReadersLock;
    std::vector<sqlite3*> FReaders; // idle read connections
};
