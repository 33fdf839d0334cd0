// The server's like() and glob() answer as SQLite's own do: a table of chosen cases, each also
// asked of a plain connection that keeps the built-in functions, and tens of thousands of random
// patterns and texts (a fixed seed) compared the same way; a match that runs past the statement
// clock's bound fails its statement as interrupted and leaves the connection working.
#include "tools/devserver/LumoDevPatterns.h"
#include "tools/devserver/LumoDevStatementClock.h"

#include <QtTest>

#include <sqlite3.h>

#include <memory>
#include <random>

namespace {

constexpr int kPatternBytes = 1000; // the bound the store sets
// Also sets the bar for the share of matches: more than a quarter, 10000 pairs, must match in some
// dialect.
constexpr int kRandomPairs = 40000;

// sqlite3_close() refuses a connection that still has unfinalized statements, so each TStatement
// has to go before its TDb. The tests keep statements as locals and connections as members, which
// gives that order.
struct TClose {
    void operator()(sqlite3* ADb) const { sqlite3_close(ADb); }
};
using TDb = std::unique_ptr<sqlite3, TClose>;
struct TFinalize {
    void operator()(sqlite3_stmt* AStatement) const { sqlite3_finalize(AStatement); }
};
using TStatement = std::unique_ptr<sqlite3_stmt, TFinalize>;

// A connection in memory with the pattern bound; with the server's functions or SQLite's own.
TDb Open(bool AOurs) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The limit belongs to the connection, so it is set on both kinds; otherwise the two would
    // disagree on patterns longer than 1000 bytes.
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kPatternBytes);
    // SQLite turns the operators LIKE and GLOB into calls of the functions like() and glob(), so
    // replacing these on one connection is enough for the same SQL to run through the server's
    // code there and through the built-in code on the other.
    if (AOurs)
        LumoDevPatterns::Register(db);
    return TDb(db);
}

// SQL that does not compile gives a null statement; the reason stays in the connection until its
// next call, and Answer() picks it up from there.
TStatement Prepare(sqlite3* ADb, const QByteArray& ASql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(ADb, ASql.constData(), int(ASql.size()), &statement, nullptr);
    return TStatement(statement);
}

// The statement's first row as text: its columns ("1", "0", "NULL") joined by blanks, or the
// error it ended with.
QString Answer(sqlite3* ADb, sqlite3_stmt* AStatement) {
    if (!AStatement)
        return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(ADb));
    // One step is enough, as the statements given here are SELECTs without a table and yield a
    // single row. Errors raised inside like() or glob(), such as a bad ESCAPE, show up at this
    // step.
    const int result = sqlite3_step(AStatement);
    QStringList columns;
    // The type is asked before the value because NULL read as an integer gives 0, which would look
    // like a plain miss.
    if (result == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(AStatement); ++i)
            columns << (sqlite3_column_type(AStatement, i) == SQLITE_NULL
                            ? QStringLiteral("NULL")
                            : QString::number(sqlite3_column_int64(AStatement, i)));
    else
        columns << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(ADb));
    // Comes after the columns and the error text are read, since a reset drops the row. Without it
    // the random test could not bind new values, as SQLite refuses to bind to a statement that is
    // still on a row.
    sqlite3_reset(AStatement);
    return columns.join(u' ');
}

// Compiles the expression anew on the given connection, so it is resolved to that connection's own
// like() and glob().
QString Evaluate(sqlite3* ADb, const QByteArray& AExpression) {
    const TStatement statement = Prepare(ADb, "SELECT " + AExpression);
    return Answer(ADb, statement.get());
}

// Both ends count: Roll(r, 1) is 0 or 1, and Roll(r, 19) has twenty outcomes. The standard fixes
// the numbers mt19937 gives but not how a distribution uses them, so one seed may make other pairs
// with another standard library.
int Roll(std::mt19937& ARandom, int AMost) { return std::uniform_int_distribution<int>(0, AMost)(ARandom); }

// Takes one off the size because Roll() includes its upper end. APieces must not be empty, and the
// reference returned points into it.
const QByteArray& Pick(std::mt19937& ARandom, const std::vector<QByteArray>& APieces) {
    return APieces[std::size_t(Roll(ARandom, int(APieces.size()) - 1))];
}

