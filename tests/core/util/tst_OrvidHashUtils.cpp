/*
 * Exercises the hash tables with text keys, whose values are integers, texts or objects. A key's
 * hash modulo the bucket count picks a chain; growth moves the nodes to other chains but keeps
 * their addresses. Enumerators walk a snapshot taken when they are made and must cope with later
 * changes to the table. Refusals are compared by message through ExceptionText, and deletions by
 * the shared counter in TTracked, which init resets.
 */
#include "core/util/OrvidHashUtils.h"

#include "platform/rtl/Exception.h"

#include <QSet>
#include <QtTest>

namespace {

// Exposes the hash so that tests can check where nodes sit.
class TProbeHash : public TStrKeyHash {
public:
    using TStrKeyHash::TStrKeyHash;
    // The full 32-bit hash, before the modulo that turns it into a bucket index.
    quint32 Hash(const QString& AKey) const { return ComputeKeyHash(AKey); }
    bool Same(const QString& A, const QString& B) const { return SameKey(A, B); }
};

// Counts live instances, so tests see exactly which objects a table deleted.
struct TTracked {
    static inline int Alive = 0;
    // Only this constructor counts up, while the destructor counts every instance down, so tracked
    // objects must not be copied.
    explicit TTracked(int AId) : Id(AId) { ++Alive; }
    ~TTracked() { --Alive; }
    int Id;
};

// Returns the message of a platform exception, or an empty text if none came. Comparing with an
// expected message therefore also proves that the action raised; other exception types pass
// through.
QString ExceptionText(const std::function<void()>& AAction) {
    try {
        AAction();
    } catch (const platform::Exception& e) {
        return e.Message();
    }
    return {};
}

QStringList Keys(const TStrKeyHashNodeArray& ANodes) {
    QStringList keys;
    for (PStrKeyHashNode node : ANodes) {
        keys << node->Key;
    }
    return keys;
}

} // namespace

