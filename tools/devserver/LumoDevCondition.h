#pragma once

#include "tools/devserver/LumoDevStore.h"
#include "tools/devserver/LumoDevTableReply.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// A query operation's rows under the condition texts the client sent, evaluated by the database
// as they stand: each text becomes a parenthesised part of the statement's WHERE, prepared while an
// authoriser admits only reads of the operation's own tables and a few plain functions, with the
// statement's length bounded and its run cut off after a time. A text that does not prepare, is
// refused or runs too long yields an error naming it, never every row.
//
// An operation that shows only some rows of its table (a user's own cards) offers the texts those
// rows under the table's own name. Each text is first prepared alone where that name holds no rows
// and no table of the store may be read at all: one that reaches a table there, by whatever
// spelling of a schema, a table or a WITH table, is refused before it runs where the rows are.
namespace LumoDevCondition {

using json = nlohmann::ordered_json;

struct TSelect {
    QString Columns;             // the select list
    QString From;                // tables and joins
    QStringList Readable;        // the tables the statement may read
    QStringList Conditions;      // the client's texts (empty ones are left out)
    QString Fixed;               // the server's own part of the WHERE, with ? parameters; may be empty
    json Params = json::array(); // the values of Fixed's parameters
    // The rows the texts may see, when the operation shows only some of its table's: ScopeRows
    // (the server's own filter, e.g. "user_id = 1001") of the table ScopeTable, which From then
    // names; empty: the tables as they are.
    QString ScopeTable;
    QString ScopeRows;
    QString Order; // ORDER BY list
    int Page = 0;  // 1 is the first page; below 1 (or PerPage below 1): every row
    int PerPage = 0;
    // Where the rows go as JSON text, written straight from the statement; none: into Rows.
    TLumoDevTableReply* Table = nullptr;
};

struct TResult {
    bool Ok = false;
    QString Error; // which condition failed and why
    json Rows = json::array();
    int Count = 0; // every matching row, whatever the page
};

// Time a statement may spend in its steps before it is cut off (the rows' writing between steps
// is not counted).
constexpr int kTimeLimitMs = 5000;

TResult Select(TLumoDevStore& AStore, const TSelect& ASelect);

// The client's condition text in the database's dialect: string literals with backslash escapes
// read as the client writes them, the comparison keyword BINARY dropped. Empty when the text
// holds a statement separator, a comment or unbalanced parentheses, which no condition needs.
QString Dialect(const QString& ACondition, bool* AOk);

} // namespace LumoDevCondition