// Up to AMost pieces from APieces.
std::vector<QByteArray> Pieces(std::mt19937& ARandom, const std::vector<QByteArray>& APieces, int AMost) {
    // The count may be 0, so empty patterns and empty texts turn up among the random pairs.
    std::vector<QByteArray> pieces(std::size_t(Roll(ARandom, AMost)));
    for (QByteArray& piece : pieces)
        piece = Pick(ARandom, APieces);
    return pieces;
}

QByteArray Joined(const std::vector<QByteArray>& APieces) {
    // Starts from "" and not from a default QByteArray, which is null: with no pieces the result
    // must be an empty text, where Bind() would make NULL of a null one.
    QByteArray text("");
    for (const QByteArray& piece : APieces)
        text += piece;
    return text;
}

// A text made to come near a pattern of APattern's pieces, so that many pairs match: each piece
// as it stands or in the other case, a wildcard as what it may take, a set as one of its members
// or not; now and then a piece left out or one more put in.
QByteArray Near(std::mt19937& ARandom, const std::vector<QByteArray>& APattern, const std::vector<QByteArray>& AText) {
    // Not null from the start, for the same reason as in Joined(): a text whose pieces were all
    // left out is empty and not NULL.
    QByteArray text("");
    for (const QByteArray& piece : APattern) {
        // One roll of twenty decides the piece's fate: 0 drops it, 1 puts a random piece before
        // it, 2 and 3 change the case of a plain piece, and the other sixteen leave it as it is.
        const int roll = Roll(ARandom, 19);
        if (roll == 0)
            continue;
        if (roll == 1)
            text += Pick(ARandom, AText);
        // Wildcards of LIKE and GLOB are treated alike, although '*' is a plain character to LIKE
        // and '%' to GLOB. The pieces a, %, _ may become a, then xB, then 中. For a set one of a,
        // b, c, x is taken: x misses [a-c], and b misses [^b]. A lone '[' is handled as a set too.
        if (piece == "%" || piece == "*")
            for (int i = Roll(ARandom, 2); i > 0; --i)
                text += Pick(ARandom, AText);
        else if (piece == "_" || piece == "?")
            text += Pick(ARandom, AText);
        else if (piece.startsWith('['))
            text += "abcx"[Roll(ARandom, 3)];
        else
            text += roll == 2 ? piece.toUpper() : roll == 3 ? piece.toLower() : piece;
    }
    return text;
}

// Now and then NULL (a null QByteArray) instead of AText.
QByteArray OrNull(std::mt19937& ARandom, const QByteArray& AText) {
    // About one in 61 becomes NULL, often enough to meet NULL in each of the three places over
    // 40000 pairs.
    return Roll(ARandom, 60) == 0 ? QByteArray() : AText;
}

// Keeps null and empty apart: null binds NULL, empty binds ''. SQLITE_TRANSIENT makes SQLite copy
// the bytes, so AText may go away before the statement is stepped. The length is passed in bytes,
// and indexes count from 1.
void Bind(sqlite3_stmt* AStatement, int AIndex, const QByteArray& AText) {
    if (AText.isNull())
        sqlite3_bind_null(AStatement, AIndex);
    else
        sqlite3_bind_text(AStatement, AIndex, AText.constData(), int(AText.size()), SQLITE_TRANSIENT);
}

// Hex, because the random texts hold bytes that are not valid UTF-8 and would be garbled in a
// message: a% is shown as x'6125'. To ask SQLite the same again, wrap it in CAST(... AS TEXT), as
// a bare blob is answered differently.
QString Shown(const QByteArray& AText) {
    return AText.isNull() ? QStringLiteral("NULL") : QString::fromLatin1("x'" + AText.toHex() + "'");
}

} // namespace

