#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

struct sqlite3_stmt;

// A statement's rows as JSON object texts, as the JSON library writes them: the keys are the
// column names, text has its quotes, backslashes and control characters escaped and is otherwise
// as it is. A row takes room for its longest text once and is then written through a pointer, so
// a reply of many rows costs little beside the rows' own bytes.
class TLumoDevRowText {
public:
    explicit TLumoDevRowText(sqlite3_stmt* AStatement);
    // The statement's current row, after AOut's bytes.
    void Append(QByteArray& AOut);
    // The JSON string of AText's ABytes bytes at AOut, which has room for 6 * ABytes + 2; its end.
    static char* WriteString(char* AOut, const char* AText, qsizetype ABytes);

private:
    struct TValue {
        int Type = 0;
        const char* Text = nullptr;
        qsizetype Bytes = 0;
        long long Integer = 0;
        double Float = 0;
    };

    sqlite3_stmt* FStatement;
    QByteArray FKeys;            // each column's '"name":', the second on with a comma before it
    QList<qsizetype> FKeyStart;  // where each one starts in FKeys, and FKeys' size last
    std::vector<TValue> FValues; // the current row's, kept for the next
};
