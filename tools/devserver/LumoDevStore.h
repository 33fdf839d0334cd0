#pragma once

#include <QMutex>
#include <QString>

#include <nlohmann/json.hpp>

struct sqlite3;
struct sqlite3_stmt;

// The development server's data: one SQLite database, in memory (every start brings the sample
// rows back) or in a file that keeps what happened across restarts. Statements take their values
// as bound parameters; only the guarded condition evaluation (LumoDevCondition) puts a text the
// client sent into a statement.
class TLumoDevStore {
public:
    using json = nlohmann::ordered_json;

    // A prepared statement, finalised when it goes out of scope.
    class TStatement {
    public:
        TStatement(TLumoDevStore& AStore, const QString& ASql, const json& AParams = json::array());
        ~TStatement();
        TStatement(const TStatement&) = delete;
        TStatement& operator=(const TStatement&) = delete;

        // The next row, false after the last; raises platform::Exception on an error.
        bool Next();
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

    // AFile empty: a database in memory. Raises platform::Exception when it cannot be opened.
    explicit TLumoDevStore(const QString& AFile = {});
    ~TLumoDevStore();
    TLumoDevStore(const TLumoDevStore&) = delete;
    TLumoDevStore& operator=(const TLumoDevStore&) = delete;

    sqlite3* Handle() const { return FDb; }
    // Held by each desk around its reads and changes: the server answers on several threads.
    QMutex& Lock() { return FLock; }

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

    // One change as one transaction: committed when Commit is called, rolled back otherwise.
    class TTransaction {
    public:
        explicit TTransaction(TLumoDevStore& AStore);
        ~TTransaction();
        void Commit();

    private:
        TLumoDevStore& FStore;
        bool FDone = false;
    };

private:
    QString Error() const;

    sqlite3* FDb = nullptr;
    QMutex FLock;
};