// Both connections live as long as the test object and are shared by its rows, so a statement that
// left one of them in a bad state would disturb the rows after it.
class TestLumoDevPatterns : public QObject {
    Q_OBJECT
    TDb FOurs = Open(true);
    TDb FBuiltIn = Open(false);

private slots:
    void answersAsSqlite_data() {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<QString>("answer");
        QTest::newRow("same text") << QByteArray("'abc' LIKE 'abc'") << QStringLiteral("1");
        QTest::newRow("ASCII either case") << QByteArray("'abc' LIKE 'ABC'") << QStringLiteral("1");
        // Case is folded for ASCII letters alone, so Ä and ä stay different although B and b are
        // equal in the same text.
        QTest::newRow("other letters keep their case") << QByteArray("'ÄBC' LIKE 'äbc'") << QStringLiteral("0");
        QTest::newRow("percent at the end") << QByteArray("'abc' LIKE 'a%'") << QStringLiteral("1");
        QTest::newRow("percent at the start") << QByteArray("'abc' LIKE '%c'") << QStringLiteral("1");
        QTest::newRow("percent around") << QByteArray("'abc' LIKE '%b%'") << QStringLiteral("1");
        QTest::newRow("percent around, either case") << QByteArray("'ABC' LIKE '%b%'") << QStringLiteral("1");
        QTest::newRow("percent around, absent") << QByteArray("'abc' LIKE '%d%'") << QStringLiteral("0");
        QTest::newRow("underscore") << QByteArray("'abc' LIKE 'a_c'") << QStringLiteral("1");
        QTest::newRow("underscore needs a character") << QByteArray("'ac' LIKE 'a_c'") << QStringLiteral("0");
        QTest::newRow("underscores to the length") << QByteArray("'abc' LIKE '___'") << QStringLiteral("1");
        QTest::newRow("underscores past the length") << QByteArray("'ab' LIKE '___'") << QStringLiteral("0");
        QTest::newRow("empty both") << QByteArray("'' LIKE ''") << QStringLiteral("1");
        QTest::newRow("empty text, percent") << QByteArray("'' LIKE '%'") << QStringLiteral("1");
        QTest::newRow("empty text, underscore") << QByteArray("'' LIKE '_'") << QStringLiteral("0");
        QTest::newRow("empty pattern") << QByteArray("'a' LIKE ''") << QStringLiteral("0");
        QTest::newRow("percents only") << QByteArray("'abc' LIKE '%%%'") << QStringLiteral("1");
        // Each underscore needs a character of its own, while the percents may take nothing: three
        // underscores fit the three letters of 'abc' and fail on the two of 'ab' in the next row.
        QTest::newRow("percents and underscores") << QByteArray("'abc' LIKE '%_%_%_%'") << QStringLiteral("1");
        QTest::newRow("percents and too many underscores") << QByteArray("'ab' LIKE '%_%_%_%'") << QStringLiteral("0");
        // The percent first tries the a at the start, finds another a where b is wanted, and has
        // to move on until it has taken 'aa'.
        QTest::newRow("backtracking") << QByteArray("'aaab' LIKE '%ab'") << QStringLiteral("1");
        // Here 'ab' is found after the first a, but one a is left over and no later 'ab' follows,
        // so the answer is a miss.
        QTest::newRow("backtracking, miss") << QByteArray("'aaba' LIKE '%ab'") << QStringLiteral("0");
        // C++ halves the backslashes: SQLite sees 'a\%c' with ESCAPE '\'.
        QTest::newRow("escaped percent") << QByteArray("'a%c' LIKE 'a\\%c' ESCAPE '\\'") << QStringLiteral("1");
        QTest::newRow("escaped percent is no wildcard")
            << QByteArray("'abc' LIKE 'a\\%c' ESCAPE '\\'") << QStringLiteral("0");
        QTest::newRow("escaped underscore") << QByteArray("'a_c' LIKE 'a\\_c' ESCAPE '\\'") << QStringLiteral("1");
        QTest::newRow("escaped underscore is no wildcard")
            << QByteArray("'abc' LIKE 'a\\_c' ESCAPE '\\'") << QStringLiteral("0");
        QTest::newRow("escaped escape") << QByteArray("'a\\c' LIKE 'a\\\\c' ESCAPE '\\'") << QStringLiteral("1");
        // An escape with nothing after it cannot match, not even the text before it.
        QTest::newRow("escape at the end") << QByteArray("'a' LIKE 'a\\' ESCAPE '\\'") << QStringLiteral("0");
        QTest::newRow("escaped letter, either case")
            << QByteArray("'aB' LIKE 'a\\b' ESCAPE '\\'") << QStringLiteral("1");
        QTest::newRow("escape after percent") << QByteArray("'xa%' LIKE '%\\%' ESCAPE '\\'") << QStringLiteral("1");
        // The x is the escape and not a letter here, so the pattern ends in an escape without a
        // character and misses although the text ends in x.
        QTest::newRow("escape after percent at the end")
            << QByteArray("'ax' LIKE '%x' ESCAPE 'x'") << QStringLiteral("0");
        // The escape is looked at before the wildcards: the first percent escapes the second, and
        // 'a%%b' means the text a%b and nothing else.
        QTest::newRow("percent as escape") << QByteArray("'a%b' LIKE 'a%%b' ESCAPE '%'") << QStringLiteral("1");
        QTest::newRow("percent as escape is no wildcard")
            << QByteArray("'axb' LIKE 'a%%b' ESCAPE '%'") << QStringLiteral("0");
        QTest::newRow("underscore as escape") << QByteArray("'a_b' LIKE 'a__b' ESCAPE '_'") << QStringLiteral("1");
        QTest::newRow("underscore as escape is no wildcard")
            << QByteArray("'axb' LIKE 'a__b' ESCAPE '_'") << QStringLiteral("0");
        QTest::newRow("letter as escape") << QByteArray("'a%' LIKE '%x%' ESCAPE 'x'") << QStringLiteral("1");
        // The escape must be one character, not one byte: 中 takes three bytes in UTF-8.
        QTest::newRow("multibyte escape") << QByteArray("'a%' LIKE 'a中%' ESCAPE '中'") << QStringLiteral("1");
        // The message is compared as well as the failure, so the server's function has to use
        // SQLite's wording.
        QTest::newRow("empty escape") << QByteArray("'a' LIKE 'a' ESCAPE ''")
                                      << QStringLiteral("error: ESCAPE expression must be a single character");
        QTest::newRow("two-character escape") << QByteArray("'a' LIKE 'a' ESCAPE 'ab'")
                                              << QStringLiteral("error: ESCAPE expression must be a single character");
        // A NULL escape makes the whole answer NULL, although text and pattern are equal.
        QTest::newRow("NULL escape") << QByteArray("'a' LIKE 'a' ESCAPE NULL") << QStringLiteral("NULL");
        QTest::newRow("brackets are plain in LIKE") << QByteArray("'[a]' LIKE '[a]'") << QStringLiteral("1");
        QTest::newRow("a set is no set in LIKE") << QByteArray("'a' LIKE '[a]'") << QStringLiteral("0");
        QTest::newRow("NULL text") << QByteArray("NULL LIKE 'a'") << QStringLiteral("NULL");
        QTest::newRow("NULL pattern") << QByteArray("'a' LIKE NULL") << QStringLiteral("NULL");
        QTest::newRow("NULL glob") << QByteArray("NULL GLOB NULL") << QStringLiteral("NULL");
        // Operands that are numbers are turned into text first, so 123 is matched as '123' and, in
        // the next row, 12.5 as '12.5'.
        QTest::newRow("number text") << QByteArray("123 LIKE '1%'") << QStringLiteral("1");
        QTest::newRow("real text") << QByteArray("12.5 LIKE '%.5'") << QStringLiteral("1");
        QTest::newRow("number pattern") << QByteArray("'5' GLOB 5") << QStringLiteral("1");
        // The blob rows expect an SQLite built with SQLITE_LIKE_DOESNT_MATCH_BLOBS, where a blob
        // on either side answers 0. Without that option the bytes would be read as text, and x'61'
        // would match 'a'.
        QTest::newRow("blob text") << QByteArray("x'61' LIKE 'a'") << QStringLiteral("0");
        QTest::newRow("blob pattern") << QByteArray("'a' LIKE x'61'") << QStringLiteral("0");
        // Fixes the order of the checks: the blob is noticed before the NULL, so the answer is 0
        // and not NULL.
        QTest::newRow("blob beside NULL") << QByteArray("NULL LIKE x'61'") << QStringLiteral("0");
        QTest::newRow("blob glob") << QByteArray("x'61' GLOB '*'") << QStringLiteral("0");
        // Text and pattern are read up to the first NUL, so 'a', NUL, 'b' counts as 'a' on either
        // side.
        QTest::newRow("NUL ends the text") << QByteArray("('a' || char(0) || 'b') LIKE 'a'") << QStringLiteral("1");
        QTest::newRow("NUL ends the pattern") << QByteArray("'a' LIKE ('a' || char(0) || 'b')") << QStringLiteral("1");
        QTest::newRow("multibyte prefix") << QByteArray("'中文' LIKE '中%'") << QStringLiteral("1");
        QTest::newRow("underscore takes a multibyte character")
            << QByteArray("'中文' LIKE '_文'") << QStringLiteral("1");
        QTest::newRow("underscores count characters") << QByteArray("'中文' LIKE '__'") << QStringLiteral("1");
        QTest::newRow("underscores count characters, miss") << QByteArray("'中文' LIKE '___'") << QStringLiteral("0");
        QTest::newRow("multibyte after percent") << QByteArray("'華南區' LIKE '%南%'") << QStringLiteral("1");
        QTest::newRow("accented letters keep their case") << QByteArray("'é' LIKE 'É'") << QStringLiteral("0");
        QTest::newRow("four-byte character") << QByteArray("'😀x' LIKE '_x'") << QStringLiteral("1");
        // A lead byte with nothing after it still reads as one character; the reader must not run
        // past the end looking for the rest.
        QTest::newRow("stray lead byte") << QByteArray("CAST(x'C3' AS TEXT) LIKE '_'") << QStringLiteral("1");
        QTest::newRow("stray continuation byte") << QByteArray("CAST(x'80' AS TEXT) LIKE '_'") << QStringLiteral("1");
        // E4 B8 are the first two of the three bytes of 中; cut short, they still count as a single
        // character.
        QTest::newRow("cut three-byte character")
            << QByteArray("CAST(x'E4B8' AS TEXT) LIKE '_'") << QStringLiteral("1");
        QTest::newRow("stray byte between letters")
            << QByteArray("CAST(x'61FF62' AS TEXT) GLOB 'a?b'") << QStringLiteral("1");
        // || binds tighter than LIKE, so the pattern is the bytes of %, C3 and b. The percent
        // takes a, and the stray C3 equals the stray C3, since b is no continuation byte that it
        // could draw in.
        QTest::newRow("malformed matches malformed")
            << QByteArray("CAST(x'61C362' AS TEXT) LIKE CAST(x'25C3' AS TEXT) || 'b'") << QStringLiteral("1");
        QTest::newRow("stray continuation byte after percent")
            << QByteArray("CAST(x'6180' AS TEXT) LIKE CAST(x'2580' AS TEXT)") << QStringLiteral("1");
        // FF draws the following 80 into its own character, so no character begins at 80 and the
        // percent cannot stop there. In the row before, 80 follows a plain a and stands alone.
        QTest::newRow("continuation byte after percent is no byte of a character")
            << QByteArray("CAST(x'61FF80' AS TEXT) LIKE CAST(x'2580' AS TEXT)") << QStringLiteral("0");
        // ED A0 80 would be the surrogate U+D800, which is read as U+FFFD, the very character EF
        // BF BD encodes.
        QTest::newRow("surrogate reads as replacement")
            << QByteArray("CAST(x'EDA080' AS TEXT) GLOB CAST(x'EFBFBD' AS TEXT)") << QStringLiteral("1");
        QTest::newRow("glob prefix") << QByteArray("'abc' GLOB 'a*'") << QStringLiteral("1");
        QTest::newRow("glob keeps case") << QByteArray("'ABC' GLOB 'a*'") << QStringLiteral("0");
        QTest::newRow("glob question mark") << QByteArray("'abc' GLOB 'a?c'") << QStringLiteral("1");
        QTest::newRow("glob percent and underscore are plain") << QByteArray("'%_' GLOB '%_'") << QStringLiteral("1");
        QTest::newRow("glob percent is no wildcard") << QByteArray("'ab' GLOB '%_'") << QStringLiteral("0");
        QTest::newRow("set") << QByteArray("'abc' GLOB '[abc]bc'") << QStringLiteral("1");
        QTest::newRow("set, miss") << QByteArray("'xbc' GLOB '[abc]bc'") << QStringLiteral("0");
        QTest::newRow("negated set") << QByteArray("'xbc' GLOB '[^abc]bc'") << QStringLiteral("1");
        QTest::newRow("negated set, miss") << QByteArray("'abc' GLOB '[^abc]bc'") << QStringLiteral("0");
        QTest::newRow("range") << QByteArray("'b' GLOB '[a-c]'") << QStringLiteral("1");
        QTest::newRow("range start") << QByteArray("'a' GLOB '[a-c]'") << QStringLiteral("1");
        QTest::newRow("range end") << QByteArray("'c' GLOB '[a-c]'") << QStringLiteral("1");
        QTest::newRow("range, miss") << QByteArray("'d' GLOB '[a-c]'") << QStringLiteral("0");
        // A range takes characters from its start up to its end, and none lies at or after c and
        // at or before a as well.
        QTest::newRow("backward range") << QByteArray("'b' GLOB '[c-a]'") << QStringLiteral("0");
        // A dash just before the closing bracket, or first in the set as two rows below, has no
        // range to form and stands for itself.
        QTest::newRow("dash last") << QByteArray("'-' GLOB '[a-]'") << QStringLiteral("1");
        QTest::newRow("dash last, letter") << QByteArray("'a' GLOB '[a-]'") << QStringLiteral("1");
        QTest::newRow("dash first") << QByteArray("'-' GLOB '[-a]'") << QStringLiteral("1");
        QTest::newRow("two ranges") << QByteArray("'5' GLOB '[a-c0-9]'") << QStringLiteral("1");
        QTest::newRow("range then dash") << QByteArray("'-' GLOB '[a-c-]'") << QStringLiteral("1");
        // A ']' straight after '[' or '[^' is a member of the set and does not close it; the next
        // one does.
        QTest::newRow("bracket first") << QByteArray("']' GLOB '[]]'") << QStringLiteral("1");
        QTest::newRow("bracket first, negated") << QByteArray("']' GLOB '[^]]'") << QStringLiteral("0");
        QTest::newRow("bracket first, negated, other") << QByteArray("'a' GLOB '[^]]'") << QStringLiteral("1");
        QTest::newRow("bracket then caret") << QByteArray("'^' GLOB '[]^]'") << QStringLiteral("1");
        // By the same rule the ']' after the caret is a member, which leaves the set unclosed, and
        // an unclosed set matches nothing. '[]' below fails in the same way.
        QTest::newRow("caret alone") << QByteArray("'x' GLOB '[^]'") << QStringLiteral("0");
        QTest::newRow("unclosed set") << QByteArray("'a' GLOB '[a'") << QStringLiteral("0");
        QTest::newRow("empty set") << QByteArray("'a' GLOB '[]'") << QStringLiteral("0");
        QTest::newRow("open bracket in a set") << QByteArray("'[' GLOB '[[]'") << QStringLiteral("1");
        QTest::newRow("star in a set") << QByteArray("'a*' GLOB 'a[*]'") << QStringLiteral("1");
        QTest::newRow("star in a set is plain") << QByteArray("'ab' GLOB 'a[*]'") << QStringLiteral("0");
        QTest::newRow("question mark in a set") << QByteArray("'?' GLOB '[?]'") << QStringLiteral("1");
        // Ranges compare code points: 中 is U+4E2D and lies between 一, U+4E00, and 龥, U+9FA5, while
        // a, U+0061, is far below.
        QTest::newRow("multibyte range") << QByteArray("'中' GLOB '[一-龥]'") << QStringLiteral("1");
        QTest::newRow("multibyte range, miss") << QByteArray("'a' GLOB '[一-龥]'") << QStringLiteral("0");
        // After a star a set gives no single character to search for, so the set has to be tried
        // at each position: the star takes xyz, the set a, and bc is left for the rest.
        QTest::newRow("set after star") << QByteArray("'xyzabc' GLOB '*[a-c]bc'") << QStringLiteral("1");
        QTest::newRow("negated set after star") << QByteArray("'abc' GLOB '*[^a]'") << QStringLiteral("1");
        QTest::newRow("set after star, miss") << QByteArray("'xyz' GLOB '*[a-c]'") << QStringLiteral("0");
        QTest::newRow("set needs a character") << QByteArray("'' GLOB '[a]'") << QStringLiteral("0");
        QTest::newRow("question marks after star") << QByteArray("'abc' GLOB '*?\?'") << QStringLiteral("1");
        QTest::newRow("question marks after star, too many") << QByteArray("'ab' GLOB '*?\?\?'") << QStringLiteral("0");
        // hex() of 600 zero bytes gives 1200 characters '0', cut here to exactly 1000. That is
        // still allowed and merely misses the one-character text; the next row, with 1001, is an
        // error.
        QTest::newRow("pattern at the bound")
            << QByteArray("'0' LIKE substr(hex(zeroblob(600)), 1, 1000)") << QStringLiteral("0");
        QTest::newRow("pattern past the bound") << QByteArray("'0' LIKE substr(hex(zeroblob(600)), 1, 1001)")
                                                << QStringLiteral("error: LIKE or GLOB pattern too complex");
        QTest::newRow("glob pattern past the bound") << QByteArray("'0' GLOB substr(hex(zeroblob(600)), 1, 1001)")
                                                     << QStringLiteral("error: LIKE or GLOB pattern too complex");
    }
    void answersAsSqlite() {
        QFETCH(QByteArray, expression);
        QFETCH(QString, answer);
        // SQLite's own answer is checked first, so a wrong expectation, or an SQLite that behaves
        // otherwise, is told apart from a fault in the server's functions.
        QCOMPARE(Evaluate(FBuiltIn.get(), expression), answer);
        QCOMPARE(Evaluate(FOurs.get(), expression), answer);
    }

