#include "tools/devserver/LumoDevCondition.h"

#include "platform/rtl/Exception.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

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
    bool Refused = false;
    QString Why;
};

int Authorize(void* AGuard, int AAction, const char* A1, const char* A2, const char*, const char*) {
    auto* guard = static_cast<TGuard*>(AGuard);
    switch (AAction) {
    case SQLITE_SELECT:
        return SQLITE_OK;
    case SQLITE_READ:
        if (guard->Readable.contains(QString::fromUtf8(A1 ? A1 : "").toLower()))
            return SQLITE_OK;
        guard->Why = QStringLiteral("不允许读取表 %1").arg(QString::fromUtf8(A1 ? A1 : ""));
        break;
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

struct TClock {
    QElapsedTimer Timer;
};

int Progress(void* AClock) { return static_cast<TClock*>(AClock)->Timer.elapsed() > kTimeLimitMs ? 1 : 0; }

void Concat(sqlite3_context* AContext, int ACount, sqlite3_value** AValues) {
    std::string text;
    for (int i = 0; i < ACount; ++i) {
        if (sqlite3_value_type(AValues[i]) == SQLITE_NULL) {
            sqlite3_result_null(AContext);
            return;
        }
        const auto* part = reinterpret_cast<const char*>(sqlite3_value_text(AValues[i]));
        text.append(part ? part : "", std::size_t(sqlite3_value_bytes(AValues[i])));
    }
    sqlite3_result_text(AContext, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Whether a text in the database's dialect names a table by its database ("main.t_card"), outside
// its string literals.
bool NamesSchema(const QString& AText) {
    static const QRegularExpression literals(QStringLiteral("'(?:[^']|'')*'"));
    static const QRegularExpression schema(QStringLiteral("\\b(main|temp)\\s*\\."),
                                           QRegularExpression::CaseInsensitiveOption);
    return QString(AText).remove(literals).contains(schema);
}

// One guarded statement: prepared under the authoriser and the length limit, stepped under the
// progress handler; the rows go to ARows.
QString Run(TLumoDevStore& AStore, const QString& ASql, const QStringList& AReadable, const json& AParams, json* ARows,
            int* ACount) {
    sqlite3* db = AStore.Handle();
    TGuard guard;
    for (const QString& table : AReadable)
        guard.Readable.insert(table.toLower());
    const QByteArray sql = ASql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int oldLength = sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 64 * 1024);
    sqlite3_set_authorizer(db, Authorize, &guard);
    const int prepared = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, &tail);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, oldLength);
    if (prepared != SQLITE_OK || !statement) {
        sqlite3_finalize(statement);
        return guard.Refused ? guard.Why : QString::fromUtf8(sqlite3_errmsg(db));
    }
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(statement);
        return QStringLiteral("条件只能是一个表达式");
    }
    if (!sqlite3_stmt_readonly(statement)) {
        sqlite3_finalize(statement);
        return QStringLiteral("条件只能读取数据");
    }
    TLumoDevStore::Bind(statement, AParams);
    TClock clock;
    clock.Timer.start();
    sqlite3_progress_handler(db, 1000, Progress, &clock);
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        if (ACount)
            *ACount = int(sqlite3_column_int64(statement, 0));
        if (ARows) {
            json row = json::object();
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const char* name = sqlite3_column_name(statement, i);
                switch (sqlite3_column_type(statement, i)) {
                case SQLITE_INTEGER:
                    row[name] = sqlite3_column_int64(statement, i);
                    break;
                case SQLITE_FLOAT:
                    row[name] = sqlite3_column_double(statement, i);
                    break;
                case SQLITE_NULL:
                    row[name] = nullptr;
                    break;
                default:
                    row[name] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                            std::size_t(sqlite3_column_bytes(statement, i)));
                }
            }
            ARows->push_back(std::move(row));
        }
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    QString error;
    if (result == SQLITE_INTERRUPT)
        error = QStringLiteral("条件执行超时");
    else if (result != SQLITE_DONE)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return error;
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

void RegisterFunctions(TLumoDevStore& AStore) {
    sqlite3_create_function_v2(AStore.Handle(), "concat", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Concat,
                               nullptr, nullptr, nullptr);
}

TResult Select(TLumoDevStore& AStore, const TSelect& ASelect) {
    TResult result;
    QStringList parts;
    const QString with = ASelect.Scope.isEmpty() ? QString() : QStringLiteral("WITH ") + ASelect.Scope + u' ';
    for (const QString& condition : ASelect.Conditions) {
        if (condition.trimmed().isEmpty())
            continue;
        bool ok = false;
        const QString text = Dialect(condition, &ok);
        if (!ok) {
            result.Error = QStringLiteral("查询条件有误：%1").arg(condition);
            return result;
        }
        if (!with.isEmpty() && NamesSchema(text)) { // past the scope to the tables themselves
            result.Error = QStringLiteral("查询条件有误：%1（不允许指定数据库）").arg(condition);
            return result;
        }
        // Each text alone first, so the error names the one at fault.
        const QString alone = with + QStringLiteral("SELECT count(*) FROM %1 WHERE (%2) AND 0").arg(ASelect.From, text);
        if (const QString why = Run(AStore, alone, ASelect.Readable, json::array(), nullptr, nullptr); !why.isEmpty()) {
            result.Error = QStringLiteral("查询条件有误：%1（%2）").arg(condition, why);
            return result;
        }
        parts << u'(' + text + u')';
    }
    if (!ASelect.Fixed.isEmpty())
        parts << u'(' + ASelect.Fixed + u')';
    const QString where = parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    const QString count = with + QStringLiteral("SELECT count(*) FROM %1%2").arg(ASelect.From, where);
    QString why = Run(AStore, count, ASelect.Readable, ASelect.Params, nullptr, &result.Count);
    if (why.isEmpty()) {
        QString rows = with + QStringLiteral("SELECT %1 FROM %2%3").arg(ASelect.Columns, ASelect.From, where);
        if (!ASelect.Order.isEmpty())
            rows += QStringLiteral(" ORDER BY ") + ASelect.Order;
        json params = ASelect.Params;
        if (ASelect.Page >= 1 && ASelect.PerPage >= 1) {
            rows += QStringLiteral(" LIMIT ? OFFSET ?");
            params.push_back(ASelect.PerPage);
            params.push_back((long long)(ASelect.Page - 1) * ASelect.PerPage);
        }
        why = Run(AStore, rows, ASelect.Readable, params, &result.Rows, nullptr);
    }
    if (!why.isEmpty()) {
        result.Error =
            QStringLiteral("查询条件有误：%1（%2）").arg(ASelect.Conditions.join(QStringLiteral(" and ")), why);
        result.Rows = json::array();
        result.Count = 0;
        return result;
    }
    result.Ok = true;
    return result;
}

} // namespace LumoDevCondition
