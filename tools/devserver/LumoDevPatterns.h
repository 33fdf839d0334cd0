#pragma once

struct sqlite3;

// The server's own like(X,Y), like(X,Y,Z) and glob(X,Y), in place of SQLite's: they answer as the
// built-in ones do (LIKE ignoring the case of ASCII letters, with an ESCAPE character; GLOB with
// [...] sets, ^ and ranges; UTF-8 characters; no blob matches), but a built-in match runs inside
// one step of the statement, where neither an interrupt nor the statement clock reaches it, and a
// pattern such as '%aaa...ab' over a long text takes minutes. These look at the statement clock
// running on their thread about every thousand steps and, once its bound has passed, fail the
// statement as interrupted.
//
// SQLite no longer narrows "x LIKE 'abc%'" to an index range once like() is the server's; no
// index of the store could serve a case-blind LIKE anyway (that takes a NOCASE index).
namespace LumoDevPatterns {

// Registers the functions on ADb; the pattern length stays bounded by the connection's
// SQLITE_LIMIT_LIKE_PATTERN_LENGTH.
void Register(sqlite3* ADb);

} // namespace LumoDevPatterns
