/*
 * Keeps drawing resources shared by content. A description is looked up by hash and bytes in a
 * linked list, and each use adds a reference; when the last one goes, the entry is unlinked under
 * the lock and its handle freed afterwards. Objects switch entries through one swap routine that
 * reports the change before releasing the old entry. Pattern brushes are cached more simply, per
 * style and without reference counts, until the whole list is freed.
 */
#include "shell/mainwindow/GraphicsExResources.h"

#include <cstring>

void TGraphicsObject::Changed() {
    if (OnChange)
        OnChange(this);
}

TResourceManager::TResourceManager(quint16 AResDataSize, THandleDeleter ADeleter)
    : FResDataSize(AResDataSize), FDeleter(std::move(ADeleter)) {}

// Frees the remaining entries whatever their reference counts and takes no lock, so nothing may
// still use the manager or its entries.
TResourceManager::~TResourceManager() {
    while (FResList) {
        TExtResource* next = FResList->Next;
        if (FResList->Handle != 0 && FDeleter)
            FDeleter(FResList->Handle);
        delete FResList;
        FResList = next;
    }
}

quint16 TResourceManager::HashResData(const void* AResData, int ASize) {
    quint16 hash = 0;
    const auto* bytes = static_cast<const uchar*>(AResData);
    for (int i = 0; i < ASize; ++i) {
        // The cast keeps the rotation within 16 bits. Bytes 1 and 2 give 1, then 32 xor 2 = 34.
        hash = quint16((hash << 5) | (hash >> 11));
        hash ^= bytes[i];
    }
    return hash;
}

// AResData must point to at least FResDataSize readable bytes; they are copied, so the caller
// keeps its buffer.
TExtResource* TResourceManager::AllocResource(const void* AResData) {
    const QByteArray data(static_cast<const char*>(AResData), FResDataSize);
    const quint16 hash = HashResData(AResData, FResDataSize);
    // The mutex is not recursive: a caller that holds Lock() must not call this, FreeResource or
    // Count.
    std::lock_guard<std::mutex> guard(FLock);
    TExtResource* entry = FResList;
    // The hash only rules out mismatches quickly; equal hashes still need equal bytes.
    while (entry && (entry->HashCode != hash || entry->Data != data))
        entry = entry->Next;
    if (!entry) {
        entry = new TExtResource;
        entry->Next = FResList;
        entry->HashCode = hash;
        entry->Data = data;
        // A description shorter than four bytes keeps handle 0, which the deleter is never called
        // for.
        if (FResDataSize >= sizeof(quint32))
            std::memcpy(&entry->Handle, data.constData(), sizeof(quint32));
        FResList = entry;
    }
    ++entry->RefCount;
    return entry;
}

void TResourceManager::FreeResource(TExtResource* AResource) {
    if (!AResource)
        return;
    bool unlinked = false;
    {
        // Counting down and unlinking share one lock, so AllocResource cannot hand out an entry
        // whose count has just reached zero.
        std::lock_guard<std::mutex> guard(FLock);
        if (--AResource->RefCount > 0)
            return;
        // link addresses the pointer that leads to the entry, so the head of the list needs no
        // special case.
        for (TExtResource** link = &FResList; *link; link = &(*link)->Next) {
            if (*link == AResource) {
                *link = AResource->Next;
                unlinked = true;
                break;
            }
        }
    }
    if (!unlinked)
        return;
    // The handle goes outside the lock.
    if (AResource->Handle != 0 && FDeleter)
        FDeleter(AResource->Handle);
    delete AResource;
}

// Takes over a reference the caller has already added. The old entry is released last, so it still
// exists while OnChange runs. If both are the same entry, this release only undoes the added
// reference (1, 2, 1) and no change is reported.
void TResourceManager::SwapResource(TGraphicsObject& AGraphicsObject, TExtResource* AResource) {
    TExtResource* old = AGraphicsObject.FResource;
    AGraphicsObject.FResource = AResource;
    if (AResource != old)
        AGraphicsObject.Changed();
    FreeResource(old);
}

void TResourceManager::ChangeResource(TGraphicsObject& AGraphicsObject, const void* AResData) {
    SwapResource(AGraphicsObject, AllocResource(AResData));
}

void TResourceManager::AssignResource(TGraphicsObject& AGraphicsObject, TExtResource* AResource) {
    // A null entry is ignored, so this cannot clear an object's resource.
    if (!AResource || AGraphicsObject.FResource == AResource)
        return;
    {
        std::lock_guard<std::mutex> guard(FLock);
        ++AResource->RefCount;
    }
    SwapResource(AGraphicsObject, AResource);
}

// Counts distinct entries, not references.
int TResourceManager::Count() const {
    std::lock_guard<std::mutex> guard(FLock);
    int count = 0;
    for (const TExtResource* entry = FResList; entry; entry = entry->Next)
        ++count;
    return count;
}

const std::array<quint16, 8>& LumoHatchPattern(THatchStyle AStyle) {
    using P = std::array<quint16, 8>;
    // The rows must stay in the order of THatchStyle, whose value is the index.
    static const std::array<P, kHatchStyleCount> patterns{{
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // hsClear
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // hsSolid
        {0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB}, // hsGray75
        {0xEE, 0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD}, // hsGray70
        {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, // hsGray50
        {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55}, // hsGray30
        {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}, // hsGray25
        {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}, // hsGray20
        {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}, // hsDarkHorizontal
        {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC}, // hsDarkVertical
        {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99}, // hsDarkDownwardDiagonal
        {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99}, // hsDarkUpwardDiagonal
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // hsDiagonalCross
        {0x66, 0xFF, 0x99, 0xFF, 0x66, 0xFF, 0x99, 0xFF}, // hsTrellis
        {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, // hsLightHorizontal
        {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}, // hsLightVertical
        {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}, // hsLightDownwardDiagonal
        {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}, // hsLightUpwardDiagonal
        {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}, // hsSmallGrid
        {0x88, 0x50, 0x20, 0x50, 0x88, 0x05, 0x02, 0x05}, // hsLightDiagonalCross
    }};
    // Values outside the enum are clamped: -1 gives the first pattern, 25 the last.
    return patterns[size_t(qBound(0, int(AStyle), kHatchStyleCount - 1))];
}

TPatternManager::~TPatternManager() { FreePatterns(); }

// The manager owns the returned entry, which is valid until FreePatterns. Holding the lock while
// the brush is made keeps two threads from adding the same style twice.
TPattern* TPatternManager::AllocPattern(THatchStyle APnStyle) {
    std::lock_guard<std::mutex> guard(FLock);
    for (TPattern* entry = FList; entry; entry = entry->Next)
        if (entry->PnStyleRef == APnStyle)
            return entry;
    auto* entry = new TPattern;
    entry->PnStyleRef = APnStyle;
    entry->BrushHandle = TGraphics::GetPatternBrush(APnStyle);
    entry->Next = FList;
    FList = entry;
    return entry;
}

void TPatternManager::FreePatterns() {
    TPattern* list = nullptr;
    {
        std::lock_guard<std::mutex> guard(FLock);
        // The list is detached under the lock and deleted outside it; a later AllocPattern starts
        // a new one.
        list = FList;
        FList = nullptr;
    }
    while (list) {
        TPattern* next = list->Next;
        delete list;
        list = next;
    }
}

TGraphicsExUnit& GraphicsExUnit() {
    // Created on the first call, with initialisation guarded by the language against concurrent
    // callers, and destroyed at normal program exit.
    static TGraphicsExUnit unit;
    return unit;
}
