// A customer's member keeps its kind (TLumoMemberType) in the development server's store: the
// picker's search and a new administrator answer the kind the store holds, read through the
// client's manager; the client sends none, so a new administrator is a cloud-account
// administrator. A file kept before members had a kind is brought to the new layout in place,
// every row kept.
#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "tests/support/DevServerSession.h"

#include <QMutexLocker>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

// The kind the store keeps for the member of ACustomerId, -1 without one.
int StoredType(TLumoDevServer& AServer, const char* ACustomerId) {
    TLumoDevStore& store = AServer.Store();
    QMutexLocker lock(&store.Lock());
    return int(store.Scalar(QStringLiteral("SELECT member_type FROM t_customer_member WHERE customer_id = ?"),
                            json::array({ACustomerId}), -1));
}

void KeepType(TLumoDevServer& AServer, const char* ACustomerId, int AType) {
    TLumoDevStore& store = AServer.Store();
    QMutexLocker lock(&store.Lock());
    store.Run(QStringLiteral("UPDATE t_customer_member SET member_type = ? WHERE customer_id = ?"),
              json::array({AType, ACustomerId}));
}

// The member of the first customer the picker's search for AText finds (by name, or with
// AByAdmin by the administrator's mail).
TLumoMemberInfo Found(const QString& AText, bool AByAdmin) {
    QList<TLumoCustomerInfo> customers;
    TLumoDataQueryManagerNew().QueryCustomerInfoByName(AText, ltGlobalCustomer, AByAdmin, customers);
    return customers.isEmpty() ? TLumoMemberInfo() : customers.first().Member;
}

// A new administrator of ACustomerId as the new-customer form makes one.
TLumoMemberInfo NewAdministrator(const QString& ACustomerId, const QString& AMail) {
    TLumoMemberInfo member;
    member.MemberEmail = AMail;
    if (!TLumoDataQueryManagerNew().CreateAdmin(SampleUser::ZhangSan, ltGlobalCustomer, ACustomerId, raForeign, member))
        return {};
    return member;
}

} // namespace

class TestLumoDevMemberTypes : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerSession> FSession;

private slots:
    void init() {
        FSession = std::make_unique<TDevServerSession>();
        FSession->SignIn(QStringLiteral("zhangsan"));
    }
    void cleanup() { FSession.reset(); }

    // (customer, the kind kept before or -1, what the client asks) -> the kind the reply
    // carries, which the store keeps.
    void aMemberReplyCarriesTheStoredType_data() {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("ask"); // "name:…", "admin:…" or "create:…" with the text
        QTest::addColumn<int>("type");
        QTest::newRow("a sample member as made")
            << QStringLiteral("CU-001") << -1 << QStringLiteral("name:星河") << int(mtAccountAdmin);
        QTest::newRow("a member kept as a big customer's, by name")
            << QStringLiteral("CU-001") << int(mtBigCustomerAdmin) << QStringLiteral("name:星河")
            << int(mtBigCustomerAdmin);
        QTest::newRow("a member kept as an overseas one, by mail")
            << QStringLiteral("CU-001") << int(mtInternationAdmin) << QStringLiteral("admin:admin@xinghe")
            << int(mtInternationAdmin);
        QTest::newRow("a new administrator")
            << QStringLiteral("CU-005") << -1 << QStringLiteral("create:it@lanhai.example.com") << int(mtAccountAdmin);
        QTest::newRow("a new administrator in a kept member's place")
            << QStringLiteral("CU-001") << int(mtBigCustomerAdmin) << QStringLiteral("create:new@xinghe.example.com")
            << int(mtAccountAdmin);
    }
    void aMemberReplyCarriesTheStoredType() {
        QFETCH(QString, customer);
        QFETCH(int, kept);
        QFETCH(QString, ask);
        QFETCH(int, type);
        const QByteArray id = customer.toLatin1();
        if (kept >= 0)
            KeepType(FSession->Server(), id.constData(), kept);
        const QString how = ask.section(QLatin1Char(':'), 0, 0);
        const QString text = ask.section(QLatin1Char(':'), 1);
        const TLumoMemberInfo member = how == QLatin1String("create") ? NewAdministrator(customer, text)
                                                                      : Found(text, how == QLatin1String("admin"));
        QVERIFY(!member.MemberID.isEmpty());
        QCOMPARE(int(member.MemberType), type);
        QCOMPARE(StoredType(FSession->Server(), id.constData()), type);
        if (how == QLatin1String("create")) // the search answers it so from now on
            QCOMPARE(int(Found(text, true).MemberType), type);
    }

    // A file kept by the server of the layout before (members without a kind of their own) is
    // upgraded when the server starts on it: every member answers as a cloud-account
    // administrator, as it did, and keeps its rows; the forms are all there; it starts again.
    void anOlderLayoutIsUpgradedInPlace() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kept.db"));
        FSession.reset(); // one session points the client at its server at a time
        FSession = std::make_unique<TDevServerSession>(file);
        FSession->SignIn(QStringLiteral("zhangsan"));
        const TLumoMemberInfo made =
            NewAdministrator(QStringLiteral("CU-005"), QStringLiteral("it@lanhai.example.com"));
        QVERIFY(!made.MemberID.isEmpty());
        json members;
        long long forms = 0;
        {
            TLumoDevStore& store = FSession->Server().Store();
            QMutexLocker lock(&store.Lock());
            store.Exec("ALTER TABLE t_customer_member DROP COLUMN member_type; PRAGMA user_version = 3;");
            members = store.Rows(QStringLiteral("SELECT * FROM t_customer_member ORDER BY customer_id"));
            forms = store.Scalar(QStringLiteral("SELECT count(*) FROM t_form"));
        }
        QCOMPARE(members.size(), size_t(2));
        QVERIFY(!members[0].contains("member_type"));
        QVERIFY(forms > 0);

        for (int start = 0; start < 2; ++start) {
            FSession->Restart();
            FSession->SignIn(QStringLiteral("zhangsan"));
            TLumoDevStore& store = FSession->Server().Store();
            {
                QMutexLocker lock(&store.Lock());
                QCOMPARE(store.Scalar(QStringLiteral("PRAGMA user_version")), 5LL);
                QCOMPARE(store.Scalar(QStringLiteral("SELECT count(*) FROM t_form")), forms);
                json upgraded = store.Rows(QStringLiteral("SELECT * FROM t_customer_member ORDER BY customer_id"));
                for (json& row : upgraded) {
                    QCOMPARE(row.value("member_type", -1), int(mtAccountAdmin));
                    row.erase("member_type");
                }
                QCOMPARE(QString::fromStdString(upgraded.dump()), QString::fromStdString(members.dump()));
            }
            const TLumoMemberInfo found = Found(QStringLiteral("it@lanhai"), true);
            QCOMPARE(found.MemberID, made.MemberID);
            QCOMPARE(int(found.MemberType), int(mtAccountAdmin));
        }
    }
};

QTEST_MAIN(TestLumoDevMemberTypes)
#include "tst_LumoDevMemberTypes.moc"
