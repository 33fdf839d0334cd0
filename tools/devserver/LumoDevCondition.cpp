#include "tools/devserver/LumoDevCondition.h"

#include "tools/devserver/LumoDevReply.h"
#include "tools/devserver/LumoDevRowText.h"
#include "tools/devserver/LumoDevStatementClock.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <sqlite3.h>

#include <memory>
#include <mutex>

namespace LumoDevCondition {

namespace {

// The functions a condition may call; everything else (load_extension, randomblob, ...) is refused.
const QSet<QString>& AllowedFunctions() {
    static const QSet<QString> names = {
        QStringLiteral("like"),   QStringLiteral("glob"),     QStringLiteral("upper"),     QStringLiteral("lower"),
        QStringLiteral("length"), QStringLiteral("substr"),   QStringLiteral("substring"), QStringLiteral("trim"),
        QStringLiteral("ltrim"),  QStringLiteral("rtrim"),    QStringLiteral("instr"),     QStringLiteral("replace"),
        QStringLiteral("abs"),    QStringLiteral("coalesce"), QStringLiteral("ifnull"),    QStringLiteral("nullif"),
        QStringLiteral("date"),   QStringLiteral("datetime"), QStringLiteral("strftime"),  QStringLiteral("julianday"),
        QStringLiteral("concat"), QStringLiteral("count"),    QStringLiteral("min"),       QStringLiteral("max")};
    return names;
}

struct TGuard {
    QSet<QString> Readable;
    // Whether the readable names may be the store's tables; else only the statement's own WITH
    // tables of those names, which SQLite reports without a schema (a WITH table shadows the
    // store's table of its name, so a name without a schema is the WITH table).
    bool StoreTables = true;
    bool Refused = false;
    QString Why;
};

int Decide(TGuard* guard, int AAction, const char* A1, const char* A2, const char* ASchema) {
    switch (AAction) {
    case SQLITE_SELECT:
        return SQLITE_OK;
    case SQLITE_READ: {
        const QString table = QString::fromUtf8(A1 ? A1 : "");
        if (guard->Readable.contains(table.toLower()) && (guard->StoreTables || !ASchema))
            return SQLITE_OK;
        guard->Why = QStringLiteral("不允许读取表 %1").arg(ASchema ? QString::fromUtf8(ASchema) + u'.' + table : table);
        break;
    }
    case SQLITE_FUNCTION:
        if (AllowedFunctions().contains(QString::fromUtf8(A2 ? A2 : "").toLower()))
            return SQLITE_OK;
        guard->Why = QStringLiteral("不允许调用函数 %1").arg(QString::fromUtf8(A2 ? A2 : ""));
        break;
    default:
        guard->Why = QStringLiteral("条件只能读取数据");
        break;
    }
    guard->Refused = true;
    return SQLITE_DENY;
}

// Called by SQLite: nothing may unwind through it.
int Authorize(void* AGuard, int AAction, const char* A1, const char* A2, const char* ASchema, const char*) {
    auto* guard = static_cast<TGuard*>(AGuard);
    try {
        return Decide(guard, AAction, A1, A2, ASchema);
    } catch (...) {
        guard->Refused = true;
        return SQLITE_DENY;
    }
}

// The longest statement a condition may take part in, in bytes.
constexpr int kLongestStatement = 64 * 1024;

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

struct TFinalize {
    void operator()(sqlite3_stmt* AStatement) const { sqlite3_finalize(AStatement); }
};
using TStatementPtr = std::unique_ptr<sqlite3_stmt, TFinalize>;

// The authoriser and the bound on the statement's length, for the time of one prepare.
class TPrepareGuard {
public:
    TPrepareGuard(sqlite3* ADb, TGuard& AGuard)
        : FDb(ADb), FOldLength(sqlite3_limit(ADb, SQLITE_LIMIT_SQL_LENGTH, kLongestStatement)) {
        sqlite3_set_authorizer(FDb, Authorize, &AGuard);
    }
    ~TPrepareGuard() {
        sqlite3_set_authorizer(FDb, nullptr, nullptr);
        sqlite3_limit(FDb, SQLITE_LIMIT_SQL_LENGTH, FOldLength);
    }
    TPrepareGuard(const TPrepareGuard&) = delete;
    TPrepareGuard& operator=(const TPrepareGuard&) = delete;

private:
    sqlite3* FDb;
    int FOldLength;
};

// What one guarded statement gives: the count of its first column, or its rows as a JSON array
// text (Table) or as JSON values (Rows), and how many rows it gave (Listed). PrepareOnly: nothing
// runs; the statement is only prepared, which resolves and authorises every name in it.
struct TOutput {
    int* Count = nullptr;
    json* Rows = nullptr;
    TLumoDevTableReply* Table = nullptr;
    int* Listed = nullptr;
    bool PrepareOnly = false;
};

// The rows' text goes on to the reply in pieces of about this size.
constexpr qsizetype kRowsChunk = 256 * 1024;

// One guarded statement on its own read connection: prepared under the authoriser and the length
// limit, stepped under the statement clock (which counts its steps only, not the rows' writing);
// the statement is finalised on every way out. AStoreTables: whether the readable names may be
// the store's tables. Empty on success, else why it failed.
QString Run(TLumoDevStore& AStore, const QString& ASql, const QStringList& AReadable, const json& AParams,
            const TOutput& AOutput, bool AStoreTables = true) {
    TLumoDevStore::TReader reader(AStore);
    sqlite3* db = reader.Handle();
    TGuard guard;
    guard.StoreTables = AStoreTables;
    for (const QString& table : AReadable)
        guard.Readable.insert(table.toLower());
    const QByteArray sql = ASql.toUtf8();
    const char* tail = nullptr;
    TStatementPtr statement;
    int prepared = SQLITE_OK;
    {
        TPrepareGuard prepare(db, guard);
        sqlite3_stmt* raw = nullptr;
        prepared = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, &tail);
        statement.reset(raw);
    }
    if (prepared != SQLITE_OK || !statement)
        return guard.Refused ? guard.Why : QString::fromUtf8(sqlite3_errmsg(db));
    if (tail && QByteArray(tail).trimmed().size() > 0)
        return QStringLiteral("条件只能是一个表达式");
    if (!sqlite3_stmt_readonly(statement.get()))
        return QStringLiteral("条件只能读取数据");
    if (AOutput.PrepareOnly)
        return {};
    TLumoDevStore::Bind(statement.get(), AParams);
    TLumoDevRowText text(statement.get());
    QByteArray chunk;
    if (AOutput.Table)
        chunk = "[";
    TLumoDevStatementClock clock(db, kTimeLimitMs);
    int result = SQLITE_ROW;
    int rows = 0;
    while ((result = clock.Step(statement.get())) == SQLITE_ROW) {
        if (AOutput.Count)
            *AOutput.Count = int(sqlite3_column_int64(statement.get(), 0));
        if (AOutput.Table) {
            if (rows > 0)
                chunk += ',';
            text.Append(chunk);
            if (chunk.size() >= kRowsChunk) {
                AOutput.Table->Append(chunk);
            }
        }
        if (AOutput.Rows) {
            json row = json::object();
            for (int i = 0; i < sqlite3_column_count(statement.get()); ++i) {
                const char* name = sqlite3_column_name(statement.get(), i);
                switch (sqlite3_column_type(statement.get(), i)) {
                case SQLITE_INTEGER:
                    row[name] = sqlite3_column_int64(statement.get(), i);
                    break;
                case SQLITE_FLOAT:
                    row[name] = sqlite3_column_double(statement.get(), i);
                    break;
                case SQLITE_NULL:
                    row[name] = nullptr;
                    break;
                default:
                    row[name] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), i)),
                                            std::size_t(sqlite3_column_bytes(statement.get(), i)));
                }
            }
            AOutput.Rows->push_back(std::move(row));
        }
        ++rows;
    }
    if (AOutput.Listed)
        *AOutput.Listed = rows;
    if (AOutput.Table) {
        chunk += ']';
        AOutput.Table->Append(chunk);
    }
    if (result == SQLITE_DONE)
        return {};
    if (result == SQLITE_INTERRUPT || clock.Fired())
        return QStringLiteral("条件执行超时");
    if ((result & 0xff) == SQLITE_TOOBIG)
        return QStringLiteral("条件生成的文本过长");
    if ((result & 0xff) == SQLITE_NOMEM)
        return QStringLiteral("条件所需内存过多");
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The store's table ATable as a WITH table of the same name and columns that holds no rows and
// reads nothing: "t_card(id, ...) AS (SELECT NULL, ... LIMIT 0)". Tables keep their columns while
// the server runs, so each is made once. Empty when the table is unknown.
QString StandIn(TLumoDevStore& AStore, const QString& ATable) {
    static std::mutex lock;
    static QHash<QString, QString> made;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (const auto found = made.constFind(ATable); found != made.constEnd())
            return *found;
    }
    TLumoDevStore::TReader reader(AStore);
    const QByteArray sql = QStringLiteral("SELECT * FROM main.%1").arg(ATable).toUtf8();
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(reader.Handle(), sql.constData(), int(sql.size()), &raw, nullptr);
    const TStatementPtr statement(raw);
    if (!statement)
        return {};
    QStringList columns;
    QStringList nulls;
    for (int i = 0; i < sqlite3_column_count(statement.get()); ++i) {
        columns << u'"' + QString::fromUtf8(sqlite3_column_name(statement.get(), i)) + u'"';
        nulls << QStringLiteral("NULL");
    }
    const QString text = QStringLiteral("%1(%2) AS (SELECT %3 LIMIT 0)")
                             .arg(ATable, columns.join(QStringLiteral(", ")), nulls.join(QStringLiteral(", ")));
    std::lock_guard<std::mutex> guard(lock);
    made.insert(ATable, text);
    return text;
}

} // namespace

