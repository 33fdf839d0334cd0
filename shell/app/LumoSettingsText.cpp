#include "shell/app/LumoSettingsText.h"

QStringList SplitLumoSettingsText(const QString& text) {
    QStringList items;
    // The text ends at a NUL character, as the host's C string does; past it the loop below
    // would find neither a separator nor an item and never advance.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const qsizetype n = nul < 0 ? text.size() : nul;
    qsizetype i = 0;
    auto blank = [&](qsizetype at) { return at < n && text.at(at).unicode() >= 1 && text.at(at).unicode() <= ' '; };
    while (blank(i)) // leading blanks start no item
        ++i;
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            const qsizetype start = i;
            while (i < n && text.at(i).unicode() > ' ' && text.at(i) != QLatin1Char(';'))
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        while (blank(i))
            ++i;
        if (i < n && text.at(i) == QLatin1Char(';')) {
            if (i + 1 == n)
                items << QString();
            do
                ++i;
            while (blank(i));
        }
    }
    return items;
}
