/*
 * Checks the loading operations of TLumoFormApplyNewManager by playing a JSON reply from a
 * loopback HTTP server and comparing the loaded records, dumped as JSON, with records built by
 * hand. LoadCases pairs each reply with the context and state it must give, Cases keeps that
 * table, load_data turns each entry into two rows and load runs one row. The context types differ
 * from operation to operation, so each case wraps its call in a function that hands back json. The
 * helpers come in pairs, one giving the served JSON and one the record expected from it, so a
 * change to one side usually needs the same change on the other. Two further tests cover the
 * clean-up of approver ids and a failing server.
 */
#include "ApplyFixtures.h"
#include "core/transport/apply/LumoApplyFormCopy.h"

#include <QtTest>

#include <functional>
#include <vector>

using namespace ApplyFixtures;
using namespace LumoApplyLineCopy;

namespace {

// Passed to each loader under test. load looks for it in the request body, and the
// distributed-cards case also expects it in the loaded context, because that reply carries no
// application id.
const QString kId = QStringLiteral("ID-7");

// One loading operation: how to call it (the records come back as dumps), where it goes, the key
// of the id, a reply fixture and the records it must give.
struct TLoadCase {
    const char* Name;
    QByteArray Path;
    // Must match the request key to the letter: the card form is asked for with "CardApplyID", the
    // cards distributed to it with "CardApplyId".
    const char* IdKey;
    std::function<bool(TLumoFormApplyNewManager&, json& AContext, json& AState)> Call;
    // load overwrites "Result" in a copy of this, so one fixture serves both the true and the
    // false row.
    json Reply;
    json Context;
    // Null for an operation that takes no state record; load then expects the dumped state to be
    // null as well.
    json State;
    json EmptyContext; // the context of a reply that says Result false, when the records stay empty
};

// Fits the operations that fill both a context and a state record. GetCardApplyApproval takes no
// state, so its case brings a lambda of its own.
template <class TContext>
using TLoader = bool (TLumoFormApplyNewManager::*)(const QString&, TContext&, TLumoApplyStateContext&);

// Records start stale, so that a loader that forgets to reset them shows.
template <class TContext>
std::function<bool(TLumoFormApplyNewManager&, json&, json&)> Loader(TLoader<TContext> ALoader) {
    // The member pointer is captured by value because the returned function outlives this call; a
    // reference to the parameter would dangle by the time load runs it.
    return [ALoader](TLumoFormApplyNewManager& m, json& AContext, json& AState) {
        TContext context;
        // Each context type passed through Loader needs a Topic member for this to compile. Where
        // a blank context is expected, a leftover "stale" makes the comparison fail.
        context.Topic = QStringLiteral("stale");
        TLumoApplyStateContext state;
        state.ApproverNum = 99;
        state.NextApproverIds = QStringLiteral("stale");
        const bool result = (m.*ALoader)(kId, context, state);
        // Dumped whatever the result was, since the rows with Result false compare the records
        // too.
        AContext = Dump(context);
        AState = Dump(state);
        return result;
    };
}

// "ApplyState" and "ApplyStateId" carry different numbers, 2 and 9, so a form that reads the wrong
// one of the two shows up in its dump. The approver ids come with brackets and a blank to give the
// clean-up something to remove.
json StateReply() {
    return {{"Result", true},   {"ApplyState", 2},  {"NextApproverIds", "[3, 14]"}, {"NextApproverRoleType", 11},
            {"ApproverNum", 2}, {"ApplyStateId", 9}};
}

// The state record expected from StateReply: ApplyState 2 becomes asInApproval and role type 11
// becomes urCEO, while "[3, 14]" is reduced to "3,14". Nothing is set for the served ApplyStateId
// 9.
json LoadedState() {
    TLumoApplyStateContext s;
    s.ApplyState = asInApproval;
    s.NextApproverIds = QStringLiteral("3,14");
    s.NextApproverRoleType = urCEO;
    s.ApproverNum = 2;
    return Dump(s);
}

// ABase is taken by value, so the caller's object stays as it was. Where both have a key, the
// value from AMore wins, and a nested object or array is replaced whole rather than merged.
json Merged(json ABase, const json& AMore) {
    ABase.update(AMore);
    return ABase;
}

// The product record as an operation loads it: fields A and the extras.
TLumoProductInfo LoadedProduct(unsigned AExtra) {
    const TLumoProductInfo full = Product();
    // Starts from a blank record and copies chosen fields, so whatever is not listed here is
    // expected to keep its default even if Product() sets it. A field that the loaders newly pick
    // up has to be added here.
    TLumoProductInfo p;
    p.ID = full.ID;
    p.ProductId = full.ProductId;
    p.ProductType = full.ProductType;
    p.ProductName = full.ProductName;
    p.UserCount = full.UserCount;
    p.TrialStartDate = full.TrialStartDate;
    p.TrialEndDate = full.TrialEndDate;
    p.ParentCode = full.ParentCode;
    p.ProductCode = full.ProductCode;
    // AExtra is a bit mask. The card lines pass peIsGroup alone, so their FloatCount is expected
    // to be 0; the account and customer-asset forms pass peIsGroup | peFloatCount and expect both
    // values.
    p.IsGroup = (AExtra & peIsGroup) && full.IsGroup;
    p.FloatCount = (AExtra & peFloatCount) ? full.FloatCount : 0;
    return p;
}

// One card line as served, used by the card application as well as by the product, return-card and
// hand-card replies. It carries both CardID 12 and CardApplyCardDetailId "D-1"; LoadedLine tells
// which of them each kind of form takes over.
json ServedLine() {
    return {{"CardID", 12},
            {"SequenceNum", 5},
            {"CardApplyCardDetailId", "D-1"},
            {"DeviceNum", "HX-0001"},
            {"CardType", 1},
            {"CardUse", 1},
            {"CardState", 3},
            {"CardCount", 2},
            {"Remark", "r"},
            {"ReturnTime", "2025-03-31 00:00:00"},
            {"ProductCount", 1},
            {"Products", json::array({FullProductJson()})}};
}

// The same served line loads in two ways. For a card application (true) the detail id "D-1" is
// kept, CardId stays 0 and the state is dstInit although 3 was served. For the other card forms
// (false) CardId is 12, the detail id is empty and CardState 3 becomes dstUse.
TLumoCardProductsContext LoadedLine(bool ACardApply) {
    TLumoCardProductsContext line;
    line.CardId = ACardApply ? 0 : 12;
    line.CardApplyCardDetailId = ACardApply ? QStringLiteral("D-1") : QString();
    line.CardState = ACardApply ? dstInit : dstUse;
    line.DeviceNum = QStringLiteral("HX-0001");
    // The reply sends ordinals and the record holds enumerators: CardType 1 is expected as gdtNet
    // and CardUse 1 as gduTrial.
    line.CardType = gdtNet;
    line.CardUse = gduTrial;
    line.CardCount = 2;
    line.Remark = QStringLiteral("r");
    line.ReturnTime = At(2025, 3, 31);
    line.ProductCount = 1;
    line.Products = {LoadedProduct(peIsGroup)};
    return line;
}

// Works the other way round from LoadedProduct: it takes the full fixture and removes the one
// field that must not be loaded. A field newly set in Customer() is therefore expected to be
// loaded straight away.
TLumoCustomerInfo LoadedCustomer() {
    TLumoCustomerInfo c = Customer();
    c.AccountName.clear();
    return c;
}

// The header of the product, return-card and hand-card replies, and what it loads.
json CardFormReply(int AWorkFlowType) {
    // AWorkFlowType is the number on the wire, while LoadedCardForm takes the enumerator, so the
    // two arguments of a case belong together: 6 with wfOperateProduct2Apply, 11 with
    // wfReturnCardApply, 10 with wfHandCard2Apply.
    return Merged(StateReply(), {{"FormActionType", 1},
                                 {"WorkFlowType", AWorkFlowType},
                                 {"FormNumber", "F-002"},
                                 {"Topic", "主题"},
                                 {"ApplyTime", "2024-03-05 10:11:12"},
                                 {"ApplicantName", "申请人"},
                                 {"ApplicantId", 5},
                                 {"Department", "部门"},
                                 {"Reason", "理由"},
                                 {"CardList", json::array({ServedLine()})}});
}

// A template because the contexts are separate types that merely share these member names. The
// form number is left to the caller, since the product context calls it FormNumber and the
// return-card and hand-card contexts FormNum. The served FormActionType is not set here either.
template <class TContext> void LoadedCardForm(TContext& c, TLumoWorkFlowType AWorkFlow) {
    c.WorkFlowType = AWorkFlow;
    c.Topic = QStringLiteral("主题");
    c.ApplyTime = At(2024, 3, 5, 10, 11, 12);
    c.Applicant = QStringLiteral("申请人");
    c.ApplicantId = 5;
    c.Department = QStringLiteral("部门");
    c.Reason = QStringLiteral("理由");
    c.CardList = {LoadedLine(false)};
}

// The header of the account, customer-asset and activity replies, and what it loads.
json AccountFormReply(int AWorkFlowType) {
    // The number must fit the enumerator given to LoadedAccountForm: 16 with wfAccountApply, 20
    // with wfCustomerAssetApply, 21 with wfActivityApply. "ProductList" is part of the common
    // reply, but each form expects something different from it.
    return Merged(StateReply(), {{"FormActionType", 1},
                                 {"WorkFlowType", AWorkFlowType},
                                 {"FormNumber", "F-005"},
                                 {"Topic", "主题"},
                                 {"ApplyTime", "2024-03-05 10:11:12"},
                                 {"CreateTime", "2024-03-04 09:00:00"},
                                 {"ApplicantName", "申请人"},
                                 {"ApplicantId", 5},
                                 {"CreatorId", 6},
                                 {"CreatorName", "别人"},
                                 {"DepartmentName", "部门"},
                                 {"DepartmentId", 40},
                                 {"DepManagerName", "经理"},
                                 {"DepManagerId", 9},
                                 {"Reason", "理由"},
                                 {"Suggestion", "意见"},
                                 {"ProcessErrorCode", 3},
                                 {"ProductList", json::array({FullProductJson()})},
                                 {"LicenseType", 5}});
}

// Leaves Products and CustomerInfo to the caller, because the activity form loads its products
// more fully than the other two and its case serves no customer. The served ProcessErrorCode 3 is
// not set here, unlike in the card application.
template <class TContext> void LoadedAccountForm(TContext& c, TLumoWorkFlowType AWorkFlow) {
    c.WorkFlowType = AWorkFlow;
    c.FormNum = QStringLiteral("F-005");
    c.Topic = QStringLiteral("主题");
    c.ApplyTime = At(2024, 3, 5, 10, 11, 12);
    c.CreateTime = At(2024, 3, 4, 9);
    c.ApplicantName = QStringLiteral("申请人");
    c.ApplicantId = 5;
    c.CreatorId = 6;
    c.CreatorName = QStringLiteral("别人");
    c.DepartmentName = QStringLiteral("部门");
    c.DepartmentId = 40;
    c.DepartmentManager = QStringLiteral("经理");
    c.DepartmentManagerId = 9;
    c.Reason = QStringLiteral("理由");
    c.Suggestion = QStringLiteral("意见");
    // Taken from "ApplyState" 2, not from the "ApplyStateId" 9 that stands beside it in the reply.
    c.ApplyStateId = asInApproval;
    c.LicenseType = 5;
}

// Contexts and states are stored as dumps, which lets records of unrelated types share one table.
// The push_back calls fill TLoadCase by position, so the order of its members must not change
// without changing each case. The inner braces let each case reuse names such as c and reply.
std::vector<TLoadCase> LoadCases() {
    std::vector<TLoadCase> cases;
    {
        const json reply = Merged(StateReply(), {{"FormActionType", 1},
                                                 {"WorkFlowType", 1},
                                                 {"FormNumber", "F-001"},
                                                 {"CardApplyType", 2},
                                                 {"CreatorId", 6},
                                                 {"CreatorName", "别人"},
                                                 {"ApplicantId", 5},
                                                 {"ApplicantName", "申请人"},
                                                 {"DepManagerId", 9},
                                                 {"DepManagerName", "经理"},
                                                 {"Topic", "主题"},
                                                 {"CreateTime", "2024-03-04 09:00:00"},
                                                 {"ApplyTime", "2024-03-05 10:11:12"},
                                                 {"ReturnTime", "2027-03-05 00:00:00"},
                                                 {"Reason", "理由"},
                                                 {"DepartmentId", 40},
                                                 {"DepartmentName", "部门"},
                                                 {"CardUse", 2},
                                                 {"ProcessErrorCode", 3},
                                                 {"Suggestion", "意见"},
                                                 {"CardList", json::array({ServedLine()})},
                                                 {"CardUseValidFlag", true},
                                                 {"Customer", CustomerJson()},
                                                 {"CEOId", 11},
                                                 {"SalesServiceManagerId", 12},
                                                 {"CEOName", "总"},
                                                 {"SalesServiceManagerName", "销服"},
                                                 {"CostAttributionCode", "CA-1"},
                                                 {"CostAttributionName", "成本"},
                                                 {"CardFlag", 2}});
        TLumoCardApplyContext c;
        // FormActionType 1 in the reply is expected here as fatTempStore. The form helpers shared
        // by other cases leave that field alone.
        c.FormActionType = fatTempStore;
        c.WorkFlowType = wfPersonCardApply;
        c.FormNumber = QStringLiteral("F-001");
        c.CardApplyType = catPersonCardproductApply;
        c.CreatorId = 6;
        c.CreatorName = QStringLiteral("别人");
        c.ApplicantId = 5;
        c.ApplicantName = QStringLiteral("申请人");
        c.DepManagerId = 9;
        c.DepManagerName = QStringLiteral("经理");
        c.Topic = QStringLiteral("主题");
        c.CreateTime = At(2024, 3, 4, 9);
        c.ApplyTime = At(2024, 3, 5, 10, 11, 12);
        c.ReturnTime = At(2027, 3, 5);
        c.Reason = QStringLiteral("理由");
        c.DepartmentID = 40;
        c.DepartmentName = QStringLiteral("部门");
        c.ApplyStateId = asInApproval; // the ordinal of "ApplyState", not "ApplyStateId"
        c.NextApproverIds = QStringLiteral("[3, 14]");
        c.NextApproverRoleType = urCEO;
        c.CardUse = gduPresent;
        c.ProcessErrorCode = 3;
        c.Suggestion = QStringLiteral("意见");
        // The one case that takes the card-application variant of the line: detail id "D-1", no
        // CardId and state dstInit.
        c.CardList = {LoadedLine(true)};
        c.CardUseValidFlag = true;
        c.CustomerInfo = LoadedCustomer();
        c.CEOId = 11;
        c.SalesServiceManagerId = 12;
        c.CEOName = QStringLiteral("总");
        c.SalesServiceManagerName = QStringLiteral("销服");
        c.CostAttributionCode = QStringLiteral("CA-1");
        c.CostAttributionName = QStringLiteral("成本");
        c.CardFlag = gdfCustom2;
        // The last member is a blank context, which tells load that this form must come back empty
        // when the reply says Result false.
        cases.push_back({"card", "/api/v1/apply/getcard", "CardApplyID",
                         Loader<TLumoCardApplyContext>(&TLumoFormApplyNewManager::GetCardApply), reply, Dump(c),
                         LoadedState(), Dump(TLumoCardApplyContext{})});
    }
    {
        // This form and the hand-card form name the manager keys "DepartmentManager" and
        // "DepartmentManagerId"; the card application, account-type and hand-over replies use
        // "DepManagerName" and "DepManagerId". Mixing them up leaves the manager fields unfilled.
        const json reply = Merged(CardFormReply(6), {{"DepartmentManager", "经理"},
                                                     {"DepartmentManagerId", 9},
                                                     {"CardUse", 2},
                                                     {"CardUseValidFlag", true},
                                                     {"CEOId", 11},
                                                     {"SalesServiceManagerId", 12},
                                                     {"CEOName", "总"},
                                                     {"SalesServiceManagerName", "销服"}});
        TLumoProductOperaterApplyContext c;
        LoadedCardForm(c, wfOperateProduct2Apply);
        c.FormNumber = QStringLiteral("F-002");
        c.DepartmentManager = QStringLiteral("经理");
        c.DepartmentManagerId = 9;
        c.CardUse = gduPresent;
        c.CardUseValidFlag = true;
        c.CEOId = 11;
        c.SalesServiceManagerId = 12;
        c.CEOName = QStringLiteral("总");
        c.SalesServiceManagerName = QStringLiteral("销服");
        // The closing nullptr gives a null EmptyContext, which load reads as: expect the filled
        // context and state even when the reply says Result false.
        cases.push_back({"product", "/api/v1/apply/getproduct", "ApplyID",
                         Loader<TLumoProductOperaterApplyContext>(&TLumoFormApplyNewManager::GetProductOperaterApply),
                         reply, Dump(c), LoadedState(), nullptr});
    }
    {
        TLumoReturnCardApplyContext c;
        LoadedCardForm(c, wfReturnCardApply);
        c.FormNum = QStringLiteral("F-002");
        // The reply adds "ReturnCardType" to the common header, but the expected record sets
        // nothing for it.
        cases.push_back({"return card", "/api/v1/apply/getreturncard", "ApplyID",
                         Loader<TLumoReturnCardApplyContext>(&TLumoFormApplyNewManager::GetReturnCardApply),
                         Merged(CardFormReply(11), {{"ReturnCardType", 1}}), Dump(c), LoadedState(), nullptr});
    }
    {
        const json reply = Merged(CardFormReply(10), {{"DepartmentManager", "经理"},
                                                      {"DepartmentManagerId", 9},
                                                      {"HandlerName", "接收人"},
                                                      {"HandlerId", 13},
                                                      {"HandlerPhoneNum", "13900000000"}});
        TLumoHandCardApplyContext c;
        LoadedCardForm(c, wfHandCard2Apply);
        c.FormNum = QStringLiteral("F-002");
        c.DepartmentManager = QStringLiteral("经理");
        c.DepartmentManagerId = 9;
        c.HandlerName = QStringLiteral("接收人");
        c.HandlerId = 13;
        // The member starts with a small letter although the reply key is "HandlerPhoneNum".
        c.handlerPhoneNum = QStringLiteral("13900000000");
        cases.push_back({"hand card", "/api/v1/apply/gethandcard", "ApplyID",
                         Loader<TLumoHandCardApplyContext>(&TLumoFormApplyNewManager::GetHandCardApply), reply, Dump(c),
                         LoadedState(), nullptr});
    }
    {
        const json reply = Merged(StateReply(), {{"FormActionType", 1},
                                                 {"WorkFlowType", 14},
                                                 {"FormNumber", "F-003"},
                                                 {"Topic", "主题"},
                                                 {"ApplicantName", "申请人"},
                                                 {"ApplicantId", 5},
                                                 {"ApplyTime", "2024-03-05 10:11:12"},
                                                 {"Department", "部门"},
                                                 {"BySystem", true},
                                                 {"CashierId", 15},
                                                 {"CashierName", "出纳"},
                                                 {"Reason", "理由"},
                                                 {"CEOId", 11},
                                                 {"SalesServiceManagerId", 12},
                                                 {"CEOName", "总"},
                                                 {"SalesServiceManagerName", "销服"},
                                                 {"LostCardApplyCardList", json::array({LostCardJson()})}});
        TLumoLostCardApplyContext c;
        c.WorkFlowType = wfLostCard3Apply;
        c.FormNumber = QStringLiteral("F-003");
        c.Topic = QStringLiteral("主题");
        c.Applicant = QStringLiteral("申请人");
        c.ApplicantId = 5;
        c.ApplyTime = At(2024, 3, 5, 10, 11, 12);
        c.Department = QStringLiteral("部门");
        c.BySystem = true;
        c.CashierId = 15;
        c.CashierName = QStringLiteral("出纳");
        c.Reason = QStringLiteral("理由");
        c.CEOId = 11;
        c.SalesServiceManagerId = 12;
        c.CEOName = QStringLiteral("总");
        c.SalesServiceManagerName = QStringLiteral("销服");
        // The cards arrive under "LostCardApplyCardList", not "CardList" as in the other card
        // forms. LostCard() is used without clearing anything, so what it sets must come back from
        // LostCardJson() in full.
        c.CardList = {LostCard()};
        cases.push_back({"lost card", "/api/v1/apply/getlostcard", "ApplyID",
                         Loader<TLumoLostCardApplyContext>(&TLumoFormApplyNewManager::GetLostCardApply), reply, Dump(c),
                         LoadedState(), nullptr});
    }
    {
        TLumoAccountApplyContext c;
        LoadedAccountForm(c, wfAccountApply);
        c.Products = {LoadedProduct(peIsGroup | peFloatCount)};
        c.CustomerInfo = LoadedCustomer();
        cases.push_back({"account", "/api/v1/apply/getaccount", "AccountApplyID",
                         Loader<TLumoAccountApplyContext>(&TLumoFormApplyNewManager::GetAccountApply),
                         Merged(AccountFormReply(16), {{"Customer", CustomerJson()}}), Dump(c), LoadedState(),
                         Dump(TLumoAccountApplyContext{})});
    }
    {
        // The same product is served twice, inside this asset and in the form's own "ProductList".
        // Both lists must be filled, each with the group flag and the float count.
        const json asset = {{"AssetNumber", "AS-1"},
                            {"Remark", "资产"},
                            {"ProductCount", 1},
                            {"Products", json::array({FullProductJson()})}};
        TLumoCustomerAssetInfo loadedAsset;
        loadedAsset.AssetNumber = QStringLiteral("AS-1");
        loadedAsset.Remark = QStringLiteral("资产");
        loadedAsset.ProductCount = 1;
        loadedAsset.Products = {LoadedProduct(peIsGroup | peFloatCount)};
        TLumoCustomerAssetApplyContext c;
        LoadedAccountForm(c, wfCustomerAssetApply);
        c.Assets = {loadedAsset};
        c.Products = {LoadedProduct(peIsGroup | peFloatCount)};
        c.CustomerInfo = LoadedCustomer();
        cases.push_back(
            {"customer asset", "/api/v1/apply/getcustomerasset", "CustomerAssetApplyID",
             Loader<TLumoCustomerAssetApplyContext>(&TLumoFormApplyNewManager::GetCustomerAssetApply),
             Merged(AccountFormReply(20), {{"AssetList", json::array({asset})}, {"Customer", CustomerJson()}}), Dump(c),
             LoadedState(), Dump(TLumoCustomerAssetApplyContext{})});
    }
    {
        // Begins with the full fixture instead of LoadedProduct, so the fields that LoadedProduct
        // leaves out are expected as well. Only the package type is put back to its starting
        // value.
        TLumoProductInfo product = Product();
        product.ProductPackageType = pptAll; // not a product key: stays as a new record has it
        TLumoActivityApplyContext c;
        LoadedAccountForm(c, wfActivityApply);
        c.Products = {product};
        c.ActivityInfo = Activity();
        cases.push_back({"activity: products with every field", "/api/v1/apply/getactivity", "ActivityApplyID",
                         Loader<TLumoActivityApplyContext>(&TLumoFormApplyNewManager::GetActivityApply),
                         Merged(AccountFormReply(21), {{"Activity", ActivityJson()}}), Dump(c), LoadedState(),
                         Dump(TLumoActivityApplyContext{})});
    }
    {
        // The served account is given a remark that the expected account lacks, which proves that
        // the loader drops it. Without a value in the reply, a loader that copied the remark could
        // go unnoticed.
        json account = AccountJson();
        account["Remark"] = "不加载";
        const json reply = Merged(StateReply(), {{"FormActionType", 1},
                                                 {"WorkFlowType", 17},
                                                 {"FormNumber", "F-004"},
                                                 {"ApplicantId", 5},
                                                 {"ApplicantName", "申请人"},
                                                 {"DepManagerId", 9},
                                                 {"DepManagerName", "经理"},
                                                 {"Topic", "主题"},
                                                 {"CreateTime", "2024-03-04 09:00:00"},
                                                 {"ApplyTime", "2024-03-05 10:11:12"},
                                                 {"Reason", "理由"},
                                                 {"DepartmentId", 40},
                                                 {"DepartmentName", "部门"},
                                                 {"ProcessErrorCode", 3},
                                                 {"Suggestion", "意见"},
                                                 {"RecieverId", 14},
                                                 {"RecieverName", "接收人"},
                                                 {"AccountList", json::array({account})}});
        TLumoAccountInfo loadedAccount = Account();
        loadedAccount.Remark.clear();
        // The served ProcessErrorCode 3 has no counterpart below, whereas the card application
        // case expects it.
        TLumoAccountHandOverContext c;
        c.FormActionType = fatTempStore;
        c.WorkFlowType = wfAccountHandOver;
        c.FormNumber = QStringLiteral("F-004");
        c.ApplicantId = 5;
        c.ApplicantName = QStringLiteral("申请人");
        c.DepManagerId = 9;
        c.DepManagerName = QStringLiteral("经理");
        c.Topic = QStringLiteral("主题");
        c.CreateTime = At(2024, 3, 4, 9);
        c.ApplyTime = At(2024, 3, 5, 10, 11, 12);
        c.Reason = QStringLiteral("理由");
        c.DepartmentID = 40;
        c.DepartmentName = QStringLiteral("部门");
        c.ApplyStateId = 9; // "ApplyStateId" as it comes
        c.NextApproverIds = QStringLiteral("[3, 14]");
        c.NextApproverRoleType = urCEO;
        c.Suggestion = QStringLiteral("意见");
        c.RecieverId = 14;
        c.RecieverName = QStringLiteral("接收人");
        c.AccountList = {loadedAccount};
        cases.push_back({"account hand-over", "/api/v1/apply/getaccounthandover", "AccountHandOverID",
                         Loader<TLumoAccountHandOverContext>(&TLumoFormApplyNewManager::GetAccountHandOver), reply,
                         Dump(c), LoadedState(), nullptr});
    }
    {
        const json card = {{"CardID", 31},
                           {"DeviceNum", "HX-31"},
                           {"DeviceType", 1},
                           {"SerialNumber", 4},
                           {"ReturnTime", "2025-01-01 08:00:00"},
                           {"ProductCount", 2},
                           {"Remark", "rm"},
                           {"CountryName", "中国"},
                           {"DeviceUse", 1},
                           {"CardState", 3},
                           {"UserId", 6},
                           {"UserName", "持有人"}};
        // Five of the served keys are expected in the record: id, device number, type, use and
        // country name. The rest, such as "SerialNumber", "CardState" and "UserName", are sent
        // with values but must leave the defaults in place.
        TLumoCardInfo loadedCard;
        loadedCard.CardId = 31;
        loadedCard.DeviceNum = QStringLiteral("HX-31");
        loadedCard.DeviceType = gdtNet;
        loadedCard.DeviceUse = gduTrial;
        loadedCard.CountryName = QStringLiteral("中国");
        TLumoCardApplyCardsContext c;
        // Comes from the id passed to the operation, as the reply has no such key. With Result
        // false the blank context is expected, so the id must not be left in it then.
        c.CardApplyId = kId;
        // The cards are grouped by the "CardApplyCardDetailId" they were distributed for; here
        // "D-1" holds a single card.
        c.CardApplyCard = {{QStringLiteral("D-1"), {loadedCard}}};
        cases.push_back({"cards distributed to a card application",
                         "/api/v1/apply/getcardapproval",
                         "CardApplyId",
                         [](TLumoFormApplyNewManager& m, json& AContext, json& AState) {
                             TLumoCardApplyCardsContext context;
                             // Same purpose as the stale values in Loader, set on CardApplyId
                             // because this context goes through its own lambda.
                             context.CardApplyId = QStringLiteral("stale");
                             const bool result = m.GetCardApplyApproval(kId, context);
                             AContext = Dump(context);
                             // No state record exists for this operation, so null is handed back
                             // to match the null State of the case.
                             AState = nullptr;
                             return result;
                         },
                         {{"Result", true},
                          {"DistributedCardList", json::array({{{"CardApplyCardDetailId", "D-1"},
                                                                {"DistributedCardsInfo", json::array({card})}}})}},
                         Dump(c),
                         nullptr,
                         Dump(TLumoCardApplyCardsContext{})});
    }
    return cases;
}

// The table is built on the first call and then kept unchanged, so the indexes handed out by
// load_data and the reference held in load stay valid.
const std::vector<TLoadCase>& Cases() {
    static const std::vector<TLoadCase> cases = LoadCases();
    return cases;
}

} // namespace

