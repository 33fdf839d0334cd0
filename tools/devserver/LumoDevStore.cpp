#include "tools/devserver/LumoDevStore.h"

#include "platform/rtl/Exception.h"

#include <sqlite3.h>

TLumoDevStore::TLumoDevStore(const QString& AFile) {
    const QByteArray name = AFile.isEmpty() ? QByteArrayLiteral(":memory:") : AFile.toUtf8();
    if (sqlite3_open_v2(name.constData(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const QString message = Error();
        sqlite3_close(FDb);
        FDb = nullptr;
        throw platform::Exception(QStringLiteral("cannot open the store %1: %2").arg(AFile, message));
    }
    // A file keeps its rows in a write-ahead log, so a crash leaves no half-done change behind.
    if (!AFile.isEmpty())
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    Exec("PRAGMA foreign_keys=ON;");
}

TLumoDevStore::~TLumoDevStore() { sqlite3_close(FDb); }

QString TLumoDevStore::Error() const { return QString::fromUtf8(FDb ? sqlite3_errmsg(FDb) : "out of memory"); }

void TLumoDevStore::Exec(const char* ASql) {
    char* message = nullptr;
    if (sqlite3_exec(FDb, ASql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        throw platform::Exception(QStringLiteral("store: %1").arg(text));
    }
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
            const std::string text = value.dump();
            sqlite3_bind_text(AStatement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
}

TLumoDevStore::TStatement::TStatement(TLumoDevStore& AStore, const QString& ASql, const json& AParams)
    : FStore(AStore) {
    const QByteArray sql = ASql.toUtf8();
    if (sqlite3_prepare_v2(FStore.FDb, sql.constData(), int(sql.size()), &FStatement, nullptr) != SQLITE_OK)
        throw platform::Exception(QStringLiteral("store: %1 in %2").arg(FStore.Error(), ASql));
    Bind(FStatement, AParams);
}

TLumoDevStore::TStatement::~TStatement() { sqlite3_finalize(FStatement); }

void TLumoDevStore::TStatement::Again(const json& AParams) {
    sqlite3_reset(FStatement);
    sqlite3_clear_bindings(FStatement);
    Bind(FStatement, AParams);
    while (Next()) {
    }
}

bool TLumoDevStore::TStatement::Next() {
    const int result = sqlite3_step(FStatement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    throw platform::Exception(QStringLiteral("store: %1").arg(FStore.Error()));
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

TLumoDevStore::TTransaction::TTransaction(TLumoDevStore& AStore) : FStore(AStore) { FStore.Exec("BEGIN IMMEDIATE"); }

TLumoDevStore::TTransaction::~TTransaction() {
    if (!FDone)
        sqlite3_exec(FStore.FDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

void TLumoDevStore::TTransaction::Commit() {
    FStore.Exec("COMMIT");
    FDone = true;
}