    void randomPatternsAnswerAsSqlite() {
        // Whole sets and pairs such as a% are listed as pieces because single characters would
        // seldom line up into them. The three odd bytes make malformed UTF-8, though C3 followed
        // by 80 happens to join into a valid character.
        const std::vector<QByteArray> patternPieces = {"a", "b",  "A",  "B",     "x",    "%",    "_",    "*",
                                                       "?", "[",  "]",  "^",     "-",    "\\",   "中",   "é",
                                                       "É", "a%", "%b", "[a-c]", "[^b]", "\xC3", "\x80", "\xFF"};
        const std::vector<QByteArray> textPieces = {"a", "b", "A", "B",  "x",  "%", "_", "*",    "?",    "[",
                                                    "]", "^", "-", "\\", "中", "é", "É", "\xC3", "\x80", "\xFF"};
        // Single characters throughout, so ESCAPE raises no error here. Several are wildcards or
        // letters that the patterns also use, which tests that the escape takes precedence.
        const std::vector<QByteArray> escapes = {"\\", "%", "_", "a", "x", "中", "[", "^"};
        // One row answers the three forms at once: LIKE, LIKE with ESCAPE, and GLOB. Numbered
        // parameters let one bound pattern and text serve all of them.
        const QByteArray sql = "SELECT ?2 LIKE ?1, ?2 LIKE ?1 ESCAPE ?3, ?2 GLOB ?1";
        const TStatement ours = Prepare(FOurs.get(), sql);
        const TStatement builtIn = Prepare(FBuiltIn.get(), sql);
        std::mt19937 random(20260105);
        int differ = 0;
        int matched = 0; // pairs matched in some dialect: the texts must give matches, not misses only
        QString first;
        for (int pair = 0; pair < kRandomPairs; ++pair) {
            const std::vector<QByteArray> pieces = Pieces(random, patternPieces, 8);
            const QByteArray pattern = OrNull(random, Joined(pieces));
            // Half the texts are random pieces and half are built from the pattern by Near();
            // random ones alone would mostly miss and leave the matching paths little tried.
            const QByteArray text = OrNull(random, Roll(random, 1) == 0 ? Joined(Pieces(random, textPieces, 10))
                                                                        : Near(random, pieces, textPieces));
            const QByteArray escape = OrNull(random, Pick(random, escapes));
            for (sqlite3_stmt* statement : {ours.get(), builtIn.get()}) {
                Bind(statement, 1, pattern);
                Bind(statement, 2, text);
                Bind(statement, 3, escape);
            }
            const QString expected = Answer(FBuiltIn.get(), builtIn.get());
            const QString got = Answer(FOurs.get(), ours.get());
            // The answer looks like "0 NULL 1", so a '1' anywhere means that one of the three
            // forms matched; a pair counts once however many did.
            matched += expected.contains(u'1') ? 1 : 0;
            // Differences are counted to the end, but the first alone is described, as differ is
            // still 0 only then.
            if (got != expected && differ++ == 0)
                first = QStringLiteral("pattern %1, text %2, escape %3: %4 instead of %5")
                            .arg(Shown(pattern), Shown(text), Shown(escape), got, expected);
        }
        QVERIFY2(differ == 0,
                 qPrintable(QStringLiteral("%1 of %2 differ, first %3").arg(differ).arg(kRandomPairs).arg(first)));
        QVERIFY2(matched > kRandomPairs / 4, qPrintable(QStringLiteral("only %1 matched").arg(matched)));
    }

