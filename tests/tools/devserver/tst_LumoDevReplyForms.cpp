// The development server's replies in the form the client's reply records read them: for the
// operations whose records carry more than an outcome (the forms' loads, the products, the
// customers, the device check, the form number) and for each kind of error, the status, the body
// form (transport text, or plain JSON after a current-API POST) and every key the record reads
// with its value kind. A key the server leaves out, or a text it sends as null, fails a row. The
// 401 replies are also read back through the client's own managers.
#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "platform/http/HttpClient.h"
#include "tests/support/DevServerSession.h"
#include "tools/loopback/TransportText.h"

#include <QtTest>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

// Rows carry this as an int because the "form" column is declared int. The test compares it with
// bfPlain and reads any other value as transport text.
enum TBodyForm { bfTransport, bfPlain };

// Whether AValue is of the kind AKind: s text, i integer, b Boolean, a list, o object, d date-time
// (a text, or null for an unset one).
bool OfKind(const json& AValue, QChar AKind) {
    // A kind letter without a case here ends in default and fails the value, so a mistyped kind in
    // a row shows up as a fault instead of passing unnoticed.
    switch (AKind.toLatin1()) {
    case 's':
        return AValue.is_string();
    case 'i':
        // A number written with a fraction, such as 1.0, is not an integer to the JSON library and
        // fails. Signed and unsigned integers both pass.
        return AValue.is_number_integer();
    case 'b':
        return AValue.is_boolean();
    case 'a':
        return AValue.is_array();
    case 'o':
        return AValue.is_object();
    case 'd':
        // The text itself is not parsed here, so even an empty text passes as a date-time. This
        // table checks the kind of the value, not its format.
        return AValue.is_string() || AValue.is_null();
    default:
        return false;
    }
}

// The faults of AObject against one key "Path:kind", where the path's steps are keys and a
// step ending in "[]" stands for every element of that list (a list without elements has none to
// check). The faults name the place.
QStringList Check(const json& AObject, const QStringList& ASteps, QChar AKind, const QString& AWhere) {
    // The recursion ends here, with AObject now being the value the path led to. For "Result:b"
    // one step is consumed and the next call arrives here with the value of Result.
    if (ASteps.isEmpty())
        return OfKind(AObject, AKind)
                   ? QStringList()
                   : QStringList{AWhere + QStringLiteral(": ") + QString::fromStdString(AObject.dump())};
    QString step = ASteps.first();
    // "FeatureList[]" gives each = true and, after the chop, the bare key "FeatureList", which is
    // what the look-up and the fault text need.
    const bool each = step.endsWith(QLatin1String("[]"));
    if (each)
        step.chop(2);
    // A parent that is null or no object is reported here as well: with Customer null,
    // "Customer.CustomerID:s" gives "reply.Customer.CustomerID missing".
    if (!AObject.is_object() || !AObject.contains(step.toStdString()))
        return {AWhere + QLatin1Char('.') + step + QStringLiteral(" missing")};
    // On a constant JSON object the index operator does not insert, and asking it for an absent
    // key is undefined, so the contains test above must come first.
    const json& value = AObject[step.toStdString()];
    if (!each)
        return Check(value, ASteps.mid(1), AKind, AWhere + QLatin1Char('.') + step);
    // Without this check, a list sent as null would have size 0 and pass as an empty list.
    if (!value.is_array())
        return {AWhere + QLatin1Char('.') + step + QStringLiteral(" is no list")};
    // Faults of every element are gathered rather than stopping at the first, so one run shows the
    // whole extent of a mismatch.
    QStringList faults;
    // The remaining steps are applied to each element in turn. "CardList[].DeviceNum:s" on two
    // cards checks reply.CardList[0].DeviceNum and reply.CardList[1].DeviceNum.
    for (std::size_t i = 0; i < value.size(); ++i)
        faults << Check(value[i], ASteps.mid(1), AKind, AWhere + QStringLiteral(".%1[%2]").arg(step).arg(i));
    return faults;
}

