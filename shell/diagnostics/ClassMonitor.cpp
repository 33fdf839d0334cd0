#include "shell/diagnostics/ClassMonitor.h"

#include <QHash>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>

#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

// QtCore's hook table (exported by QtCore; declared in its private qhooks_p.h).
QT_BEGIN_NAMESPACE
extern Q_CORE_EXPORT quintptr qtHookData[];
QT_END_NAMESPACE

namespace {

enum THookIndex { hiHookDataVersion = 0, hiHookDataSize = 1, hiQtVersion = 2, hiAddQObject = 3, hiRemoveQObject = 4 };
using TObjectHook = void (*)(QObject*);

constexpr std::size_t kBuckets = 997;

struct TMonitor {
    std::recursive_mutex Lock;
    std::unordered_set<QObject*> Objects; // its table is made at installation, freed at removal
    bool Active = false;
    TObjectHook PreviousAdd = nullptr;
    TObjectHook PreviousRemove = nullptr;
};

TMonitor& Monitor() {
    // Never destroyed: objects still die after static destructors have run. Kept in static
    // storage rather than on the heap: a host that unloads the module unmaps it with the
    // module, where a heap object would stay behind in the host's process.
    alignas(TMonitor) static unsigned char storage[sizeof(TMonitor)];
    static TMonitor* monitor = new (storage) TMonitor;
    return *monitor;
}

void AddObject(QObject* AObject) {
    TMonitor& m = Monitor();
    TObjectHook previous;
    {
        std::lock_guard guard(m.Lock);
        if (m.Active)
            m.Objects.insert(AObject);
        previous = m.PreviousAdd;
    }
    if (previous)
        previous(AObject);
}

void RemoveObject(QObject* AObject) {
    TMonitor& m = Monitor();
    TObjectHook previous;
    {
        std::lock_guard guard(m.Lock);
        m.Objects.erase(AObject);
        previous = m.PreviousRemove;
    }
    if (previous)
        previous(AObject);
}

// Counts per class, taken under the lock (which keeps every listed object from being freed
// while its class is looked up).
QHash<const QMetaObject*, int> CountClasses() {
    TMonitor& m = Monitor();
    QHash<const QMetaObject*, int> counts;
    std::lock_guard guard(m.Lock);
    const std::vector<QObject*> objects(m.Objects.begin(), m.Objects.end());
    for (QObject* object : objects) {
        if (!m.Objects.count(object))
            continue; // freed while the classes were being looked up
        ++counts[object->metaObject()];
    }
    return counts;
}

} // namespace

bool ClassMonitorInstall() {
    TMonitor& m = Monitor();
    std::lock_guard guard(m.Lock);
    if (m.Active)
        return true;
    if (qtHookData[hiHookDataSize] <= hiRemoveQObject)
        return false;
    m.PreviousAdd = reinterpret_cast<TObjectHook>(qtHookData[hiAddQObject]);
    m.PreviousRemove = reinterpret_cast<TObjectHook>(qtHookData[hiRemoveQObject]);
    m.Objects.rehash(kBuckets);
    m.Active = true;
    qtHookData[hiAddQObject] = reinterpret_cast<quintptr>(&AddObject);
    qtHookData[hiRemoveQObject] = reinterpret_cast<quintptr>(&RemoveObject);
    return true;
}

void ClassMonitorRemove() {
    TMonitor& m = Monitor();
    std::lock_guard guard(m.Lock);
    if (!m.Active)
        return;
    if (qtHookData[hiAddQObject] == reinterpret_cast<quintptr>(&AddObject))
        qtHookData[hiAddQObject] = reinterpret_cast<quintptr>(m.PreviousAdd);
    if (qtHookData[hiRemoveQObject] == reinterpret_cast<quintptr>(&RemoveObject))
        qtHookData[hiRemoveQObject] = reinterpret_cast<quintptr>(m.PreviousRemove);
    m.Active = false;
    // Gives the table back too (clear() keeps it), so nothing of the installation is left.
    std::unordered_set<QObject*>().swap(m.Objects);
}

bool ClassMonitorActive() {
    TMonitor& m = Monitor();
    std::lock_guard guard(m.Lock);
    return m.Active;
}

void EnumClassInstances(const TClassInstanceCallback& ACallback) {
    const QHash<const QMetaObject*, int> counts = CountClasses();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (!ACallback(it.key(), it.value()))
            break;
}

int ClassInstanceCount(const QMetaObject* AClass) { return CountClasses().value(AClass); }

int ClassInstanceSize(const QMetaObject* AClass) {
    if (!AClass)
        return 0;
    const QMetaType type = AClass->metaType();
    return type.isValid() ? int(type.sizeOf()) : 0;
}
