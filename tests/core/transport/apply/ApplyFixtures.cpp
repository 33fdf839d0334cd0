/*
 * Supplies tests of the apply forms with sample records, the JSON expected for several of them,
 * and a way to turn result records into JSON for comparison. The expected JSON is spelled out by
 * hand, with enum values as plain numbers, so a changed key or a renumbered enum shows up as a
 * difference; a sample and its JSON must be changed together. For results, Dump goes through
 * DumpValue overloads, mostly generated by a macro, which descend into lists and nested records.
 * DiffJson then names the places where two documents differ. SignIn and SignOut prepare and drop
 * the session instance shared by the whole process.
 */
#include "ApplyFixtures.h"

#include "core/session/LumoSessionManager.h"

#include <type_traits>

namespace ApplyFixtures {

void SignIn() {
    // Starts from a new instance, so nothing that an earlier test set on the session remains
    // beside the three values below.
    TLumoSessionManager::ReleaseInstance();
    TLumoSessionManager* session = TLumoSessionManager::Instance();
    session->SetUserId(kSessionUserId);
    session->SetUserName(kSessionUserName);
    session->SetAccessToken(QStringLiteral("token-apply"));
}

// Releasing the instance drops the user set by SignIn; the next SignIn builds a new one.
void SignOut() { TLumoSessionManager::ReleaseInstance(); }

// The port is read once, here, so the server must already have its port when this is called.
std::unique_ptr<TLumoFormApplyNewManager> Manager(const TLoopbackHttpServer& AServer) {
    return std::make_unique<TLumoFormApplyNewManager>(QStringLiteral("http://127.0.0.1"), AServer.Port(), QString());
}

// The round brackets matter: with braces, nlohmann::json can take the value for a list and wrap it
// in an array.
nlohmann::json LastBody(const TLoopbackHttpServer& AServer) { return nlohmann::json(AServer.LastRequest().Json()); }

// Returns empty text when the two are equal, otherwise a JSON Patch that leads from the expected
// to the actual document. Expected {"ID":1} against actual {"ID":2} gives an entry with op
// "replace", path "/ID" and value 2, so the values shown are the actual ones.
QByteArray DiffJson(const nlohmann::json& AActual, const nlohmann::json& AExpected) {
    const nlohmann::json patch = nlohmann::json::diff(AExpected, AActual);
    return patch.empty() ? QByteArray() : QByteArray::fromStdString(patch.dump());
}

// Callers may leave out the time of day: Activity passes only a date for its start, and
// ActivityJson expects 00:00:00 for it.
platform::TDateTime At(int y, int m, int d, int hh, int mm, int ss) {
    return platform::TDateTime::FromDateTime(y, m, d, hh, mm, ss);
}

// Holds a quote, a backslash and a line break, which JSON must escape, among characters outside
// ASCII.
const QString kAwkwardText = QStringLiteral("理由\"\\\n第二行");

// ID and ProductId differ, so that mixing them up shows. Which of these fields arrive depends on
// the copy under test: ProductJson expects part of them and FullProductJson more.
TLumoProductInfo Product() {
    TLumoProductInfo p;
    p.ID = 1;
    p.ProductId = 101;
    p.ProductType = ptApp;
    p.ProductName = QStringLiteral("产品甲");
    p.UserCount = 3;
    p.TrialType = pttDate;
    p.TrialDay = 30;
    p.TrialStartDate = At(2024, 1, 2, 3, 4, 5);
    p.TrialEndDate = At(2024, 12, 31, 23, 59, 59);
    p.ParentCode = QStringLiteral("PKG");
    p.ProductCode = QStringLiteral("P1");
    // Has no key in either expected JSON, so a copy that sent it would show as a difference.
    p.ProductPackageType = pptSingle;
    p.IsGroup = true;
    p.FloatCount = 4;
    p.FeatureList = {{QStringLiteral("节点"), QStringLiteral("NODE"), QStringLiteral("8")}};
    return p;
}

// Expected form of Product() for a copy that leaves fields out. The keys are there in any case,
// and a field not carried has its zero value: with peFloatCount alone, FloatCount is 4 and IsGroup
// is false. TrialType, TrialDay and FeatureList stay 0, 0 and empty whatever AExtra says, although
// Product() fills them.
json ProductJson(unsigned AExtra) {
    return {{"ID", 1},
            {"ProductId", 101},
            {"ProductType", 1},
            {"ProductName", "产品甲"},
            {"UserCount", 3},
            {"TrialStartDate", "2024-01-02 03:04:05"},
            {"TrialEndDate", "2024-12-31 23:59:59"},
            {"ParentCode", "PKG"},
            {"ProductCode", "P1"},
            {"IsGroup", (AExtra & LumoApplyLineCopy::peIsGroup) != 0},
            {"FloatCount", (AExtra & LumoApplyLineCopy::peFloatCount) ? 4 : 0},
            {"TrialType", 0},
            {"TrialDay", 0},
            {"FeatureList", json::array()}};
}

// Starts from both optional bits and then overwrites the three entries that ProductJson always
// leaves at zero or empty.
json FullProductJson() {
    json p = ProductJson(LumoApplyLineCopy::peIsGroup | LumoApplyLineCopy::peFloatCount);
    p["TrialType"] = 1;
    p["TrialDay"] = 30;
    // The explicit json::array keeps this a list with one object in it.
    p["FeatureList"] = json::array({{{"FeatureName", "节点"}, {"FeatureCode", "NODE"}, {"FeatureValue", "8"}}});
    return p;
}

// A line with its fields filled and one product. ProductCount is set by hand and must match the
// length of Products; CardCount is a separate number, here 2.
TLumoCardProductsContext LineWithProduct() {
    TLumoCardProductsContext line;
    line.CardId = 12;
    line.SequenceNum = 1;
    line.CardApplyCardDetailId = QStringLiteral("D-1");
    line.DeviceNum = QStringLiteral("HX-0001");
    line.CardType = gdtNet;
    line.CardUse = gduTrial;
    line.CardState = dstUse;
    line.CardCount = 2;
    line.Remark = kAwkwardText;
    line.ReturnTime = At(2025, 3, 31, 15, 30, 0);
    line.Products = {Product()};
    line.ProductCount = 1;
    return line;
}

// The counterpart without products: fields not set here keep their defaults. Its sequence number 2
// and its other device number let it follow LineWithProduct in one list.
TLumoCardProductsContext BareLine() {
    TLumoCardProductsContext line;
    line.SequenceNum = 2;
    line.DeviceNum = QStringLiteral("HX-0002");
    line.CardCount = 1;
    return line;
}

// Customer and CustomerJson belong together, except for AccountName.
TLumoCustomerInfo Customer() {
    TLumoCustomerInfo c;
    c.CustomerID = QStringLiteral("C-1");
    c.CustomerName = QStringLiteral("客户甲");
    c.ChannelCustomerID = QStringLiteral("CH-1");
    c.CustomerType = QStringLiteral("company");
    c.ChannelCode = QStringLiteral("CC");
    c.BranchName = QStringLiteral("华东");
    // CustomerJson has no key for this field, so if it were sent, the text would turn up in the
    // difference.
    c.AccountName = QStringLiteral("travels nowhere");
    c.CustomerRegionId = 3;
    // This and Member are filled by position, so the values must follow the order in which the
    // fields are declared.
    c.EnterpriseInfo = {QStringLiteral("E-1"), QStringLiteral("企业甲"), QStringLiteral("138"),
                        QStringLiteral("e@x.cn"), QStringLiteral("021")};
    c.Member = {QStringLiteral("M-1"),
                QStringLiteral("成员"),
                QStringLiteral("m@x.cn"),
                QStringLiteral("139"),
                mtFixedAdmin,
                QStringLiteral("G-1"),
                true};
    return c;
}

// The member EnterpriseInfo travels under the key "Enterprise", and mtFixedAdmin as the number 3.
json CustomerJson() {
    return {{"CustomerID", "C-1"},
            {"CustomerName", "客户甲"},
            {"ChannelCustomerID", "CH-1"},
            {"CustomerType", "company"},
            {"ChannelCode", "CC"},
            {"BranchName", "华东"},
            {"CustomerRegionId", 3},
            {"Enterprise",
             {{"EnterpriseGlobalId", "E-1"},
              {"EnterpriseName", "企业甲"},
              {"EnterpriseSecretPhoneNum", "138"},
              {"EnterpriseEmail", "e@x.cn"},
              {"EnterprisePhoneNo", "021"}}},
            {"Member",
             {{"MemberID", "M-1"},
              {"MemberName", "成员"},
              {"MemberEmail", "m@x.cn"},
              {"MemberPhoneNo", "139"},
              {"MemberType", 3},
              {"IsCloudAccount", true},
              {"CloudAccountGlobalID", "G-1"}}}};
}

// Filled by position with several texts in a row: swapping two fields of the same type in the
// struct would still compile, and only the comparison with ActivityJson would tell.
TLumoActivityInfo Activity() {
    return {QStringLiteral("活动"),
            At(2024, 5, 1),
            At(2024, 6, 1, 23, 59, 59),
            QStringLiteral("13800000000"),
            QStringLiteral("100"),
            QStringLiteral("1"),
            QStringLiteral("AC"),
            QStringLiteral("AID"),
            QStringLiteral("a@x.cn"),
            1,
            7};
}

// The two limits are texts, "100" and "1", while TrialType and LicenseType are numbers; the
// comparison tells "1" from 1.
json ActivityJson() {
    return {{"Name", "活动"},
            {"StartDate", "2024-05-01 00:00:00"},
            {"EndDate", "2024-06-01 23:59:59"},
            {"TestAccount", "13800000000"},
            {"ApplyLimit", "100"},
            {"PersonParticipateLimit", "1"},
            {"ApplyCode", "AC"},
            {"ApplyCodeId", "AID"},
            {"ApplyEmail", "a@x.cn"},
            {"TrialType", 1},
            {"LicenseType", 7}};
}

// Also filled by position. LostUserId 8 and CardId 90 stand side by side as plain numbers, so
// their order matters.
TLumoLostCardApplyCardInfo LostCard() {
    return {QStringLiteral("HX-9"), QStringLiteral("丢锁人"), 8, 90, gduTrial, dstLost, gdtNet, 500, 50, 2,
            QStringLiteral("r")};
}

// The enum values of LostCard appear as numbers: gduTrial as 1, dstLost as 8 and gdtNet as 1.
json LostCardJson() {
    return {{"LostUserName", "丢锁人"},
            {"LostUserId", 8},
            {"DeviceNum", "HX-9"},
            {"CardId", 90},
            {"CardUse", 1},
            {"ProductAmount", 500},
            {"FineAmount", 50},
            {"CardState", 8},
            {"CardType", 1},
            {"ProductCount", 2},
            {"Remark", "r"}};
}

// Nests Product(), so a change there reaches the assets too; ProductCount must stay equal to the
// length of Products.
TLumoCustomerAssetInfo Asset() {
    TLumoCustomerAssetInfo a;
    a.Selected = true;
    a.ID = QStringLiteral("ID-1");
    a.AssetNumber = QStringLiteral("AS-1");
    a.Remark = QStringLiteral("资产");
    a.Products = {Product()};
    a.ProductCount = 1;
    return a;
}

// The last value is the remark, which AccountJson expects as empty text. Unlike AccountName of a
// customer, its key is sent, but without the content.
TLumoAccountInfo Account() {
    return {
        QStringLiteral("A-1"), QStringLiteral("账号"),           QStringLiteral("admin"), QStringLiteral("AD-1"), 2, 5,
        QStringLiteral("C-1"), QStringLiteral("travels nowhere")};
}

json AccountJson() {
    return {{"AccountId", "A-1"}, {"AccountName", "账号"}, {"AdminAccount", "admin"}, {"AdminAccountId", "AD-1"},
            {"AdminType", 2},     {"ProductCount", 5},     {"CustomerId", "C-1"},     {"Remark", ""}};
}

// The number of products is given without a list of them. The return time names only the hour and
// leaves minutes and seconds to the defaults of At.
TLumoCardInfo Card() {
    TLumoCardInfo c;
    c.CardId = 31;
    c.DeviceNum = QStringLiteral("HX-31");
    c.DeviceType = gdtNet;
    c.DeviceUse = gduTrial;
    c.ReturnTime = At(2025, 1, 1, 8);
    c.ProductCount = 2;
    c.Remark = QStringLiteral("rm");
    c.CountryName = QStringLiteral("中国");
    c.CardState = dstUse;
    c.UseRecoverTable = true;
    c.UserId = 6;
    c.UserName = QStringLiteral("持有人");
    return c;
}

// Dumps: one JSON key per field, so that a comparison names the field that differs.
namespace {

json DumpValue(const QString& v) { return v.toStdString(); }
// As a plain function this is preferred to the template below, which would also accept a bool and
// turn it into 0 or 1.
json DumpValue(bool v) { return v; }
// An unset time becomes null, so it cannot be mistaken for a real date in a comparison.
json DumpValue(platform::TDateTime v) { return v.IsZero() ? json() : json(v.ToWireText().toStdString()); }
// Enums, scoped ones included, are dumped as their numbers, so expected values must be written as
// numbers too.
template <class T>
requires std::is_arithmetic_v<T> || std::is_enum_v<T> json DumpValue(T v) { return static_cast<qint64>(v); }
json DumpValue(const TLumoProductFeatureInfo& v) {
    return {{"FeatureName", DumpValue(v.FeatureName)},
            {"FeatureCode", DumpValue(v.FeatureCode)},
            {"FeatureValue", DumpValue(v.FeatureValue)}};
}
// Declared ahead for the list template below. A template finds functions of this namespace only if
// they are declared before it, since the lookup by argument type searches the namespace of the
// record. A new record type used as a list element needs its line here.
json DumpValue(const TLumoProductInfo& v);
json DumpValue(const TLumoCardProductsContext& v);
json DumpValue(const TLumoCustomerInfo& v);
json DumpValue(const TLumoActivityInfo& v);
json DumpValue(const TLumoLostCardApplyCardInfo& v);
json DumpValue(const TLumoCustomerAssetInfo& v);
json DumpValue(const TLumoAccountInfo& v);
json DumpValue(const TLumoCardInfo& v);
json DumpValue(const TLumoCardApplyCardsItemContext& v);
template <class T> json DumpValue(const QList<T>& v) {
    // Starting from an array makes an empty list dump as [] and not as null.
    json a = json::array();
    for (const T& item : v) {
        a.push_back(DumpValue(item));
    }
    return a;
}

// The field name serves as the key as it stands: CardId becomes j["CardId"] = DumpValue(v.CardId).
#define LUMO_TEST_DUMP_FIELD(f) j[#f] = DumpValue(v.f);
// Generates the overload for one record type. Only the listed fields are dumped, so a field added
// to a struct goes into its list as well, or comparisons will not notice it.
#define LUMO_TEST_DUMP(Type, ...)                                                                                      \
    json DumpValue(const Type& v) {                                                                                    \
        json j = json::object();                                                                                       \
        LUMO_PP_FOR_EACH(LUMO_TEST_DUMP_FIELD, __VA_ARGS__)                                                            \
        return j;                                                                                                      \
    }

// The order counts here: the records for enterprise and member come before the customer that
// contains them, because the generated functions are ordinary ones and can call only what is
// declared above them.
LUMO_TEST_DUMP(TLumoEnterpriseInfo, EnterpriseGlobalId, EnterpriseName, EnterpriseSecretPhoneNum, EnterpriseEmail,
               EnterprisePhoneNo)
LUMO_TEST_DUMP(TLumoMemberInfo, MemberID, MemberName, MemberEmail, MemberPhoneNo, MemberType, CloudAccountGlobalID,
               IsCloudAccount)
LUMO_TEST_DUMP(TLumoCustomerInfo, CustomerID, CustomerName, ChannelCustomerID, CustomerType, ChannelCode, BranchName,
               AccountName, CustomerRegionId, EnterpriseInfo, Member)
LUMO_TEST_DUMP(TLumoProductInfo, ID, ProductId, ProductType, ProductName, UserCount, TrialType, TrialDay,
               TrialStartDate, TrialEndDate, ParentCode, ProductCode, ProductPackageType, IsGroup, FloatCount,
               FeatureList)
LUMO_TEST_DUMP(TLumoCardProductsContext, CardId, SequenceNum, CardApplyCardDetailId, DeviceNum, CardType, CardUse,
               CardState, CardCount, Remark, ReturnTime, Products, ProductCount)
LUMO_TEST_DUMP(TLumoActivityInfo, Name, StartDate, EndDate, TestAccount, ApplyLimit, PersonParticipateLimit, ApplyCode,
               ApplyCodeId, ApplyEmail, TrialType, LicenseType)
LUMO_TEST_DUMP(TLumoLostCardApplyCardInfo, DeviceNum, LostUserName, LostUserId, CardId, CardUse, CardState, CardType,
               ProductAmount, FineAmount, ProductCount, Remark)
LUMO_TEST_DUMP(TLumoCustomerAssetInfo, Selected, ID, AssetNumber, Remark, Products, ProductCount)
LUMO_TEST_DUMP(TLumoAccountInfo, AccountId, AccountName, AdminAccount, AdminAccountId, AdminType, ProductCount,
               CustomerId, Remark)
LUMO_TEST_DUMP(TLumoCardInfo, CardId, DeviceNum, DeviceType, DeviceUse, ReturnTime, ProductCount, Remark, CountryName,
               CardState, UseRecoverTable, UserId, UserName)
LUMO_TEST_DUMP(TLumoCardApplyCardsItemContext, CardApplyCardDetailId, DistributedCards)
LUMO_TEST_DUMP(TLumoCardApplyContext, FormActionType, WorkFlowType, FormNumber, CardApplyType, CreatorId, CreatorName,
               ApplicantId, ApplicantName, DepManagerId, DepManagerName, Topic, CreateTime, ApplyTime, ReturnTime,
               Reason, AuthorizedPerson, DepartmentID, DepartmentName, ApplyStateId, NextApproverIds,
               NextApproverRoleType, CardUse, ProcessErrorCode, Suggestion, CardList, CardUseValidFlag, CustomerInfo,
               CEOId, SalesServiceManagerId, CEOName, SalesServiceManagerName, CostAttributionCode, CostAttributionName,
               CardFlag)
LUMO_TEST_DUMP(TLumoProductOperaterApplyContext, FormActionType, WorkFlowType, FormNumber, Topic, ApplyTime, Applicant,
               ApplicantId, Department, DepartmentManager, DepartmentManagerId, Reason, CardUse, CardList,
               CardUseValidFlag, CEOId, SalesServiceManagerId, CEOName, SalesServiceManagerName)
LUMO_TEST_DUMP(TLumoReturnCardApplyContext, FormActionType, WorkFlowType, FormNum, Topic, ApplyTime, Applicant,
               ApplicantId, Department, Reason, ReturnCardType, CardList)
LUMO_TEST_DUMP(TLumoHandCardApplyContext, FormActionType, WorkFlowType, FormNum, Topic, ApplyTime, Applicant,
               ApplicantId, Department, DepartmentManager, DepartmentManagerId, HandlerName, HandlerId, Reason,
               handlerPhoneNum, CardList)
LUMO_TEST_DUMP(TLumoLostCardApplyContext, FormActionType, WorkFlowType, FormNumber, Topic, Applicant, ApplicantId,
               ApplyTime, Department, BySystem, CashierId, CashierName, Reason, CEOId, SalesServiceManagerId, CEOName,
               SalesServiceManagerName, CardList)
LUMO_TEST_DUMP(TLumoAccountApplyContext, FormActionType, WorkFlowType, FormNum, Topic, ApplyTime, CreateTime,
               ApplicantName, ApplicantId, CreatorId, CreatorName, DepartmentName, DepartmentId, DepartmentManager,
               DepartmentManagerId, Reason, Suggestion, ApplyStateId, Products, ProcessErrorCode, CustomerInfo,
               LicenseType)
LUMO_TEST_DUMP(TLumoCustomerAssetApplyContext, FormActionType, WorkFlowType, FormNum, Topic, ApplyTime, CreateTime,
               ApplicantName, ApplicantId, CreatorId, CreatorName, DepartmentName, DepartmentId, DepartmentManager,
               DepartmentManagerId, Reason, Suggestion, ApplyStateId, Assets, ProcessErrorCode, CustomerInfo,
               LicenseType, Products)
LUMO_TEST_DUMP(TLumoActivityApplyContext, FormActionType, WorkFlowType, FormNum, Topic, ApplyTime, CreateTime,
               ApplicantName, ApplicantId, CreatorId, CreatorName, DepartmentName, DepartmentId, DepartmentManager,
               DepartmentManagerId, Reason, Suggestion, ApplyStateId, Products, ProcessErrorCode, ActivityInfo,
               LicenseType)
LUMO_TEST_DUMP(TLumoAccountHandOverContext, FormActionType, WorkFlowType, FormNumber, ApplicantId, ApplicantName,
               DepManagerId, DepManagerName, Topic, CreateTime, ApplyTime, Reason, DepartmentID, DepartmentName,
               ApplyStateId, NextApproverIds, NextApproverRoleType, ProcessErrorCode, Suggestion, RecieverId,
               RecieverName, AccountList)
LUMO_TEST_DUMP(TLumoCardApplyCardsContext, CardApplyId, WorkFlowType, CardApplyCard)
LUMO_TEST_DUMP(TLumoApplyStateContext, ApplyState, NextApproverIds, NextApproverRoleType, ApproverNum)

} // namespace

// DumpValue is local to this source file through the unnamed namespace, so other sources reach it
// through these overloads. A further record type needs one here besides its generated DumpValue.
json Dump(const TLumoProductInfo& v) { return DumpValue(v); }
json Dump(const TLumoCardProductsContext& v) { return DumpValue(v); }
json Dump(const TLumoCardApplyContext& v) { return DumpValue(v); }
json Dump(const TLumoProductOperaterApplyContext& v) { return DumpValue(v); }
json Dump(const TLumoReturnCardApplyContext& v) { return DumpValue(v); }
json Dump(const TLumoHandCardApplyContext& v) { return DumpValue(v); }
json Dump(const TLumoLostCardApplyContext& v) { return DumpValue(v); }
json Dump(const TLumoAccountApplyContext& v) { return DumpValue(v); }
json Dump(const TLumoCustomerAssetApplyContext& v) { return DumpValue(v); }
json Dump(const TLumoActivityApplyContext& v) { return DumpValue(v); }
json Dump(const TLumoAccountHandOverContext& v) { return DumpValue(v); }
json Dump(const TLumoCardApplyCardsContext& v) { return DumpValue(v); }
json Dump(const TLumoApplyStateContext& v) { return DumpValue(v); }

} // namespace ApplyFixtures
