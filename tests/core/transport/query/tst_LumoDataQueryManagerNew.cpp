/*
 * Drives TLumoDataQueryManagerNew against a TManagerTestServer and checks both directions of the
 * traffic: what each call sends, and what a reply does to the caller's output arguments. Sent
 * requests are table driven: a row's name picks a lambda from a shared map, the lambda runs one
 * manager call, and the recorded request is compared with the method, path and body in the row.
 * Replies are checked by preparing an answer for a path first, then calling the manager and
 * reading the outputs. Outputs often start with stale or marker values, so that leftovers and
 * unwanted overwrites show up.
 */
#include "ManagerTestSupport.h"

#include "core/transport/query/LumoDataQueryManagerNew.h"

#include <QtTest>

#include <functional>
#include <map>

using nlohmann::ordered_json;
using TCall = std::function<void(TLumoDataQueryManagerNew&)>;

namespace {

// A table with the columns the form search fills.
void AddFormColumns(platform::TMemTableEh& ATable) {
    // Names are the snake_case columns that searchApplyDataRefillsTable reads back, while the
    // server's reply uses other spellings such as AppliorName. The code "id" is a text column, so
    // it is read back as the string "42".
    for (const char* text : {"code", "topic", "applior_name", "department", "id"})
        ATable.AddField(text, platform::ftString);
    for (const char* number : {"apply_state_id", "apply_child_type", "apply_type"})
        ATable.AddField(number, platform::ftInteger);
    ATable.AddField("apply_submit_time", platform::ftDateTime);
}

// Maps a row name to the manager call it stands for. The keys must match the names given in
// requests_data exactly, because requests() looks them up with at(), which throws
// std::out_of_range for a name without an entry. The map is built once, on first use, and then
// shared by the rows.
const std::map<QString, TCall>& Calls() {
    static const std::map<QString, TCall> calls = {
        {"CreateCustomer",
         [](TLumoDataQueryManagerNew& m) {
             TLumoCustomerInfo c = SampleCustomer();
             m.CreateCustomer(5, raForeign, c);
         }},
        {"CreateAdmin",
         [](TLumoDataQueryManagerNew& m) {
             // With just the e-mail set, the expected body shows that the creator, license type,
             // customer ID and region come from the arguments, and that of the member record
             // MemberEmail alone is sent.
             TLumoMemberInfo member;
             member.MemberEmail = "a@b";
             m.CreateAdmin(5, ltGlobalPersonal, "C1", raDomestic, member);
         }},
        {"BindCustomerEnterprise",
         [](TLumoDataQueryManagerNew& m) {
             TLumoCustomerInfo c = SampleCustomer();
             m.BindCustomerEnterprise(5, raForeign, c);
         }},
        {"QueryCustomerInfoByName",
         [](TLumoDataQueryManagerNew& m) {
             QList<TLumoCustomerInfo> customers;
             m.QueryCustomerInfoByName("c'n", ltNet, true, customers);
         }},
        {"GetCostAttributionList",
         [](TLumoDataQueryManagerNew& m) {
             QList<TLumoCostAttributionInfo> items;
             m.GetCostAttributionList(items);
         }},
        {"GetProductListWithFeature",
         [](TLumoDataQueryManagerNew& m) {
             QList<TLumoProductInfo> products;
             m.GetProductListWithFeature(products);
         }},
        {"QueryProduct",
         [](TLumoDataQueryManagerNew& m) {
             // Three fields are filled and the rest keep their defaults, so the expected body also
             // pins how unset fields are sent: ID as 0, texts as "", the trial dates as null.
             TLumoProductInfo p;
             p.ProductId = 4;
             p.ProductType = ptDek;
             p.FeatureList = {{"f", "c", "v"}};
             QList<TLumoProductInfo> products{p};
             m.QueryProduct(gdtNet, products);
         }},
        {"QueryProduct, empty",
         [](TLumoDataQueryManagerNew& m) {
             QList<TLumoProductInfo> products;
             m.QueryProduct(gdtLocal, products);
         }},
        {"SearchApplyData",
         [](TLumoDataQueryManagerNew& m) {
             // The last two values, 99 and 98, must not reach the request: the expected body has
             // no member holding them. The page members come from the call's own arguments
             // instead, giving CurrentPage 4 and RecordCountPerPage 20.
             TLumoApplyFormQueryContextEx c{2, 1, 3, "r", "s", "2024-01-01", "2024-01-31", 99, 98};
             platform::TMemTableEh table;
             AddFormColumns(table);
             int n;
             m.SearchApplyData(c, 4, 20, table, n);
         }},
    };
    return calls;
}

} // namespace

