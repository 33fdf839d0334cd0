/*
 * Drives TLumoDataQueryManager against a loopback server and checks both directions of the
 * exchange: what each operation sends and what it makes of a reply. A test creates its own
 * TManagerTestServer, scripts a reply for one or more paths, builds a manager on the server's
 * older address, makes the call and compares outputs or the recorded request. Scripting has to
 * come before the call, because a path without a script is answered with an empty object. Most
 * checks are data driven: a row names an operation, and a map turns that name into a lambda
 * holding the actual call. Output arguments often start with stale content, so that a result which
 * was merely added to, or not written, can be told from one that was replaced.
 */
#include "ManagerTestSupport.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoTypes.h"

#include <QtTest>

#include <functional>
#include <map>

using nlohmann::ordered_json;
using TCall = std::function<void(TLumoDataQueryManager&)>;

namespace {

// One table serves all the request cases that need a table argument. Those cases look only at what
// was sent, so nothing may rely on the rows or fields of this table. Tests that check table
// content build a table of their own.
platform::TMemTableEh& ScratchTable() {
    static platform::TMemTableEh table;
    return table;
}

// One call per operation, with distinct argument values so that a swapped member shows.
const std::map<QString, TCall>& Calls() {
    // The keys must equal the row names in requests_data, because requests() looks the call up by
    // row name and at() throws for an unknown one. An entry without a row is never run, so a new
    // operation needs an addition in both places.
    static const std::map<QString, TCall> calls = {
        {"QueryCardStocks",
         [](TLumoDataQueryManager& m) {
             int n;
             m.QueryCardStocks("c1", "r", "g", 2, 30, ScratchTable(), n);
         }},
        {"QueryCardsByOwnerUserId",
         [](TLumoDataQueryManager& m) {
             int n;
             // The two flags have different values on purpose: true must arrive as UseRecoverTable
             // and false as ListAll. The four texts are single letters, so a mix-up shows at once:
             // "c" goes to CardCondition, "r" to CountryCondition, "u" to UserCondition and "g" to
             // CardRangeCondition.
             m.QueryCardsByOwnerUserId(true, 5, "c", "r", "u", "g", false, 3, 40, ScratchTable(), n);
         }},
        {"CheckDeviceState",
         [](TLumoDataQueryManager& m) {
             QList<TLumoCardInfo> cards;
             QList<TLumoDataCheckResultInfo> checks;
             // Both lists travel as text with a line break after each entry, the last one
             // included. The two device numbers become "A-1\r\nB-2\r\n", and the two states go as
             // their numbers, "2\r\n5\r\n".
             m.CheckDeviceState(true, 9, {"A-1", "B-2"}, {dstInStorage, dstSale}, cards, checks);
         }},
        {"CheckDeviceState, no states",
         [](TLumoDataQueryManager& m) {
             QList<TLumoCardInfo> cards;
             QList<TLumoDataCheckResultInfo> checks;
             // Empty lists must give empty texts. A lone line break would mean that the separator
             // is written even when there is no entry.
             m.CheckDeviceState(false, 9, {}, {}, cards, checks);
         }},
        {"ChangeCardState", [](TLumoDataQueryManager& m) { m.ChangeCardState(11, dstLost, 4); }},
        {"ChangeCardCountry", [](TLumoDataQueryManager& m) { m.ChangeCardCountry(11, 6, 4); }},
        {"BatchChangeCardInfo",
         [](TLumoDataQueryManager& m) { m.BatchChangeCardInfo("1,2,3", 6, dstUse, 4, true, false); }},
        {"QueryDeletedCard",
         [](TLumoDataQueryManager& m) {
             QList<TLumoDeletedCardsProductsContext> cards;
             m.QueryDeletedCard(77, cards);
         }},
        {"GetCardProducts",
         [](TLumoDataQueryManager& m) {
             QList<TLumoProductInfo> products;
             m.GetCardProducts(123, products);
         }},
        {"QueryCardInventory",
         [](TLumoDataQueryManager& m) {
             QList<TLumoCardDataFormInfo> data;
             m.QueryCardInventory(8, data);
         }},
        {"QueryCardStatistics",
         [](TLumoDataQueryManager& m) {
             QList<TLumoCardDataFormInfo> data;
             // The parameter is a full date and time, and it goes out under the name Month with a
             // zero clock part, as "2024-03-01 00:00:00".
             m.QueryCardStatistics(8, platform::TDateTime::FromDate(2024, 3, 1), data);
         }},
        {"GetProductDataSet",
         [](TLumoDataQueryManager& m) {
             int n;
             // The first argument stays a text on the wire, "1" in quotes, while the package type
             // goes as a number, 2 for pptGroup. The comparison is on JSON text, so "1" and 1
             // would not be equal.
             m.GetProductDataSet("1", "x", pptGroup, 2, 50, ScratchTable(), n);
         }},
        {"GetProductList",
         [](TLumoDataQueryManager& m) {
             QList<TLumoProductInfo> products;
             m.GetProductList(pmDeviceNum, "A-1", products);
         }},
        {"GetProductpackageDetails",
         [](TLumoDataQueryManager& m) {
             QList<TLumoProductInfo> products;
             m.GetProductpackageDetails("PK1", products);
         }},
        {"GetSequenceNum",
         [](TLumoDataQueryManager& m) {
             QString number;
             platform::TDateTime time;
             m.GetSequenceNum(number, time);
         }},
        {"GetCountyInfo",
         [](TLumoDataQueryManager& m) {
             QList<TLumoCountryInfo> countries;
             m.GetCountyInfo(countries);
         }},
        {"CreateAssetNumber",
         [](TLumoDataQueryManager& m) {
             QStringList nums;
             m.CreateAssetNumber(3, nums);
         }},
        {"QueryAssetNumber",
         [](TLumoDataQueryManager& m) {
             QStringList nums;
             m.QueryAssetNumber("E1", nums);
         }},
        {"GetAccountProducts",
         [](TLumoDataQueryManager& m) {
             QList<TLumoProductInfo> products;
             m.GetAccountProducts("C1", ltGlobalCustomer, products);
         }},
        {"GetAuthAccounts",
         [](TLumoDataQueryManager& m) {
             // The filter has a value in each of the listed positions, but the expected body holds
             // just some of them. "gid", "cid", "ccid" and the final 9 do not appear there, so
             // sending one of them would fail the comparison. The page index 4 and page size 25
             // come from the call's own arguments, not from the filter.
             TLumoAuthAccount filter{"gid", "adm", "usr", "dep", "cid", "2024", "cust", "ccid", 3, 2, 9};
             int n;
             m.GetAuthAccounts(5, filter, 4, 25, true, n, ScratchTable());
         }},
        {"CreateCustomer",
         [](TLumoDataQueryManager& m) {
             // The sample record is filled well beyond what this operation sends. Only the
             // customer name, account name and customer type are expected in the body, next to the
             // creator and the region attribute, so an extra member such as ChannelCode would
             // show.
             TLumoCustomerInfo c = SampleCustomer();
             m.CreateCustomer(5, raForeign, c);
         }},
        {"CreateAdmin",
         [](TLumoDataQueryManager& m) {
             TLumoMemberInfo member;
             member.MemberEmail = "a@b";
             // The expected body also has a CustomerName, which is empty because the call takes
             // only the customer's ID, "C1". The member record supplies nothing but the e-mail
             // address here.
             m.CreateAdmin(5, ltNet, "C1", raForeign, member);
         }},
        {"BindCustomerEnterprise",
         [](TLumoDataQueryManager& m) {
             TLumoCustomerInfo c = SampleCustomer();
             m.BindCustomerEnterprise(5, raDomestic, c);
         }},
        {"QueryCustomerInfoByName",
         [](TLumoDataQueryManager& m) {
             QList<TLumoCustomerInfo> customers;
             m.QueryCustomerInfoByName("cn", ltNet, customers);
         }},
        {"SearchAccountInfo",
         [](TLumoDataQueryManager& m) {
             QList<TLumoAccountInfo> accounts;
             m.SearchAccountInfo(5, 2, "s = 1", accounts);
         }},
        {"CreateActivity", [](TLumoDataQueryManager& m) { m.CreateActivity("AP1"); }},
        {"GetRoleInfo",
         [](TLumoDataQueryManager& m) {
             QList<TLumoNameIdInfo> roles;
             m.GetRoleInfo(roles);
         }},
        {"GetSonList",
         [](TLumoDataQueryManager& m) {
             QList<TLumoNameIdInfo> sons;
             // The order of the arguments is the department first and its parent second: 3 is
             // expected as DepartID and 1 as PDepartID.
             m.GetSonList(3, 1, sons);
         }},
        {"OperateUserRole",
         [](TLumoDataQueryManager& m) {
             // The role name is given but must not reach the wire: the expected UserRoleName is
             // empty, and the role is identified by RoleId 2. The user name and domain name, in
             // contrast, are sent as they are.
             m.OperateUserRole(operationDelete, {{5, "u", "d", "role name", 2}});
         }},
        {"OperateUserRole, empty", [](TLumoDataQueryManager& m) { m.OperateUserRole(operationAdd, {}); }},
        {"OperateUserCountry",
         [](TLumoDataQueryManager& m) {
             // Only the two IDs, 5 and 6, are expected in the body. The four texts of the record
             // go out as empty members, so the members are present but carry nothing.
             m.OperateUserCountry(operationAdd, {{5, 6, "region", "u", "d", "dep"}});
         }},
        {"GetUserCountryDataSet",
         [](TLumoDataQueryManager& m) {
             int n;
             m.GetUserCountryDataSet(true, n, ScratchTable(), "u", "c", 2, 20);
         }},
        {"HandleUserAssists",
         [](TLumoDataQueryManager& m) {
             // The two dates cover both forms a date can take in the body. The start date is
             // written as "2024-01-02 00:00:00", and the end date of 0.0 stands for no date and is
             // written as null.
             QList<TLumoUserAssistsInfo> assists{
                 {1, 1, 5, 6, "as", "dep", platform::TDateTime::FromDate(2024, 1, 2), 0.0}};
             m.HandleUserAssists(astInsert, assists);
         }},
        {"IsABeSetAssistByB", [](TLumoDataQueryManager& m) { m.IsABeSetAssistByB(5, 6, fntApplyProxy); }},
        {"SearchProductInformation",
         [](TLumoDataQueryManager& m) {
             QList<TLumoProductInfo> products;
             m.SearchProductInformation(sptName, ptYun, "m", products);
         }},
        {"FillProductInfos",
         [](TLumoDataQueryManager& m) {
             // Only the ID and the type are expected to carry values, as they are what the server
             // needs to find the product. The name is set to show that it is left out: the body
             // has an empty ProductName, with the other members at zero, empty, false or null.
             TLumoProductInfo p;
             p.ProductId = 4;
             p.ProductType = ptDek;
             p.ProductName = "not sent";
             QList<TLumoProductInfo> products{p};
             m.FillProductInfos("net", products);
         }},
        {"QueryCardApplyInfo",
         [](TLumoDataQueryManager& m) {
             QString code, remark;
             m.QueryCardApplyInfo("A-1", code, remark);
         }},
        {"QueryCardApplyStatistics",
         [](TLumoDataQueryManager& m) {
             int n;
             m.QueryCardApplyStatistics("2024-03", 1, 10, ScratchTable(), n);
         }},
        {"SearchApplyData",
         [](TLumoDataQueryManager& m) {
             TLumoApplyFormQueryContext c;
             // Sets are sent as a bit mask in which the position of a bit is the number of the
             // enum value. The two apply types give 257, which is 1 + 256 or bits 0 and 8, and the
             // single state gives 32, which is bit 5. Renumbering these enums would therefore
             // change the request.
             c.ApplyTypeSet = {atCardApply, atActivityApply};
             c.ApplyStateSet = {asRevoke};
             c.ApplyChildType = 2;
             c.Receiver = "r";
             c.SearchContent = "s";
             c.SubmitTimeSearch = "t";
             int n;
             m.SearchApplyData(c, 3, 15, ScratchTable(), n);
         }},
        {"GetWorkFlowStatus",
         [](TLumoDataQueryManager& m) {
             QString names;
             int num;
             m.GetWorkFlowStatus(atLostApply, "AP1", wfLostCard2Apply, ScratchTable(), names, num);
         }},
        {"PostNetSpeed",
         [](TLumoDataQueryManager& m) {
             // The data size of 5000000000 is above 4294967296, the number of values 32 bits can
             // hold. It arrives intact only if the size stays a 64-bit number from the record to
             // the JSON text.
             m.PostNetSpeed({{nsstAuth, "10.0.0.1", 5000000000LL, 12, "d", 5}});
         }},
    };
    return calls;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending. The server and manager are locals of each
// test, so request counts and scripted replies start afresh for each row.
class TestLumoDataQueryManager : public QObject {
    Q_OBJECT
private slots:
    void requests_data() {
        // The names and types of the columns must match the QFETCH lines in requests(), since a
        // value is fetched by name and checked against its type at run time.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("body");
        // The row name doubles as the key into Calls(). A null body marks a GET request, for which
        // requests() makes no body comparison. Other bodies pass through JsonText, which sorts the
        // keys, so the order of members in the texts below has no meaning; a text that is not
        // valid JSON throws while the rows are being built.
        auto row = [](const char* call, const char* method, const char* path, const char* body) {
            QTest::newRow(call) << QString(call) << QByteArray(method) << QByteArray(path)
                                << (body ? JsonText(body) : QString());
        };
        row("QueryCardStocks", "POST", "data/card",
            R"({"CardCondition":"c1","CountryCondition":"r","PageIndex":2,"CardRangeCondition":"g","RecordCountPerPage":30})");
        row("QueryCardsByOwnerUserId", "POST", "data/owner/card",
            R"({"UseRecoverTable":true,"UserId":5,"UserCondition":"u","CardCondition":"c","CountryCondition":"r",)"
            R"("CardRangeCondition":"g","CurrentPage":3,"RecordCountPerPage":40,"ListAll":false})");
        row("CheckDeviceState", "POST", "data/devicecheck",
            R"({"UserId":9,"DeviceNums":"A-1\r\nB-2\r\n","LimitStateSet":"2\r\n5\r\n","UseRecoverTable":true})");
        // With no device numbers and no states the members are still sent, as empty texts. Leaving
        // them out would not match.
        row("CheckDeviceState, no states", "POST", "data/devicecheck",
            R"({"UserId":9,"DeviceNums":"","LimitStateSet":"","UseRecoverTable":false})");
        row("ChangeCardState", "POST", "data/changecardstate", R"({"CardId":11,"CardState":8,"UserId":4})");
        row("ChangeCardCountry", "POST", "data/changecardcountry", R"({"CardId":11,"CountryId":6,"UserId":4})");
        row("BatchChangeCardInfo", "POST", "data/batchchangecardinfo",
            R"({"CardIds":"1,2,3","CountryId":6,"CardState":3,"UserId":4,"BatchChangeCountry":true,"BatchChangeState":false})");
        row("QueryDeletedCard", "POST", "data/deletedcards", R"({"CardId":77})");
        // The card ID is part of the path here, so the request needs no body: card 123 is asked
        // for as "data/123".
        row("GetCardProducts", "GET", "data/123", nullptr);
        row("QueryCardInventory", "POST", "data/cardinventory", R"({"CountryID":8})");
        row("QueryCardStatistics", "POST", "data/cardStatistics", R"({"Month":"2024-03-01 00:00:00","CountryID":8})");
        row("GetProductDataSet", "POST", "data/product",
            R"({"Condition":"x","CurrentPage":2,"RecordCountPerPage":50,"DeviceType":"1","PackageType":2})");
        row("GetProductList", "POST", "data/products", R"({"Match":"A-1","Method":2})");
        row("GetProductpackageDetails", "POST", "data/productpackagedetail", R"({"ProductCode":"PK1"})");
        row("GetSequenceNum", "GET", "data/sequence", nullptr);
        row("GetCountyInfo", "GET", "data/countyinfo", nullptr);
        row("CreateAssetNumber", "POST", "data/createassetnumber", R"({"Count":3})");
        row("QueryAssetNumber", "POST", "data/queryassetnumber", R"({"EnterpriseGlobalId":"E1"})");
        // LicesenseType is the spelling this operation puts on the wire, whereas the other
        // operations with such a member use LicenseType. The comparison is by exact name, so the
        // two cannot be unified on one side alone.
        row("GetAccountProducts", "POST", "data/getaccountproducts", R"({"CustomerId":"C1","LicesenseType":3})");
        row("GetAuthAccounts", "POST", "data/authaccount",
            R"({"UserId":5,"AdminName":"adm","UserName":"usr","Department":"dep","ReceiveTime":"2024",)"
            R"("CustomerName":"cust","LicenseType":3,"StateType":2,"CurrentPageIndex":4,"AccountCount":25,)"
            R"("DetectOwner":true})");
        row("CreateCustomer", "POST", "data/createcustomer",
            R"({"CreatorID":5,"RegionAttr":1,"CustomerName":"N","AccountName":"A","CustomerType":"T"})");
        row("CreateAdmin", "POST", "data/createmember",
            R"({"CreatorID":5,"LicenseType":1,"RegionAttr":1,"CustomerID":"C1","CustomerName":"","MemberEmail":"a@b"})");
        row("BindCustomerEnterprise", "POST", "data/bindcustomerenterprise",
            R"({"CreatorID":5,"RegionAttr":0,"ChannelCode":"cc","ChannelCustomerId":"ccid","CustomerId":"cid",)"
            R"("CustomerName":"N","BranchName":"bn","EnterpriseSecretPhoneNum":"139"})");
        // This path begins with a slash and the base address ends with one, so the full path has
        // two slashes in a row after the base. The test expects exactly that, and scripted replies
        // for this operation need the same form.
        row("QueryCustomerInfoByName", "POST", "/api/v1/data/customer/customerinfo",
            R"({"CustomerName":"cn","LicenseType":1})");
        row("SearchAccountInfo", "POST", "data/account",
            R"({"SearchState":2,"UserId":5,"MemberStateCondition":"s = 1"})");
        row("CreateActivity", "POST", "data/createactivity", R"({"ApplyId":"AP1"})");
        row("GetRoleInfo", "GET", "data/role", nullptr);
        row("GetSonList", "POST", "data/department", R"({"PDepartID":1,"DepartID":3})");
        row("OperateUserRole", "POST", "data/operateuserRole",
            R"({"UserRoleList":[{"UserName":"u","UserRoleName":"","UserDomainName":"d","UserId":5,"RoleId":2}],)"
            R"("OperationType":1})");
        // An empty list must go out as an empty array, not as null or as an absent member.
        row("OperateUserRole, empty", "POST", "data/operateuserRole", R"({"UserRoleList":[],"OperationType":0})");
        row("OperateUserCountry", "POST", "data/operateusercountry",
            R"({"userCountryList":[{"UserId":5,"CountryId":6,"UserCountryName":"","UserName":"","UserDomainName":"",)"
            R"("UserDepartment":""}],"OperationType":0})");
        row("GetUserCountryDataSet", "POST", "data/getuserCountryDataSet",
            R"({"IsCountry":true,"PageIndex":2,"UserCondition":"u","CountryCondition":"c","RecordCountPerPage":20})");
        row("HandleUserAssists", "POST", "data/userassists",
            R"({"ActionType":1,"UserAssists":[{"FunctionType":1,"UserId":5,"AssistUserId":6,"AssistUserName":"as",)"
            R"("Department":"dep","TrialStartDate":"2024-01-02 00:00:00","TrialEndDate":null,"Id":1}]})");
        // FuctionType is the member name as sent. The flag asks about user 5 being set as
        // assistant by user 6, and swapping the two IDs would reverse the question.
        row("IsABeSetAssistByB", "POST", "data/isabesetassistbyb", R"({"AUserId":5,"BUserId":6,"FuctionType":1})");
        row("SearchProductInformation", "POST", "data/product/search",
            R"({"SearchProductType":2,"Match":"m","ProductType":4})");
        row("FillProductInfos", "POST", "data/fillproductinfos",
            R"({"ProductInfos":[{"ID":0,"ProductId":4,"ProductType":2,"ProductName":"","UserCount":0,)"
            R"("TrialStartDate":null,"TrialEndDate":null,"ParentCode":"","ProductCode":"","IsGroup":false,)"
            R"("FloatCount":0,"TrialType":0,"TrialDay":0,"FeatureList":[]}],"PackageDeviceTypeName":"net"})");
        row("QueryCardApplyInfo", "POST", "api/v1/apply/querycardapplyinfo", R"({"CardDeviceNum":"A-1"})");
        row("QueryCardApplyStatistics", "POST", "api/v1/apply/cardapplystatistics",
            R"({"SearchTime":"2024-03","PageIndex":1,"RecordCountPerPage":10})");
        // The masks are written as plain numbers: 257 for apply types 0 and 8 together, 32 for
        // apply state 5 alone.
        row("SearchApplyData", "POST", "api/v1/apply/searchapplydata",
            R"({"ApplyTypeSet":257,"ApplyChildType":2,"ApplyStateSet":32,"Receiver":"r","SearchContent":"s",)"
            R"("PageIndex":3,"RecordCountPerPage":15,"SubmitTimeSearch":"t"})");
        row("GetWorkFlowStatus", "POST", "data/workflow", R"({"ApplyType":4,"ApplyId":"AP1","WorkFlowType":13})");
        row("PostNetSpeed", "POST", "data/net",
            R"({"NetSpeeds":[{"NetServer":2,"RemoteIp":"10.0.0.1","DataSize":5000000000,"Duration":12,)"
            R"("DomainName":"d","UserId":5}]})");
    }
    void requests() {
        QFETCH(QString, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QString, body);
        TManagerTestServer server;
        // The manager gets the address of a server that is already there. As a later local it is
        // also destroyed first, so the server outlives it.
        TLumoDataQueryManager manager(server.OlderAddress());
        // No reply is scripted, so the call receives an empty object. The operation has to get
        // through a reply in which none of its members is present, and an exception here would
        // fail the row.
        Calls().at(call)(manager);
        // Exactly one request is allowed. This shows that the operation does not retry or ask for
        // something else first, and it makes LastRequest() the request of this call.
        QCOMPARE(server.RequestCount(), 1);
        const TRecordedRequest got = server.LastRequest();
        QCOMPARE(got.Method, method);
        QCOMPARE(got.Path, server.OlderPath(path.constData()));
        QCOMPARE(got.Header("Access-Token"), QByteArray("tok-7"));
        if (method == "POST") {
            // The token is checked here on its own because BodyText removes it before the
            // comparison that follows. A POST carries it twice, in the header and in the body; for
            // a GET only the header is checked.
            QCOMPARE(got.Field("Token"), QStringLiteral("tok-7"));
            QCOMPARE(BodyText(got), body);
        }
    }

    // Runs several list operations in turn on one server and one manager. Replies are kept per
    // path, so each block scripts its own path just before the call that uses it. The order
    // matters in the role block, where the first call relies on that path not being scripted yet.
    void replyLists() {
        TManagerTestServer server;
        TLumoDataQueryManager manager(server.OlderAddress());
        server.AnswerTransport(server.OlderPath("data/countyinfo"),
                               {{"CountryList",
                                 {{{"CountryID", 3}, {"CountryName", "北京"}, {"CountryCode", "BJ"}},
                                  {{"CountryID", 4}, {"CountryName", "上海"}}}}});
        // The list starts with one old record. A size of 2 after the call means that the list was
        // replaced, where appending would give 3. The second record of the reply has no
        // CountryCode and still has to be taken.
        QList<TLumoCountryInfo> countries{{9, "old", "old"}};
        manager.GetCountyInfo(countries);
        QCOMPARE(countries.size(), 2);
        QCOMPARE(countries[0].CountryName, QStringLiteral("北京"));
        QCOMPARE(countries[1].CountryID, 4);

        // The extra pair of braces around the single card makes an array with one record. Without
        // it the JSON library would see a list of name and value pairs and build an object, which
        // is not the list that CardList is meant to be.
        server.AnswerTransport(
            server.OlderPath("data/devicecheck"),
            {{"CardList",
              {{{"CardID", 7},
                {"DeviceNum", "A-7"},
                {"DeviceType", 1},
                {"DeviceUse", 5},
                {"CardState", 2},
                {"ProductCount", 3},
                {"UserId", 8},
                {"UserName", "x"},
                {"ReturnTime", "2024-01-02 03:04:05"},
                {"CountryName", "r"}}}},
             {"DataCheckResults", {{{"ErrorMessage", "锁号不存在"}, {"ErrorCode", 5}, {"Tag", "B-1"}}}}});
        QList<TLumoCardInfo> cards;
        QList<TLumoDataCheckResultInfo> checks;
        manager.CheckDeviceState(false, 1, {"A-7", "B-1"}, {dstInStorage}, cards, checks);
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards[0].CardId, 7);
        // The numbers in the reply become enum values: DeviceType 1 is gdtNet, DeviceUse 5 is
        // gduEnterprise and CardState 2 is dstInStorage. The last is the same number that the
        // request test expects for that state.
        QCOMPARE(cards[0].DeviceType, gdtNet);
        QCOMPARE(cards[0].DeviceUse, gduEnterprise);
        QCOMPARE(cards[0].CardState, dstInStorage);
        QCOMPARE(cards[0].ProductCount, 3);
        QCOMPARE(cards[0].ReturnTime.ToWireText(), QStringLiteral("2024-01-02 03:04:05"));
        QCOMPARE(cards[0].UserId, 0); // not taken from the check
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks[0].ErrorMessage, QStringLiteral("锁号不存在"));
        QCOMPARE(checks[0].Tag, QStringLiteral("B-1"));
        // The reply does carry an ErrorCode, 5, but the result keeps 0. Callers have to go by the
        // message and the tag.
        QCOMPARE(checks[0].ErrorCode, 0);

        // Products come back whatever "Result" says.
        server.AnswerTransport(server.OlderPath("data/products"),
                               {{"Result", false}, {"Products", {{{"ProductId", 12}, {"ProductName", "p"}}}}});
        QList<TLumoProductInfo> products;
        // The return value and the list are independent here: the call returns false because of
        // "Result", while the product in the reply is still handed over.
        QVERIFY(!manager.GetProductList(pmAll, "", products));
        QCOMPARE(products.size(), 1);
        QCOMPARE(products[0].ProductId, 12);

        QList<TLumoNameIdInfo> roles{{"stale", 1}};
        // This path still has the default reply, an empty object. The call returns false and
        // clears the stale record, so the old roles do not survive an answer without a role list.
        QVERIFY(!manager.GetRoleInfo(roles));
        QVERIFY(roles.isEmpty());
        server.AnswerTransport(server.OlderPath("data/role"), {{"RoleInfomation", {{{"Name", "管理员"}, {"Id", 2}}}}});
        // The reply has no "Result" member, so success here comes from the role list itself being
        // there.
        QVERIFY(manager.GetRoleInfo(roles));
        QCOMPARE(roles[0].Name, QStringLiteral("管理员"));

        // The older customer search keeps its list only when the server says Result.
        server.AnswerTransport(server.OlderPath("/api/v1/data/customer/customerinfo"),
                               {{"Result", false}, {"CustomerList", {{{"CustomerID", "c1"}}}}});
        QList<TLumoCustomerInfo> customers;
        QVERIFY(!manager.QueryCustomerInfoByName("c", ltNet, customers));
        QVERIFY(customers.isEmpty());

        // The activity products are not asked for at all.
        const int sent = server.RequestCount();
        // The outer braces make a list and the inner ones a single blank record in it. The call
        // has to empty the list even though it sends nothing, which the unchanged request count
        // confirms.
        QList<TLumoProductInfo> activity{{}};
        manager.GetActivityProducts("C", ltNet, activity);
        QVERIFY(activity.isEmpty());
        QCOMPARE(server.RequestCount(), sent);
    }