// Qt Test finds the slots by name: init and cleanup run around each row, so each one starts signed
// in, and load_data runs once to supply the rows of load. The remaining slots are tests.
class TestLumoFormApplyLoading : public QObject {
    Q_OBJECT

private slots:
    void init() { SignIn(); }
    void cleanup() { SignOut(); }

    void load_data() {
        // A row carries an index into Cases() rather than the case itself, because a column type
        // has to be known to Qt's meta-type system and int already is.
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("found");
        // Two rows for each case: the ten cases give twenty rows. The case name becomes the row
        // name, so names should stay distinct to tell failures apart.
        for (std::size_t i = 0; i < Cases().size(); ++i) {
            QTest::addRow("%s", Cases()[i].Name) << int(i) << true;
            QTest::addRow("%s, Result false", Cases()[i].Name) << int(i) << false;
        }
    }

    // The request carries the id under the operation's key; the reply fills context and state
    // exactly. A reply saying Result false answers False: the card, account, customer-asset and
    // activity forms then stay empty, the others are filled as they come.
    void load() {
        QFETCH(int, index);
        QFETCH(bool, found);
        const TLoadCase& c = Cases()[std::size_t(index)];
        TLoopbackHttpServer server;
        // A copy, because the case is shared with the other row and must keep its reply.
        json reply = c.Reply;
        reply["Result"] = found;
        // The answer has to be in place before the manager makes its call below.
        server.AnswerTransport(c.Path, reply);
        auto manager = Manager(server);
        json context, state;
        QCOMPARE(c.Call(*manager, context, state), found);

        // DiffJson gives a text that is empty when both sides agree. It is kept in a variable so
        // that the pointer passed to QVERIFY2 as the failure message stays valid.
        const QByteArray request = DiffJson(LastBody(server), {{"Token", ""}, {c.IdKey, kId.toStdString()}});
        QVERIFY2(request.isEmpty(), request.constData());
        QCOMPARE(server.LastRequest().Path, c.Path);
        // Take the false rows: "card" has a blank context in EmptyContext, so empty is true and
        // blank records are expected; "hand card" has null there, so empty is false and the filled
        // records are expected although the call returned false.
        const bool empty = !found && !c.EmptyContext.is_null();
        const QByteArray contextDiff = DiffJson(context, empty ? c.EmptyContext : c.Context);
        QVERIFY2(contextDiff.isEmpty(), contextDiff.constData());
        // The null check comes first because the distributed-cards case has an EmptyContext but no
        // state; testing empty first would demand a blank state record where the dump is null. For
        // the other emptied forms the blank record also shows that the stale ApproverNum 99 is
        // gone.
        const json expectedState = c.State.is_null() ? json() : empty ? Dump(TLumoApplyStateContext{}) : c.State;
        const QByteArray stateDiff = DiffJson(state, expectedState);
        QVERIFY2(stateDiff.isEmpty(), stateDiff.constData());
    }

