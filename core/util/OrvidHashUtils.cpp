/*
 * Implements a chained hash table whose buckets are lists of shared_ptr nodes. A key goes through
 * ComputeKeyHash and BucketOf to its bucket, where FindLink walks the chain; lookup, change and
 * removal all build on that link. Add and SetKeyCaseSensitive can trigger SetBucketCount, which
 * re-places the existing nodes. Enumerators hold weak references taken by Snapshot, so they can
 * tell which nodes have gone since.
 */
#include "core/util/OrvidHashUtils.h"

#include "platform/rtl/Exception.h"

namespace {

// Left without a general body, so a value type lacking its own specialisation fails to link. The
// qintptr value -1 can also be stored, so only FindNode tells it from an absent key.
template <typename TValue> TValue AbsentValue();
template <> qintptr AbsentValue<qintptr>() { return -1; }
template <> QString AbsentValue<QString>() { return {}; }

[[noreturn]] void RaiseDuplicateKey(const QString& AKey) {
    throw platform::Exception(QStringLiteral("键[%1]对应的节点已存在").arg(AKey));
}

[[noreturn]] void RaiseMissingKey(const QString& AKey) {
    throw platform::Exception(QStringLiteral("键[%1]对应的节点不存在").arg(AKey));
}

// Case-insensitive keys are compared and hashed in their case-folded form, so that two keys that
// compare equal also hash equal.
QString FoldedKey(const QString& AKey, bool ACaseSensitive) { return ACaseSensitive ? AKey : AKey.toCaseFolded(); }

} // namespace

template <typename TValue>
TStrKeyHashTable<TValue>::TStrKeyHashTable(quint32 ADefBucketCount, bool AAllowDupKey)
    : FAllowDupKey(AAllowDupKey), FDefBucketCount(ADefBucketCount == 0 ? 1 : ADefBucketCount) {
    // No nodes exist yet, so the virtual ComputeKeyHash is not called from the constructor.
    SetBucketCount(FDefBucketCount);
}

template <typename TValue> TStrKeyHashTable<TValue>::~TStrKeyHashTable() { Clear(); }

template <typename TValue> quint32 TStrKeyHashTable<TValue>::ComputeKeyHash(const QString& AKey) const {
    quint32 h = 0;
    for (QChar ch : FoldedKey(AKey, FKeyCaseSensitive)) {
        quint32 c = ch.unicode();
        // ASCII letters are hashed as capitals when case is ignored, so "ab" and "AB" both give 34
        // for the first letter (65 - 31) and then 34 * 95 + 66 - 31 = 3265. Longer keys simply
        // wrap around in 32 bits.
        if (!FKeyCaseSensitive && c >= 'a' && c <= 'z') {
            c -= 'a' - 'A';
        }
        h = h * 95u + c - 31u;
    }
    return h;
}

// Has to agree with ComputeKeyHash. An override that treats more keys as equal must also hash them
// alike, or a search would look in the wrong bucket.
template <typename TValue> bool TStrKeyHashTable<TValue>::SameKey(const QString& A, const QString& B) const {
    if (FKeyCaseSensitive) {
        return A == B;
    }
    return FoldedKey(A, false) == FoldedKey(B, false);
}

template <typename TValue> void TStrKeyHashTable<TValue>::GrowBuckets() {
    const quint32 n = BucketCount();
    quint32 grown;
    // SetBucketCount then rounds even results up to odd, so a table of 5 buckets grows to 9, 25,
    // 41, 57, 73 and then 109.
    if (n < 9) {
        grown = n + 4;
    } else if (n <= 64) {
        grown = n + 16;
    } else {
        grown = n + n / 2;
    }
    if (grown > n) { // no wrap-around at the top of the range
        SetBucketCount(grown);
    }
}

template <typename TValue> void TStrKeyHashTable<TValue>::SetBucketCount(quint32 ACount) {
    if (ACount % 2 == 0) {
        ++ACount;
    }
    // The new array is allocated before anything moves, so a failed allocation leaves the table as
    // it was. After the swap BucketCount() is already the new count, which BucketOf needs below.
    std::vector<TLink> old(ACount);
    old.swap(FBuckets);
    // Nodes move bucket by bucket in index order, each chain from its head, each to the head of
    // its new chain; no node is allocated again.
    for (TLink& head : old) {
        while (head) {
            TLink node = std::move(head);
            head = std::move(node->Next);
            TLink& bucket = FBuckets[BucketOf(node->Key)];
            node->Next = std::move(bucket);
            bucket = std::move(node);
        }
    }
}

template <typename TValue> quint32 TStrKeyHashTable<TValue>::BucketOf(const QString& AKey) const {
    // The count is never zero, as SetBucketCount turns 0 into 1.
    return ComputeKeyHash(AKey) % BucketCount();
}

template <typename TValue>
template <typename Match>
typename TStrKeyHashTable<TValue>::TLink* TStrKeyHashTable<TValue>::FindLink(const QString& AKey, Match AMatch) const {
    // Walks the links rather than the nodes, so the caller can unhook a node in the same way at
    // the head or inside a chain.
    for (TLink* link = &FBuckets[BucketOf(AKey)]; *link; link = &(*link)->Next) {
        if (SameKey((*link)->Key, AKey) && AMatch(**link)) {
            return link;
        }
    }
    return nullptr;
}

