#include "tools/devserver/LumoDevApplyDesk.h"

#include "core/vocabulary/LumoTypes.h"
#include "tests/support/TransportText.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QRegularExpression>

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

json SampleCardProducts() {
    return json::array({{{"ProductType", 1}, {"ID", 101}, {"ProductName", "计价软件"}, {"ProductCode", "JJ"},
                         {"UserCount", 1}, {"TrialBeginDate", "2026-01-01 00:00:00"},
                         {"TrialEndDate", "2027-06-30 00:00:00"}}});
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
    // The product manager of the card kinds' last step: the data file's choice, else its last user.
    FProductManagerId = AData.value("productManagerId", FUsers.empty() ? 0 : FUsers.back().value("UserId", 0));
    // Sample hand-card forms, filed by their applicants as the client files them, so that a
    // session link can open one at its department manager's step.
    for (const json& body : AData.value("handCardForms", json::array()))
        for (const json& user : FUsers)
            if (user.value("UserId", 0) == Int(body, "ApplicantId"))
                File(body, user);
}

TScriptedReply TLumoDevApplyDesk::CheckDevices(const json& ABody) const {
    // Device numbers one a line, matched by their digits against the holder's cards.
    json found = json::array();
    json refusals = json::array();
    for (const QString& number : Str(ABody, "DeviceNums").split(QRegularExpression(QStringLiteral("[\\r\\n]+")),
                                                                Qt::SkipEmptyParts)) {
        bool matched = false;
        for (const json& card : FCards)
            if (card.value("user_id", 0) == Int(ABody, "UserId") &&
                DigitsOf(QString::fromStdString(card.value("card_devicenum", ""))).toLongLong() == number.toLongLong()) {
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

QString TLumoDevApplyDesk::UserName(int AUserId) const {
    for (const json& user : FUsers)
        if (user.value("UserId", 0) == AUserId)
            return QString::fromStdString(user.value("UserName", ""));
    return QStringLiteral("用户%1").arg(AUserId);
}

std::optional<TScriptedReply> TLumoDevApplyDesk::OlderApi(const QByteArray& APath, const json& ABody) {
    QMutexLocker lock(&FLock);
    if (APath.endsWith("/data/sequence")) {
        ++FSequence;
        const QString number = QStringLiteral("JJ-%1-%2")
                                   .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
                                   .arg(FSequence, 4, 10, QLatin1Char('0'));
        return TScriptedReply::Transport({{"SequenceNum", Std(number)}, {"ServerTime", Std(Now())}});
    }
    if (APath.endsWith("/data/countyinfo"))
        return TScriptedReply::Transport({{"CountryList", json::array({{{"CountryID", 1}, {"CountryName", "华东"},
                                                                       {"CountryCode", "HD"}},
                                                                      {{"CountryID", 2}, {"CountryName", "华南"},
                                                                       {"CountryCode", "HN"}}})}});
    if (APath.endsWith("/data/owner/card")) {
        // The holder's cards; the filter conditions are not evaluated here.
        json rows = json::array();
        for (const json& card : FCards)
            if (card.value("user_id", 0) == Int(ABody, "UserId"))
                rows.push_back(card);
        return TScriptedReply::Transport(
            {{"DataSetStream", EncodeTransportText(rows).toStdString()}, {"RecordCount", rows.size()}});
    }
    if (APath.endsWith("/data/devicecheck"))
        return CheckDevices(ABody);
    if (APath.endsWith("/data/queryassetnumber")) // two sample asset numbers per enterprise
        return TScriptedReply::Transport(
            {{"Result", true}, {"AssetNums", Std(Str(ABody, "EnterpriseGlobalId") + QStringLiteral("-A1\r\n") +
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
        return TScriptedReply::Transport({{"Result", true}, {"Products", SampleCardProducts()}});
    if (APath.endsWith("/user/userinfo")) { // a user by id, as the card application looks applicants up
        json found = json::array();
        for (const json& user : FUsers)
            if (QString::number(user.value("UserId", 0)) == Str(ABody, "SearchContex"))
                found.push_back(user);
        return TScriptedReply::Transport({{"Result", !found.empty()}, {"UserInformationList", found}});
    }
    if (APath.endsWith("/user/dataset")) {
        json rows = json::array();
        for (const json& user : FUsers)
            rows.push_back({{"user_id", user.value("UserId", 0)},
                            {"domain_name", user.value("DomainName", "")},
                            {"user_name", user.value("UserName", "")},
                            {"department", user.value("Department", "")},
                            {"phone_num", user.value("PhoneNum", "13800000000")}});
        return TScriptedReply::Transport(
            {{"UserDataSet", EncodeTransportText(rows).toStdString()}, {"RecordCount", rows.size()}});
    }
    return std::nullopt;
}

std::optional<TScriptedReply> TLumoDevApplyDesk::CurrentApi(const QByteArray& APath, const json& ABody,
                                                            const json& AUser) {
    QMutexLocker lock(&FLock);
    if (APath == "/api/v1/apply/handcard")
        return File(ABody, AUser);
    if (APath == "/api/v1/apply/getapplyidbyformnumber") {
        const QString id = QStringLiteral("HC-") + Str(ABody, "FormNumber");
        const bool known = FForms.count(id) != 0;
        return TScriptedReply::Transport({{"Result", known}, {"ApplyId", known ? Std(id) : ""}});
    }
    if (APath == "/api/v1/apply/gethandcard")
        return Load(Str(ABody, "ApplyID"));
    // The product, lost-card and return-card forms go the same road as the hand-card forms.
    if (APath == "/api/v1/apply/product" || APath == "/api/v1/apply/lostcard" || APath == "/api/v1/apply/returncard")
        return File(ABody, AUser);
    if (APath == "/api/v1/apply/getproduct" || APath == "/api/v1/apply/getlostcard" ||
        APath == "/api/v1/apply/getreturncard")
        return Load(Str(ABody, "ApplyID"));
    // The account kinds, each with its own id keys.
    static const struct {
        const char* File;
        const char* Load;
        const char* LoadIdKey;
        const char* FileIdKey;
    } accountKinds[] = {{"/api/v1/apply/account", "/api/v1/apply/getaccount", "AccountApplyID", "AccountApplyId"},
                        {"/api/v1/apply/customerasset", "/api/v1/apply/getcustomerasset", "CustomerAssetApplyID",
                         "CustomerAssetApplyId"},
                        {"/api/v1/apply/activity", "/api/v1/apply/getactivity", "ActivityApplyID", "ActivityApplyId"},
                        {"/api/v1/apply/accounthandover", "/api/v1/apply/getaccounthandover", "AccountHandOverID",
                         "AccountHandOverId"}};
    for (const auto& kind : accountKinds) {
        if (APath == kind.File)
            return FileAccount(ABody, AUser, kind.FileIdKey);
        if (APath == kind.Load)
            return Load(Str(ABody, kind.LoadIdKey));
    }
    if (APath == "/api/v1/apply/card")
        return FileCard(ABody, AUser);
    if (APath == "/api/v1/apply/getcard")
        return Load(Str(ABody, "CardApplyID"));
    if (APath == "/api/v1/apply/getcardapproval")
        return DistributedCards(Str(ABody, "CardApplyId"));
    if (APath == "/api/v1/data/costAttribution")
        return TScriptedReply::Transport({{"CostAttributionList", {{{"Code", "11"}, {"Name", "研发中心"}},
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
    return std::nullopt;
}

QList<TLumoDevApplyDesk::TStep> TLumoDevApplyDesk::NewChain(const json& ABody, const json& AUser) const {
    QList<TStep> steps;
    steps.append({1, ssBegin, QStringLiteral("申请人"), urApplior, AUser.value("UserId", 0),
                  QString::fromStdString(AUser.value("UserName", "")), QStringLiteral("提交"), 1, QString(), Now()});
    const int workFlow = Int(ABody, "WorkFlowType");
    if (workFlow != wfHandCard3Apply && workFlow != wfHandCard4Apply && Int(ABody, "DepartmentManagerId") != 0)
        steps.append({2, ssProcessing, QStringLiteral("部门经理"), urDepartmentManager,
                      Int(ABody, "DepartmentManagerId"), Str(ABody, "DepartmentManager"), {}, 0, {}, {}});
    if (ABody.contains("HandlerId"))
        steps.append({int(steps.size()) + 1, ssProcessing, QStringLiteral("接收人"), urApplior,
                      Int(ABody, "HandlerId"), Str(ABody, "HandlerName"), {}, 0, {}, {}});
    else
        steps.append({int(steps.size()) + 1, ssProcessing, QStringLiteral("产品经理"), urProductManager,
                      FProductManagerId, UserName(FProductManagerId), {}, 0, {}, {}});
    steps.append({int(steps.size()) + 1, ssEnd, QString(), 0, 0, QString(), {}, 0, {}, {}});
    return steps;
}

TScriptedReply TLumoDevApplyDesk::File(const json& ABody, const json& AUser) {
    const QString id = QStringLiteral("HC-") + Str(ABody, "FormNumber");
    TForm& form = FForms[id];
    if (form.State != aptTempStore)
        return TScriptedReply::Transport({{"Result", false}});
    form.Body = ABody;
    if (Int(ABody, "FormActionType") == fatSubmit) {
        form.Steps = NewChain(ABody, AUser);
        form.State = asSubmit;
        form.ApproverNum = 2;
    }
    return TScriptedReply::Transport({{"Result", true}});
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
    for (const TStep& step : form.Steps)
        if (step.Num == form.ApproverNum) {
            reply["NextApproverIds"] = std::to_string(step.UserId);
            reply["NextApproverRoleType"] =
                step.RoleType == urApplior || step.RoleType == urProductManager ||
                        step.RoleType == urManufacturingManager || step.RoleType == urHander
                    ? step.RoleType
                    : urDepartmentManager;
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
    for (TStep& step : form.Steps) {
        if (step.Num != form.ApproverNum)
            continue;
        if (step.UserId != userId)
            return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", "您不是当前步骤的审批人"}});
        const int action = Int(ABody, "Action");
        step.UserName = QString::fromStdString(AUser.value("UserName", ""));
        step.ActionName = action == atReject ? QStringLiteral("驳回")
                                             : (action == atUse ? QStringLiteral("领用") : QStringLiteral("同意"));
        step.ActionResult = action == atReject ? 0 : 1;
        step.Remark = Str(ABody, "Remark");
        step.ProcessTime = Now();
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
    if (Int(form.Body, "ApplicantId") != AUser.value("UserId", 0))
        return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", "只有申请人可以撤回"}});
    if (form.State != asSubmit && form.State != asInApproval)
        return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", "表单已结束，不能撤回"}});
    form.State = asRevoke;
    form.ApproverNum = 0;
    return TScriptedReply::Transport({{"Result", true}});
}

TScriptedReply TLumoDevApplyDesk::WorkFlow(const QString& AApplyId) {
    auto found = FForms.find(AApplyId);
    json rows = json::array();
    int next = -1;
    QString names;
    if (found != FForms.end()) {
        const TForm& form = found->second;
        next = form.ApproverNum > 0 ? form.ApproverNum : -1;
        for (const TStep& step : form.Steps) {
            const bool pending = step.ActionName.isEmpty();
            rows.push_back({{"WorkFlowNum", step.Num},
                            {"NodeFlag", step.NodeFlag},
                            {"RoleName", Std(step.RoleName)},
                            {"UserId", step.UserId},
                            {"UserName", pending ? "" : Std(step.UserName)},
                            {"Remark", Std(step.Remark)},
                            {"ProcessTime", Std(step.ProcessTime)},
                            {"ActionName", Std(step.ActionName)},
                            {"ActionResult", step.ActionResult}});
            if (step.Num == next)
                names = UserName(step.UserId);
        }
    }
    return TScriptedReply::Transport(
        {{"NextApprovalNames", Std(names)}, {"NextApprovalNum", next}, {"workFlowDataList", rows}});
}

TScriptedReply TLumoDevApplyDesk::FileCard(const json& ABody, const json& AUser) {
    const QString id = QStringLiteral("HC-") + Str(ABody, "FormNumber");
    TForm& form = FForms[id];
    if (form.State != aptTempStore)
        return TScriptedReply::Transport({{"Result", false}});
    form.Body = ABody;
    int line = 0;
    for (json& card : form.Body["CardList"])
        card["CardApplyCardDetailId"] = "D" + std::to_string(++line);
    if (Int(ABody, "FormActionType") == fatSubmit) {
        QList<TStep>& steps = form.Steps;
        steps = {{1, ssBegin, QStringLiteral("申请人"), urApplior, AUser.value("UserId", 0),
                  QString::fromStdString(AUser.value("UserName", "")), QStringLiteral("提交"), 1, QString(), Now()}};
        if (Int(ABody, "DepManagerId") != 0)
            steps.append({2, ssProcessing, QStringLiteral("部门经理"), urDepartmentManager, Int(ABody, "DepManagerId"),
                          Str(ABody, "DepManagerName"), {}, 0, {}, {}});
        steps.append({int(steps.size()) + 1, ssProcessing, QStringLiteral("制造部经理"), urManufacturingManager,
                      FProductManagerId, UserName(FProductManagerId), {}, 0, {}, {}});
        steps.append({int(steps.size()) + 1, ssProcessing, QStringLiteral("申请人领用"), urApplior,
                      Int(ABody, "CreatorId"), Str(ABody, "CreatorName"), {}, 0, {}, {}});
        steps.append({int(steps.size()) + 1, ssEnd, QString(), 0, 0, QString(), {}, 0, {}, {}});
        form.State = asSubmit;
        form.ApproverNum = 2;
    }
    return TScriptedReply::Transport({{"Result", true}, {"CardApplyId", Std(id)}});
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

TScriptedReply TLumoDevApplyDesk::FileAccount(const json& ABody, const json& AUser, const char* AIdKey) {
    const QString id = QStringLiteral("HC-") + Str(ABody, "FormNumber");
    TForm& form = FForms[id];
    if (form.State != aptTempStore)
        return TScriptedReply::Transport({{"Result", false}});
    form.Body = ABody;
    if (Int(ABody, "FormActionType") == fatSubmit) {
        QList<TStep>& steps = form.Steps;
        steps = {{1, ssBegin, QStringLiteral("申请人"), urApplior, AUser.value("UserId", 0),
                  QString::fromStdString(AUser.value("UserName", "")), QStringLiteral("提交"), 1, QString(), Now()}};
        if (Int(ABody, "DepManagerId") != 0)
            steps.append({2, ssProcessing, QStringLiteral("部门经理"), urDepartmentManager, Int(ABody, "DepManagerId"),
                          Str(ABody, "DepManagerName"), {}, 0, {}, {}});
        if (ABody.contains("RecieverId"))
            steps.append({int(steps.size()) + 1, ssProcessing, QStringLiteral("接收人"), urHander,
                          Int(ABody, "RecieverId"), Str(ABody, "RecieverName"), {}, 0, {}, {}});
        else
            steps.append({int(steps.size()) + 1, ssProcessing, QStringLiteral("产品经理"), urProductManager,
                          FProductManagerId, UserName(FProductManagerId), {}, 0, {}, {}});
        steps.append({int(steps.size()) + 1, ssEnd, QString(), 0, 0, QString(), {}, 0, {}, {}});
        form.State = asSubmit;
        form.ApproverNum = 2;
    }
    return TScriptedReply::Transport({{"Result", true}, {AIdKey, Std(id)}});
}
