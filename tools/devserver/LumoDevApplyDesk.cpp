#include "tools/devserver/LumoDevApplyDesk.h"

#include "core/vocabulary/LumoTypes.h"
#include "tools/loopback/TransportText.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>

namespace {

using json = nlohmann::ordered_json;

QString Str(const json& object, const char* key) { return JsonValueText(object.value(key, json())); }
int Int(const json& object, const char* key) { return Str(object, key).toInt(); }
std::string Std(const QString& text) { return text.toStdString(); }
QString Now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

json SampleCards(const json& AUsers) {
    json cards = json::array();
    int id = 5001;
    for (const json& user : AUsers)
        for (int i = 0; i < 3; ++i, ++id)
            cards.push_back({{"id", id},
                             {"card_devicenum", "HX" + std::to_string(100000 + id)},
                             {"card_state_id", i == 2 ? 4 : 3},
                             {"card_type", i % 2},
                             {"card_use", 1},
                             {"country_name", "华东"},
                             {"estimate_return_time", i == 1 ? json(nullptr) : json("2027-06-30 00:00:00")},
                             {"apply_submit_time", "2026-01-05 10:00:00"},
                             {"complete_time", "2026-01-08 15:00:00"},
                             {"product_count", i + 1},
                             {"recover_data", 0},
                             {"user_id", user.value("UserId", 0)},
                             {"user_name", user.value("UserName", "")}});
    return cards;
}

// The products on a sample card: as many as the card counts, with the keys of a product entity.
json SampleCardProducts(int ACount = 1) {
    static const char* const names[] = {"计价软件", "算量软件", "钢筋软件", "安装软件"};
    json products = json::array();
    for (int i = 0; i < std::max(ACount, 1); ++i)
        products.push_back({{"ID", 101 + i},
                            {"ProductId", 3001 + i},
                            {"ProductType", 1},
                            {"ProductName", names[i % 4]},
                            {"UserCount", 1},
                            {"TrialStartDate", "2026-01-01 00:00:00"},
                            {"TrialEndDate", "2027-06-30 00:00:00"},
                            {"ParentCode", ""},
                            {"ProductCode", "P" + std::to_string(3001 + i)},
                            {"IsGroup", false},
                            {"FloatCount", 0},
                            {"TrialType", 1},
                            {"TrialDay", 0}});
    return products;
}

QString DigitsOf(const QString& AText) {
    QString digits;
    for (QChar c : AText)
        if (c.isDigit())
            digits += c;
    return digits;
}

} // namespace

TLumoDevApplyDesk::TLumoDevApplyDesk(const json& AData)
    : FUsers(AData.value("users", json::array())), FCards(AData.value("cards", json())) {
    if (!FCards.is_array())
        FCards = SampleCards(FUsers);
    Seed(AData);
}

TScriptedReply TLumoDevApplyDesk::CheckDevices(const json& ABody) const {
    // Device numbers one a line, matched by their digits against the holder's cards.
    json found = json::array();
    json refusals = json::array();
    for (const QString& number :
         Str(ABody, "DeviceNums").split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts)) {
        bool matched = false;
        for (const json& card : FCards)
            if (card.value("user_id", 0) == Int(ABody, "UserId") &&
                DigitsOf(QString::fromStdString(card.value("card_devicenum", ""))).toLongLong() ==
                    number.toLongLong()) {
                found.push_back({{"CardID", card.value("id", 0)},
                                 {"DeviceNum", card.value("card_devicenum", "")},
                                 {"DeviceType", card.value("card_type", 0)},
                                 {"DeviceUse", card.value("card_use", 0)},
                                 {"CardState", card.value("card_state_id", 0)},
                                 {"ProductCount", card.value("product_count", 0)}});
                matched = true;
            }
        if (!matched)
            refusals.push_back({{"ErrorMessage", "锁号问题"}, {"ErrorCode", 1}, {"Tag", Std(number)}});
    }
    return TScriptedReply::Transport({{"Result", true}, {"CardList", found}, {"DataCheckResults", refusals}});
}

const json* TLumoDevApplyDesk::User(int AUserId) const {
    for (const json& user : FUsers)
        if (user.value("UserId", 0) == AUserId)
            return &user;
    return nullptr;
}

