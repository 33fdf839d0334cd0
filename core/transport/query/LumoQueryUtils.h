#pragma once

#include "platform/memtable/MemTableEh.h"
#include "platform/rtl/DateTime.h"

#include <QString>

// Building blocks of the condition texts that query frames send to the server. A condition is
// an expression in the server's SQL dialect, so anything the user typed may enter it only as a
// literal: text through EscapeLiteral/QuoteLiteral, numbers only after the strict integer test.
// Column names, operators and templates are program constants.
namespace LumoQueryUtils {

// Doubles every single quote and every backslash, so the text can stand between single quotes
// without ending the literal. This is the one escaping routine for typed text.
QString EscapeLiteral(const QString& AText);
// The text as a complete literal: "'" + EscapeLiteral(AText) + "'".
QString QuoteLiteral(const QString& AText);
// AField + " like '%text%'", the text escaped: the frames' contains-match.
QString LikeCondition(const QString& AField, const QString& AText);
// Replaces every APlaceholder of a template (which sits inside a quoted literal of that
// template) by the escaped value.
void ReplaceLiteralInPlace(QString& ATemplate, const QString& APlaceholder, const QString& AValue);

// Empties the table and drops its storage at once; the fields stay, views see one reset.
void ClearMemTable(platform::TMemTableEh& ATable);

// "A and B" when both are set, else whichever is set, else empty.
QString AndCondition(const QString& A, const QString& B);
// The date part as "yyyy-mm-dd".
QString FormatQueryDate(platform::TDateTime ADate);
// Replaces every occurrence, case-sensitively, in place.
void ReplaceInPlace(QString& AText, const QString& AOld, const QString& ANew);

// True for "0" or ASCII digits without a leading zero, within the signed 32-bit range;
// signs, blanks, other notations and other digit scripts fail. N is set only on success.
bool TryStrToIntStrict(const QString& S, qint32& N);
bool IsStrictInteger(const QString& S);

// Turns a typed list of numbers and ranges ("5-7, 3，1") into one condition on AField, e.g.
// "(id in (1,3) or  id between 5 and 7 )"; items that are not numbers or ranges are dropped,
// and a text of dropped items only gives the empty text.
QString BuildNumberListCondition(const QString& AText, const QString& AField);

} // namespace LumoQueryUtils