class TestLumoDataQueryManagerNew : public QObject {
    Q_OBJECT
private slots:
    // The enumerators appear in the bodies as numbers, for example raForeign as 1, raDomestic as
    // 0, ltGlobalPersonal as 2 and gdtNet as 1. Renumbering an enum therefore changes the wire
    // format and fails these rows.
    void requests_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("body");
        // The call name serves twice, as the row's label in the test output and as the key into
        // Calls(). A null body becomes an empty string, which suits GET rows because requests()
        // compares bodies for POST alone.
        auto row = [](const char* call, const char* method, const char* path, const char* body) {
            QTest::newRow(call) << QString(call) << QByteArray(method) << QByteArray(path)
                                << (body ? JsonText(body) : QString());
        };
        row("CreateCustomer", "POST", "/api/v1/data/customer/create",
            R"({"CreatorID":5,"RegionAttr":1,"CustomerName":"N","AccountName":"A","CustomerType":"T"})");
        row("CreateAdmin", "POST", "/api/v1/data/customer/member/create",
            R"({"CreatorID":5,"LicenseType":2,"RegionAttr":0,"CustomerID":"C1","MemberEmail":"a@b"})");
        row("BindCustomerEnterprise", "POST", "/api/v1/data/customer/enterprise/bind",
            R"({"CreatorID":5,"RegionAttr":1,"ChannelCode":"cc","ChannelCustomerId":"ccid","CustomerId":"cid",)"
            R"("CustomerName":"N","BranchName":"bn","EnterpriseSecretPhoneNum":"139"})");
        // The path is compared exactly, so the leading double slash is part of the expectation.
        // customerRecords prepares its answers under the same spelling.
        row("QueryCustomerInfoByName", "POST", "//api/v1/data/customer/customerinfo",
            R"({"CustomerName":"c\u0027n","LicenseType":1,"SearchAdmin":true})");
        row("GetCostAttributionList", "GET", "/api/v1/data/costAttribution", nullptr);
        row("GetProductListWithFeature", "POST", "/api/v1/data/product/feature", R"({})");
        row("QueryProduct", "POST", "/api/v1/data/product/query",
            R"({"ProductList":[{"ID":0,"ProductId":4,"ProductType":2,"ProductName":"","UserCount":0,)"
            R"("TrialStartDate":null,"TrialEndDate":null,"ParentCode":"","ProductCode":"","IsGroup":false,)"
            R"("FloatCount":0,"TrialType":0,"TrialDay":0,)"
            R"("FeatureList":[{"FeatureName":"f","FeatureCode":"c","FeatureValue":"v"}]}],"DeviceType":1})");
        // An empty product list still produces a request, with ProductList sent as an empty array
        // rather than left out.
        row("QueryProduct, empty", "POST", "/api/v1/data/product/query", R"({"ProductList":[],"DeviceType":0})");
        row("SearchApplyData", "POST", "/api/v1/apply/searchapplydata",
            R"({"ApplyType":2,"ApplyChildType":1,"ApplyState":3,"Receiver":"r","SearchContent":"s",)"
            R"("CurrentPage":4,"RecordCountPerPage":20,"ApplySubmitBeginTime":"2024-01-01",)"
            R"("ApplySubmitEndTime":"2024-01-31"})");
    }
    // Runs once per row with a new server and manager, so the request count starts afresh. No
    // answer is prepared here, and the checks are reached only if the call returns without
    // throwing.
    void requests() {
        QFETCH(QString, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QString, body);
        TManagerTestServer server;
        TLumoDataQueryManagerNew manager(server.CurrentHost(), server.Port());
        Calls().at(call)(manager);
        // Exactly one request is allowed, so an extra round trip or a retry inside a manager call
        // would fail here, before the contents are compared.
        QCOMPARE(server.RequestCount(), 1);
        const TRecordedRequest got = server.LastRequest();
        QCOMPARE(got.Method, method);
        QCOMPARE(got.Path, path);
        // The token is expected in this header, and for POST the Token field looked up below must
        // be empty, so it may not travel in both places.
        QCOMPARE(got.Header("Authorization-basic"), QByteArray("tok-7"));
        if (method == "POST") {
            QCOMPARE(got.Field("Token"), QString());
            QCOMPARE(BodyText(got), body);
        }
    }

    // The steps share one server and build on each other: the record filled by CreateCustomer is
    // used again for the failing bind call.
    void customerRecords() {
        TManagerTestServer server;
        TLumoDataQueryManagerNew manager(server.CurrentHost(), server.Port());
        const ordered_json customer = {{"CustomerID", "c1"},
                                       {"CustomerName", "甲"},
                                       {"CustomerRegionId", 7},
                                       {"Enterprise", {{"EnterpriseName", "e"}}},
                                       {"Member", {{"MemberID", "m"}}}};
        server.AnswerTransport("//api/v1/data/customer/customerinfo",
                               {{"Result", false}, {"CustomerList", ordered_json::array({customer})}});
        // The list starts with one default record and the reply carries a customer, yet the result
        // must be empty. That shows a false Result both discards the reply's customers and clears
        // what the caller passed in. The same customer is then sent with a true Result and must
        // arrive along with its nested enterprise and member.
        QList<TLumoCustomerInfo> customers{{}};
        manager.QueryCustomerInfoByName("x", ltNet, false, customers);
        QVERIFY(customers.isEmpty());
        server.AnswerTransport("//api/v1/data/customer/customerinfo",
                               {{"Result", true}, {"CustomerList", ordered_json::array({customer})}});
        manager.QueryCustomerInfoByName("x", ltNet, false, customers);
        QCOMPARE(customers.size(), 1);
        QCOMPARE(customers[0].EnterpriseInfo.EnterpriseName, QStringLiteral("e"));
        QCOMPARE(customers[0].Member.MemberID, QStringLiteral("m"));

        // A created customer updates the record's own fields and leaves its parts alone.
        server.AnswerTransport("/api/v1/data/customer/create", {{"Customer", customer}});
        TLumoCustomerInfo record;
        // The reply has no AccountName, so "acc" must survive, whereas it does hold a Member with
        // ID "m", which must not replace "keep". CustomerID and CustomerRegionId start unset and
        // have to be taken from the reply.
        record.AccountName = "acc";
        record.Member.MemberID = "keep";
        QVERIFY(manager.CreateCustomer(1, raDomestic, record));
        QCOMPARE(record.CustomerID, QStringLiteral("c1"));
        QCOMPARE(record.CustomerRegionId, 7);
        QCOMPARE(record.AccountName, QStringLiteral("acc"));
        QCOMPARE(record.Member.MemberID, QStringLiteral("keep"));

        // A failed call leaves the var record as it was.
        server.Answer("/api/v1/data/customer/enterprise/bind", 500);
        record.EnterpriseInfo.EnterpriseName = "before";
        QVERIFY_THROWS_EXCEPTION(ELumoException, manager.BindCustomerEnterprise(1, raDomestic, record));
        QCOMPARE(record.EnterpriseInfo.EnterpriseName, QStringLiteral("before"));
    }

    // Each reply member lands where it belongs: the outputs of one call summed up as text.
    void replyMembers_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("summary");
        auto row = [](const char* call, const char* path, const char* reply, const char* summary) {
            QTest::newRow(call) << QString(call) << QByteArray(path) << QString(reply) << QString::fromUtf8(summary);
        };
        // The second item lacks a Name, which must give an empty text and not an error or a
        // dropped item, hence "c2=" at the end.
        row("GetCostAttributionList", "/api/v1/data/costAttribution",
            R"({"CostAttributionList":[{"Code":"c1","Name":"研发"},{"Code":"c2"}]})", "c1=研发,c2=");
        row("GetProductListWithFeature", "/api/v1/data/product/feature",
            R"({"ProductList":[{"ProductId":3,"FeatureList":[{"FeatureName":"f"},{"FeatureName":"g"}]}]})", "3:f,g");
        // The summary reads as return value, member ID, e-mail, cloud flag, phone number. The
        // reply does contain a phone number, but the caller's "keep" has to remain.
        row("CreateAdmin", "/api/v1/data/customer/member/create",
            R"({"Member":{"MemberID":"m","MemberEmail":"e","IsCloudAccount":true,"MemberPhoneNo":"not copied"}})",
            "1:m/e/1/keep");
        // The final "cid" is the CustomerID set by SampleCustomer, which shows that binding fills
        // in the enterprise and leaves the customer's own ID alone.
        row("BindCustomerEnterprise", "/api/v1/data/customer/enterprise/bind",
            R"({"Enterprise":{"EnterpriseName":"E","EnterpriseGlobalId":"G"}})", "1:E/G/cid");
    }
    void replyMembers() {
        QFETCH(QString, call);
        QFETCH(QByteArray, path);
        QFETCH(QString, reply);
        QFETCH(QString, summary);
        using TSummary = std::function<QString(TLumoDataQueryManagerNew&)>;
        // Each lambda makes its call and folds the outputs into one string, so a single comparison
        // in the test body covers calls with quite different output types.
        const std::map<QString, TSummary> calls = {
            {"GetCostAttributionList",
             [](TLumoDataQueryManagerNew& m) {
                 // If the old entry were not cleared, the summary would begin with "stale=stale,".
                 QList<TLumoCostAttributionInfo> items{{"stale", "stale"}};
                 m.GetCostAttributionList(items);
                 QStringList parts;
                 for (const TLumoCostAttributionInfo& i : items)
                     parts << i.Code + u'=' + i.Name;
                 return parts.join(u',');
             }},
            {"GetProductListWithFeature",
             [](TLumoDataQueryManagerNew& m) {
                 QList<TLumoProductInfo> products{{}};
                 m.GetProductListWithFeature(products);
                 QStringList features;
                 // value(0) yields a default record when the list is empty, where products[0]
                 // would be out of range. Together with the size check below, a wrong number of
                 // products gives a summary starting with "-1:" and not a crash.
                 for (const TLumoProductFeatureInfo& f : products.value(0).FeatureList)
                     features << f.FeatureName;
                 return QString::number(products.size() == 1 ? products[0].ProductId : -1) + u':' + features.join(u',');
             }},
            {"CreateAdmin",
             [](TLumoDataQueryManagerNew& m) {
                 TLumoMemberInfo member;
                 member.MemberPhoneNo = "keep";
                 const bool ok = m.CreateAdmin(1, ltNet, "C", raDomestic, member);
                 return QString::number(int(ok)) + u':' +
                        QStringList{member.MemberID, member.MemberEmail, QString::number(int(member.IsCloudAccount)),
                                    member.MemberPhoneNo}
                            .join(u'/');
             }},
            {"BindCustomerEnterprise",
             [](TLumoDataQueryManagerNew& m) {
                 TLumoCustomerInfo c = SampleCustomer();
                 const bool ok = m.BindCustomerEnterprise(1, raForeign, c);
                 return QString::number(int(ok)) + u':' +
                        QStringList{c.EnterpriseInfo.EnterpriseName, c.EnterpriseInfo.EnterpriseGlobalId, c.CustomerID}
                            .join(u'/');
             }},
        };
        TManagerTestServer server;
        TLumoDataQueryManagerNew manager(server.CurrentHost(), server.Port());
        // The answer has to be in place before the call is made. The reply text goes through
        // UTF-8, which keeps the Chinese name intact for the comparison.
        server.AnswerTransport(path, ordered_json::parse(reply.toStdString()));
        QCOMPARE(calls.at(call)(manager), summary);
    }

    void queryProductReplacesRecords() {
        TManagerTestServer server;
        TLumoDataQueryManagerNew manager(server.CurrentHost(), server.Port());
        // Three default records go in and the reply holds one product, so a size of 1 afterwards
        // proves that the list is replaced, not merged or appended to.
        QList<TLumoProductInfo> products(3);
        server.AnswerTransport("/api/v1/data/product/query",
                               {{"ProductList", {{{"ProductId", 8}, {"ProductName", "完整"}, {"FloatCount", 2}}}}});
        manager.QueryProduct(gdtLocal, products);
        QCOMPARE(products.size(), 1);
        QCOMPARE(products[0].ProductName, QStringLiteral("完整"));
        QCOMPARE(products[0].FloatCount, 2);
        // On an error status the call throws and the list still holds the single product from the
        // previous reply.
        server.Answer("/api/v1/data/product/query", 404);
        QVERIFY_THROWS_EXCEPTION(ELumoException, manager.QueryProduct(gdtLocal, products));
        QCOMPARE(products.size(), 1);
    }

    // The table is emptied only once the reply is complete.
    void searchApplyDataRefillsTable() {
        TManagerTestServer server;
        TLumoDataQueryManagerNew manager(server.CurrentHost(), server.Port());
        platform::TMemTableEh table;
        AddFormColumns(table);
        // The old row and the total of -1 are markers: after the failed call both must be
        // unchanged, which shows that neither output is touched before a usable reply has arrived.
        table.SetText(table.AppendRow(), table.FieldByName("code"), "old");
        int total = -1;
        server.Answer("/api/v1/apply/searchapplydata", 500);
        QVERIFY_THROWS_EXCEPTION(ELumoException, manager.SearchApplyData({}, 1, 20, table, total));
        QCOMPARE(table.RecordCount(), 1);
        QCOMPARE(total, -1);

        // RecordAmount is 17 although one row is sent, so the total must come from that member and
        // not from counting rows. The state, child type and type are 2, 1 and 3, all different, so
        // that a mix-up between columns shows. ApplyFormSubmitTime has to end up in the
        // apply_submit_time column.
        server.AnswerTransport("/api/v1/apply/searchapplydata", {{"dataList",
                                                                  {{{"Code", "F-1"},
                                                                    {"Topic", "t"},
                                                                    {"AppliorName", "a"},
                                                                    {"ApplyStateId", 2},
                                                                    {"Department", "d"},
                                                                    {"Id", "42"},
                                                                    {"ApplyChildType", 1},
                                                                    {"ApplyType", 3},
                                                                    {"ApplyFormSubmitTime", "2024-02-03 04:05:06"}}}},
                                                                 {"RecordAmount", 17}});
        manager.SearchApplyData({}, 1, 20, table, total);
        QCOMPARE(total, 17);
        // Appending would give 2 here, since the "old" row was still present before this call.
        QCOMPARE(table.RecordCount(), 1);
        QCOMPARE(table.AsString(0, "code"), QStringLiteral("F-1"));
        QCOMPARE(table.AsString(0, "id"), QStringLiteral("42"));
        QCOMPARE(table.AsInteger(0, "apply_type"), 3);
        QCOMPARE(table.AsInteger(0, "apply_state_id"), 2);
        QCOMPARE(table.AsDateTime(0, table.FieldByName("apply_submit_time")).ToWireText(),
                 QStringLiteral("2024-02-03 04:05:06"));

        // The table still holds F-1 and the total is 17 at this point, so an empty page must
        // actively clear the rows and set the total to 0.
        server.AnswerTransport("/api/v1/apply/searchapplydata",
                               {{"dataList", ordered_json::array()}, {"RecordAmount", 0}});
        manager.SearchApplyData({}, 2, 20, table, total);
        QVERIFY(table.IsEmpty());
        QCOMPARE(total, 0);
    }
};

// Provides a main() with a QCoreApplication and no GUI. The .moc include that follows is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLumoDataQueryManagerNew)
#include "tst_LumoDataQueryManagerNew.moc"
