#include "core/transport/query/LumoQueryUtils.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace LumoQueryUtils {

QString EscapeLiteral(const QString& AText) {
    QString result;
    result.reserve(AText.size() + 8);
    for (const QChar c : AText) {
        if (c == u'\'' || c == u'\\')
            result += c;
        result += c;
    }
    return result;
}

QString QuoteLiteral(const QString& AText) { return u'\'' + EscapeLiteral(AText) + u'\''; }

QString LikeCondition(const QString& AField, const QString& AText) {
    return AField + QStringLiteral(" like '%") + EscapeLiteral(AText) + QStringLiteral("%'");
}

void ReplaceLiteralInPlace(QString& ATemplate, const QString& APlaceholder, const QString& AValue) {
    ReplaceInPlace(ATemplate, APlaceholder, EscapeLiteral(AValue));
}

void ClearMemTable(platform::TMemTableEh& ATable) {
    // Dropping the storage at once: deleting row by row costs time in the row count and, before
    // the table compacts, keeps every deleted cell. EmptyTable is itself one reset for views.
    ATable.EmptyTable();
}

QString AndCondition(const QString& A, const QString& B) {
    if (!A.isEmpty() && !B.isEmpty())
        return QStringLiteral("%1 and %2").arg(A, B);
    return A.isEmpty() ? B : A;
}

QString FormatQueryDate(platform::TDateTime ADate) { return ADate.Format(QStringLiteral("yyyy-mm-dd")); }

void ReplaceInPlace(QString& AText, const QString& AOld, const QString& ANew) {
    if (!AOld.isEmpty())
        AText.replace(AOld, ANew, Qt::CaseSensitive);
}

bool TryStrToIntStrict(const QString& S, qint32& N) {
    if (S.isEmpty() || (S.size() > 1 && S.front() == u'0'))
        return false;
    qint64 value = 0;
    for (const QChar c : S) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<qint32>::max())
            return false;
    }
    N = static_cast<qint32>(value);
    return true;
}

bool IsStrictInteger(const QString& S) {
    qint32 ignored = 0;
    return TryStrToIntStrict(S, ignored);
}

namespace {

QString OrCondition(const QString& ALeft, const QString& ARight) {
    if (ALeft.isEmpty())
        return ARight;
    return QStringLiteral("%1 or %2").arg(ALeft, ARight);
}

// The condition of one item that is not a plain number: a range, a single end of a broken
// range, or nothing.
QString RangeItemCondition(const QString& AItem, const QString& AField) {
    const qsizetype dash = AItem.indexOf(u'-');
    if (dash < 0)
        return {};
    qint32 low = 0;
    qint32 high = 0;
    const bool hasLow = TryStrToIntStrict(AItem.left(dash), low);
    const bool hasHigh = TryStrToIntStrict(AItem.mid(dash + 1), high);
    // Bounds stay in the order typed: a reversed range is the server's to interpret.
    if (hasLow && hasHigh)
        return QStringLiteral(" %1 between %2 and %3 ").arg(AField).arg(low).arg(high);
    if (hasHigh)
        return QStringLiteral("%1 in (%2)").arg(AField).arg(high);
    if (hasLow)
        return QStringLiteral("%1 in (%2)").arg(AField).arg(low);
    return {};
}

} // namespace

QString BuildNumberListCondition(const QString& AText, const QString& AField) {
    if (AText.isEmpty())
        return {};
    QString text = AText;
    text.remove(u' ');
    text.replace(QStringLiteral("，"), QStringLiteral(","));
    text.replace(QStringLiteral("；"), QStringLiteral(","));
    text.replace(u';', u',');
    text.replace(u',', u'\n');
    text = text.trimmed();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QStringList items = text.split(u'\n');

    QStringList numbers;
    QString ranges;
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const QString& item = items.at(i);
        if (item.isEmpty())
            continue;
        if (IsStrictInteger(item)) {
            numbers.append(item);
            continue;
        }
        const QString range = RangeItemCondition(item, AField);
        if (!range.isEmpty())
            ranges = OrCondition(ranges, range);
    }

    // Every entry is plain ASCII digits, so text order is the same in every locale.
    std::stable_sort(numbers.begin(), numbers.end());
    QString result;
    if (!numbers.isEmpty())
        result = QStringLiteral("%1 in (%2)").arg(AField, numbers.join(u','));
    if (!ranges.isEmpty())
        result = OrCondition(result, ranges);
    return result.isEmpty() ? result : u'(' + result + u')';
}

} // namespace LumoQueryUtils