QString Dialect(const QString& ACondition, bool* AOk) {
    QString out;
    out.reserve(ACondition.size() + 8);
    int depth = 0;
    bool ok = true;
    for (qsizetype i = 0; i < ACondition.size() && ok; ++i) {
        const QChar c = ACondition.at(i);
        if (c == u'\'') { // a string literal; a backslash escapes the next character
            QString literal;
            bool closed = false;
            for (++i; i < ACondition.size(); ++i) {
                const QChar d = ACondition.at(i);
                if (d == u'\\' && i + 1 < ACondition.size()) {
                    const QChar e = ACondition.at(++i);
                    literal += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e == u'0' ? QChar(u'\0') : e;
                } else if (d == u'\'' && i + 1 < ACondition.size() && ACondition.at(i + 1) == u'\'') {
                    literal += d;
                    ++i;
                } else if (d == u'\'') {
                    closed = true;
                    break;
                } else
                    literal += d;
            }
            ok = closed && !literal.contains(QChar(u'\0'));
            literal.replace(QStringLiteral("'"), QStringLiteral("''"));
            out += u'\'' + literal + u'\'';
        } else if (c == u';' || (c == u'-' && ACondition.mid(i, 2) == QLatin1String("--")) ||
                   (c == u'/' && ACondition.mid(i, 2) == QLatin1String("/*")) || c == u'"' || c == u'`' || c == u'?' ||
                   c == u':' || c == u'@' || c == u'$') {
            // A parameter of the condition's own would take the values the server binds to its
            // statement: the client's dialect has none.
            ok = false;
        } else if (c == u'(') {
            ++depth;
            out += c;
        } else if (c == u')') {
            ok = --depth >= 0;
            out += c;
        } else if (IsWordChar(c)) {
            qsizetype end = i;
            while (end < ACondition.size() && IsWordChar(ACondition.at(end)))
                ++end;
            const QString word = ACondition.mid(i, end - i);
            // "x LIKE BINARY y" compares case-sensitively in the client's dialect; the texts it
            // compares are upper-cased on both sides already, so the keyword adds nothing here.
            if (word.compare(QLatin1String("binary"), Qt::CaseInsensitive) != 0 ||
                (i > 0 && ACondition.at(i - 1) == u'.'))
                out += word;
            i = end - 1;
        } else
            out += c;
    }
    ok = ok && depth == 0;
    if (AOk)
        *AOk = ok;
    return ok ? out : QString();
}

