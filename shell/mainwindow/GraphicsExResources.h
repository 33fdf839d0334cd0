#pragma once

#include "shell/mainwindow/GraphicsEx.h"

#include <QBrush>
#include <QByteArray>
#include <QPen>

#include <functional>
#include <mutex>

// Shared drawing resources: descriptions (a pen, a hatch brush, an extended pen record) kept
// once each with a reference count, so objects that describe the same resource share one
// handle.

// One shared resource: its description's bytes, the handle taken from the description's first
// 32 bits, the description's hash and its reference count.
struct TExtResource {
    TExtResource* Next = nullptr;
    qint32 RefCount = 0;
    quint32 Handle = 0;
    quint16 HashCode = 0;
    QByteArray Data;
};

class TResourceManager;

// An object drawn with a shared resource; OnChange fires when its resource changes.
class TGraphicsObject {
public:
    using TNotifyEvent = std::function<void(TGraphicsObject* Sender)>;

    virtual ~TGraphicsObject() = default;

    TNotifyEvent OnChange;
    TExtResource* Resource() const { return FResource; }
    bool HandleAllocated() const { return FResource && FResource->Handle != 0; }
    std::mutex* OwnerCriticalSection() const { return FOwnerLock; }
    void SetOwnerCriticalSection(std::mutex* value) { FOwnerLock = value; }

protected:
    virtual void Changed();

private:
    friend class TResourceManager;
    TExtResource* FResource = nullptr;
    std::mutex* FOwnerLock = nullptr;
};

class TResourceManager {
public:
    // Frees a handle whose last reference went; by default there is nothing to free.
    using THandleDeleter = std::function<void(quint32 Handle)>;

    explicit TResourceManager(quint16 AResDataSize, THandleDeleter ADeleter = {});
    ~TResourceManager();
    TResourceManager(const TResourceManager&) = delete;
    TResourceManager& operator=(const TResourceManager&) = delete;

    void Lock() { FLock.lock(); }
    void Unlock() { FLock.unlock(); }
    // The entry of a description of ResDataSize bytes: an existing one with the same bytes, or
    // a new one at the head of the list; one more reference either way.
    TExtResource* AllocResource(const void* AResData);
    // One reference less; the entry that reaches none is unlinked, its handle freed.
    void FreeResource(TExtResource* AResource);
    // Gives the object the entry of a new description (firing its change when the entry
    // differs) and releases the old one.
    void ChangeResource(TGraphicsObject& AGraphicsObject, const void* AResData);
    // The same with a given entry; nothing when it is already the object's.
    void AssignResource(TGraphicsObject& AGraphicsObject, TExtResource* AResource);

    quint16 ResDataSize() const { return FResDataSize; }
    TExtResource* ResList() const { return FResList; }
    int Count() const;

    // 16-bit hash of a description: rotate left by 5, then xor the next byte into the low 8 bits.
    static quint16 HashResData(const void* AResData, int ASize);

private:
    void SwapResource(TGraphicsObject& AGraphicsObject, TExtResource* AResource);

    TExtResource* FResList = nullptr;
    mutable std::mutex FLock;
    quint16 FResDataSize;
    THandleDeleter FDeleter;
};

// One pattern brush per hatch style, made once from the built-in 8 x 8 pattern.
struct TPattern {
    TPattern* Next = nullptr;
    QBrush BrushHandle;
    THatchStyle PnStyleRef = hsClear;
};

class TPatternManager {
public:
    TPatternManager() = default;
    ~TPatternManager();
    TPatternManager(const TPatternManager&) = delete;
    TPatternManager& operator=(const TPatternManager&) = delete;

    void Lock() { FLock.lock(); }
    void Unlock() { FLock.unlock(); }
    TPattern* AllocPattern(THatchStyle APnStyle);
    void FreePatterns();
    TPattern* List() const { return FList; }

private:
    TPattern* FList = nullptr;
    std::mutex FLock;
};

// The built-in pattern of a hatch style: one 16-bit row per scan line, the low 8 bits used.
const std::array<quint16, 8>& LumoHatchPattern(THatchStyle AStyle);

// What the drawing unit keeps for the life of the process: the pattern manager, a lock, the
// stock black pen and null brush, the managers of 24-byte extended pen and 12-byte hatch brush
// descriptions, and a guarded list of objects.
struct TGraphicsExUnit {
    TPatternManager Patterns;
    std::mutex Lock;
    QPen BlackPen{Qt::black};
    QBrush NullBrush{Qt::NoBrush};
    TResourceManager ExtPens{24};
    TResourceManager HatchBrushes{12};
    std::mutex ListLock;
    QList<TGraphicsObject*> List;
};
TGraphicsExUnit& GraphicsExUnit();