QString TLumoDevApplyDesk::UserName(int AUserId) const {
    const json* user = User(AUserId);
    return user ? QString::fromStdString(user->value("UserName", "")) : QStringLiteral("用户%1").arg(AUserId);
}

int TLumoDevApplyDesk::ProductCount(int ACardId) const {
    for (const json& card : FCards)
        if (card.value("id", 0) == ACardId)
            return card.value("product_count", 1);
    return 1;
}

std::optional<TScriptedReply> TLumoDevApplyDesk::OlderApi(const QByteArray& APath, const json& ABody) {
    QMutexLocker lock(&FLock);
    if (APath.endsWith("/data/sequence")) {
        // The request names no kind: the number is the date and a running number, and filing
        // the form puts the kind's prefix before it (KeptNumber).
        ++FSequence;
        const QString number = QStringLiteral("%1-%2")
                                   .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
                                   .arg(FSequence, 4, 10, QLatin1Char('0'));
        FIssued.insert(number);
        return TScriptedReply::Transport({{"SequenceNum", Std(number)}, {"ServerTime", Std(Now())}});
    }
    if (APath.endsWith("/data/countyinfo"))
        return TScriptedReply::Transport(
            {{"CountryList", json::array({{{"CountryID", 1}, {"CountryName", "华东"}, {"CountryCode", "HD"}},
                                          {{"CountryID", 2}, {"CountryName", "华南"}, {"CountryCode", "HN"}}})}});
    if (APath.endsWith("/data/owner/card")) {
        // The holder's cards; the filter conditions are not evaluated here.
        json rows = json::array();
        for (const json& card : FCards)
            if (card.value("user_id", 0) == Int(ABody, "UserId"))
                rows.push_back(card);
        return TScriptedReply::Transport(
            {{"DataSetStream", EncodeTransportText(rows).toStdString()}, {"RecordCount", rows.size()}});
    }
    if (APath.endsWith("/data/workflow")) { // the older API's workflow rows, as a data set
        json flow = WorkFlowJson(Str(ABody, "ApplyId"));
        flow["WorkFlowDataSet"] = EncodeTransportText(flow["workFlowDataList"]).toStdString();
        flow.erase("workFlowDataList");
        return TScriptedReply::Transport(flow);
    }
    if (APath.endsWith("/data/devicecheck"))
        return CheckDevices(ABody);
    if (APath.endsWith("/data/queryassetnumber")) // two sample asset numbers per enterprise
        return TScriptedReply::Transport(
            {{"Result", true},
             {"AssetNums", Std(Str(ABody, "EnterpriseGlobalId") + QStringLiteral("-A1\r\n") +
                               Str(ABody, "EnterpriseGlobalId") + QStringLiteral("-A2"))}});
    if (APath.endsWith("/data/createassetnumber")) {
        QStringList numbers;
        for (int i = 0; i < Int(ABody, "Count"); ++i)
            numbers << QStringLiteral("ZC%1").arg(++FAssetSequence, 6, 10, QLatin1Char('0'));
        return TScriptedReply::Transport({{"Result", true}, {"AssetNums", Std(numbers.join(QStringLiteral("\r\n")))}});
    }
    if (APath.endsWith("/data/getaccountproducts"))
        return TScriptedReply::Transport({{"Result", true}, {"AccountProductList", SampleCardProducts()}});
    if (APath.endsWith("/data/products")) // the products of a card, by card id
        return TScriptedReply::Transport(
            {{"Result", true}, {"Products", SampleCardProducts(ProductCount(Int(ABody, "Match")))}});
    static const QRegularExpression cardById(QStringLiteral("/data/(\\d+)$"));
    if (const auto match = cardById.match(QString::fromLatin1(APath)); match.hasMatch()) // the older look-up by card id
        return TScriptedReply::Transport({{"Products", SampleCardProducts(ProductCount(match.captured(1).toInt()))}});
    if (APath.endsWith("/user/userinfo")) { // a user by id, as the card application looks applicants up
        json found = json::array();
        for (const json& user : FUsers)
            if (QString::number(user.value("UserId", 0)) == Str(ABody, "SearchContex"))
                found.push_back(user);
        return TScriptedReply::Transport({{"Result", !found.empty()}, {"UserInformationList", found}});
    }
    if (APath.endsWith("/user/dataset"))
        return UsersByRole(ABody);
    return std::nullopt;
}

