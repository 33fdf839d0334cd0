/*
 * Moves products between lists through one shared object that keeps a remembered copy.
 * LoadProducts replaces that copy from the ticked rows, expands ticked packages into members and
 * then writes the result to the clipboard as text. MergeProducts works from the remembered copy
 * alone, skips products already present and adds the others to table and list alike. A paste
 * leaves the copy as it was, so it can be repeated on another list.
 */
#include "modules/pickers/product/ProductSessionManager.h"

#include "core/util/OrvidHashUtils.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/pickers/product/LumoProductList.h"
#include "modules/pickers/product/LumoProductTable.h"
#include "platform/memtable/MemTableEh.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>
#include <mutex>

using namespace LumoProductTable;

namespace {

std::mutex gInstanceLock;
std::unique_ptr<TProductSessionManager> gInstance;

} // namespace

// The first call creates the object, and gInstance keeps owning it, so callers must not delete it.
// The lock covers only creation and lookup, not calls made through the returned pointer.
TProductSessionManager* TProductSessionManager::Instance() {
    std::lock_guard guard(gInstanceLock);
    if (!gInstance)
        gInstance.reset(new TProductSessionManager());
    return gInstance.get();
}

QString TProductSessionManager::ClipboardText(const QList<TLumoProductInfo>& AProductInfos) {
    QString text;
    for (const TLumoProductInfo& product : AProductInfos) {
        if (product.IsGroup)
            continue;
        text += ProductTypeNames()[int(product.ProductType)] + QLatin1Char('\t') + QString::number(product.ProductId) +
                QLatin1Char('\t') + product.ProductName + QStringLiteral("\r\n");
    }
    return text;
}

void TProductSessionManager::LoadProducts(const platform::TMemTableEh& AMemTable,
                                          const QList<TLumoProductInfo>& AProductInfos) {
    // Each copy starts afresh, so copying with no row ticked leaves nothing to paste.
    FProductInfos.clear();
    const int selected = AMemTable.FieldByName(fSelected);
    for (int row = 0; row < AMemTable.RecordCount(); ++row) {
        if (!AMemTable.AsBoolean(row, selected))
            continue;
        TLumoProductInfo entry;
        entry.ID = int(AMemTable.AsInteger(row, fId));
        entry.ProductId = int(AMemTable.AsInteger(row, fProductId));
        entry.ProductType = TLumoProductType(AMemTable.AsInteger(row, fProductType));
        entry.ProductName = AMemTable.AsString(row, fProductName);
        entry.ProductCode = AMemTable.AsString(row, fProductCode);
        entry.IsGroup = AMemTable.AsBoolean(row, AMemTable.FieldByName(fIsGroup));
        entry.ParentCode = AMemTable.AsString(row, fParentCode);
        FProductInfos.append(entry);
    }
    // The bound is taken before members are appended, so they are not expanded in turn: three
    // ticked rows with one package of two members grow the list to five, yet the loop stops after
    // index 2.
    const int ticked = int(FProductInfos.size());
    for (int i = 0; i < ticked; ++i) {
        if (!FProductInfos.at(i).IsGroup)
            continue;
        // Holds its own copy of the code because append may reallocate the list. The second
        // comparison below leaves out an entry that names itself as parent.
        const QString package = FProductInfos.at(i).ProductCode;
        for (const TLumoProductInfo& member : AProductInfos)
            if (member.ParentCode.compare(package, Qt::CaseInsensitive) == 0 &&
                member.ProductCode.compare(package, Qt::CaseInsensitive) != 0)
                FProductInfos.append(member);
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(ClipboardText(FProductInfos));
}

void TProductSessionManager::MergeProducts(platform::TMemTableEh& AMemTable, QList<TLumoProductInfo>& AProductInfos,
                                           int AUserCount, platform::TDateTime ATrialStartDate,
                                           platform::TDateTime ATrialEndDate, bool& AChanged, int AFloatCount) {
    AChanged = false;
    if (FProductInfos.isEmpty())
        return;
    // The hash points into this list rather than AProductInfos, whose storage can move when
    // products are appended below.
    const QList<TLumoProductInfo> existing = AProductInfos;
    TStrKeyObjHash<const TLumoProductInfo> keys(257, false);
    for (const TLumoProductInfo& entry : existing) {
        const QString key = LumoProductList::ProductKey(entry);
        if (!keys.HasNode(key))
            keys.Add(key, &entry);
    }
    // A member of two copied packages is remembered twice; what this paste appends counts as
    // present too, so it is pasted once and the overlap is reported.
    for (const TLumoProductInfo& remembered : std::as_const(FProductInfos)) {
        const QString key = LumoProductList::ProductKey(remembered);
        if (keys.HasNode(key)) {
            AChanged = true;
            continue;
        }
        keys.Add(key, &remembered);
        // The pasted values go into a copy, so the remembered entry stays unchanged for the next
        // paste.
        TLumoProductInfo entry = remembered;
        entry.UserCount = AUserCount;
        entry.TrialStartDate = ATrialStartDate;
        entry.TrialEndDate = ATrialEndDate;
        entry.FloatCount = AFloatCount;
        AppendChosenRow(AMemTable, entry, false);
        AProductInfos.append(entry);
    }
}