TResult Select(TLumoDevStore& AStore, const TSelect& ASelect) {
    TResult result;
    QStringList parts;
    QStringList sent; // the conditions the client sent, without the empty ones, as a refusal quotes them
    const bool scoped = !ASelect.ScopeTable.isEmpty();
    // The scope's rows shadow the table by name, so a text meets only them.
    const QString with =
        scoped
            ? QStringLiteral("WITH %1 AS (SELECT * FROM main.%1 WHERE %2) ").arg(ASelect.ScopeTable, ASelect.ScopeRows)
            : QString();
    QString standIn; // the text's stand-in for the scope, made when a text needs it
    // A refusal names the condition at fault by its beginning, and why, both bounded: a refusal
    // of a text of many megabytes costs no more than one of a short text.
    const auto refused = [&result](const QString& ACondition, const QString& AWhy = {}) {
        result.Error = AWhy.isEmpty() ? QStringLiteral("查询条件有误：%1").arg(LumoDevReply::Quoted(ACondition))
                                      : QStringLiteral("查询条件有误：%1（%2）")
                                            .arg(LumoDevReply::Quoted(ACondition), LumoDevReply::Quoted(AWhy));
        return result;
    };
    for (const QString& condition : ASelect.Conditions) {
        if (QStringView(condition).trimmed().isEmpty())
            continue;
        // One longer than a whole statement may be cannot be one, and is refused before anything
        // reads or copies it.
        if (condition.size() > kLongestStatement)
            return refused(condition, QStringLiteral("条件过长"));
        sent << LumoDevReply::Quoted(condition);
        bool ok = false;
        const QString text = Dialect(condition, &ok);
        if (!ok)
            return refused(condition);
        // Each text alone first, so the error names the one at fault: prepared only, so the
        // database resolves and authorises every name in it and runs none of it. Under a scope the
        // text may read nothing but the stand-in, so it holds no way past the scope to the table.
        if (scoped && standIn.isEmpty())
            standIn = QStringLiteral("WITH ") + StandIn(AStore, ASelect.ScopeTable) + u' ';
        const QString alone = standIn + QStringLiteral("SELECT count(*) FROM %1 WHERE (%2)").arg(ASelect.From, text);
        TOutput prepared;
        prepared.PrepareOnly = true;
        if (const QString why = Run(AStore, alone, scoped ? QStringList{ASelect.ScopeTable} : ASelect.Readable,
                                    json::array(), prepared, !scoped);
            !why.isEmpty())
            return refused(condition, why);
        parts << u'(' + text + u')';
    }
    if (!ASelect.Fixed.isEmpty())
        parts << u'(' + ASelect.Fixed + u')';
    const QString where = parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    // Every row: the rows' own statement counts them. One page: a count of its own first.
    const bool paged = ASelect.Page >= 1 && ASelect.PerPage >= 1;
    QString why;
    if (paged) {
        const QString count = with + QStringLiteral("SELECT count(*) FROM %1%2").arg(ASelect.From, where);
        TOutput counted;
        counted.Count = &result.Count;
        why = Run(AStore, count, ASelect.Readable, ASelect.Params, counted);
    }
    if (why.isEmpty()) {
        QString rows = with + QStringLiteral("SELECT %1 FROM %2%3").arg(ASelect.Columns, ASelect.From, where);
        if (!ASelect.Order.isEmpty())
            rows += QStringLiteral(" ORDER BY ") + ASelect.Order;
        json params = ASelect.Params;
        if (paged) {
            rows += QStringLiteral(" LIMIT ? OFFSET ?");
            params.push_back(ASelect.PerPage);
            params.push_back((long long)(ASelect.Page - 1) * ASelect.PerPage);
        }
        TOutput listed;
        listed.Table = ASelect.Table;
        if (!ASelect.Table)
            listed.Rows = &result.Rows;
        if (!paged)
            listed.Listed = &result.Count;
        why = Run(AStore, rows, ASelect.Readable, params, listed);
    }
    if (!why.isEmpty()) {
        result.Error = sent.isEmpty() ? QStringLiteral("查询失败（%1）").arg(LumoDevReply::Quoted(why))
                                      : QStringLiteral("查询条件有误：%1（%2）")
                                            .arg(sent.join(QStringLiteral(" and ")), LumoDevReply::Quoted(why));
        result.Rows = json::array();
        result.Count = 0;
        return result;
    }
    result.Ok = true;
    return result;
}

} // namespace LumoDevCondition