std::optional<TScriptedReply> TLumoDevApplyDesk::CurrentApi(const QByteArray& APath, const json& ABody,
                                                            const json& AUser) {
    QMutexLocker lock(&FLock);
    if (auto reply = MailApi(APath, ABody, AUser.value("UserId", 0)))
        return reply;
    // Each kind's filing and loading path, with the id keys of its replies and requests.
    static const struct {
        const char* File;
        const char* Load;
        int ApplyType;
        const char* LoadIdKey;
        const char* FileIdKey; // the reply's id key, for the kinds that answer their id
    } kinds[] = {
        {"/api/v1/apply/card", "/api/v1/apply/getcard", atCardApply, "CardApplyID", "CardApplyId"},
        {"/api/v1/apply/product", "/api/v1/apply/getproduct", atProductApply, "ApplyID", nullptr},
        {"/api/v1/apply/returncard", "/api/v1/apply/getreturncard", atReturnApply, "ApplyID", nullptr},
        {"/api/v1/apply/handcard", "/api/v1/apply/gethandcard", atHandleApply, "ApplyID", nullptr},
        {"/api/v1/apply/lostcard", "/api/v1/apply/getlostcard", atLostApply, "ApplyID", nullptr},
        {"/api/v1/apply/account", "/api/v1/apply/getaccount", atAccountApply, "AccountApplyID", "AccountApplyId"},
        {"/api/v1/apply/accounthandover", "/api/v1/apply/getaccounthandover", atAccountHandOver, "AccountHandOverID",
         "AccountHandOverId"},
        {"/api/v1/apply/customerasset", "/api/v1/apply/getcustomerasset", atCustomerAssetApply, "CustomerAssetApplyID",
         "CustomerAssetApplyId"},
        {"/api/v1/apply/activity", "/api/v1/apply/getactivity", atActivityApply, "ActivityApplyID", "ActivityApplyId"}};
    for (const auto& kind : kinds) {
        if (APath == kind.File)
            return File(kind.ApplyType, ABody, AUser, kind.FileIdKey);
        if (APath == kind.Load)
            return Load(Str(ABody, kind.LoadIdKey));
    }
    if (APath == "/api/v1/apply/getapplyidbyformnumber") {
        const QString number = Str(ABody, "FormNumber");
        const QString id = QStringLiteral("HC-") + FNumbers.value(number, number);
        const bool known = FForms.count(id) != 0;
        return TScriptedReply::Transport({{"Result", known}, {"ApplyId", known ? Std(id) : ""}});
    }
    if (APath == "/api/v1/apply/getcardapproval")
        return DistributedCards(Str(ABody, "CardApplyId"));
    if (APath == "/api/v1/data/costAttribution")
        return TScriptedReply::Transport({{"CostAttributionList",
                                           {{{"Code", "11"}, {"Name", "研发中心"}},
                                            {{"Code", "12"}, {"Name", "销售服务部"}},
                                            {{"Code", "13"}, {"Name", "市场部"}}}}});
    if (APath == "/api/v1/apply/workflow" && ABody.value("ExtendData", json()).contains("cardApplyDistributedCard"))
        FDistributed[Str(ABody, "ApplyId")] = ABody["ExtendData"]["cardApplyDistributedCard"];
    if (APath == "/api/v1/apply/workflow")
        return Act(ABody, AUser);
    if (APath == "/api/v1/apply/revokeapplyform")
        return Revoke(ABody, AUser);
    if (APath == "/api/v1/apply/getrevokeroleapprovalnum")
        return TScriptedReply::Transport({{"Result", true}, {"CanRevokeRoleApproverNum", 2}});
    if (APath == "/api/v1/apply/getworkflow")
        return WorkFlow(Str(ABody, "ApplyId"));
    // The receiver's acceptance of a hand-over, the card states a return's approver sets and the
    // manufacturing step's approval of a card form answer their outcome only.
    if (APath == "/api/v1/apply/receiveaccounthandover")
        return TScriptedReply::Transport({{"Result", FForms.count(Str(ABody, "AccountHandOverId")) != 0}});
    if (APath == "/api/v1/apply/cardstate" || APath == "/api/v1/apply/cardapproveral")
        return TScriptedReply::Transport({{"Result", true}});
    if (APath == "/api/v1/apply/querycustomerproduct")
        return TScriptedReply::Transport({{"productList", SampleCardProducts()}});
    return std::nullopt;
}

