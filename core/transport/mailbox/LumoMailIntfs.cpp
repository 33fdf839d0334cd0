/*
 * Packs lists of process states and mail ids into single text fields and unpacks them again.
 * States are split plainly at commas, while ids are quoted where needed, so SaveMailIds gives back
 * the list LoadMailIds was given, empty ids included.
 */
#include "core/transport/mailbox/LumoMailIntfs.h"

namespace LumoDataIntfsNew {

void TLumoGetMailInfomationRequest::LoadProcessStateList(const QStringList& AStates) {
    QString text;
    for (const QString& state : AStates)
        text += state + u',';
    SetProcessStateList(text);
}

void TLumoGetMailInfomationRequest::SaveProcessStateList(QStringList& AStates) const {
    // Skipping empty parts drops the one after the final comma: "0,2," gives "0" and "2".
    AStates = ProcessStateList().split(u',', Qt::SkipEmptyParts);
}

namespace {

// A delimited-text item needs quotes when it holds a blank or a control character, the quote
// or the delimiter.
bool NeedsQuotes(const QString& AItem) {
    for (const QChar c : AItem) {
        if (c.unicode() <= u' ' || c == u'"' || c == u',')
            return true;
    }
    return false;
}

} // namespace

void TLumoDeleteMailByIdsRequest::LoadMailIds(const QStringList& AIds) {
    // A lone empty id must be written as two quotes, since joining would give an empty text, the
    // same as for an empty list.
    if (AIds.size() == 1 && AIds.constFirst().isEmpty()) {
        SetIds(QStringLiteral("\"\""));
        return;
    }
    QStringList items;
    items.reserve(AIds.size());
    for (const QString& id : AIds) {
        if (NeedsQuotes(id))
            items.append(u'"' + QString(id).replace(u'"', QStringLiteral("\"\"")) + u'"');
        else
            items.append(id);
    }
    SetIds(items.join(u','));
}

void TLumoDeleteMailByIdsRequest::SaveMailIds(QStringList& AIds) const {
    AIds.clear();
    const QString& text = Ids();
    qsizetype i = 0;
    while (i < text.size()) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == u'"') {
                    // A doubled quote stands for one quote in the item; a single one ends the
                    // quoted part.
                    if (i + 1 < text.size() && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Text between the closing quote and the next comma is added to the item, so "a"b
            // gives ab.
            while (i < text.size() && text[i] != u',')
                item += text[i++];
        } else {
            while (i < text.size() && text[i] != u',')
                item += text[i++];
        }
        AIds.append(item);
        if (i < text.size() && text[i] == u',') {
            ++i;
            // A comma at the very end means one more, empty id: "a," gives "a" and an empty item.
            // The loop would stop without adding it.
            if (i == text.size())
                AIds.append(QString());
        }
    }
}

} // namespace LumoDataIntfsNew