    // The state record loses blanks and brackets; a form's own copy of the ids keeps them.
    void approverIdsCleanedInStateOnly() {
        // Blanks go on either side of a comma and next to the brackets, while the commas and the
        // order of the ids stay.
        QCOMPARE(LumoApplyFormCopy::CleanApproverIds(QStringLiteral("[ 3, 14 ,5 ]")), QStringLiteral("3,14,5"));
        // An empty input must give an empty result. QCOMPARE treats a null and an empty QString as
        // equal, so either would pass.
        QCOMPARE(LumoApplyFormCopy::CleanApproverIds(QString()), QString());
    }

    // A failure while loading leaves the operation as an exception.
    void serverFailureRaises() {
        TLoopbackHttpServer server;
        // An HTTP error, as opposed to a normal reply saying Result false: that one makes the
        // operation return false without throwing, as load checks.
        server.Answer("/api/v1/apply/gethandcard", 500);
        auto manager = Manager(server);
        TLumoHandCardApplyContext context;
        TLumoApplyStateContext state;
        // Passes only if an ELumoException, or a type derived from it, leaves the call. Returning
        // normally or throwing something else fails the test.
        QVERIFY_THROWS_EXCEPTION(ELumoException, manager->GetHandCardApply(kId, context, state));
    }
};

// Runs the tests under a QCoreApplication, which gives an event loop without needing a display.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestLumoFormApplyLoading)
#include "tst_LumoFormApplyLoading.moc"
