#pragma once

struct sqlite3;

// The SQL functions the client's condition texts use that SQLite lacks (CONCAT), and the server's
// own forms of the text functions whose built-in forms can spend minutes in one call over long
// texts (INSTR, REPLACE, TRIM with a set of characters): each takes time in proportion to its
// texts, checks the length of what it makes against the connection's bound before it allocates,
// and lets no C++ exception reach SQLite.
namespace LumoDevFunctions {

// The longest text or blob a statement may make (SQLITE_LIMIT_LENGTH), well under the memory the
// server has.
constexpr int kMaxTextBytes = 16 * 1024 * 1024;
// The longest LIKE or GLOB pattern.
constexpr int kMaxPatternBytes = 1000;

// Bounds ADb's texts and patterns and registers the functions on it.
void Register(sqlite3* ADb);

// Bounds the memory SQLite may take in the whole process (once; later calls do nothing), so a
// query that would need more fails with "out of memory" instead of taking the machine's.
void BoundMemory();

} // namespace LumoDevFunctions