    // A match that would take seconds over a long text stops once the clock's bound has passed:
    // the statement fails as interrupted, the clock says it fired, and the connection answers the
    // next statement.
    void aLongMatchStopsAtTheClock_data() {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QByteArray>("pattern");
        // 990 letters with the wildcard, the escape and the last letter come to 993 bytes at most,
        // so the pattern stays under the bound of 1000 and is not refused before the matching
        // begins.
        const QByteArray letters = QByteArray(990, 'a');
        QTest::newRow("LIKE") << QByteArray("SELECT ?1 LIKE ?2") << "%" + letters + "b";
        QTest::newRow("LIKE ESCAPE") << QByteArray("SELECT ?1 LIKE ?2 ESCAPE '\\'") << "%" + letters + "\\b";
        QTest::newRow("GLOB") << QByteArray("SELECT ?1 GLOB ?2") << "*" + letters + "b";
        // 330 sets of three bytes fill the same 990 bytes, so the loop that reads sets has to heed
        // the clock too.
        QTest::newRow("GLOB with sets") << QByteArray("SELECT ?1 GLOB ?2")
                                        << "*" + QByteArray("[a]").repeated(330) + "b";
    }
    void aLongMatchStopsAtTheClock() {
        QFETCH(QByteArray, sql);
        QFETCH(QByteArray, pattern);
        // The text holds no b, so each start matches the long run of a and fails at its very end,
        // and then the wildcard moves on by one.
        const QByteArray text(4 * 1000 * 1000, 'a'); // 4e9 steps at the least: seconds on any machine
        const TStatement statement = Prepare(FOurs.get(), sql);
        QVERIFY(statement);
        Bind(statement.get(), 1, text);
        Bind(statement.get(), 2, pattern);
        {
            // SQLite looks for an interrupt between the steps of its program and not inside a
            // function, and this match is a single function call. The functions themselves
            // therefore have to ask the clock while they match.
            TLumoDevStatementClock clock(FOurs.get(), 50);
            QCOMPARE(clock.Step(statement.get()), SQLITE_INTERRUPT);
            QVERIFY(clock.Fired());
        }
        // The clock must have withdrawn itself when its block ended; otherwise a later match could
        // ask a clock that no longer exists.
        QVERIFY(TLumoDevStatementClock::Running() == nullptr);
        const TStatement next = Prepare(FOurs.get(), "SELECT 'abc' LIKE 'A%', 'abc' GLOB '*c'");
        // A bound of an hour, beside the 50 above, cannot pass during two short matches, so a stop
        // here would be one left over from the first clock.
        TLumoDevStatementClock clock(FOurs.get(), 60 * 60 * 1000);
        QCOMPARE(clock.Step(next.get()), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(next.get(), 0), 1);
        QCOMPARE(sqlite3_column_int(next.get(), 1), 1);
        QVERIFY(!clock.Fired());
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLumoDevPatterns)
#include "tst_LumoDevPatterns.moc"