QString TLumoDevApplyDesk::KeptNumber(const QString& ANumber, int AApplyType, int AChildType) {
    if (const auto kept = FNumbers.constFind(ANumber); kept != FNumbers.constEnd())
        return kept.value();
    if (!FIssued.remove(ANumber))
        return ANumber;
    static const char* const prefixes[] = {"FZ", "CP", "TS", "JJ", "DS", "GW", "ZH", "GN", "HD"};
    QString prefix = QLatin1String(AApplyType >= 0 && AApplyType < 9 ? prefixes[AApplyType] : "BD");
    if (AApplyType == atCardApply)
        prefix = QLatin1String(AChildType == 1 ? "GX" : AChildType == 2 ? "GF" : "FZ");
    else if (AApplyType == atReturnApply && AChildType == 1)
        prefix = QStringLiteral("DT");
    const QString kept = prefix + QLatin1Char('-') + ANumber;
    FNumbers.insert(ANumber, kept);
    FNumbers.insert(kept, kept);
    return kept;
}

TScriptedReply TLumoDevApplyDesk::File(int AApplyType, const json& AFiled, const json& AUser, const char* AIdKey) {
    const int childType = AApplyType == atCardApply     ? Int(AFiled, "CardApplyType")
                          : AApplyType == atReturnApply ? Int(AFiled, "ReturnCardType")
                                                        : 0;
    json body = AFiled;
    if (!Str(AFiled, "FormNumber").isEmpty())
        body["FormNumber"] = Std(KeptNumber(Str(AFiled, "FormNumber"), AApplyType, childType));
    const QString id = QStringLiteral("HC-") + Str(body, "FormNumber");
    auto reply = [&](bool AResult) {
        json out = {{"Result", AResult}};
        if (AIdKey)
            out[AIdKey] = AResult ? Std(id) : "";
        return TScriptedReply::Transport(out);
    };
    if (Str(body, "FormNumber").isEmpty())
        return reply(false);
    TForm& form = FForms[id];
    if (form.State != aptTempStore)
        return reply(false);
    if (!FOrder.contains(id))
        FOrder.append(id);
    if (form.Serial == 0)
        form.Serial = ++FSerial;
    form.Body = body;
    form.ApplyType = AApplyType;
    form.ChildType = childType;
    if (AApplyType == atCardApply) { // the server numbers the lines of a card application
        int line = 0;
        for (json& card : form.Body["CardList"])
            card["CardApplyCardDetailId"] = "D" + std::to_string(++line);
    }
    if (Int(body, "FormActionType") == fatSubmit) {
        form.Steps = LumoDevChain::NewChain(AApplyType, body, AUser, FUsers);
        form.State = asSubmit;
        form.ApproverNum = 2;
    }
    return reply(true);
}

TScriptedReply TLumoDevApplyDesk::Load(const QString& AApplyId) {
    auto found = FForms.find(AApplyId);
    if (found == FForms.end())
        return TScriptedReply::Transport({{"Result", false}});
    const TForm& form = found->second;
    json reply = form.Body;
    reply["Result"] = true;
    reply["ApplyState"] = form.State;
    reply["ApproverNum"] = form.ApproverNum;
    reply["NextApproverIds"] = "";
    reply["NextApproverRoleType"] = urDepartmentManager;
    for (const TLumoDevStep& step : form.Steps)
        if (step.Num == form.ApproverNum) {
            QStringList ids;
            for (int userId : step.UserIds)
                ids << QString::number(userId);
            reply["NextApproverIds"] = Std(ids.join(QLatin1Char(',')));
            reply["NextApproverRoleType"] = step.RoleType;
        }
    return TScriptedReply::Transport(reply);
}