template <typename TValue>
typename TStrKeyHashTable<TValue>::PNode TStrKeyHashTable<TValue>::Add(const QString& AKey, const TValue& AValue) {
    // Checked before any growth or allocation, so a refused key changes nothing. Tables that allow
    // duplicates skip the search.
    if (!FAllowDupKey && FindNode(AKey)) {
        RaiseDuplicateKey(AKey);
    }
    // Growth must come before the bucket is chosen, since the bucket depends on the count. With 5
    // buckets and 5 nodes, the sixth Add grows the table first.
    if (FBucketsAutoGrow && BucketCount() == FNodeCount) {
        GrowBuckets();
    }
    auto node = std::make_shared<TNode>();
    node->Key = AKey;
    node->Value = AValue;
    TLink& bucket = FBuckets[BucketOf(AKey)];
    node->Next = std::move(bucket);
    bucket = std::move(node);
    ++FNodeCount;
    // node was moved from and is null by now, so the pointer is taken from the bucket.
    return bucket.get();
}

template <typename TValue>
typename TStrKeyHashTable<TValue>::PNode TStrKeyHashTable<TValue>::FindNode(const QString& AKey) const {
    TLink* link = FindLink(AKey, [](const TNode&) { return true; });
    return link ? link->get() : nullptr;
}

template <typename TValue>
typename TStrKeyHashTable<TValue>::PNode TStrKeyHashTable<TValue>::FindNode(const QString& AKey,
                                                                            const TValue& AValue) const {
    TLink* link = FindLink(AKey, [&](const TNode& node) { return node.Value == AValue; });
    return link ? link->get() : nullptr;
}

template <typename TValue> bool TStrKeyHashTable<TValue>::Modify(const QString& AKey, const TValue& AValue) {
    const PNode node = FindNode(AKey);
    if (!node) {
        return false;
    }
    // With duplicate keys only the first match in the chain changes.
    node->Value = AValue;
    return true;
}

template <typename TValue> TValue TStrKeyHashTable<TValue>::ValueOf(const QString& AKey) const {
    const PNode node = FindNode(AKey);
    return node ? node->Value : AbsentValue<TValue>();
}

template <typename TValue>
template <typename Match>
void TStrKeyHashTable<TValue>::RemoveMatching(const QString& AKey, Match AMatch) {
    TLink* link = FindLink(AKey, AMatch);
    if (!link) {
        RaiseMissingKey(AKey);
    }
    // Keeps the node alive while its Next is moved into the link that pointed to it; the rest of
    // the chain stays attached.
    TLink node = std::move(*link);
    *link = std::move(node->Next);
    --FNodeCount;
    // An enumerator may still hold the node as its Current; it keeps it alone.
}

template <typename TValue> void TStrKeyHashTable<TValue>::Remove(const QString& AKey) {
    RemoveMatching(AKey, [](const TNode&) { return true; });
}

template <typename TValue> void TStrKeyHashTable<TValue>::Remove(const QString& AKey, const TValue& AValue) {
    RemoveMatching(AKey, [&](const TNode& node) { return node.Value == AValue; });
}

template <typename TValue> void TStrKeyHashTable<TValue>::Clear() {
    // Chains are taken apart one node at a time, so a long chain never recurses.
    for (TLink& head : FBuckets) {
        while (head) {
            TLink node = std::move(head);
            head = std::move(node->Next);
        }
    }
    FNodeCount = 0;
    // Drops any growth and returns to the starting size. The chains are already empty, so no node
    // is hashed or moved.
    SetBucketCount(FDefBucketCount);
}

template <typename TValue>
QList<typename TStrKeyHashTable<TValue>::PNode> TStrKeyHashTable<TValue>::GetNodeArray() const {
    QList<PNode> nodes;
    nodes.reserve(qsizetype(FNodeCount));
    for (const TLink& head : FBuckets) {
        for (TNode* node = head.get(); node; node = node->Next.get()) {
            nodes.append(node);
        }
    }
    return nodes;
}

template <typename TValue>
QList<std::weak_ptr<typename TStrKeyHashTable<TValue>::TNode>> TStrKeyHashTable<TValue>::Snapshot() const {
    QList<std::weak_ptr<TNode>> nodes;
    nodes.reserve(qsizetype(FNodeCount));
    for (const TLink& head : FBuckets) {
        for (const TLink* link = &head; *link; link = &(*link)->Next) {
            // Stored as a weak reference, so a snapshot does not prolong the life of a removed
            // node.
            nodes.append(*link);
        }
    }
    return nodes;
}

template <typename TValue>
typename TStrKeyHashTable<TValue>::TEnumerator TStrKeyHashTable<TValue>::GetEnumerator() const {
    return TEnumerator(*this);
}

template <typename TValue> void TStrKeyHashTable<TValue>::SetKeyCaseSensitive(bool AValue) {
    if (AValue == FKeyCaseSensitive) {
        return;
    }
    FKeyCaseSensitive = AValue;
    // The count is already odd and stays the same; only the placement changes.
    SetBucketCount(BucketCount()); // re-place every node under the new hash
}

template <typename TValue>
TStrKeyHashEnumeratorT<TValue>::TStrKeyHashEnumeratorT(const TStrKeyHashTable<TValue>& AHash)
    : FNodes(AHash.Snapshot()) {}

template <typename TValue> bool TStrKeyHashEnumeratorT<TValue>::MoveNext() {
    // Stops on the last index, so further calls keep returning false, and Current still holds the
    // last node reached.
    while (FIndex + 1 < FNodes.size()) {
        ++FIndex;
        // A node that its table has freed since the snapshot is passed over.
        if (std::shared_ptr<TNode> node = FNodes[FIndex].lock()) {
            FCurrent = std::move(node);
            return true;
        }
    }
    return false;
}

// These match the extern declarations in the header. Another value type needs an AbsentValue
// specialisation and its own lines in both places.
template class TStrKeyHashTable<qintptr>;
template class TStrKeyHashTable<QString>;
template class TStrKeyHashEnumeratorT<qintptr>;
template class TStrKeyHashEnumeratorT<QString>;
