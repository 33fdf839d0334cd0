#include "tools/devserver/LumoDevQueryDesk.h"

#include <string>

namespace LumoDevQueryDesk {

namespace {
using json = nlohmann::ordered_json;

int Int(const json& ABody, const char* AKey, int ADefault = 0) {
    const auto found = ABody.find(AKey);
    return found != ABody.end() && found->is_number_integer() ? found->get<int>() : ADefault;
}

std::string Text(const json& ABody, const char* AKey) {
    const auto found = ABody.find(AKey);
    return found != ABody.end() && found->is_string() ? found->get<std::string>() : std::string();
}

constexpr int kForms = 64;
// Kind and child type of sample form i: every kind, the card and return kinds with their children.
int FormType(int i) { return i % 9; }
int FormChild(int i) { return FormType(i) == 0 ? i % 3 : FormType(i) == 2 ? (i / 9) % 2 : 0; }
int FormState(int i) { return 2 + i % 4; }

// Sample row i: a held form of the row's kind, in the row's state where one is.
json Form(int i, const QList<TLumoDevFormSummary>& AForms) {
    const std::string n = std::to_string(i);
    json row = {
        {"Code", "BD-2026-" + n},
        {"Topic", "样例表单 " + n},
        {"AppliorName", i % 2 ? "张三" : "李四"},
        {"ApplyStateId", FormState(i)},
        {"Department", "渠道管理部"},
        {"Id", "form-" + n},
        {"ApplyChildType", FormChild(i)},
        {"ApplyType", FormType(i)},
        {"ApplyFormSubmitTime", "2026-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10) + " 09:30:00"}};
    const TLumoDevFormSummary* form =
        PickDevForm(AForms, FormType(i), FormChild(i), i / 9,
                    [i](const TLumoDevFormSummary& f) { return f.State == FormState(i); });
    if (form) {
        row["Code"] = form->FormNumber.toStdString();
        row["Topic"] = form->Topic.toStdString();
        row["AppliorName"] = form->ApplicantName.toStdString();
        row["ApplyStateId"] = form->State;
        row["Department"] = form->Department.toStdString();
        row["Id"] = form->ApplyId.toStdString();
    }
    return row;
}

TScriptedReply SearchApplyData(const json& ABody, const QList<TLumoDevFormSummary>& AForms) {
    const int type = Int(ABody, "ApplyType", -1);
    const int child = Int(ABody, "ApplyChildType");
    const int state = Int(ABody, "ApplyState", -1);
    const std::string search = Text(ABody, "SearchContent");
    json matching = json::array();
    for (int i = 0; i < kForms; ++i) {
        const json form = Form(i, AForms);
        if ((type >= 0 && (FormType(i) != type || FormChild(i) != child)) ||
            (state >= 0 && form["ApplyStateId"] != state))
            continue;
        if (!search.empty() && form["Code"].get<std::string>().find(search) == std::string::npos &&
            form["Topic"].get<std::string>().find(search) == std::string::npos)
            continue;
        matching.push_back(form);
    }
    const int page = Int(ABody, "CurrentPage", 1);
    const int perPage = Int(ABody, "RecordCountPerPage", 20);
    json rows = json::array();
    const int count = int(matching.size());
    const int first = page < 1 || perPage < 1 ? 0 : (page - 1) * perPage;
    const int last = page < 1 || perPage < 1 ? count : std::min(count, first + perPage);
    for (int i = first; i < last; ++i)
        rows.push_back(matching[size_t(i)]);
    return TScriptedReply::Transport({{"dataList", rows}, {"RecordAmount", count}});
}

TScriptedReply ApplyFormDetails(const json& ABody) {
    json rows = json::array();
    for (const json& entry : ABody.value("FormApplyList", json::array())) {
        std::string ids = entry.value("ApplyFormIds", std::string());
        size_t start = 0;
        while (start < ids.size()) {
            size_t end = ids.find(',', start);
            if (end == std::string::npos)
                end = ids.size();
            const std::string id = ids.substr(start, end - start);
            for (int card = 0; card < 2; ++card)
                rows.push_back({{"Code", "BD-" + id},
                                {"UserName", "张三"},
                                {"Department", "渠道管理部"},
                                {"CardUse", "内部试用"},
                                {"CardDeviceNum", "HX" + std::to_string(100200 + card)},
                                {"CardType", "网络锁"},
                                {"EstimateReturnTime", "2027-03-31 00:00:00"},
                                {"ApplyType", std::to_string(entry.value("ApplyFormType", 0))},
                                {"ApplyState", "审批中"},
                                {"CustomerName", ""},
                                {"LicenseType", ""},
                                {"AdminName", ""}});
            start = end + 1;
        }
    }
    return TScriptedReply::Transport({{"dataList", rows}});
}

json DeletedRecord(int ACardId, int AIndex) {
    const std::string n = std::to_string(AIndex);
    json products = json::array();
    for (int p = 0; p <= AIndex; ++p)
        products.push_back({{"ID", p + 1},
                            {"ProductId", 3000 + p},
                            {"ProductType", p % 3},
                            {"ProductName", "已删产品 " + n + "-" + std::to_string(p)},
                            {"UserCount", 1},
                            {"TrialStartDate", "2025-01-01 00:00:00"},
                            {"TrialEndDate", "2025-12-31 00:00:00"},
                            {"ParentCode", ""},
                            {"ProductCode", "P" + std::to_string(3000 + p)},
                            {"IsGroup", false}});
    return {{"GUID", "{DEL-" + std::to_string(ACardId) + "-" + n + "}"},
            {"CardID", ACardId},
            {"CardType", AIndex % 2},
            {"CardUse", 7},
            {"CardState", 12},
            {"CountryName", "华东"},
            {"InitTime", "2024-0" + std::to_string(3 + AIndex) + "-01 10:00:00"},
            {"SellTime", ""},
            {"CardStatus", AIndex == 0},
            {"DeleteOperationTime", "2025-0" + std::to_string(6 + AIndex) + "-15 16:20:00"},
            {"ProductCount", int(products.size())},
            {"Products", products}};
}

} // namespace

std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const json& ABody) {
    if (APath.endsWith("/data/changecardstate") || APath.endsWith("/data/changecardcountry"))
        return TScriptedReply::Transport({{"Result", Int(ABody, "CardId") != 13}});
    if (APath.endsWith("/data/batchchangecardinfo")) // the batch change of cards found in an imported list
        return TScriptedReply::Transport({{"Result", true},
                                          {"UpdateCardsCountrySuccess", ABody.value("BatchChangeCountry", false)},
                                          {"UpdateCardsStateSuccess", ABody.value("BatchChangeState", false)}});
    if (APath.endsWith("/data/deletedcards")) {
        // A counter ending in 0 has no records; the others were deleted twice.
        const int card = Int(ABody, "CardId");
        json records = json::array();
        if (card % 10 != 0)
            records = json::array({DeletedRecord(card, 0), DeletedRecord(card, 1)});
        return TScriptedReply::Transport({{"Result", true}, {"CardList", records}});
    }
    return std::nullopt;
}

std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const json& ABody,
                                         const QList<TLumoDevFormSummary>& AForms) {
    if (APath == "/api/v1/apply/searchapplydata")
        return SearchApplyData(ABody, AForms);
    if (APath == "/api/v1/apply/getapplyformdetails")
        return ApplyFormDetails(ABody);
    if (APath == "/api/v1/apply/querycardapplyinfo")
        return TScriptedReply::Transport({{"CardApplyFormCode", "KA-2026-" + Text(ABody, "CardDeviceNum")},
                                          {"CardApplyRemark", "样例备注：用于客户现场演示"}});
    return std::nullopt;
}

} // namespace LumoDevQueryDesk