    // Each reply member lands where it belongs: the outputs of one call summed up as text.
    void replyMembers_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("summary");
        // The row name and the operation are separate columns, unlike in requests_data, so that
        // several rows can run the same operation with different replies. A summary that starts
        // with "1:" or "0:" mostly shows the returned flag first; for the two card data operations
        // that number is the count of groups.
        auto row = [](const char* name, const char* call, const char* path, const char* reply, const char* summary) {
            QTest::newRow(name) << QString(call) << QByteArray(path) << QString(reply) << QString::fromUtf8(summary);
        };
        row("GetCardProducts", "GetCardProducts", "data/7", R"({"Products":[{"ProductId":3},{"ProductId":4}]})",
            "1:3,4");
        // An empty product list is still a success: the flag is 1 and no IDs follow. It also shows
        // that the blank record put in beforehand is gone.
        row("GetCardProducts, empty", "GetCardProducts", "data/7", R"({"Products":[]})", "1:");
        // Two groups are expected although the second has no cards, so an empty group is not
        // dropped. The text "7,9" is the card IDs of the first group joined by commas.
        row("QueryCardInventory", "QueryCardInventory", "data/cardinventory",
            R"({"CardInventoryData":[{"CardDatas":[{"CardId":7},{"CardId":9}]},{"CardDatas":[]}]})", "2:7,9");
        row("QueryCardStatistics", "QueryCardStatistics", "data/cardStatistics",
            R"({"CardStatisticsData":[{"CardDatas":[{"CardId":5}]}]})", "1:5");
        row("GetProductpackageDetails", "GetProductpackageDetails", "data/productpackagedetail",
            R"({"ProductPackageInfo":[{"ProductId":5,"ParentCode":"PK"}],"Result":true})", "1:5/PK");
        row("GetSequenceNum", "GetSequenceNum", "data/sequence",
            R"({"SequenceNum":"F-1","ServerTime":"2024-01-02 03:04:05"})", "F-1 2024-01-02 03:04:05");
        // The IDs are deliberately not in ascending order. The expected "6,2" shows that the order
        // of the reply is kept.
        row("GetAccountProducts", "GetAccountProducts", "data/getaccountproducts",
            R"({"AccountProductList":[{"ProductId":6},{"ProductId":2}]})", "6,2");
        row("SearchAccountInfo", "SearchAccountInfo", "data/account",
            R"({"Result":true,"AccountList":[{"AccountId":"a1","AccountName":"n","AdminAccount":"aa",)"
            R"("AdminAccountId":"ai","AdminType":2,"ProductCount":3}]})",
            "1:a1/n/aa/ai/2/3");
        // When the server refuses, its account is not taken over, and the blank record the list
        // started with is cleared as well. That leaves nothing after "0:".
        row("SearchAccountInfo, refused", "SearchAccountInfo", "data/account",
            R"({"Result":false,"AccountList":[{"AccountId":"a1"}]})", "0:");
        // The second record has no name and appears as "=5", so a record without a name is kept
        // with an empty one. The stale entry must not show up.
        row("GetSonList", "GetSonList", "data/department", R"({"SonInfomation":[{"Name":"部","Id":4},{"Id":5}]})",
            "部=4,=5");
        // The reply includes ProductCode "C", yet the summary ends with an empty last part. The
        // search does not hand the code over.
        row("SearchProductInformation", "SearchProductInformation", "data/product/search",
            R"({"ProductInformation":[{"ProductId":8,"ProductType":2,"ProductName":"n","ProductCode":"C"}]})",
            "1:8/2/n/");
        // The unmatched middle record gives its place to the last one.
        row("FillProductInfos", "FillProductInfos", "data/fillproductinfos",
            R"({"ProductInfos":[{"ProductId":6,"ProductType":2,"ProductName":"six","ProductCode":"C6",)"
            R"("ParentCode":"P","ID":60},{"ProductId":4,"ProductType":2,"ProductName":"four","ID":40},)"
            R"({"ProductId":5,"ProductType":2}]})",
            "4/four//40,6/six/P/60");
        row("QueryCardApplyInfo", "QueryCardApplyInfo", "api/v1/apply/querycardapplyinfo",
            R"({"CardApplyFormCode":"F","CardApplyRemark":"R"})", "F/R");
        row("CreateCustomer", "CreateCustomer", "data/createcustomer",
            R"({"Result":true,"Customer":{"CustomerID":"c9","Member":{"MemberID":"m9","MemberPhoneNo":"139"}}})",
            "1:c9/m9/139");
        // On refusal the record of the caller stays as it was: the ID is still "cid" from
        // SampleCustomer, not "c9" from the reply, and the member fields remain empty.
        row("CreateCustomer, refused", "CreateCustomer", "data/createcustomer",
            R"({"Result":false,"Customer":{"CustomerID":"c9"}})", "0:cid//");
        row("CreateAdmin", "CreateAdmin", "data/createmember",
            R"({"Result":true,"Member":{"MemberID":"m1","MemberEmail":"e","IsCloudAccount":true}})", "1:m1/e/1");
        row("BindCustomerEnterprise", "BindCustomerEnterprise", "data/bindcustomerenterprise",
            R"({"Result":true,"Enterprise":{"EnterpriseName":"EN","EnterpriseEmail":"e@x"}})", "1:EN/e@x");
        row("ChangeCardState", "ChangeCardState", "data/changecardstate", R"({"Result":true})", "1");
        row("ChangeCardCountry", "ChangeCardCountry", "data/changecardcountry", R"({"Result":true})", "1");
        row("OperateUserRole", "OperateUserRole", "data/operateuserRole", R"({"Result":true})", "1");
        row("OperateUserCountry", "OperateUserCountry", "data/operateusercountry", R"({"Result":true})", "1");
        row("IsABeSetAssistByB", "IsABeSetAssistByB", "data/isabesetassistbyb", R"({"Result":true})", "1");
    }
    void replyMembers() {
        QFETCH(QString, call);
        QFETCH(QByteArray, path);
        QFETCH(QString, reply);
        QFETCH(QString, summary);
        using TSummary = std::function<QString(TLumoDataQueryManager&)>;
        // Joins the product IDs with commas, in list order. A record left over from before the
        // call would add an ID of its own and so break the comparison.
        auto ids = [](const QList<TLumoProductInfo>& AProducts) {
            QStringList list;
            for (const TLumoProductInfo& p : AProducts)
                list << QString::number(p.ProductId);
            return list.join(u',');
        };
        auto flag = [](bool b) { return QString::number(int(b)); };
        // Gives the number of groups, a colon and the device number text of the first group. It
        // indexes into two nested lists without checking them, so it needs the manager to create
        // one use entry and one type entry in the first group. An empty outer list is handled and
        // gives "0:".
        auto firstGroup = [](const QList<TLumoCardDataFormInfo>& AData) {
            return QString::number(AData.size()) + u':' +
                   (AData.isEmpty() ? QString() : AData[0].CardUseFormInfos[0].CardTypeDataInfos[0].CardDeviceNums);
        };
        // This map must not be static. Its lambdas hold references to the helpers above, which are
        // locals of this function, and a map that lived on to the next row would refer to helpers
        // that no longer exist.
        const std::map<QString, TSummary> calls = {
            {"GetCardProducts",
             [&](TLumoDataQueryManager& m) {
                 QList<TLumoProductInfo> p{{}};
                 const bool ok = m.GetCardProducts(7, p);
                 return flag(ok) + u':' + ids(p);
             }},
            {"QueryCardInventory",
             [&](TLumoDataQueryManager& m) {
                 QList<TLumoCardDataFormInfo> d{{}};
                 m.QueryCardInventory(1, d);
                 return firstGroup(d);
             }},
            {"QueryCardStatistics",
             [&](TLumoDataQueryManager& m) {
                 QList<TLumoCardDataFormInfo> d{{}};
                 m.QueryCardStatistics(1, 0.0, d);
                 return firstGroup(d);
             }},
            {"GetProductpackageDetails",
             [&](TLumoDataQueryManager& m) {
                 QList<TLumoProductInfo> p;
                 const bool ok = m.GetProductpackageDetails("PK", p);
                 // value(0) gives a default record when the list is empty, so a failed call shows
                 // up as a wrong summary instead of an access outside the list.
                 return flag(ok) + u':' + ids(p) + u'/' + p.value(0).ParentCode;
             }},
            {"GetSequenceNum",
             [](TLumoDataQueryManager& m) {
                 QString number("stale");
                 platform::TDateTime time;
                 m.GetSequenceNum(number, time);
                 return number + u' ' + time.ToWireText();
             }},
            {"GetAccountProducts",
             [&](TLumoDataQueryManager& m) {
                 QList<TLumoProductInfo> p{{}};
                 m.GetAccountProducts("C", ltNet, p);
                 return ids(p);
             }},
            {"SearchAccountInfo",
             [&](TLumoDataQueryManager& m) {
                 QList<TLumoAccountInfo> a{{}};
                 const bool ok = m.SearchAccountInfo(1, 0, "", a);
                 QStringList parts;
                 for (const TLumoAccountInfo& i : a)
                     parts << QStringList{i.AccountId,
                                          i.AccountName,
                                          i.AdminAccount,
                                          i.AdminAccountId,
                                          QString::number(i.AdminType),
                                          QString::number(i.ProductCount)}
                                  .join(u'/');
                 return flag(ok) + u':' + parts.join(u',');
             }},
            {"GetSonList",
             [](TLumoDataQueryManager& m) {
                 QList<TLumoNameIdInfo> sons{{"stale", 1}};
                 m.GetSonList(1, 0, sons);
                 QStringList parts;
                 for (const TLumoNameIdInfo& i : sons)
                     parts << i.Name + u'=' + QString::number(i.Id);
                 return parts.join(u',');
             }},
            {"SearchProductInformation",
             [&](TLumoDataQueryManager& m) {
                 QList<TLumoProductInfo> p{{}};
                 const bool ok = m.SearchProductInformation(sptName, ptYun, "", p);
                 return flag(ok) + u':' +
                        QStringList{ids(p), QString::number(p[0].ProductType), p[0].ProductName, p[0].ProductCode}.join(
                            u'/');
             }},
            {"FillProductInfos",
             [](TLumoDataQueryManager& m) {
                 // Asks about products 4, 5 and 6, the outer two with type 2 and the middle one
                 // with type 1. The reply lists product 5 with type 2, so it must not match: the
                 // ID alone is not enough. The reply also puts 6 before 4, which means that
                 // records have to be found by key and not by position. The result is product 4
                 // followed by 6.
                 QList<TLumoProductInfo> p(3);
                 for (int i = 0; i < 3; ++i) {
                     p[i].ProductId = 4 + i;
                     p[i].ProductType = i == 1 ? TLumoProductType(1) : TLumoProductType(2);
                 }
                 m.FillProductInfos("", p);
                 QStringList parts;
                 for (const TLumoProductInfo& i : p)
                     parts << QStringList{QString::number(i.ProductId), i.ProductName, i.ParentCode,
                                          QString::number(i.ID)}
                                  .join(u'/');
                 return parts.join(u',');
             }},
            {"QueryCardApplyInfo",
             [](TLumoDataQueryManager& m) {
                 // Both outputs start as "stale", so an output that is never written shows in the
                 // summary.
                 QString code("stale"), remark("stale");
                 m.QueryCardApplyInfo("A", code, remark);
                 return code + u'/' + remark;
             }},
            {"CreateCustomer",
             [&](TLumoDataQueryManager& m) {
                 // Starting from the filled sample makes the refused case visible. With a blank
                 // record, an ID that was kept and one that was cleared would look the same.
                 TLumoCustomerInfo c = SampleCustomer();
                 const bool ok = m.CreateCustomer(1, raDomestic, c);
                 return flag(ok) + u':' +
                        QStringList{c.CustomerID, c.Member.MemberID, c.Member.MemberPhoneNo}.join(u'/');
             }},
            {"CreateAdmin",
             [&](TLumoDataQueryManager& m) {
                 TLumoMemberInfo member;
                 const bool ok = m.CreateAdmin(1, ltNet, "C", raDomestic, member);
                 return flag(ok) + u':' + member.MemberID + u'/' + member.MemberEmail + u'/' +
                        flag(member.IsCloudAccount);
             }},
            {"BindCustomerEnterprise",
             [&](TLumoDataQueryManager& m) {
                 TLumoCustomerInfo c = SampleCustomer();
                 const bool ok = m.BindCustomerEnterprise(1, raDomestic, c);
                 return flag(ok) + u':' + c.EnterpriseInfo.EnterpriseName + u'/' + c.EnterpriseInfo.EnterpriseEmail;
             }},
            {"ChangeCardState", [&](TLumoDataQueryManager& m) { return flag(m.ChangeCardState(1, dstUse, 2)); }},
            {"ChangeCardCountry", [&](TLumoDataQueryManager& m) { return flag(m.ChangeCardCountry(1, 2, 3)); }},
            {"OperateUserRole", [&](TLumoDataQueryManager& m) { return flag(m.OperateUserRole(operationAdd, {})); }},
            {"OperateUserCountry",
             [&](TLumoDataQueryManager& m) { return flag(m.OperateUserCountry(operationDelete, {})); }},
            {"IsABeSetAssistByB",
             [&](TLumoDataQueryManager& m) { return flag(m.IsABeSetAssistByB(1, 2, fntApplyInform)); }},
        };
        TManagerTestServer server;
        TLumoDataQueryManager manager(server.OlderAddress());
        // Only the path of this row is scripted. A call that went to another path would receive
        // the default empty object, with none of the members the summary is built from.
        server.AnswerTransport(server.OlderPath(path.constData()), ordered_json::parse(reply.toStdString()));
        QCOMPARE(calls.at(call)(manager), summary);
    }

    // Every operation that appends a reply table, with the member of its table and of its total.
    void tablesAppended_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("tableKey");
        QTest::addColumn<QString>("totalKey");
        // The table and total columns are the member names under which the reply carries the rows
        // and the count. They differ between operations, so they are part of the data and are used
        // as keys when the reply is built.
        auto row = [](const char* call, const char* path, const char* table, const char* total) {
            QTest::newRow(call) << QString(call) << QByteArray(path) << QString(table) << QString(total);
        };
        row("QueryCardStocks", "data/card", "CardsDataSet", "RecordCount");
        row("QueryCardsByOwnerUserId", "data/owner/card", "DataSetStream", "RecordCount");
        row("GetProductDataSet", "data/product", "ProductDataSet", "RecordCount");
        row("GetAuthAccounts", "data/authaccount", "AuthAccounts", "RecordCount");
        row("GetUserCountryDataSet", "data/getuserCountryDataSet", "UserSearchDataSet", "RecordCount");
        // The two apply queries name their total RecordAmount, not RecordCount as the card and
        // account queries do.
        row("QueryCardApplyStatistics", "api/v1/apply/cardapplystatistics", "CardApplyDataSet", "RecordAmount");
        row("SearchApplyData", "api/v1/apply/searchapplydata", "ApplyDataDataSet", "RecordAmount");
        // This operation has no record total. The number it returns is NextApprovalNum, which
        // takes the same place in the test.
        row("GetWorkFlowStatus", "data/workflow", "WorkFlowDataSet", "NextApprovalNum");
    }
    void tablesAppended() {
        QFETCH(QString, call);
        QFETCH(QByteArray, path);
        QFETCH(QString, tableKey);
        QFETCH(QString, totalKey);
        using TTableCall = std::function<int(TLumoDataQueryManager&, platform::TMemTableEh&)>;
        // These lambdas capture nothing and receive the manager and the table as arguments, so the
        // map can be static and is built once for all rows. Each lambda returns the total the call
        // delivered, or -1 when another output of the call is wrong; -1 can never equal the
        // expected 41.
        static const std::map<QString, TTableCall> calls = {
            {"QueryCardStocks",
             [](TLumoDataQueryManager& m, platform::TMemTableEh& t) {
                 int n = 0;
                 m.QueryCardStocks("", "", "", 1, 20, t, n);
                 return n;
             }},
            {"QueryCardsByOwnerUserId",
             [](TLumoDataQueryManager& m, platform::TMemTableEh& t) {
                 int n = 0;
                 m.QueryCardsByOwnerUserId(false, 1, "", "", "", "", true, 1, 20, t, n);
                 return n;
             }},
            {"GetProductDataSet",
             [](TLumoDataQueryManager& m, platform::TMemTableEh& t) {
                 int n = 0;
                 m.GetProductDataSet("", "", pptAll, 1, 20, t, n);
                 return n;
             }},
            {"GetAuthAccounts",
             [](TLumoDataQueryManager& m, platform::TMemTableEh& t) {
                 int n = 0;
                 m.GetAuthAccounts(1, {}, 1, 20, false, n, t);
                 return n;
             }},
            {"GetUserCountryDataSet",
             [](TLumoDataQueryManager& m, platform::TMemTableEh& t) {
                 int n = 0;
                 // This operation also returns a flag. Folding it into the number lets the shared
                 // comparison cover it.
                 const bool ok = m.GetUserCountryDataSet(false, n, t, "", "", 1, 20);
                 return ok ? n : -1;
             }},
            {"QueryCardApplyStatistics",
             [](TLumoDataQueryManager& m, platform::TMemTableEh& t) {
                 int n = 0;
                 m.QueryCardApplyStatistics("", 1, 20, t, n);
                 return n;
             }},
            {"SearchApplyData",
             [](TLumoDataQueryManager& m, platform::TMemTableEh& t) {
                 int n = 0;
                 m.SearchApplyData({}, 1, 20, t, n);
                 return n;
             }},
            {"GetWorkFlowStatus",
             [](TLumoDataQueryManager& m, platform::TMemTableEh& t) {
                 QString names;
                 int n = 0;
                 m.GetWorkFlowStatus(atCardApply, "A", wfBranchCardApply, t, names, n);
                 // The approver names are a further output of this call only. The test sends them
                 // with each reply, and the other operations simply have no use for them.
                 return names == QStringLiteral("甲,乙") ? n : -1;
             }},
        };
        TManagerTestServer server;
        TLumoDataQueryManager manager(server.OlderAddress());
        platform::TMemTableEh table;
        // The fields are created by the test before the call, with the same names as the members
        // of the rows in the reply. The returned indexes are used later to read the cells.
        const int id = table.AddField("card_id", platform::ftInteger);
        const int num = table.AddField("card_devicenum", platform::ftString);
        // One row is there before the call. It lets the test tell rows that were appended from a
        // table that was cleared and filled again.
        table.SetInteger(table.AppendRow(), id, 1);
        // The rows are turned into transport text first and then put into the reply as a string
        // member. The reply thus holds encoded text within the table member, not a nested JSON
        // array.
        const QByteArray rows = EncodeTransportText(ordered_json::array(
            {{{"card_id", 2}, {"card_devicenum", "A-2"}}, {{"card_id", 3}, {"card_devicenum", "A-3"}}}));
        const QByteArray fullPath = server.OlderPath(path.constData());
        server.AnswerTransport(fullPath, {{tableKey.toStdString(), rows.toStdString()},
                                          {totalKey.toStdString(), 41},
                                          {"NextApprovalNames", "甲,乙"}});
        // The total of 41 is neither the 2 rows sent nor the 3 rows in the table afterwards. It
        // can only come from the total member of the reply, which on a paged query may be far
        // larger than the page.
        QCOMPARE(calls.at(call)(manager, table), 41);
        QCOMPARE(table.RecordCount(), 3);
        // Row 0 is still the one made by the test, and the last row of the reply is at index 2.
        // The new rows were therefore added behind the old one and in their own order: 1, 2, 3.
        QCOMPARE(table.AsInteger(0, id), 1);
        QCOMPARE(table.AsString(2, num), QStringLiteral("A-3"));

        // A failed call appends nothing.
        server.Answer(fullPath, 500);
        QVERIFY_THROWS_EXCEPTION(ELumoException, calls.at(call)(manager, table));
        // The count is still 3 from the first call. The exception leaves the rows of both the test
        // and the earlier page in place.
        QCOMPARE(table.RecordCount(), 3);
    }

    // Covers the rule for success when the server sends all three flags: Result must be true, and
    // each of the two change flags must be true if that change was asked for. A false flag for a
    // change that was not requested has no effect.
    void batchChangeReportsEveryFlag_data() {
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("countryOk");
        QTest::addColumn<bool>("stateOk");
        QTest::addColumn<bool>("askCountry");
        QTest::addColumn<bool>("askState");
        QTest::addColumn<bool>("success");
        QTest::newRow("all done") << true << true << true << true << true << true;
        QTest::newRow("state failed") << true << true << false << true << true << false;
        QTest::newRow("region failed") << true << false << true << true << true << false;
        // The state flag is false, but askState is false too, so the call succeeds. The same flags
        // with askState true make up the "state failed" row above, which fails.
        QTest::newRow("state not asked") << true << true << false << true << false << true;
        QTest::newRow("region not asked") << true << false << true << false << true << true;
        // Both change flags are true, and the call still fails: Result outweighs them.
        QTest::newRow("refused") << false << true << true << true << true << false;
    }
    void batchChangeReportsEveryFlag() {
        QFETCH(bool, result);
        QFETCH(bool, countryOk);
        QFETCH(bool, stateOk);
        QFETCH(bool, askCountry);
        QFETCH(bool, askState);
        QFETCH(bool, success);
        TManagerTestServer server;
        TLumoDataQueryManager manager(server.OlderAddress());
        server.AnswerTransport(
            server.OlderPath("data/batchchangecardinfo"),
            {{"Result", result}, {"UpdateCardsCountrySuccess", countryOk}, {"UpdateCardsStateSuccess", stateOk}});
        TLumoBatchChangeCardInfoResult outcome;
        QCOMPARE(manager.BatchChangeCardInfo("1", 2, dstUse, 3, askCountry, askState, &outcome), success);
        // The outcome record holds the three flags as the server sent them, independent of what
        // was asked for and of the return value. In the "state not asked" row the call succeeds
        // while UpdateCardsStateSuccess reads false, so a caller has to read the flags together
        // with its own request.
        QCOMPARE(outcome.Result, result);
        QCOMPARE(outcome.UpdateCardsCountrySuccess, countryOk);
        QCOMPARE(outcome.UpdateCardsStateSuccess, stateOk);
    }

    // A reply of "Result" alone is the outcome; only a flag the server sends as false for a change
    // asked for turns it into a failure.
    void batchChangeTakesAnAbsentFlagForNoFailure_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("askCountry");
        QTest::addColumn<bool>("askState");
        QTest::addColumn<bool>("success");
        QTest::newRow("Result alone, both asked") << QByteArray(R"({"Result":true})") << true << true << true;
        // With no change flags in the reply, Result decides alone. The call fails here although
        // both flags in the outcome read true.
        QTest::newRow("Result alone, refused") << QByteArray(R"({"Result":false})") << true << true << false;
        QTest::newRow("state flag only, true")
            << QByteArray(R"({"Result":true,"UpdateCardsStateSuccess":true})") << true << true << true;
        QTest::newRow("region flag only, false")
            << QByteArray(R"({"Result":true,"UpdateCardsCountrySuccess":false})") << true << false << false;
        // A false flag is sent, but for a change that was not asked for, and so it does not spoil
        // the success.
        QTest::newRow("region flag false, region not asked")
            << QByteArray(R"({"Result":true,"UpdateCardsCountrySuccess":false})") << false << true << true;
    }
    void batchChangeTakesAnAbsentFlagForNoFailure() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, askCountry);
        QFETCH(bool, askState);
        QFETCH(bool, success);
        TManagerTestServer server;
        TLumoDataQueryManager manager(server.OlderAddress());
        server.AnswerTransport(server.OlderPath("data/batchchangecardinfo"), ordered_json::parse(reply.constData()));
        TLumoBatchChangeCardInfoResult outcome;
        QCOMPARE(manager.BatchChangeCardInfo("1", 2, dstUse, 3, askCountry, askState, &outcome), success);
        // The expected flags are worked out from the reply itself: the value sent if the member is
        // there, otherwise true. A default of false would turn a reply of Result alone into a
        // failure.
        const ordered_json sent = ordered_json::parse(reply.constData());
        QCOMPARE(outcome.UpdateCardsCountrySuccess, sent.value("UpdateCardsCountrySuccess", true));
        QCOMPARE(outcome.UpdateCardsStateSuccess, sent.value("UpdateCardsStateSuccess", true));
    }

    // The number of products taken is the stated count, limited to the range from zero to the
    // length of the list. With 2 products listed, a count of 5 gives 2, a count of 1 gives 1 and a
    // count of -1 gives 0.
    void deletedCardProductsBoundedByList_data() {
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("productCount");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("products");
        QTest::newRow("count agrees") << true << 2 << 2 << 1 << 2;
        QTest::newRow("count above the list") << true << 5 << 2 << 1 << 2;
        QTest::newRow("count below the list") << true << 1 << 2 << 1 << 1;
        QTest::newRow("negative count") << true << -1 << 2 << 1 << 0;
        // A refused reply gives no cards at all, even though the card and its products are in it.
        QTest::newRow("refused") << false << 2 << 2 << 0 << 0;
    }
    void deletedCardProductsBoundedByList() {
        QFETCH(bool, result);
        QFETCH(int, productCount);
        QFETCH(int, listed);
        QFETCH(int, cards);
        QFETCH(int, products);
        TManagerTestServer server;
        TLumoDataQueryManager manager(server.OlderAddress());
        ordered_json list = ordered_json::array();
        // The IDs run from 100 upwards, so the check at the end can tell which products were taken
        // and in what order. FloatCount is set to 9 to show that it is not carried over.
        for (int i = 0; i < listed; ++i)
            list.push_back({{"ProductId", 100 + i}, {"ProductName", "p"}, {"FloatCount", 9}});
        server.AnswerTransport(server.OlderPath("data/deletedcards"),
                               {{"Result", result},
                                {"CardList",
                                 {{{"GUID", "g1"},
                                   {"CardID", 5},
                                   {"CardStatus", true},
                                   {"DeleteOperationTime", "2024-05-06 07:08:09"},
                                   {"ProductCount", productCount},
                                   {"Products", list}}}}});
        // The list starts with a blank record. In the refused row the expected size of 0 therefore
        // also proves that the list is cleared.
        QList<TLumoDeletedCardsProductsContext> got{{}};
        manager.QueryDeletedCard(5, got);
        QCOMPARE(got.size(), cards);
        // Without a card there is nothing more to compare, and reading got[0] would go outside the
        // list.
        if (cards == 0)
            return;
        QCOMPARE(got[0].GUID, QStringLiteral("g1"));
        QVERIFY(got[0].CardStatus);
        // The count is kept as the server stated it, even when it is 5 or -1 and the list holds 2
        // or 0 products. Code that walks the products must use the size of the list and not this
        // member.
        QCOMPARE(got[0].ProductCount, productCount);
        QCOMPARE(got[0].Products.size(), products);
        for (int i = 0; i < products; ++i) {
            QCOMPARE(got[0].Products[i].ProductId, 100 + i);
            // The reply says 9 for each product, but the field stays at 0, so this operation does
            // not supply it.
            QCOMPARE(got[0].Products[i].FloatCount, 0);
        }
    }

    void templateDownload_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("requests");
        QTest::newRow("product template") << int(ttProdcutImportTemplate) << 200 << true << 1;
        QTest::newRow("return-card template") << int(ttReturnCardTemplate) << 200 << true << 1;
        QTest::newRow("missing") << int(ttReturnCardTemplate) << 404 << false << 1;
        // No template means no request: the call returns false without contacting the server, even
        // though it would have answered with 200.
        QTest::newRow("none") << int(ttNone) << 200 << false << 0;
    }
    void templateDownload() {
        QFETCH(int, type);
        QFETCH(int, status);
        QFETCH(bool, ok);
        QFETCH(int, requests);
        TManagerTestServer server;
        TLumoDataQueryManager manager(server.OlderAddress());
        // The length is given explicitly because the content has a zero byte in it. Built from the
        // text alone, the array would end after the first four bytes, and the test could not show
        // that binary content comes through unchanged.
        const QByteArray bytes("PK\x03\x04\x00\xff body", 12);
        server.Answer(server.OlderPath("data/download/product"), status, bytes);
        server.Answer(server.OlderPath("data/download/returnCard"), status, bytes);
        QByteArray data("stale");
        QCOMPARE(manager.DownLoadTemplateFile(TLumoTemplateType(type), data), ok);
        QCOMPARE(server.RequestCount(), requests);
        // If a request was made, the data is the body of the answer, including the 404 case where
        // the call returns false. Callers must go by the return value and not by whether there is
        // data. Without a request the stale content is cleared.
        QCOMPARE(data, requests ? bytes : QByteArray());
        if (requests) {
            QCOMPARE(server.LastRequest().Method, QByteArray("GET"));
            QCOMPARE(server.LastRequest().Header("Access-Token"), QByteArray("tok-7"));
        }
    }

    // The number list is replaced once a reply has been read in full, whatever its Result says,
    // and is left alone when the call throws. The steps build on each other: the numbers from the
    // first call are what the failed second call must leave untouched.
    void assetNumbersReplacedAfterCompleteReply() {
        TManagerTestServer server;
        TLumoDataQueryManager manager(server.OlderAddress());
        QStringList nums{"old"};
        server.AnswerTransport(server.OlderPath("data/createassetnumber"),
                               {{"Result", false}, {"AssetNums", "A1\r\nA2"}});
        // The call returns false because of Result, yet the two numbers are taken over. The text
        // "A1\r\nA2" is split at the line break, and "old" is gone.
        QVERIFY(!manager.CreateAssetNumber(2, nums));
        QCOMPARE(nums, QStringList({"A1", "A2"}));
        // Status 299 with an empty body counts as a failure and throws, although it lies in the
        // 2xx range.
        server.Answer(server.OlderPath("data/queryassetnumber"), 299, {});
        QVERIFY_THROWS_EXCEPTION(ELumoException, manager.QueryAssetNumber("E", nums));
        QCOMPARE(nums, QStringList({"A1", "A2"}));
        server.AnswerTransport(server.OlderPath("data/queryassetnumber"), {{"Result", true}, {"AssetNums", ""}});
        QVERIFY(manager.QueryAssetNumber("E", nums));
        // An empty text must give an empty list. Plain splitting would give one entry with an
        // empty text.
        QVERIFY(nums.isEmpty());
    }

    // The same list is input and output of the call: it is sent as the request and replaced by the
    // assistants in the reply. If the call fails, the caller still has the records it tried to
    // send.
    void assistantsReplacedAfterCompleteReply() {
        TManagerTestServer server;
        TLumoDataQueryManager manager(server.OlderAddress());
        QList<TLumoUserAssistsInfo> assists{{1, 0, 5, 6, "a", "d", 0.0, 0.0}};
        server.Answer(server.OlderPath("data/userassists"), 500);
        QVERIFY_THROWS_EXCEPTION(ELumoException, manager.HandleUserAssists(astDelete, assists));
        QCOMPARE(assists.size(), 1);
        server.AnswerTransport(server.OlderPath("data/userassists"),
                               {{"UserAssists", {{{"Id", 3}, {"AssistUserName", "甲"}}, {{"Id", 4}}}}});
        manager.HandleUserAssists(astGet, assists);
        // One record went in and two came back, so the list was replaced and not extended. The
        // second record has only an ID, which is enough for it to be kept.
        QCOMPARE(assists.size(), 2);
        QCOMPARE(assists[0].AssistUserName, QStringLiteral("甲"));
        QCOMPARE(assists[1].Id, 4);
    }
};

// Provides a main function with a core application object but no graphical one, which is enough
// for network code and its event handling. The test class is declared in a source file, so the
// generated moc code has to be included below, after the class definition.
QTEST_GUILESS_MAIN(TestLumoDataQueryManager)
#include "tst_LumoDataQueryManager.moc"
