/*
 * Runs each filing operation in the case table against a loopback HTTP server and checks what is
 * sent and what comes back. A case ties a call on the manager to its path, its expected JSON body
 * and the reply keys that fill its out values. The contexts are filled with people other than the
 * signed-in user and with fields that must not travel, so the expected bodies show what the
 * manager replaces or drops. Both tests walk the same table by index, one comparing request bodies
 * and one feeding accepted, refused and broken replies. A case added to the table is therefore
 * picked up by both.
 */
#include "ApplyFixtures.h"
#include "core/vocabulary/LumoTypes.h"

#include <QtTest>

#include <functional>
#include <vector>

using namespace ApplyFixtures;

namespace {

// One filing operation: how to call it, where it goes, the body it must send, and the reply keys
// of its out values with the text they give.
struct TFilingCase {
    // Names the data row in requestBody and prefixes five rows in replyHandling, so it has to tell
    // the cases apart in the test log.
    const char* Name;
    // Serves twice: the loopback server is told to answer on this path, and requestBody compares
    // it with the path that was really requested.
    QByteArray Path;
    // Answers the result; AOut receives the out values as text (empty when they are empty).
    std::function<bool(TLumoFormApplyNewManager&, QString& AOut)> Call;
    // The whole body, not a subset: a key that is sent but not listed here fails the comparison
    // just as a missing one does. Key order does not matter, list order does.
    json Request;
    // Null when written as {} for an operation whose only answer is its result; replyHandling then
    // starts from an empty object instead.
    json OutReply;
    // Empty for an operation without out values. An operation that returns flags instead of a
    // string has its Call turn them into text, so that one string comparison serves every case.
    QString OutText;
};

// Converts to UTF-8, the encoding the JSON library expects in its strings.
json Awkward() { return kAwkwardText.toStdString(); }

// What LineWithProduct() becomes in a card application. The card's own ID and state go out as 0,
// the line gets a number, and the return date loses its time of day: the fixture carries one, the
// text sent ends in 00:00:00.
json CardApplyLine() {
    return {{"CardID", 0},
            {"SequenceNum", 1},
            {"CardApplyCardDetailId", ""},
            {"DeviceNum", "HX-0001"},
            {"CardType", 1},
            {"CardUse", 1},
            {"CardState", 0},
            {"CardCount", 2},
            {"Remark", Awkward()},
            {"ReturnTime", "2025-03-31 00:00:00"},
            {"ProductCount", 1},
            {"Products", json::array({ProductJson(0)})}};
}

// What BareLine() becomes: an unset return date is sent as null, and a line without products still
// has its Products key with an empty list. The list is written json::array() because bare braces
// would give null.
json BareLineJson() {
    return {{"CardID", 0},
            {"SequenceNum", 0},
            {"CardApplyCardDetailId", ""},
            {"DeviceNum", "HX-0002"},
            {"CardType", 0},
            {"CardUse", 0},
            {"CardState", 0},
            {"CardCount", 1},
            {"Remark", ""},
            {"ReturnTime", nullptr},
            {"ProductCount", 0},
            {"Products", json::array()}};
}

// Card lines as the card application sends them, and as the other card forms do.
json CardApplyLines() {
    // The card application numbers its lines from 1, so the bare line, second in the list, goes
    // out with SequenceNum 2 instead of the 0 of BareLineJson.
    json bare = BareLineJson();
    bare["SequenceNum"] = 2;
    return json::array({CardApplyLine(), bare});
}

// The same two fixture lines as in CardApplyLines, but here the card's ID 12 and state 3 are kept
// and the lines are not numbered, so SequenceNum is 0. The bare line needs no change, as its ID
// and state are 0 in both forms.
json CardFormLines() {
    json line = CardApplyLine();
    line["CardID"] = 12;
    line["SequenceNum"] = 0;
    line["CardState"] = 3;
    return json::array({line, BareLineJson()});
}

// Hour, minute and second all differ, so a swapped or dropped part shows in the text 2024-03-05
// 10:11:12.
platform::TDateTime ApplyTime() { return At(2024, 3, 5, 10, 11, 12); }
// Differs from ApplyTime in the day as well, so that sending one time under the other's key is
// noticed. The omitted minute and second default to 0, giving 2024-03-04 09:00:00.
platform::TDateTime CreateTime() { return At(2024, 3, 4, 9); }

// Fills the context for both card cases; only AType differs between them. Fields that have no key
// in CardRequest are filled on purpose, since an empty one could slip into the body less visibly.
TLumoCardApplyContext CardContext(TLumoCardApplyType AType) {
    TLumoCardApplyContext c;
    c.FormActionType = fatTempStore;
    // Stays the personal workflow in the branch case too, so the different applicant there can
    // only come from CardApplyType.
    c.WorkFlowType = wfPersonCardApply;
    c.FormNumber = QStringLiteral("F-001");
    c.CardApplyType = AType;
    // Creator 6 must never be sent: CardRequest expects the session user, 77, whichever type is
    // applied for.
    c.CreatorId = 6;
    c.CreatorName = QStringLiteral("别人");
    c.ApplicantId = 5;
    c.ApplicantName = QStringLiteral("申请人");
    c.DepManagerId = 9;
    c.DepManagerName = QStringLiteral("经理");
    c.Topic = QStringLiteral("主题");
    c.CreateTime = CreateTime();
    c.ApplyTime = ApplyTime();
    c.ReturnTime = At(2027, 3, 5);
    c.Reason = kAwkwardText;
    // The text means "not sent". It marks a field that has no key in the expected body, so a leak
    // shows up in the printed patch with this value.
    c.AuthorizedPerson = QStringLiteral("不发送");
    // Travels under the key DepartmentId, spelled differently from the field.
    c.DepartmentID = 40;
    c.DepartmentName = QStringLiteral("部门");
    c.ApplyStateId = 1;
    // The next approvers, their role and the process error code below are set but have no key in
    // CardRequest; sending one of them fails the case.
    c.NextApproverIds = QStringLiteral("[1, 2]");
    c.NextApproverRoleType = urCEO;
    c.CardUse = gduTrial;
    c.ProcessErrorCode = 3;
    c.Suggestion = QStringLiteral("不发送");
    c.CardList = {LineWithProduct(), BareLine()};
    c.CardUseValidFlag = true;
    c.CustomerInfo = Customer();
    c.CEOId = 11;
    c.SalesServiceManagerId = 12;
    c.CEOName = QStringLiteral("总");
    c.SalesServiceManagerName = QStringLiteral("销服");
    c.CostAttributionCode = QStringLiteral("CA-1");
    // Of the cost attribution only the code is sent. The name stays behind, as does CardFlag
    // below.
    c.CostAttributionName = QStringLiteral("不发送");
    c.CardFlag = gdfCustom2;
    return c;
}

// The parameters are the parts that depend on the application type: type 1 keeps applicant 5 from
// the context, type 0 sends the session user 77. The creator is the session user in both.
json CardRequest(int ACardApplyType, int AApplicantId, const char* AApplicantName) {
    return {{"Token", ""},
            {"FormActionType", 1},
            {"WorkFlowType", 1},
            {"FormNumber", "F-001"},
            {"CardApplyType", ACardApplyType},
            {"CreatorId", kSessionUserId},
            {"CreatorName", kSessionUserName.toStdString()},
            {"ApplicantId", AApplicantId},
            {"ApplicantName", AApplicantName},
            {"DepManagerId", 9},
            {"DepManagerName", "经理"},
            {"Topic", "主题"},
            {"CreateTime", "2024-03-04 09:00:00"},
            {"ApplyTime", "2024-03-05 10:11:12"},
            {"ReturnTime", "2027-03-05 00:00:00"},
            {"Reason", Awkward()},
            {"DepartmentId", 40},
            {"DepartmentName", "部门"},
            {"ApplyStateId", 1},
            {"CardUse", 1},
            {"CardList", CardApplyLines()},
            {"CardUseValidFlag", true},
            {"Customer", CustomerJson()},
            {"CEOId", 11},
            {"SalesServiceManagerId", 12},
            {"CEOName", "总"},
            {"SalesServiceManagerName", "销服"},
            {"CostAttributionCode", "CA-1"}};
}

// The header every card form (product, return card, hand card) sends, with the session user as
// applicant whoever the context names.
json CardFormRequest(int AWorkFlowType) {
    // The form number is fixed at F-002 here, so each case using this header has to set the same
    // number in its context.
    return {{"Token", ""},
            {"FormActionType", 1},
            {"WorkFlowType", AWorkFlowType},
            {"FormNumber", "F-002"},
            {"Topic", "主题"},
            {"ApplyTime", "2024-03-05 10:11:12"},
            {"ApplicantName", kSessionUserName.toStdString()},
            {"ApplicantId", kSessionUserId},
            {"Department", "部门"},
            {"Reason", Awkward()},
            {"CardList", CardFormLines()}};
}

// Works for the product, return-card and hand-card contexts through the field names they share.
// The form number is left to the caller because the product context calls it FormNumber and the
// other two FormNum.
template <class TContext> void FillCardForm(TContext& c, TLumoWorkFlowType AWorkFlow) {
    c.FormActionType = fatTempStore;
    c.WorkFlowType = AWorkFlow;
    c.Topic = QStringLiteral("主题");
    c.ApplyTime = ApplyTime();
    // Someone else's name and ID; CardFormRequest expects the session user in their place.
    c.Applicant = QStringLiteral("别人");
    c.ApplicantId = 5;
    c.Department = QStringLiteral("部门");
    c.Reason = kAwkwardText;
    c.CardList = {LineWithProduct(), BareLine()};
}

// Common part of the account, customer-asset and activity contexts. CreateTime is left alone so
// that the expected null is exercised. Unlike the card forms, these keep applicant 5 from the
// context and replace only creator 6 with the session user.
template <class TContext> void FillAccountForm(TContext& c, TLumoWorkFlowType AWorkFlow) {
    // fatSubmit is sent as 0, while the card forms use fatTempStore, sent as 1; between them the
    // cases cover both values.
    c.FormActionType = fatSubmit;
    c.WorkFlowType = AWorkFlow;
    c.FormNum = QStringLiteral("F-005");
    c.Topic = QStringLiteral("主题");
    c.ApplyTime = ApplyTime();
    c.ApplicantName = QStringLiteral("申请人");
    c.ApplicantId = 5;
    c.CreatorId = 6;
    c.CreatorName = QStringLiteral("别人");
    c.DepartmentName = QStringLiteral("部门");
    c.DepartmentId = 40;
    c.DepartmentManager = QStringLiteral("经理");
    c.DepartmentManagerId = 9;
    c.Reason = kAwkwardText;
    // Must not reach the server: the account form sends the Suggestion key with an empty text, the
    // other two forms have no such key.
    c.Suggestion = QStringLiteral("不发送");
    c.ApplyStateId = 1;
    c.Products = {Product()};
    c.ProcessErrorCode = 3;
    c.LicenseType = ltLocalCustomer;
}

// The account-kind header: creation time left unset, the session user as creator.
json AccountFormRequest(int AWorkFlowType, json AProduct) {
    // AProduct is the one expected ProductList entry. It is passed in because the same Product()
    // is sent with different extras: the float count for an account, the group flag as well for a
    // customer asset, every field for an activity.
    return {{"Token", ""},
            {"FormActionType", 0},
            {"WorkFlowType", AWorkFlowType},
            {"FormNumber", "F-005"},
            {"Topic", "主题"},
            {"ApplyTime", "2024-03-05 10:11:12"},
            {"CreateTime", nullptr},
            {"ApplicantName", "申请人"},
            {"ApplicantId", 5},
            {"CreatorId", kSessionUserId},
            {"CreatorName", kSessionUserName.toStdString()},
            {"DepartmentName", "部门"},
            {"DepartmentId", 40},
            {"DepManagerName", "经理"},
            {"DepManagerId", 9},
            {"Reason", Awkward()},
            {"ApplyStateId", 1},
            {"ProductList", json::array({AProduct})},
            {"LicenseType", 5}};
}

// Builds the table in one pass. The inner blocks only keep each case's body local; the lambdas
// capture nothing and create their context at call time, so each run starts from a freshly filled
// one.
std::vector<TFilingCase> FilingCases() {
    using namespace LumoApplyLineCopy;
    std::vector<TFilingCase> cases;

    // The context names applicant 5 and creator 6. The body must carry 5 and 77, so only the
    // creator is replaced.
    cases.push_back(
        {"card, personal: applicant kept, creator from session",
         "/api/v1/apply/card",
         [](TLumoFormApplyNewManager& m, QString& out) { return m.CardApply(CardContext(catPersonCardApply), out); },
         CardRequest(1, 5, "申请人"),
         {{"CardApplyId", "CA-9"}},
         QStringLiteral("CA-9")});
    // Same context as the personal case apart from the type, yet applicant 5 must now give way to
    // 77 too, so applicant and creator are the same person in the body.
    cases.push_back(
        {"card, branch: applicant from session",
         "/api/v1/apply/card",
         [](TLumoFormApplyNewManager& m, QString& out) { return m.CardApply(CardContext(catOrgCardApply), out); },
         CardRequest(0, kSessionUserId, "会话用户"),
         {{"CardApplyId", "CA-9"}},
         QStringLiteral("CA-9")});

    {
        // Workflow 6 is the number sent for wfOperateProduct2Apply, set in the lambda below; the
        // two have to be changed together.
        json body = CardFormRequest(6);
        // update() adds the keys that belong to this form and would overwrite one already in the
        // header. They end up after CardList, which is harmless as the comparison ignores key
        // order.
        body.update(json{{"DepartmentManager", "经理"},
                         {"DepartmentManagerId", 9},
                         {"CardUse", 2},
                         {"CardUseValidFlag", true},
                         {"CEOId", 11},
                         {"SalesServiceManagerId", 12},
                         {"CEOName", "总"},
                         {"SalesServiceManagerName", "销服"}});
        // Only the result comes back from this operation, so the out parameter stays unnamed and
        // both reply fields of the case are left empty.
        cases.push_back({"product",
                         "/api/v1/apply/product",
                         [](TLumoFormApplyNewManager& m, QString&) {
                             TLumoProductOperaterApplyContext c;
                             FillCardForm(c, wfOperateProduct2Apply);
                             c.FormNumber = QStringLiteral("F-002");
                             c.DepartmentManager = QStringLiteral("经理");
                             c.DepartmentManagerId = 9;
                             c.CardUse = gduPresent;
                             c.CardUseValidFlag = true;
                             c.CEOId = 11;
                             c.SalesServiceManagerId = 12;
                             c.CEOName = QStringLiteral("总");
                             c.SalesServiceManagerName = QStringLiteral("销服");
                             return m.ProductOperaterApply(c);
                         },
                         body,
                         {},
                         {}});
    }
    {
        json body = CardFormRequest(22);
        // Overrides the time from the common header, to match the context below whose apply time
        // is reset to 0.
        body["ApplyTime"] = nullptr;
        body["ReturnCardType"] = 1;
        cases.push_back({"return card, apply time unset",
                         "/api/v1/apply/returncard",
                         [](TLumoFormApplyNewManager& m, QString&) {
                             TLumoReturnCardApplyContext c;
                             FillCardForm(c, wfBigReturnCardApply);
                             c.FormNum = QStringLiteral("F-002");
                             // Has to follow FillCardForm, which sets a real time. A zero date
                             // must be sent as null, not as a formatted date.
                             c.ApplyTime = 0;
                             c.ReturnCardType = BigCustomerReturnCard;
                             return m.ReturnCardApply(c);
                         },
                         body,
                         {},
                         {}});
    }
    {
        // The hand card adds the department manager and the receiving person to the common header,
        // but none of the CEO or sales-service fields that the product form has.
        json body = CardFormRequest(10);
        body.update(json{{"DepartmentManager", "经理"},
                         {"DepartmentManagerId", 9},
                         {"HandlerName", "接收人"},
                         {"HandlerId", 13},
                         {"HandlerPhoneNum", "13900000000"}});
        cases.push_back({"hand card",
                         "/api/v1/apply/handcard",
                         [](TLumoFormApplyNewManager& m, QString&) {
                             TLumoHandCardApplyContext c;
                             FillCardForm(c, wfHandCard2Apply);
                             c.FormNum = QStringLiteral("F-002");
                             c.DepartmentManager = QStringLiteral("经理");
                             c.DepartmentManagerId = 9;
                             c.HandlerName = QStringLiteral("接收人");
                             c.HandlerId = 13;
                             c.handlerPhoneNum = QStringLiteral("13900000000");
                             return m.HandCardApply(c);
                         },
                         body,
                         {},
                         {}});
    }
    // The cashier and the sales-service manager are not set in the context, but their keys are
    // still expected, with 0 and an empty text. The applicant is again replaced by the session
    // user.
    cases.push_back({"lost card: each card keeps its type",
                     "/api/v1/apply/lostcard",
                     [](TLumoFormApplyNewManager& m, QString& out) {
                         TLumoLostCardApplyContext c;
                         c.FormActionType = fatSubmit;
                         c.WorkFlowType = wfLostCard3Apply;
                         c.FormNumber = QStringLiteral("F-003");
                         c.Topic = QStringLiteral("主题");
                         c.Applicant = QStringLiteral("别人");
                         c.ApplicantId = 5;
                         c.ApplyTime = ApplyTime();
                         c.Department = QStringLiteral("部门");
                         c.BySystem = true;
                         c.Reason = kAwkwardText;
                         c.CEOId = 11;
                         c.CEOName = QStringLiteral("总");
                         c.CardList = {LostCard()};
                         // Starts true so that an operation which leaves the flag untouched on a
                         // refused reply yields "submitted" where an empty text is expected.
                         bool submitted = true;
                         // Drops the caller's stale text, which LostCardApply never sees. If the
                         // call raises, the assignment after it is skipped, and the final check
                         // still expects out to be empty.
                         out.clear();
                         const bool r = m.LostCardApply(c, submitted);
                         out = submitted ? QStringLiteral("submitted") : QString();
                         return r;
                     },
                     {{"Token", ""},
                      {"FormActionType", 0},
                      {"WorkFlowType", 14},
                      {"FormNumber", "F-003"},
                      {"Topic", "主题"},
                      {"ApplicantName", kSessionUserName.toStdString()},
                      {"ApplicantId", kSessionUserId},
                      {"ApplyTime", "2024-03-05 10:11:12"},
                      {"Department", "部门"},
                      {"BySystem", true},
                      {"CashierId", 0},
                      {"CashierName", ""},
                      {"Reason", Awkward()},
                      {"CEOId", 11},
                      {"SalesServiceManagerId", 0},
                      {"CEOName", "总"},
                      {"SalesServiceManagerName", ""},
                      {"LostCardApplyCardList", json::array({LostCardJson()})}},
                     {{"LostCardApplySubmitted", true}},
                     QStringLiteral("submitted")});
    {
        json body = AccountFormRequest(16, ProductJson(peFloatCount));
        // The context's Suggestion is filled, yet the key goes out empty; the return time is not
        // set and goes out as null.
        body.update(json{{"Customer", CustomerJson()}, {"ReturnTime", nullptr}, {"Suggestion", ""}});
        cases.push_back({"account",
                         "/api/v1/apply/account",
                         [](TLumoFormApplyNewManager& m, QString& out) {
                             TLumoAccountApplyContext c;
                             FillAccountForm(c, wfAccountApply);
                             c.CustomerInfo = Customer();
                             return m.AccountApply(c, out);
                         },
                         body,
                         {{"AccountApplyId", "AA-9"}},
                         QStringLiteral("AA-9")});
    }
    {
        // An asset's own products carry the float count only, while the form's product list in the
        // next statement adds the group flag. ProductCount is the length of the asset's list.
        json asset = {{"AssetNumber", "AS-1"},
                      {"Remark", "资产"},
                      {"ProductCount", 1},
                      {"Products", json::array({ProductJson(peFloatCount)})}};
        json body = AccountFormRequest(20, ProductJson(peIsGroup | peFloatCount));
        body.update(json{{"AssetList", json::array({asset})}, {"Customer", CustomerJson()}});
        cases.push_back({"customer asset",
                         "/api/v1/apply/customerasset",
                         [](TLumoFormApplyNewManager& m, QString& out) {
                             TLumoCustomerAssetApplyContext c;
                             FillAccountForm(c, wfCustomerAssetApply);
                             c.Assets = {Asset()};
                             c.CustomerInfo = Customer();
                             return m.CustomerAssetApply(c, out);
                         },
                         body,
                         {{"CustomerAssetApplyId", "AS-9"}},
                         QStringLiteral("AS-9")});
    }
    {
        // The only form that sends its products with every field, so it uses FullProductJson
        // instead of a choice of extras.
        json body = AccountFormRequest(21, FullProductJson());
        body["Activity"] = ActivityJson();
        cases.push_back({"activity: products with every field",
                         "/api/v1/apply/activity",
                         [](TLumoFormApplyNewManager& m, QString& out) {
                             TLumoActivityApplyContext c;
                             FillAccountForm(c, wfActivityApply);
                             c.ActivityInfo = Activity();
                             return m.ActivityApply(c, out);
                         },
                         body,
                         {{"ActivityApplyId", "AC-9"}},
                         QStringLiteral("AC-9")});
    }
    // Here the applicant is taken from the session, and there is no creator key at all.
    // ApplyStateId is not set in the context and is expected as 0.
    cases.push_back({"account hand-over",
                     "/api/v1/apply/accounthandover",
                     [](TLumoFormApplyNewManager& m, QString& out) {
                         TLumoAccountHandOverContext c;
                         c.FormActionType = fatTempStore;
                         c.WorkFlowType = wfAccountHandOver;
                         c.FormNumber = QStringLiteral("F-004");
                         c.ApplicantId = 5;
                         c.ApplicantName = QStringLiteral("别人");
                         c.DepManagerId = 9;
                         c.DepManagerName = QStringLiteral("经理");
                         c.Topic = QStringLiteral("主题");
                         c.CreateTime = CreateTime();
                         c.ApplyTime = ApplyTime();
                         c.Reason = kAwkwardText;
                         c.DepartmentID = 40;
                         c.DepartmentName = QStringLiteral("部门");
                         // Filled but not sent. Suggestion on the next line, in contrast to the
                         // account form, does travel with its text.
                         c.NextApproverIds = QStringLiteral("不发送");
                         c.Suggestion = QStringLiteral("意见");
                         c.RecieverId = 14;
                         c.RecieverName = QStringLiteral("接收人");
                         c.AccountList = {Account()};
                         return m.AccountHandOver(c, out);
                     },
                     {{"Token", ""},
                      {"FormActionType", 1},
                      {"WorkFlowType", 17},
                      {"FormNumber", "F-004"},
                      {"ApplicantId", kSessionUserId},
                      {"ApplicantName", kSessionUserName.toStdString()},
                      {"DepManagerId", 9},
                      {"DepManagerName", "经理"},
                      {"Topic", "主题"},
                      {"CreateTime", "2024-03-04 09:00:00"},
                      {"ApplyTime", "2024-03-05 10:11:12"},
                      {"Reason", Awkward()},
                      {"DepartmentId", 40},
                      {"DepartmentName", "部门"},
                      {"ApplyStateId", 0},
                      {"Suggestion", "意见"},
                      {"RecieverId", 14},
                      {"RecieverName", "接收人"},
                      {"AccountList", json::array({AccountJson()})}},
                     {{"AccountHandOverId", "AH-9"}},
                     QStringLiteral("AH-9")});
    // Takes an ID instead of a context; the body is that ID and the token, nothing else.
    cases.push_back(
        {"receive account hand-over",
         "/api/v1/apply/receiveaccounthandover",
         [](TLumoFormApplyNewManager& m, QString&) { return m.ReceiveAccountHandOver(QStringLiteral("AH-1")); },
         {{"Token", ""}, {"AccountHandOverId", "AH-1"}},
         {},
         {}});

    // Card() as the approval sends it: product count, remark and user are blanked although the
    // fixture has them, which the card-state case further down shows by expecting 2, "rm" and user
    // 6 from the same card.
    const json sentCard = {{"CardID", 31},
                           {"DeviceNum", "HX-31"},
                           {"DeviceType", 1},
                           {"SerialNumber", 0},
                           {"ReturnTime", "2025-01-01 08:00:00"},
                           {"ProductCount", 0},
                           {"Remark", ""},
                           {"CountryName", "中国"},
                           {"DeviceUse", 1},
                           {"CardState", 3},
                           {"UserId", 0},
                           {"UserName", ""}};
    // Covers the three flags the approval returns. The reply gives true, false, true, so a mix-up
    // of the middle flag with either neighbour changes the text.
    cases.push_back(
        {"card application approval",
         "/api/v1/apply/cardapproveral",
         [](TLumoFormApplyNewManager& m, QString& out) {
             TLumoCardApplyCardsContext c;
             c.CardApplyId = QStringLiteral("CA-1");
             c.WorkFlowType = wfPersonCardApply;
             // The second detail has no cards; it must still appear in DistributedCardList, with
             // an empty list.
             c.CardApplyCard = {{QStringLiteral("D-1"), {Card()}}, {QStringLiteral("D-2"), {}}};
             // All three start true, so one that is not reset on a refused or unreadable reply
             // makes the text below non-empty and fails the row.
             bool byOthers = true, conducted = true, revoked = true;
             // As in the lost-card case, the stale text has to go before the call, because a
             // raised exception skips the code that would replace it.
             out.clear();
             const bool r = m.CardApplyApproval(c, atCardApply, byOthers, conducted, revoked);
             // All flags false leaves out empty, which is what the failing replies expect.
             // Otherwise the flags are written as digits: true, false, true becomes "1,0,1".
             if (byOthers || conducted || revoked) {
                 out = QStringLiteral("%1,%2,%3").arg(byOthers).arg(conducted).arg(revoked);
             }
             return r;
         },
         {{"Token", ""},
          {"WorkFlowType", 1},
          {"CardApplyId", "CA-1"},
          {"ApplyType", 0},
          {"DistributedCardList",
           json::array({{{"CardApplyCardDetailId", "D-1"}, {"DistributedCardsInfo", json::array({sentCard})}},
                        {{"CardApplyCardDetailId", "D-2"}, {"DistributedCardsInfo", json::array()}}})}},
         {{"CardDistributedByOthers", true}, {"CardApplyConductedByOthers", false}, {"CardApplyRevoked", true}},
         QStringLiteral("1,0,1")});
    {
        // Works on a copy, as the approval case uses sentCard with the blanked values. The four
        // keys replaced here are the ones this operation does send from the card.
        json card = sentCard;
        card.update(json{{"ProductCount", 2}, {"Remark", "rm"}, {"UserId", 6}, {"UserName", "持有人"}});
        cases.push_back({"return-card card state",
                         "/api/v1/apply/cardstate",
                         [](TLumoFormApplyNewManager& m, QString&) {
                             return m.SetReturnCardApplyCardState(QStringLiteral("RA-1"), {Card()});
                         },
                         {{"Token", ""}, {"ApplyID", "RA-1"}, {"CardList", json::array({card})}},
                         {},
                         {}});
    }
    return cases;
}

// Builds the table on first use, not at program start: the cases read kAwkwardText, which is
// defined in another source file and might not be constructed yet. The table is never changed
// afterwards, so indexes and references into it stay valid for the whole run.
const std::vector<TFilingCase>& Cases() {
    static const std::vector<TFilingCase> cases = FilingCases();
    return cases;
}

// The kinds of reply replyHandling plays. The first three are well-formed transport replies that
// differ in their keys; the last two are raw answers, one unreadable with status 200 and one an
// error with status 299. The value travels through the test data as an int.
enum TReply { rpAccepted, rpRefused, rpNoKeys, rpNotTransportText, rpServerError };

} // namespace

