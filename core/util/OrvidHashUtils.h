#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Chained hash tables with text keys: TStrKeyHash (key to a pointer-sized integer),
// TStrKeyStrHash (key to a text) and TStrKeyObjHash (key to an object). Keys are compared without
// regard to case unless KeyCaseSensitive is set; hashing and comparison fold case the same way,
// so keys that compare equal always meet in one bucket. A table belongs to one thread at a time.
//
// Node pointers handed out by Add, FindNode and GetNodeArray stay valid until their node is
// removed or the table is cleared. An enumerator works on a snapshot of the nodes taken when it
// was made and skips nodes removed since; its Current stays readable until the next MoveNext.

template <typename TValue> struct TStrKeyHashNodeT {
    std::shared_ptr<TStrKeyHashNodeT> Next; // the next node of the same bucket
    QString Key;
    TValue Value{};
};

using TStrKeyHashNode = TStrKeyHashNodeT<qintptr>;
using TStrKeyStrHashNode = TStrKeyHashNodeT<QString>;
using PStrKeyHashNode = TStrKeyHashNode*;
using PStrKeyStrHashNode = TStrKeyStrHashNode*;
using TStrKeyHashNodeArray = QList<PStrKeyHashNode>;
using TStrKeyStrHashNodeArray = QList<PStrKeyStrHashNode>;

template <typename TValue> class TStrKeyHashEnumeratorT;

// The two twins share one implementation; only the value type and the "absent" value differ.
template <typename TValue> class TStrKeyHashTable {
public:
    using TNode = TStrKeyHashNodeT<TValue>;
    using PNode = TNode*;
    using TEnumerator = TStrKeyHashEnumeratorT<TValue>;

    // A default count of 0 counts as 1; counts are made odd. Keys start case-insensitive and
    // the buckets grow automatically.
    TStrKeyHashTable(quint32 ADefBucketCount, bool AAllowDupKey);
    virtual ~TStrKeyHashTable();
    TStrKeyHashTable(const TStrKeyHashTable&) = delete;
    TStrKeyHashTable& operator=(const TStrKeyHashTable&) = delete;

    // Raises platform::Exception "键[key]对应的节点已存在" when duplicates are not allowed and the
    // key is present; the newest node of a key is found first.
    PNode Add(const QString& AKey, const TValue& AValue);
    PNode FindNode(const QString& AKey) const;
    PNode FindNode(const QString& AKey, const TValue& AValue) const;
    bool Modify(const QString& AKey, const TValue& AValue);
    // -1 (TStrKeyHash) or the empty text (TStrKeyStrHash) when the key is absent.
    TValue ValueOf(const QString& AKey) const;
    // Raise platform::Exception "键[key]对应的节点不存在" when nothing matches.
    void Remove(const QString& AKey);
    void Remove(const QString& AKey, const TValue& AValue);
    void Clear();
    // Bucket by bucket in index order, each chain from its head.
    QList<PNode> GetNodeArray() const;
    TEnumerator GetEnumerator() const;

    bool KeyCaseSensitive() const { return FKeyCaseSensitive; }
    void SetKeyCaseSensitive(bool AValue);
    bool BucketsAutoGrow() const { return FBucketsAutoGrow; }
    void SetBucketsAutoGrow(bool AValue) { FBucketsAutoGrow = AValue; }
    quint32 BucketCount() const { return quint32(FBuckets.size()); }
    quint32 NodeCount() const { return FNodeCount; }

protected:
    virtual quint32 ComputeKeyHash(const QString& AKey) const;
    virtual bool SameKey(const QString& A, const QString& B) const;
    virtual void GrowBuckets();

private:
    friend class TStrKeyHashEnumeratorT<TValue>;
    using TLink = std::shared_ptr<TNode>;

    void SetBucketCount(quint32 ACount);
    quint32 BucketOf(const QString& AKey) const;
    // The link that holds the first matching node (the bucket head or a Next), or nullptr.
    template <typename Match> TLink* FindLink(const QString& AKey, Match AMatch) const;
    template <typename Match> void RemoveMatching(const QString& AKey, Match AMatch);
    QList<std::weak_ptr<TNode>> Snapshot() const;

    bool FKeyCaseSensitive = false;
    bool FAllowDupKey = false;
    bool FBucketsAutoGrow = true;
    quint32 FDefBucketCount = 1;
    quint32 FNodeCount = 0;
    mutable std::vector<TLink> FBuckets;
};