// The keys of a product record (TLumoProduct) under APath ("ProductList[]").
QStringList ProductKeys(const QString& APath) {
    // The prefix goes in front and the kind stays at the end: "ProductList[]" with "ID:i" becomes
    // "ProductList[].ID:i". FeatureList is named first as a list and then by element, because the
    // element keys say nothing when the list is empty.
    QStringList keys;
    for (const char* key :
         {"ID:i", "ProductId:i", "ProductType:i", "ProductName:s", "UserCount:i", "TrialStartDate:d", "TrialEndDate:d",
          "ParentCode:s", "ProductCode:s", "IsGroup:b", "FloatCount:i", "TrialType:i", "TrialDay:i", "FeatureList:a",
          "FeatureList[].FeatureName:s", "FeatureList[].FeatureCode:s", "FeatureList[].FeatureValue:s"})
        keys << APath + QLatin1Char('.') + QLatin1String(key);
    return keys;
}

// The keys of a customer record (TLumoCustomer with its enterprise and member) under APath.
QStringList CustomerKeys(const QString& APath) {
    // Enterprise and Member are steps of the path, so each must arrive as an object. If the server
    // sends one of them as null, each key below it is reported missing.
    QStringList keys;
    for (const char* key :
         {"CustomerID:s", "CustomerName:s", "ChannelCustomerID:s", "CustomerType:s", "ChannelCode:s", "BranchName:s",
          "CustomerRegionId:i", "Enterprise.EnterpriseGlobalId:s", "Enterprise.EnterpriseName:s",
          "Enterprise.EnterpriseSecretPhoneNum:s", "Enterprise.EnterpriseEmail:s", "Enterprise.EnterprisePhoneNo:s",
          "Member.MemberID:s", "Member.MemberName:s", "Member.MemberEmail:s", "Member.MemberPhoneNo:s",
          "Member.MemberType:i", "Member.IsCloudAccount:b", "Member.CloudAccountGlobalID:s"})
        keys << APath + QLatin1Char('.') + QLatin1String(key);
    return keys;
}

// Turns a row's literals into a QStringList, so that a row can join its own keys to the shared
// sets with the plus operator.
QStringList Keys(std::initializer_list<const char*> AKeys) {
    QStringList keys;
    for (const char* key : AKeys)
        keys << QString::fromUtf8(key);
    return keys;
}

// The keys every loaded form answers with, besides its kind's own.
QStringList LoadKeys() {
    return Keys({"Result:b", "WorkFlowType:i", "FormNumber:s", "Topic:s", "ApplyTime:d", "ApplicantId:i",
                 "ApplicantName:s", "Reason:s", "ApplyState:i", "ApproverNum:i", "NextApproverIds:s",
                 "NextApproverRoleType:i"});
}

// Both are texts, so an error code sent as the number 401 instead of "401" fails the row.
const QStringList kErrorKeys{QStringLiteral("code:s"), QStringLiteral("message:s")};

} // namespace

class TestLumoDevReplyForms : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerSession> FSession;
    // The access token of demo, fetched once in initTestCase. The signed-in rows present it to
    // both APIs, so it has to stay valid for the whole table.
    QByteArray FToken;

    // Signs in by a direct HTTP call, without the client's managers, so the table does not depend
    // on the client session. A reply object without AccessToken, such as an error's code and
    // message, gives an empty token.
    QByteArray Login(const char* AUser) const {
        platform::THttpRequest request;
        request.Method = "POST";
        request.Url = QStringLiteral("http://127.0.0.1:%1/api/v1/user/login").arg(FSession->Server().CurrentApiPort());
        request.Body = EncodeTransportText(json{{"UserName", AUser}, {"PassWord", "demo123"}});
        const platform::THttpResponse reply = platform::THttpClient::Send(request);
        return QByteArray::fromStdString(DecodeTransportText(reply.Body).value("AccessToken", std::string()));
    }

