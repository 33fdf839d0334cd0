#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>

namespace platform {
class TMemTableEh;
}

// Carries a product list from one product list to another within the running client: a copy
// remembers the ticked products of a picker or product view (and puts a text list of them on the
// clipboard for use outside the client); a paste appends them to another picker's chosen list.
// The clipboard is never read back. One instance per process, used from the UI thread.
class TProductSessionManager {
public:
    static TProductSessionManager* Instance();

    // Remembers the ticked rows ("selected") of a chosen-products table, with the members of
    // ticked packages taken as whole copies from AProductInfos, and puts one line per product that
    // is not a package on the clipboard: type name, tab, product id, tab, name, CR LF.
    void LoadProducts(const platform::TMemTableEh& AMemTable, const QList<TLumoProductInfo>& AProductInfos);
    // Appends the remembered products that AProductInfos lacks (by ProductKey) to the table and to
    // the list, with the given user count, dates and float count; AChanged tells that one or more
    // were skipped. Nothing happens before the first copy.
    void MergeProducts(platform::TMemTableEh& AMemTable, QList<TLumoProductInfo>& AProductInfos, int AUserCount,
                       platform::TDateTime ATrialStartDate, platform::TDateTime ATrialEndDate, bool& AChanged,
                       int AFloatCount);

    // The list remembered by the last copy.
    const QList<TLumoProductInfo>& ProductInfos() const { return FProductInfos; }
    // The clipboard text of a list.
    static QString ClipboardText(const QList<TLumoProductInfo>& AProductInfos);

private:
    TProductSessionManager() = default;

    QList<TLumoProductInfo> FProductInfos;
};