TScriptedReply TLumoDevApplyDesk::Act(const json& ABody, const json& AUser) {
    auto found = FForms.find(Str(ABody, "ApplyId"));
    if (found == FForms.end())
        return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", "表单不存在"}});
    TForm& form = found->second;
    const int userId = AUser.value("UserId", 0);
    if ((form.State != asSubmit && form.State != asInApproval) || Int(ABody, "ApproverNum") != form.ApproverNum)
        return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", "该步骤已处理"}});
    for (TLumoDevStep& step : form.Steps) {
        if (step.Num != form.ApproverNum)
            continue;
        if (!step.UserIds.contains(userId))
            return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", "您不是当前步骤的审批人"}});
        const int action = Int(ABody, "Action");
        step.ActingUserId = userId;
        step.UserName = QString::fromStdString(AUser.value("UserName", ""));
        step.ActionName = action == atReject ? QStringLiteral("驳回")
                                             : (action == atUse ? QStringLiteral("领用") : QStringLiteral("同意"));
        step.ActionResult = action == atReject ? 0 : 1;
        step.Remark = Str(ABody, "Remark");
        step.ProcessTime = Now();
        MarkActedMailRead(form, step.Num, userId);
        if (action == atReject) {
            form.State = asApprovalReject;
            form.ApproverNum = 0;
        } else if (step.Num + 1 >= form.Steps.last().Num) {
            form.State = asApprovalCompleted;
            form.ApproverNum = 0;
        } else {
            form.State = asInApproval;
            form.ApproverNum = step.Num + 1;
        }
        return TScriptedReply::Transport({{"Result", true}});
    }
    return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", "该步骤已处理"}});
}

TScriptedReply TLumoDevApplyDesk::Revoke(const json& ABody, const json& AUser) {
    auto found = FForms.find(Str(ABody, "ApplyId"));
    if (found == FForms.end())
        return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", "表单不存在"}});
    TForm& form = found->second;
    if (LumoDevChain::Owner(form.Body) != AUser.value("UserId", 0))
        return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", "只有申请人可以撤回"}});
    if (form.State != asSubmit && form.State != asInApproval)
        return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", "表单已结束，不能撤回"}});
    form.State = asRevoke;
    form.RevokedAt = form.ApproverNum;
    form.ApproverNum = 0;
    return TScriptedReply::Transport({{"Result", true}, {"ErrorMessage", "撤回成功"}});
}

TScriptedReply TLumoDevApplyDesk::WorkFlow(const QString& AApplyId) {
    return TScriptedReply::Transport(WorkFlowJson(AApplyId));
}

TLumoDevApplyDesk::json TLumoDevApplyDesk::WorkFlowJson(const QString& AApplyId) const {
    auto found = FForms.find(AApplyId);
    json rows = json::array();
    int next = -1;
    QStringList names;
    if (found != FForms.end()) {
        const TForm& form = found->second;
        next = form.ApproverNum > 0 ? form.ApproverNum : -1;
        for (const TLumoDevStep& step : form.Steps) {
            const bool pending = step.ActionName.isEmpty();
            rows.push_back(
                {{"WorkFlowNum", step.Num},
                 {"NodeFlag", step.NodeFlag},
                 {"RoleName", Std(step.RoleName)},
                 {"UserId", pending ? (step.UserIds.isEmpty() ? 0 : step.UserIds.first()) : step.ActingUserId},
                 {"UserName", pending ? "" : Std(step.UserName)},
                 {"Remark", Std(step.Remark)},
                 {"ProcessTime", Std(step.ProcessTime)},
                 {"ActionName", Std(step.ActionName)},
                 {"ActionResult", step.ActionResult}});
            if (step.Num == next)
                for (int userId : step.UserIds)
                    names << UserName(userId);
        }
    }
    return {{"NextApprovalNames", Std(names.join(QLatin1Char(';')))},
            {"NextApprovalNum", next},
            {"workFlowDataList", rows}};
}

TScriptedReply TLumoDevApplyDesk::DistributedCards(const QString& AApplyId) const {
    json lines = json::array();
    auto found = FDistributed.find(AApplyId);
    if (found != FDistributed.end())
        for (const json& line : found->second)
            lines.push_back({{"CardApplyCardDetailId", line.value("CardApplyCardDetailId", json(""))},
                             {"DistributedCardsInfo", line.value("distributedCardList", json::array())}});
    return TScriptedReply::Transport({{"Result", true}, {"DistributedCardList", lines}});
}