private slots:
    void initTestCase() {
        // The server must be running before Login asks it for the port of the current API.
        FSession = std::make_unique<TDevServerSession>();
        FToken = Login("demo");
        // A failure in initTestCase makes Qt Test skip the test functions, so the rows never run
        // with an empty token.
        QVERIFY(!FToken.isEmpty());
    }
    void cleanupTestCase() { FSession.reset(); }

    void replyHasItsRecordsKeys_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path"); // "api/v1/…" current, else older
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedIn"); // else an access token the server never issued
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("form");
        QTest::addColumn<QStringList>("keys");
        // The body travels as dumped bytes because the column holds a QByteArray, and the test
        // parses it again to add the token. The values are streamed in the order of the columns
        // declared above, which must not drift apart.
        const auto row = [](const char* AName, const char* AMethod, const char* APath, const json& ABody,
                            bool ASignedIn, int AStatus, TBodyForm AForm, const QStringList& AKeys) {
            QTest::newRow(AName) << QByteArray(AMethod) << QString::fromUtf8(APath)
                                 << QByteArray::fromStdString(ABody.dump()) << ASignedIn << AStatus << int(AForm)
                                 << AKeys;
        };
        row("card form", "POST", "api/v1/apply/getcard", {{"CardApplyID", "HC-GF-20260106-3"}}, true, 200, bfTransport,
            LoadKeys() +
                Keys({"CardApplyType:i",
                      "CreatorId:i",
                      "CreatorName:s",
                      "DepManagerId:i",
                      "DepManagerName:s",
                      "ReturnTime:d",
                      "CardUse:i",
                      "CardUseValidFlag:b",
                      "ProcessErrorCode:i",
                      "Suggestion:s",
                      "CEOId:i",
                      "CEOName:s",
                      "SalesServiceManagerId:i",
                      "SalesServiceManagerName:s",
                      "CostAttributionCode:s",
                      "CostAttributionName:s",
                      "CardFlag:i",
                      "CardList:a",
                      "CardList[].CardApplyCardDetailId:s",
                      "CardList[].DeviceNum:s",
                      "CardList[].CardCount:i",
                      "CardList[].Products:a"}) +
                CustomerKeys(QStringLiteral("Customer")));
        // The key that names the form differs by operation: CardApplyID above, ApplyID here,
        // AccountApplyID below. "CardList[]" also covers the list itself, since a missing CardList
        // or one that is no list fails at that step.
        row("product form", "POST", "api/v1/apply/getproduct", {{"ApplyID", "HC-CP-20260106-2"}}, true, 200,
            bfTransport,
            LoadKeys() +
                Keys({"Department:s", "DepartmentManager:s", "DepartmentManagerId:i", "CardUse:i", "CardUseValidFlag:b",
                      "CEOId:i", "SalesServiceManagerId:i", "CardList[].CardID:i", "CardList[].CardState:i"}));
        // LostCardApplyCardList is checked as a list only. The keys of its entries are not looked
        // at in this row.
        row("lost-card form", "POST", "api/v1/apply/getlostcard", {{"ApplyID", "HC-DS-20260106-2"}}, true, 200,
            bfTransport, LoadKeys() + Keys({"BySystem:b", "CEOId:i", "CEOName:s", "LostCardApplyCardList:a"}));
        row("overseas account form", "POST", "api/v1/apply/getaccount", {{"AccountApplyID", "HC-GW-20260106-2"}}, true,
            200, bfTransport,
            LoadKeys() + Keys({"Suggestion:s", "LicenseType:i", "ProductList:a"}) +
                ProductKeys(QStringLiteral("ProductList[]")) + CustomerKeys(QStringLiteral("Customer")));
        // "AssetList[].Products[]" holds two element steps, so the check runs over every product
        // of every asset and names a fault as, for example, "reply.AssetList[0].Products[1].ID".
        row("domestic account form", "POST", "api/v1/apply/getcustomerasset",
            {{"CustomerAssetApplyID", "HC-GN-20260106-2"}}, true, 200, bfTransport,
            LoadKeys() + Keys({"Suggestion:s", "AssetList:a", "AssetList[].AssetNumber:s"}) +
                ProductKeys(QStringLiteral("ProductList[]")) + ProductKeys(QStringLiteral("AssetList[].Products[]")) +
                CustomerKeys(QStringLiteral("Customer")));
        // Activity has to be an object, but what it holds is not checked here.
        row("activity form", "POST", "api/v1/apply/getactivity", {{"ActivityApplyID", "HC-HD-20260106-2"}}, true, 200,
            bfTransport,
            LoadKeys() + Keys({"Suggestion:s", "Activity:o"}) + ProductKeys(QStringLiteral("ProductList[]")));
        // This row stores a form on the server that the whole table shares, under a number no
        // other row of this table uses.
        row("lost card stored", "POST", "api/v1/apply/lostcard",
            {{"FormNumber", "RF-lost"}, {"WorkFlowType", 12}, {"FormActionType", 1}}, true, 200, bfTransport,
            Keys({"Result:b", "LostCardApplySubmitted:b"}));
        // The same operation with an empty number is refused. The path is current and the verb is
        // POST, so the error arrives as plain JSON.
        row("lost card without a number", "POST", "api/v1/apply/lostcard", {{"FormNumber", ""}, {"WorkFlowType", 12}},
            true, 299, bfPlain, kErrorKeys);
        // A withdrawn form is not an error to the server: the status stays 200 and the Booleans
        // carry the outcome. The row checks that they are Booleans, not which values they have.
        row("distribution of a withdrawn form", "POST", "api/v1/apply/cardapproveral",
            {{"CardApplyId", "HC-FZ-20260106-W"}}, true, 200, bfTransport,
            Keys({"Result:b", "CardDistributedByOthers:b", "CardApplyConductedByOthers:b", "CardApplyRevoked:b"}));
        // The leading slash is deliberate: the address becomes "…:port//api/v1/…", and the test
        // must still recognise it as a current-API path.
        row("customers", "POST", "/api/v1/data/customer/customerinfo", {{"CustomerName", "星"}}, true, 200, bfTransport,
            Keys({"Result:b", "CustomerList:a"}) + CustomerKeys(QStringLiteral("CustomerList[]")));
        // For a GET the body is never sent. An empty object is given because the test parses the
        // column in any case.
        row("card products by id", "GET", "data/105001", json::object(), true, 200, bfTransport,
            Keys({"Products:a"}) + ProductKeys(QStringLiteral("Products[]")));
        row("card products", "POST", "data/products", {{"Method", 0}, {"Match", "105003"}}, true, 200, bfTransport,
            Keys({"Result:b", "Products:a"}) + ProductKeys(QStringLiteral("Products[]")));
        row("account products", "POST", "data/getaccountproducts", {{"CustomerId", "CU-001"}, {"LicesenseType", 2}},
            true, 200, bfTransport,
            Keys({"Result:b", "AccountProductList:a"}) + ProductKeys(QStringLiteral("AccountProductList[]")));
        // The numbers are sent as one text separated by CR LF. Element keys are checked only for
        // the elements that come back, so the choice of numbers decides how much of both lists
        // this row covers.
        row("device check", "POST", "data/devicecheck",
            {{"UserId", 1001}, {"DeviceNums", "HX105001\r\n999\r\nHX105004\r\n"}, {"LimitStateSet", ""}}, true, 200,
            bfTransport,
            Keys({"Result:b", "CardList:a", "CardList[].CardID:i", "CardList[].DeviceNum:s", "CardList[].CardState:i",
                  "DataCheckResults:a", "DataCheckResults[].ErrorMessage:s", "DataCheckResults[].ErrorCode:i",
                  "DataCheckResults[].Tag:s"}));
        row("form number", "GET", "data/sequence", json::object(), true, 200, bfTransport,
            Keys({"SequenceNum:s", "ServerTime:d"}));
        // Every error kind: status 299 and the error object, Base64 JSON but after a current-API POST.
        row("form number for a foreign token", "GET", "data/sequence", json::object(), false, 299, bfTransport,
            kErrorKeys);
        row("deleted cards for a foreign token", "POST", "data/deletedcards", {{"CardId", 105001}}, false, 299,
            bfTransport, kErrorKeys);
        row("older POST for a foreign token", "POST", "user/loadconfig", json::object(), false, 299, bfTransport,
            kErrorKeys);
        // This row is signed in, so the refusal comes from the doubled equals sign in the
        // condition and not from the token.
        row("refused condition", "POST", "data/owner/card", {{"UserId", 1001}, {"CardCondition", "card_type = = 1"}},
            true, 299, bfTransport, kErrorKeys);
        // A GET of the current API keeps the transport form for its error. The next row makes a
        // POST of the same API with the same foreign token and gets plain JSON.
        row("current GET for a foreign token", "GET", "api/v1/data/costAttribution", json::object(), false, 299,
            bfTransport, kErrorKeys);
        row("current POST for a foreign token", "POST", "api/v1/apply/getcard", {{"CardApplyID", "HC-GF-20260106-3"}},
            false, 299, bfPlain, kErrorKeys);
        // A decision refused says why in its own reply, which the client shows.
        row("decided step", "POST", "api/v1/apply/workflow",
            {{"ApplyId", "HC-GX-20260106-A"}, {"ApproverNum", 2}, {"Action", 0}}, true, 200, bfTransport,
            Keys({"Result:b", "ErrorMessage:s"}));
        // The name is a single blank, not an empty text, so the server has to refuse names that
        // hold nothing but space.
        row("refused customer", "POST", "api/v1/data/customer/create", {{"CustomerName", " "}}, true, 299, bfPlain,
            kErrorKeys);
    }
    void replyHasItsRecordsKeys() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(int, form);
        QFETCH(QStringList, keys);
        // Both spellings count as current, because a path with its own leading slash is joined
        // after another slash. The result decides the port, the token header and whether the body
        // carries the token.
        const bool current = path.startsWith(QLatin1String("api/v1/")) || path.startsWith(QLatin1String("/api/v1/"));
        const QByteArray token = signedIn ? FToken : QByteArrayLiteral("not-a-token-of-this-server");
        json request = json::parse(body.toStdString());
        platform::THttpRequest http;
        http.Method = method;
        http.Url = current ? QStringLiteral("http://127.0.0.1:%1/%2").arg(FSession->Server().CurrentApiPort()).arg(path)
                           : QStringLiteral("%1/%2").arg(FSession->OlderApiUrl(), path);
        // The two APIs read the token from headers of different names, so a token sent under the
        // other API's name would not test what the row means to test.
        http.Headers = {
            {"Content-Type", "text/html;charset=utf-8"},
            {current ? QByteArrayLiteral("Authorization-basic") : QByteArrayLiteral("Access-Token"), token}};
        // The older API's requests also carry the token in the body. It must be added before the
        // body is encoded below.
        if (!current)
            request["Token"] = token.toStdString();
        if (method == "POST")
            http.Body = EncodeTransportText(request);
        const platform::THttpResponse reply = platform::THttpClient::Send(http);
        // The status is compared before the body is read, because a different status may come in a
        // different body form. A failed QCOMPARE leaves the function, so the clearer fault is the
        // one reported.
        QCOMPARE(reply.Status, status);
        const json read = form == bfPlain ? ParseJson(reply.Body) : DecodeTransportText(reply.Body);
        // Check needs an object to start from. The first 200 bytes of the raw reply are shown when
        // the text did not read as one.
        QVERIFY2(read.is_object(), reply.Body.left(200).constData());
        QStringList faults;
        // "FeatureList[].FeatureName:s" splits at the colon into the path and the kind, and the
        // path splits at its dots into steps. Each key needs a kind after the colon, since at(0)
        // may not be called on an empty text.
        for (const QString& key : keys)
            faults << Check(read, key.section(QLatin1Char(':'), 0, 0).split(QLatin1Char('.')),
                            key.section(QLatin1Char(':'), 1).at(0), QStringLiteral("reply"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A refused token reads back through the client's own managers as the server's code and
    // message: formatted after a GET, as message and code after an older-API POST.
    void aRefusedTokenReadsAsCodeAndMessage() {
        // The sign-in fills the client session properly first. Only the token is then replaced, so
        // what the server refuses is the token and nothing else.
        FSession->SignIn(QStringLiteral("demo"));
        TLumoSessionManager::Instance()->SetAccessToken(QStringLiteral("not-a-token-of-this-server"));
        try {
            QList<TLumoCostAttributionInfo> infos;
            TLumoDataQueryManagerNew().GetCostAttributionList(infos);
            QFAIL("the cost attributions were listed");
        } catch (const ELumoException& e) {
            // After a GET the code stands inside the formatted text and ExceptCode stays empty.
            // The colons are the full-width ones, so the literal must be kept character for
            // character.
            QCOMPARE(e.Message(), QStringLiteral("错误代码：401, 错误消息：请重新登录"));
            QCOMPARE(e.ExceptCode(), QString());
        }
        try {
            LumoUserManager::TLumoUserManager::Instance()->LoadUserConfig();
            QFAIL("the settings were loaded");
        } catch (const ELumoException& e) {
            // After an older-API POST the two parts arrive separately: the bare message, and the
            // code in ExceptCode.
            QCOMPARE(e.Message(), QStringLiteral("请重新登录"));
            QCOMPARE(e.ExceptCode(), QStringLiteral("401"));
        }
    }
};

QTEST_MAIN(TestLumoDevReplyForms)
#include "tst_LumoDevReplyForms.moc"