template <typename TValue> class TStrKeyHashEnumeratorT {
public:
    using TNode = TStrKeyHashNodeT<TValue>;

    explicit TStrKeyHashEnumeratorT(const TStrKeyHashTable<TValue>& AHash);
    // Advances to the next node of the snapshot that is still in its table.
    bool MoveNext();
    TNode* GetCurrent() const { return FCurrent.get(); }
    TNode* Current() const { return GetCurrent(); }

private:
    int FIndex = -1;
    QList<std::weak_ptr<TNode>> FNodes;
    std::shared_ptr<TNode> FCurrent;
};

extern template class TStrKeyHashTable<qintptr>;
extern template class TStrKeyHashTable<QString>;
extern template class TStrKeyHashEnumeratorT<qintptr>;
extern template class TStrKeyHashEnumeratorT<QString>;

class TStrKeyHash : public TStrKeyHashTable<qintptr> {
public:
    using TStrKeyHashTable<qintptr>::TStrKeyHashTable;
};

class TStrKeyStrHash : public TStrKeyHashTable<QString> {
public:
    using TStrKeyHashTable<QString>::TStrKeyHashTable;
};

using TStrKeyHashEnumerator = TStrKeyHashEnumeratorT<qintptr>;
using TStrKeyStrHashEnumerator = TStrKeyHashEnumeratorT<QString>;

// Key to object, over a TStrKeyHash that allows no duplicate keys. When AOwnObjects is set the
// table deletes the objects it drops (Remove, an Items write that replaces one, Clear, the
// destructor).
template <typename T> class TStrKeyObjHash {
public:
    TStrKeyObjHash(quint32 ADefBucketCount, bool AOwnObjects)
        : FContainer(std::make_unique<TStrKeyHash>(ADefBucketCount, false)), FOwnObjects(AOwnObjects) {}
    ~TStrKeyObjHash() { Clear(); }
    TStrKeyObjHash(const TStrKeyObjHash&) = delete;
    TStrKeyObjHash& operator=(const TStrKeyObjHash&) = delete;

    // Raises the duplicate-key exception when the key is present (also with a null object).
    void Add(const QString& AKey, T* AObject) { FContainer->Add(AKey, ToValue(AObject)); }
    // The stored object; nullptr when the key is absent.
    T* Find(const QString& AKey) const {
        const PStrKeyHashNode node = FContainer->FindNode(AKey);
        return node ? ToObject(node->Value) : nullptr;
    }
    // A key stored with a null object counts as absent.
    bool HasNode(const QString& AKey) const { return Find(AKey) != nullptr; }
    // Raises the missing-key exception when the key is absent.
    void Remove(const QString& AKey) {
        T* object = Find(AKey);
        FContainer->Remove(AKey);
        if (FOwnObjects) {
            delete object;
        }
    }
    void Clear() {
        if (FOwnObjects) {
            for (T* object : GetObjectArray()) {
                delete object;
            }
        }
        FContainer->Clear();
    }
    quint32 Count() const { return FContainer->NodeCount(); }
    QList<T*> GetObjectArray() const {
        QList<T*> objects;
        for (PStrKeyHashNode node : FContainer->GetNodeArray()) {
            objects.append(ToObject(node->Value));
        }
        return objects;
    }
    QStringList GetKeyArray() const {
        QStringList keys;
        for (PStrKeyHashNode node : FContainer->GetNodeArray()) {
            keys.append(node->Key);
        }
        return keys;
    }

    T* Items(const QString& AKey) const { return Find(AKey); }
    T* operator[](const QString& AKey) const { return Find(AKey); }
    // Stores AObject under the key, replacing (and, when owning, deleting) what was there.
    // Storing the object that is already there changes nothing, and a key held with a null
    // object is replaced too instead of raising.
    void SetItems(const QString& AKey, T* AObject) {
        const PStrKeyHashNode node = FContainer->FindNode(AKey);
        if (node) {
            T* old = ToObject(node->Value);
            if (old == AObject) {
                return;
            }
            FContainer->Remove(AKey);
            if (FOwnObjects) {
                delete old;
            }
        }
        FContainer->Add(AKey, ToValue(AObject));
    }

    bool OwnObjects() const { return FOwnObjects; }

private:
    static qintptr ToValue(T* AObject) { return reinterpret_cast<qintptr>(AObject); }
    static T* ToObject(qintptr AValue) { return reinterpret_cast<T*>(AValue); }

    std::unique_ptr<TStrKeyHash> FContainer;
    bool FOwnObjects;
};