// Qt Test runs the private slots; a slot ending in _data supplies the rows for the slot of the
// same name.
class TestLumoFormApplyFiling : public QObject {
    Q_OBJECT

private slots:
    // Runs before every data row, not once per test, so each call finds the session user whose ID
    // and name the expected bodies contain.
    void init() { SignIn(); }
    void cleanup() { SignOut(); }

    // Rows carry only an index into Cases(), because a TFilingCase in a test column would have to
    // be known to Qt's meta-type system.
    void requestBody_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < Cases().size(); ++i) {
            // The cast matters: the value's type has to match the int column declared above.
            QTest::newRow(Cases()[i].Name) << int(i);
        }
    }

    // The decoded body is exactly the expected object: every key, value, null and list.
    void requestBody() {
        QFETCH(int, index);
        const TFilingCase& c = Cases()[std::size_t(index)];
        TLoopbackHttpServer server;
        // Result alone is enough for the operation to answer true. The out values are left to
        // replyHandling.
        server.AnswerTransport(c.Path, {{"Result", true}});
        auto manager = Manager(server);
        QString out;
        QVERIFY(c.Call(*manager, out));
        // Exactly one request: a repeated or additional call would fail here, and the last request
        // is then known to be the filing itself.
        QCOMPARE(server.RequestCount(), 1);
        QCOMPARE(server.LastRequest().Method, QByteArray("POST"));
        QCOMPARE(server.LastRequest().Path, c.Path);
        // Kept in a named variable because the failure message below points into its bytes.
        const QByteArray patch = DiffJson(LastBody(server), c.Request);
        QVERIFY2(patch.isEmpty(), patch.constData());
    }

    // Gives every case five rows, one per kind of reply. Only an accepted reply leads to a true
    // result and filled out values.
    void replyHandling_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("outSet");
        for (std::size_t i = 0; i < Cases().size(); ++i) {
            const auto row = [&](const char* what, TReply reply, bool result, bool outSet) {
                // Joins case and reply into the row name, for example "account: Result true".
                QTest::addRow("%s: %s", Cases()[i].Name, what) << int(i) << int(reply) << result << outSet;
            };
            row("Result true", rpAccepted, true, true);
            row("Result false", rpRefused, false, false);
            row("no keys", rpNoKeys, false, false);
            row("not transport text", rpNotTransportText, false, false);
            // The result column has no effect in this row, since the call is expected to raise
            // instead of returning.
            row("status 299", rpServerError, false, false);
        }
    }

    // Result and out values follow the reply; a server failure raises with its message and code
    // and leaves the out values empty.
    void replyHandling() {
        QFETCH(int, index);
        QFETCH(int, reply);
        QFETCH(bool, result);
        QFETCH(bool, outSet);
        const TFilingCase& c = Cases()[std::size_t(index)];
        TLoopbackHttpServer server;
        // Starts from the case's out keys; the switch then adds Result to them or replaces the
        // whole object.
        json body = c.OutReply.is_null() ? json::object() : c.OutReply;
        switch (TReply(reply)) {
        case rpAccepted:
            body["Result"] = true;
            break;
        case rpRefused:
            // Replaces the body, so a refusal comes without the out keys, and the out values must
            // be emptied by the operation itself.
            body = {{"Result", false}};
            break;
        case rpNoKeys:
            body = json::object();
            break;
        case rpNotTransportText:
            // Braces are not Base64 characters, so this cannot be decoded. The operation has to
            // answer false without raising, even though the status is 200.
            server.Answer(c.Path, 200, "{not base64}");
            break;
        case rpServerError:
            // Sent as plain JSON, not as transport text; message and code must arrive unchanged in
            // the exception.
            server.Answer(c.Path, 299, QByteArrayLiteral("{\"code\":\"1001\",\"message\":\"表单重复\"}"));
            break;
        }
        // The two raw replies have already been set up in the switch, and body has no part in
        // them.
        if (reply != rpNotTransportText && reply != rpServerError) {
            server.AnswerTransport(c.Path, body);
        }
        auto manager = Manager(server);
        // Out values start stale, so that an operation that forgets to empty them shows.
        QString out = c.OutText.isEmpty() ? QString() : QStringLiteral("stale");
        if (reply == rpServerError) {
            try {
                c.Call(*manager, out);
                // Reaching the next line means nothing was raised, and QFAIL ends the test there.
                // An exception of another type is not caught here and fails the row too.
                QFAIL("a status-299 reply must raise");
            } catch (const ELumoException& e) {
                QCOMPARE(e.Message(), QStringLiteral("表单重复"));
                QCOMPARE(e.ExceptCode(), QStringLiteral("1001"));
            }
        } else {
            QCOMPARE(c.Call(*manager, out), result);
        }
        // Checked after a raised error as well: the stale text must be gone by then. An empty and
        // a null QString compare equal, so it does not matter how the operation cleared it.
        QCOMPARE(out, outSet ? c.OutText : QString());
    }
};

// Provides a main with a QCoreApplication, which is enough for networking and needs no display.
QTEST_GUILESS_MAIN(TestLumoFormApplyFiling)
#include "tst_LumoFormApplyFiling.moc"