class TestOrvidHashUtils : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each data row, so an object left over from one test
    // cannot shift the count in the next.
    void init() { TTracked::Alive = 0; }

    // The requested size is made odd and at least 1: 0 becomes 1, 10 becomes 11, and 101 stays.
    void createSizesTheBuckets_data() {
        QTest::addColumn<quint32>("requested");
        QTest::addColumn<quint32>("buckets");
        QTest::newRow("zero") << 0u << 1u;
        QTest::newRow("one") << 1u << 1u;
        QTest::newRow("even") << 10u << 11u;
        QTest::newRow("odd") << 101u << 101u;
    }
    void createSizesTheBuckets() {
        QFETCH(quint32, requested);
        QFETCH(quint32, buckets);
        TStrKeyHash hash(requested, false);
        QCOMPARE(hash.BucketCount(), buckets);
        QCOMPARE(hash.NodeCount(), 0u);
        QVERIFY(!hash.KeyCaseSensitive());
        QVERIFY(hash.BucketsAutoGrow());
        // 150 nodes outgrow even the largest row with its 101 buckets, so each row has grown
        // before it is cleared.
        for (int i = 0; i < 150; ++i) {
            hash.Add(QString::number(i), i);
        }
        QVERIFY(hash.BucketCount() > buckets);
        hash.Clear();
        // Clear also takes back the growth and returns to the size from creation.
        QCOMPARE(hash.BucketCount(), buckets);
        QCOMPARE(hash.NodeCount(), 0u);
        QVERIFY(!hash.FindNode("1"));
    }

    void growsBeforeTheLoadReachesOne() {
        TStrKeyHash hash(0, false);
        hash.Add("a", 1);
        QCOMPARE(hash.BucketCount(), 1u); // 1 bucket, 0 nodes: no growth
        // One node already fills the single bucket, so the table grows first and then adds.
        hash.Add("b", 2);
        QCOMPARE(hash.BucketCount(), 5u);
        QList<quint32> series{hash.BucketCount()};
        for (int i = 0; series.size() < 9; ++i) {
            hash.Add(QStringLiteral("k%1").arg(i), i);
            if (hash.BucketCount() != series.last()) {
                series << hash.BucketCount();
            }
        }
        // The size rises by 4 up to 9, by 16 up to 73, and then by half, kept odd: 73 + 36 is 109,
        // 109 + 54 is 163, and 163 + 81 is 244, which becomes 245.
        QCOMPARE(series, (QList<quint32>{5, 9, 25, 41, 57, 73, 109, 163, 245}));
    }

    void noGrowthWhenSwitchedOff() {
        TStrKeyHash hash(3, false);
        hash.SetBucketsAutoGrow(false);
        for (int i = 0; i < 100; ++i) {
            hash.Add(QString::number(i), i);
        }
        QCOMPARE(hash.BucketCount(), 3u);
        // With 100 nodes in 3 buckets some chains hold at least 34, so each lookup has to follow
        // its chain by key.
        for (int i = 0; i < 100; ++i) {
            QCOMPARE(hash.ValueOf(QString::number(i)), qintptr(i));
        }
    }

    // Each step computes h * 95 + code - 31. "A" is 65 - 31 = 34. Without case "ab" hashes as
    // "AB", which is 34 * 95 + 35 = 3265; with case it is 66 * 95 + 67 = 6337.
    void hashFormula_data() {
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("key");
        QTest::addColumn<quint32>("hash");
        QTest::newRow("empty") << false << "" << 0u;
        QTest::newRow("A") << false << "A" << 34u;
        QTest::newRow("ab folded") << false << "ab" << 34u * 95 + 35;
        QTest::newRow("AB folded") << false << "AB" << 34u * 95 + 35;
        QTest::newRow("ab exact") << true << "ab" << 66u * 95 + 67;
        // 32-bit wrap-around: 95^5 overflows.
        QTest::newRow("wraps") << true << "~~~~~~" << [] {
            quint32 h = 0;
            for (int i = 0; i < 6; ++i) {
                // '~' is 126, so each step adds 95. The unsigned type drops the overflow modulo
                // 2^32, just as the table's hash must.
                h = h * 95 + '~' - 31;
            }
            return h;
        }();
    }
    void hashFormula() {
        QFETCH(bool, caseSensitive);
        QFETCH(QString, key);
        QFETCH(quint32, hash);
        TProbeHash probe(1, false);
        probe.SetKeyCaseSensitive(caseSensitive);
        QCOMPARE(probe.Hash(key), hash);
    }

    void everyNodeSitsInItsBucket() {
        TProbeHash hash(7, true);
        for (int i = 0; i < 500; ++i) {
            // 500 nodes share 300 keys, so the last 200 are duplicates, which the second
            // constructor argument allows.
            hash.Add(QStringLiteral("Key-%1").arg(i % 300), i);
        }
        QCOMPARE(hash.NodeCount(), 500u);
        QCOMPARE(hash.BucketCount() % 2, 1u);
        const TStrKeyHashNodeArray nodes = hash.GetNodeArray();
        QCOMPARE(nodes.size(), 500);
        quint32 previous = 0;
        for (PStrKeyHashNode node : nodes) {
            const quint32 bucket = hash.Hash(node->Key) % hash.BucketCount();
            QVERIFY(bucket >= previous); // bucket by bucket in index order
            previous = bucket;
        }
    }

    // Callers may keep a node pointer across growth, so the table has to relink its nodes and not
    // make new ones.
    void nodesSurviveGrowth() {
        TStrKeyHash hash(0, false);
        const PStrKeyHashNode first = hash.Add("first", 7);
        for (int i = 0; i < 1000; ++i) {
            hash.Add(QString::number(i), i);
        }
        QCOMPARE(hash.FindNode("FIRST"), first);
        QCOMPARE(first->Value, qintptr(7));
    }

    // Keys that compare equal without case must hash equal too, also beyond "a" to "z".
    void caseFoldingIsTheSameForHashAndCompare_data() {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::newRow("ascii") << "abc"
                               << "ABC";
        QTest::newRow("latin-1") << QStringLiteral("café") << QStringLiteral("CAFÉ");
        // The ß stays as it is in both texts; its usual capital form "SS" has two letters and
        // could not match one to one.
        QTest::newRow("umlaut") << QStringLiteral("größe") << QStringLiteral("GRÖßE");
        QTest::newRow("greek") << QStringLiteral("σοφία") << QStringLiteral("ΣΟΦΊΑ");
        QTest::newRow("cyrillic") << QStringLiteral("дом") << QStringLiteral("ДОМ");
        QTest::newRow("full-width") << QStringLiteral("ａｂ") << QStringLiteral("ＡＢ");
    }
    void caseFoldingIsTheSameForHashAndCompare() {
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        TProbeHash probe(101, false);
        QVERIFY(probe.Same(lower, upper));
        QCOMPARE(probe.Hash(lower), probe.Hash(upper));
        probe.Add(lower, 1);
        QVERIFY(probe.FindNode(upper));
        QCOMPARE(probe.ValueOf(upper), qintptr(1));
        const QString text = ExceptionText([&] { probe.Add(upper, 2); });
        // The message names the key as the caller wrote it, not as the table stores it.
        QCOMPARE(text, QStringLiteral("键[%1]对应的节点已存在").arg(upper));
        QCOMPARE(probe.NodeCount(), 1u);
        probe.Remove(upper);
        QCOMPARE(probe.NodeCount(), 0u);
    }

    void caseSensitiveKeysDiffer() {
        TStrKeyHash hash(11, false);
        hash.SetKeyCaseSensitive(true);
        hash.Add("abc", 1);
        hash.Add("ABC", 2);
        QCOMPARE(hash.ValueOf("abc"), qintptr(1));
        QCOMPARE(hash.ValueOf("ABC"), qintptr(2));
        QCOMPARE(hash.ValueOf("Abc"), qintptr(-1));
        // Switching re-places the nodes without changing the bucket count.
        const quint32 buckets = hash.BucketCount();
        // Both nodes stay although they are now equal and duplicates are off: the check applies to
        // adding, not to switching. Switching back makes each one reachable under its own spelling
        // again.
        hash.SetKeyCaseSensitive(false);
        QCOMPARE(hash.BucketCount(), buckets);
        QVERIFY(hash.FindNode("aBc"));
        hash.SetKeyCaseSensitive(true);
        QCOMPARE(hash.ValueOf("ABC"), qintptr(2));
    }

    void duplicateKeyIsRefusedAndNothingChanges() {
        TStrKeyHash hash(5, false);
        hash.Add("abc", 1);
        // Equal without case counts as a duplicate. The refusal has to come before any change, so
        // count and old value stay.
        const QString text = ExceptionText([&] { hash.Add("ABC", 2); });
        QCOMPARE(text, QStringLiteral("键[ABC]对应的节点已存在"));
        QCOMPARE(hash.NodeCount(), 1u);
        QCOMPARE(hash.ValueOf("abc"), qintptr(1));
    }

    void duplicatesAllowedFindTheNewestFirst() {
        TStrKeyHash hash(5, true);
        hash.Add("k", 1);
        hash.Add("K", 2);
        hash.Add("k", 3);
        // The chain now reads 3, 2, 1, newest first. Removing value 2 leaves 3, 1; removing by key
        // alone takes the 3, and Modify then turns the 1 into 5.
        QCOMPARE(hash.NodeCount(), 3u);
        QCOMPARE(hash.ValueOf("k"), qintptr(3));
        QCOMPARE(hash.FindNode("k", 1)->Value, qintptr(1));
        QVERIFY(!hash.FindNode("k", 9));
        hash.Remove("k", 2);
        QVERIFY(!hash.FindNode("k", 2));
        hash.Remove("k");
        QCOMPARE(hash.ValueOf("k"), qintptr(1));
        QVERIFY(hash.Modify("k", 5));
        QCOMPARE(hash.ValueOf("k"), qintptr(5));
    }

    void missingKey() {
        TStrKeyHash hash(5, false);
        hash.Add("present", 1);
        // A missing key reads as -1, which looks just like a stored -1; FindNode tells the two
        // apart.
        QCOMPARE(hash.ValueOf("absent"), qintptr(-1));
        QVERIFY(!hash.FindNode("absent"));
        QVERIFY(!hash.Modify("absent", 2));
        QCOMPARE(ExceptionText([&] { hash.Remove("absent"); }), QStringLiteral("键[absent]对应的节点不存在"));
        // A key that is present but has another value raises the same message as a missing key.
        QCOMPARE(ExceptionText([&] { hash.Remove("present", 2); }), QStringLiteral("键[present]对应的节点不存在"));
        QCOMPARE(hash.NodeCount(), 1u);
    }

    void textTwin() {
        // Keys ignore case here while values do not, so "V1" and "v1" are two nodes under one key.
        TStrKeyStrHash hash(0, true);
        hash.Add("code", "V1");
        hash.Add("CODE", "v1");
        QCOMPARE(hash.ValueOf("absent"), QString());
        QCOMPARE(hash.ValueOf("Code"), QStringLiteral("v1"));
        QCOMPARE(hash.FindNode("code", "V1")->Value, QStringLiteral("V1")); // values compare exactly
        QVERIFY(!hash.FindNode("code", "v2"));
        hash.Remove("code", "V1");
        QCOMPARE(hash.NodeCount(), 1u);
        TStrKeyStrHashEnumerator e = hash.GetEnumerator();
        QVERIFY(e.MoveNext());
        QCOMPARE(e.Current()->Value, QStringLiteral("v1"));
        QVERIFY(!e.MoveNext());
    }

    void enumeratorWalksASnapshot() {
        TStrKeyHash hash(0, false);
        for (int i = 0; i < 20; ++i) {
            hash.Add(QString::number(i), i);
        }
        TStrKeyHashEnumerator e = hash.GetEnumerator();
        // The enumerator starts in front of the first node, so MoveNext has to come before
        // Current.
        QVERIFY(!e.Current());
        hash.Add("later", 99); // not in the snapshot
        QStringList seen;
        while (e.MoveNext()) {
            seen << e.Current()->Key;
        }
        // The filter drops "later" from the current nodes. The rest compare equal only while both
        // walks have the same bucket order, so that one addition must not make the table grow.
        QCOMPARE(seen, Keys(hash.GetNodeArray()).filter(QRegularExpression("^\\d+$")));
        QCOMPARE(seen.size(), 20);
        QVERIFY(!e.MoveNext()); // stays at the end
        QCOMPARE(e.Current()->Key, seen.last());
    }

    // A node removed after the snapshot must not be read through it.
    void enumeratorSkipsRemovedNodes() {
        TStrKeyHash hash(0, false);
        for (int i = 0; i < 50; ++i) {
            hash.Add(QString::number(i), i);
        }
        TStrKeyHashEnumerator e = hash.GetEnumerator();
        QSet<QString> removed;
        // Removes 0, 3 and so on up to 48, which is 17 keys, and leaves 33 to be visited.
        for (int i = 0; i < 50; i += 3) {
            hash.Remove(QString::number(i));
            removed << QString::number(i);
        }
        QSet<QString> seen;
        while (e.MoveNext()) {
            QVERIFY(!removed.contains(e.Current()->Key));
            seen << e.Current()->Key;
        }
        QCOMPARE(seen.size(), 50 - removed.size());
    }

    void removingTheCurrentNodeWhileEnumerating() {
        TStrKeyHash hash(0, false);
        for (int i = 0; i < 30; ++i) {
            hash.Add(QString::number(i), i);
        }
        int visited = 0;
        for (TStrKeyHashEnumerator e = hash.GetEnumerator(); e.MoveNext();) {
            // A copy of the key, since the node is taken out of the table on the next line.
            const QString key = e.Current()->Key;
            hash.Remove(key);
            QCOMPARE(e.Current()->Key, key); // still readable until the next step
            ++visited;
        }
        QCOMPARE(visited, 30);
        QCOMPARE(hash.NodeCount(), 0u);
    }

    // An enumerator must notice that its nodes are gone, both after Clear and after the table
    // itself has been destroyed, and then end without reading them.
    void enumeratorOutlivesClearAndTable() {
        auto hash = std::make_unique<TStrKeyHash>(0, false);
        hash->Add("a", 1);
        hash->Add("b", 2);
        TStrKeyHashEnumerator cleared = hash->GetEnumerator();
        hash->Clear();
        QVERIFY(!cleared.MoveNext());
        hash->Add("c", 3);
        TStrKeyHashEnumerator orphan = hash->GetEnumerator();
        hash.reset();
        QVERIFY(!orphan.MoveNext());
    }

    void longChainsClearWithoutRecursion() {
        TStrKeyHash hash(1, true);
        // Keeps all nodes in one chain and spares the repeated moving of nodes that growth would
        // bring. Freeing 200000 of them with one nested call per node could exhaust the stack.
        hash.SetBucketsAutoGrow(false);
        for (int i = 0; i < 200000; ++i) {
            hash.Add("same", i);
        }
        hash.Clear();
        QCOMPARE(hash.NodeCount(), 0u);
    }

    // The second argument makes the table owner of its objects: replacing, removing and clearing
    // delete them.
    void objectTableOwning() {
        TStrKeyObjHash<TTracked> hash(0, true);
        auto* a = new TTracked(1);
        hash.Add("a", a);
        hash.Add("b", new TTracked(2));
        QCOMPARE(hash.Count(), 2u);
        QCOMPARE(hash.Find("A"), a);
        QCOMPARE(hash["a"], a);
        QVERIFY(!hash.Find("x"));
        // Passes null so that the refused call leaves no object behind that nobody would delete.
        QCOMPARE(ExceptionText([&] { hash.Add("A", nullptr); }), QStringLiteral("键[A]对应的节点已存在"));
        // Items write: the old object goes, the new one is stored.
        hash.SetItems("b", new TTracked(3));
        // Three objects were made and the one with Id 2 was deleted, which leaves 2.
        QCOMPARE(TTracked::Alive, 2);
        QCOMPARE(hash.Items("b")->Id, 3);
        // Storing the object that is already there must not delete it.
        hash.SetItems("a", hash.Items("a"));
        QCOMPARE(TTracked::Alive, 2);
        QCOMPARE(hash.Items("a")->Id, 1);
        hash.Remove("a");
        QCOMPARE(TTracked::Alive, 1);
        QCOMPARE(ExceptionText([&] { hash.Remove("a"); }), QStringLiteral("键[a]对应的节点不存在"));
        hash.Clear();
        QCOMPARE(TTracked::Alive, 0);
        QCOMPARE(hash.Count(), 0u);
    }

    void objectTableNullObjects() {
        TStrKeyObjHash<TTracked> hash(0, true);
        hash.Add("empty", nullptr);
        QVERIFY(!hash.HasNode("empty")); // a null object counts as absent
        QCOMPARE(hash.Count(), 1u);
        hash.SetItems("empty", new TTracked(1)); // replaces instead of raising
        QCOMPARE(hash.Items("empty")->Id, 1);
        QCOMPARE(hash.Count(), 1u);
        // Storing null deletes the owned object but keeps the node, so the key "fresh" below
        // brings the count to 2.
        hash.SetItems("empty", nullptr);
        QCOMPARE(TTracked::Alive, 0);
        // For a key that is not there SetItems adds a node and does not raise.
        hash.SetItems("fresh", new TTracked(2));
        QCOMPARE(hash.Count(), 2u);
    }

    // The objects live on the stack, so the table must not delete them when it replaces, removes
    // or is destroyed. The count of 2 has to hold throughout.
    void objectTableNotOwning() {
        TTracked a(1);
        TTracked b(2);
        {
            TStrKeyObjHash<TTracked> hash(3, false);
            hash.Add("a", &a);
            hash.SetItems("a", &b);
            hash.Add("c", &a);
            hash.Remove("c");
            hash.Add("c", &a);
            QCOMPARE(TTracked::Alive, 2);
        }
        QCOMPARE(TTracked::Alive, 2); // the destructor deleted nothing
    }

    void objectTableDestructorDeletesOwned() {
        {
            TStrKeyObjHash<TTracked> hash(0, true);
            for (int i = 0; i < 10; ++i) {
                hash.Add(QString::number(i), new TTracked(i));
            }
            // A null entry among the owned objects must not disturb the destructor.
            hash.Add("null", nullptr);
        }
        QCOMPARE(TTracked::Alive, 0);
    }

    // Both arrays list the nodes in the same order, so equal indices belong to one node. Each
    // object carries the number of its key, which lets the loop check the pairs without knowing
    // that order.
    void objectAndKeyArraysAgree() {
        TStrKeyObjHash<TTracked> hash(0, true);
        for (int i = 0; i < 25; ++i) {
            hash.Add(QStringLiteral("k%1").arg(i), new TTracked(i));
        }
        const QStringList keys = hash.GetKeyArray();
        const QList<TTracked*> objects = hash.GetObjectArray();
        QCOMPARE(keys.size(), 25);
        QCOMPARE(objects.size(), 25);
        for (int i = 0; i < keys.size(); ++i) {
            QCOMPARE(keys[i], QStringLiteral("k%1").arg(objects[i]->Id));
        }
    }
};

QTEST_GUILESS_MAIN(TestOrvidHashUtils)
#include "tst_OrvidHashUtils.moc"
