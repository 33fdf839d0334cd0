/*
 * Files application forms, loads them, takes them through their approval steps and gives their
 * cards and accounts the outcome. The maps in memory are the working copy; changes are marked in
 * the FChanged sets, and Keep writes what is marked to the store. CurrentApi takes FLock, then
 * InOneTransaction takes the store's lock and runs AnswerCurrentApi, so that form, cards and
 * accounts are committed together, and an exception makes the maps be read back. The helpers take
 * the store's lock again inside it, which needs a recursive mutex, and FLock has to come before
 * it.
 */
#include "tools/devserver/LumoDevApplyDesk.h"

#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevAccountMoves.h"
#include "tools/devserver/LumoDevCardMoves.h"
#include "tools/devserver/LumoDevCardStates.h"
#include "tools/devserver/LumoDevCustomerStore.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/devserver/LumoDevProductMoves.h"
#include "tools/devserver/LumoDevRecords.h"
#include "tools/devserver/LumoDevReply.h"
#include "tools/loopback/TransportText.h"

#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>

namespace {

using json = nlohmann::ordered_json;

using namespace LumoDevFields;
QString Now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The innermost pairs start with a text, so nlohmann reads each entry as an object and the outer
// list as an array. Being static, the list can be handed out by reference.
const json& CostAttributions() {
    static const json list = {{{"Code", "11"}, {"Name", "研发中心"}},
                              {{"Code", "12"}, {"Name", "销售服务部"}},
                              {{"Code", "13"}, {"Name", "市场部"}}};
    return list;
}

// An unknown or empty code gives an empty name, which a loaded form then carries.
QString CostAttributionName(const QString& ACode) {
    for (const json& item : CostAttributions())
        if (Str(item, "Code") == ACode)
            return Str(item, "Name");
    return {};
}

} // namespace

TLumoDevApplyDesk::TLumoDevApplyDesk(const json& AData, const json& AUsers, TLumoDevStore& AStore)
    : FUsers(AUsers), FStore(AStore) {
    // Forms in the store win over AData: the samples are filed just for a store that has none, so
    // a later start goes on with what was kept.
    bool kept = false;
    {
        QMutexLocker store(&FStore.Lock());
        kept = LumoDevFormStore::Exists(FStore);
        if (kept)
            Restore(LumoDevFormStore::Read(FStore));
    }
    if (kept)
        return;
    // A new store: the sample forms are filed once and written with the road's tables, in one
    // transaction with the cards and accounts they made and moved, so a start that fails leaves
    // none of it behind.
    QMutexLocker store(&FStore.Lock());
    TLumoDevStore::TTransaction transaction(FStore);
    // While this is set Keep returns at once, so what Seed changes stays marked. It has to be
    // cleared before Keep(true), which creates the tables and then writes the marked forms;
    // otherwise that call would write nothing too.
    FSeeding = true;
    Seed(AData);
    FSeeding = false;
    Keep(true);
    transaction.Commit();
}

// Replaces the whole working copy. FKeptCounters gets the same values as the counters, so the next
// Keep sees no difference. The FChanged sets are not touched here; after a failure
// InOneTransaction empties them first.
void TLumoDevApplyDesk::Restore(LumoDevFormStore::TKept AKept) {
    FForms = std::move(AKept.Forms);
    FOrder = std::move(AKept.Order);
    FDistributed = std::move(AKept.Distributed);
    FReturnStates = std::move(AKept.ReturnStates);
    FIssued = std::move(AKept.Issued);
    FNumbers = std::move(AKept.Numbers);
    FRead = std::move(AKept.Read);
    FHidden = std::move(AKept.Hidden);
    FSequence = AKept.Counters.Sequence;
    FSerial = AKept.Counters.Serial;
    FKeptCounters = AKept.Counters;
}

void TLumoDevApplyDesk::Keep(bool AWithSchema) {
    const LumoDevFormStore::TCounters counters{FSequence, FSerial};
    // A request that just reads has nothing marked and writes nothing. The counters are compared
    // separately because they have no mark of their own.
    if (FSeeding || (!AWithSchema && FChangedForms.isEmpty() && FChangedNumbers.isEmpty() && FChangedMarks.isEmpty() &&
                     counters == FKeptCounters))
        return;
    QMutexLocker store(&FStore.Lock());
    TLumoDevStore::TTransaction transaction(FStore);
    if (AWithSchema)
        LumoDevFormStore::Create(FStore);
    for (const QString& id : std::as_const(FChangedForms)) {
        // Looked up with find, as operator[] would add an empty entry to the map. A null pointer
        // tells WriteForm that the desk has no such part for this id.
        const auto form = FForms.find(id);
        const auto distributed = FDistributed.find(id);
        const auto states = FReturnStates.find(id);
        LumoDevFormStore::WriteForm(FStore, id, form != FForms.end() ? &form->second : nullptr,
                                    distributed != FDistributed.end() ? &distributed->second : nullptr,
                                    states != FReturnStates.end() ? &states->second : nullptr);
    }
    // A number handed out but not filed yet has no entry in FNumbers: its value is empty text, and
    // FIssued makes the last argument true.
    for (const QString& number : std::as_const(FChangedNumbers))
        LumoDevFormStore::WriteNumber(FStore, number, FNumbers.value(number),
                                      FNumbers.contains(number) || FIssued.contains(number));
    for (const auto& [mark, hidden] : std::as_const(FChangedMarks))
        LumoDevFormStore::WriteMark(FStore, mark, hidden);
    LumoDevFormStore::WriteCounters(FStore, counters);
    transaction.Commit();
    // Written into the request's transaction (a failure reads the road back, InOneTransaction).
    FChangedForms.clear();
    FChangedNumbers.clear();
    FChangedMarks.clear();
    FKeptCounters = counters;
}

// Returns empty text when the form may go on, else the reason for the user. File calls it before
// it changes the form, so a refusal leaves the form as it was.
QString TLumoDevApplyDesk::HoldCards(const QString& AApplyId, const json& ABody, int AApplyType) {
    // The forms about cards or accounts the applicant holds keep them from the moment they are
    // submitted.
    if (AApplyType == atAccountHandOver) {
        QMutexLocker store(&FStore.Lock());
        return LumoDevAccountMoves::Hold(FStore, AApplyId, ABody);
    }
    // The remaining kinds hold nothing at submission. A card application gets its cards later,
    // through HoldDistributed.
    if (AApplyType != atHandleApply && AApplyType != atReturnApply && AApplyType != atProductApply &&
        AApplyType != atLostApply)
        return {};
    const QList<int> cards = LumoDevCardMoves::CardsOf(ABody);
    // Taken before the check of the card states and kept until the hold is set, so no other user
    // of the store can change a card in between.
    QMutexLocker store(&FStore.Lock());
    // A draft's cards may have been lost, returned or handed out since it was stored.
    if (const QString refused =
            LumoDevCardStates::Refusal(FStore, AApplyType, Int(ABody, "ReturnCardType"), Int(ABody, "CardUse"), cards);
        !refused.isEmpty())
        return refused;
    return LumoDevCardMoves::Hold(FStore, AApplyId, cards, LumoDevChain::Owner(ABody));
}

bool TLumoDevApplyDesk::LostElsewhere(const QString& AApplyId, const json& ABody) {
    const QList<int> cards = LumoDevCardMoves::CardsOf(ABody);
    QMutexLocker store(&FStore.Lock());
    for (int id : cards) {
        TLumoDevStore::TStatement card(FStore, QStringLiteral("SELECT reserved_by FROM t_card WHERE id = ?"),
                                       json::array({id}));
        // A card the store does not know gives an empty id, which matches no form. The form's own
        // hold does not count, so filing it again is not taken for a second report.
        const auto holder = FForms.find(card.Next() ? card.Text(0) : QString());
        if (holder != FForms.end() && holder->first != AApplyId && holder->second.ApplyType == atLostApply)
            return true;
    }
    return false;
}

// The lines carry their cards under one of two key names, depending on the request, so both are
// tried. Card ids 5, 5 and 0 give the list [5]. A null ALines has no lines to go through, so the
// list stays empty.
QString TLumoDevApplyDesk::HoldDistributed(const QString& AApplyId, const json& ALines) {
    // The manufacturing step hands stock cards to the lines: the form keeps them until 领用.
    QList<int> ids;
    for (const json& line : ALines)
        for (const char* key : {"distributedCardList", "DistributedCardsInfo"})
            for (const json& card : line.value(key, json::array()))
                if (const int id = Str(card, "CardID").toInt(); id > 0 && !ids.contains(id))
                    ids << id;
    QMutexLocker store(&FStore.Lock());
    return LumoDevCardMoves::Hold(FStore, AApplyId, ids, 0);
}

void TLumoDevApplyDesk::FormEnded(const QString& AApplyId, const TForm& AForm, bool ACompleted) {
    QMutexLocker store(&FStore.Lock());
    // Rejected and withdrawn forms come here. Both releases go by the form's id, so the kind of
    // the form need not be known.
    if (!ACompleted) {
        LumoDevCardMoves::Release(FStore, AApplyId);
        LumoDevAccountMoves::Release(FStore, AApplyId);
        return;
    }
    switch (AForm.ApplyType) {
    case atCardApply: // 领用 by the applicant
        if (const json* applicant = User(Int(AForm.Body, "ApplicantId")))
            LumoDevCardMoves::TakeIntoUse(FStore, AApplyId, *applicant, Str(AForm.Body, "ReturnTime"));
        break;
    case atHandleApply: // 领用 by the receiver
        // A card handed over has no date of return, hence the empty text, while a card application
        // passes its ReturnTime.
        if (const json* receiver = User(Int(AForm.Body, "HandlerId")))
            LumoDevCardMoves::TakeIntoUse(FStore, AApplyId, *receiver, QString());
        break;
    case atReturnApply:
        // The states were chosen at an earlier point and kept in FReturnStates, since the cards
        // are to change when the return is completed, not when the approver picks a state. Without
        // a choice the list is empty.
        LumoDevCardMoves::SetStates(FStore, AApplyId, FReturnStates[AApplyId]);
        break;
    case atProductApply: // each card line's products become the card's
        LumoDevProductMoves::Complete(FStore, AApplyId, AForm.Body);
        break;
    case atLostApply: {
        QList<QPair<int, int>> lost;
        // Each card of the form is paired with the lost state: cards 4 and 9 give {4, dstLost} and
        // {9, dstLost}.
        for (int id : LumoDevCardMoves::CardsOf(AForm.Body))
            lost.append({id, dstLost});
        LumoDevCardMoves::SetStates(FStore, AApplyId, lost);
        break;
    }
    case atAccountApply: // the account is the applicant's
    case atCustomerAssetApply:
    case atActivityApply:
        if (const json* applicant = User(Int(AForm.Body, "ApplicantId")))
            LumoDevAccountMoves::Grant(FStore, AForm.ApplyType, AForm.Body, *applicant);
        break;
    case atAccountHandOver:
        if (const json* receiver = User(Int(AForm.Body, "RecieverId")))
            LumoDevAccountMoves::HandOver(FStore, AApplyId, *receiver);
        // HandOver has cleared the holds already; this covers a receiver who is not among the
        // users, whose accounts would otherwise stay reserved by an ended form.
        LumoDevAccountMoves::Release(FStore, AApplyId);
        break;
    default:
        LumoDevCardMoves::Release(FStore, AApplyId);
    }
}

// The return type is deduced from AAnswer, so this definition must stand above its callers
// OlderApi and CurrentApi. A reply that refuses is an ordinary return and is committed as well; an
// exception is what undoes the work.
template <class F> auto TLumoDevApplyDesk::InOneTransaction(F AAnswer) {
    // What a request does (the form's state and step, its effect on cards and accounts, its mails
    // and numbers) is written as one transaction before it is answered, or not at all.
    QMutexLocker store(&FStore.Lock());
    try {
        // Declared inside the try block so that its destructor runs before the catch body, which
        // then reads the store without the failed changes.
        TLumoDevStore::TTransaction transaction(FStore);
        auto reply = AAnswer();
        // Runs before the commit, so the form's rows and the moves of cards and accounts made by
        // AAnswer become visible together.
        Keep();
        transaction.Commit();
        return reply;
    } catch (...) {
        // Nothing of it was written (the transaction is rolled back by now): the road takes the
        // forms back as the store holds them, so what it answers next is what the store keeps.
        FChangedForms.clear();
        FChangedNumbers.clear();
        FChangedMarks.clear();
        try {
            Restore(LumoDevFormStore::Read(FStore));
        } catch (const std::exception& e) {
            // Logged and not passed on, so that the caller gets the first exception, which says
            // why the request failed.
            qWarning("LumoDevServer: the forms could not be read back: %s", e.what());
        }
        throw;
    }
}

void TLumoDevApplyDesk::SetUsers(const json& AUsers) {
    QMutexLocker lock(&FLock);
    FUsers = AUsers;
}

// The pointer leads into FUsers and is valid until SetUsers replaces the list, so it must not be
// kept beyond the hold on FLock. Null for an unknown id.
const json* TLumoDevApplyDesk::User(int AUserId) const {
    for (const json& user : FUsers)
        if (user.value("UserId", 0) == AUserId)
            return &user;
    return nullptr;
}

// A user who is not in the list still gets a name to show: id 7 becomes 用户7.
QString TLumoDevApplyDesk::UserName(int AUserId) const {
    const json* user = User(AUserId);
    return user ? QString::fromStdString(user->value("UserName", "")) : QStringLiteral("用户%1").arg(AUserId);
}

// Paths are matched by their ending, and nullopt means the path is not answered here. Of the
// three, just the sequence request changes anything, so it alone needs InOneTransaction.
std::optional<TScriptedReply> TLumoDevApplyDesk::OlderApi(const QByteArray& APath, const json& ABody) {
    QMutexLocker lock(&FLock);
    if (APath.endsWith("/data/sequence"))
        return InOneTransaction([&] {
            // The request names no kind: the number is the date and a running number, and filing
            // the form puts the kind's prefix before it (KeptNumber).
            ++FSequence;
            // The counter is filled up to four digits: 7 ends in "-0007", while 12345 keeps its
            // five digits.
            const QString number = QStringLiteral("%1-%2")
                                       .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
                                       .arg(FSequence, 4, 10, QLatin1Char('0'));
            // Marks the number as handed out by the server and not filed yet. KeptNumber adds a
            // prefix to such numbers alone, and KeepNumber takes the mark away.
            FIssued.insert(number);
            FChangedNumbers.insert(number);
            return std::optional<TScriptedReply>(
                TScriptedReply::Transport({{"SequenceNum", Std(number)}, {"ServerTime", Std(Now())}}));
        });
    if (APath.endsWith("/data/workflow")) { // the older API's workflow rows, as a data set
        json flow = WorkFlowJson(Str(ABody, "ApplyId"));
        // The rows go out once, as encoded text in WorkFlowDataSet, so the plain list is removed
        // from the reply.
        flow["WorkFlowDataSet"] = EncodeTransportText(flow["workFlowDataList"]).toStdString();
        flow.erase("workFlowDataList");
        return TScriptedReply::Transport(flow);
    }
    if (APath.endsWith("/user/userinfo")) { // a user by id, as the card application looks applicants up
        json found = json::array();
        for (const json& user : FUsers)
            if (QString::number(user.value("UserId", 0)) == Str(ABody, "SearchContex"))
                found.push_back(LumoDevRecords::User(user));
        return TScriptedReply::Transport({{"Result", !found.empty()}, {"UserInformationList", found}});
    }
    return std::nullopt;
}

// Reading requests run in the transaction too; for them Keep finds nothing marked and writes
// nothing.
std::optional<TScriptedReply> TLumoDevApplyDesk::CurrentApi(const QByteArray& APath, const json& ABody,
                                                            const json& AUser) {
    QMutexLocker lock(&FLock);
    return InOneTransaction([&] { return AnswerCurrentApi(APath, ABody, AUser); });
}

std::optional<TScriptedReply> TLumoDevApplyDesk::AnswerCurrentApi(const QByteArray& APath, const json& ABody,
                                                                  const json& AUser) {
    // Comes before anything is marked or stored, so a refused request leaves the maps and the
    // store alone.
    if (auto refused = Refusal(APath, ABody, AUser))
        return refused;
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
    // Paths are compared whole, so ".../apply/card" does not catch ".../apply/cardstate" or
    // ".../apply/cardapproveral", which are answered further down.
    for (const auto& kind : kinds) {
        if (APath == kind.File)
            return File(kind.ApplyType, ABody, AUser, kind.FileIdKey);
        if (APath == kind.Load)
            return Load(kind.ApplyType, Str(ABody, kind.LoadIdKey), AUser);
    }
    if (APath == "/api/v1/apply/getapplyidbyformnumber") {
        const QString number = Str(ABody, "FormNumber");
        // FNumbers leads from the handed-out number and from the prefixed one to the prefixed one,
        // so both find the form: N and FZ-N give HC-FZ-N. A number without an entry stands for
        // itself.
        const QString id = QStringLiteral("HC-") + FNumbers.value(number, number);
        const bool known = FForms.count(id) != 0;
        return TScriptedReply::Transport({{"Result", known}, {"ApplyId", known ? Std(id) : ""}});
    }
    if (APath == "/api/v1/apply/getcardapproval")
        return DistributedCards(Str(ABody, "CardApplyId"));
    if (APath == "/api/v1/data/costAttribution")
        return TScriptedReply::Transport({{"CostAttributionList", CostAttributions()}});
    // A decision that may not be taken never gets here: Refusal answered it before anything was
    // kept, so the step's other holder changes nothing once the first one has decided.
    if (APath == "/api/v1/apply/workflow")
        FChangedForms.insert(Str(ABody, "ApplyId")); // its distribution, return states, step and body
    if (APath == "/api/v1/apply/workflow" && ABody.value("ExtendData", json()).contains("cardApplyDistributedCard")) {
        const json& lines = ABody["ExtendData"]["cardApplyDistributedCard"];
        // The cards are held before Act decides the step, so a card that cannot be held stops the
        // decision and the step stays open.
        if (const QString refused = HoldDistributed(Str(ABody, "ApplyId"), lines); !refused.isEmpty())
            return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", Std(refused)}});
        FDistributed[Str(ABody, "ApplyId")] = lines;
    }
    if (APath == "/api/v1/apply/workflow") {
        const json extend = ABody.value("ExtendData", json::object());
        // Must be stored before Act: that call may complete the return, and FormEnded then reads
        // the states from FReturnStates.
        if (extend.is_object() && extend.contains("cardList")) { // a return's states, chosen at its step
            QList<QPair<int, int>> states;
            for (const json& card : extend["cardList"])
                states.append({Int(card, "CardID"), Int(card, "CardState")});
            FReturnStates[Str(ABody, "ApplyId")] = states;
        }
        const json reply = Act(ABody, AUser);
        // The card flag and cost attribution the manufacturing step chose come back with the form.
        const auto form = FForms.find(Str(ABody, "ApplyId"));
        // Copied into the form's body after a successful decision, so that Load returns them; a
        // refused one leaves the body alone. A missing CardFlag becomes 0.
        if (reply.value("Result", false) && form != FForms.end() && extend.is_object() &&
            extend.contains("CostAttributionCode")) {
            form->second.Body["CardFlag"] = extend.value("CardFlag", json(0));
            form->second.Body["CostAttributionCode"] = extend["CostAttributionCode"];
        }
        return TScriptedReply::Transport(reply);
    }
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
    if (APath == "/api/v1/apply/cardstate") { // the states a return's approver chose, set when it ends
        QList<QPair<int, int>> states;
        for (const json& card : ABody.value("CardList", json::array()))
            states.append({Int(card, "CardID"), Int(card, "CardState")});
        FReturnStates[Str(ABody, "ApplyID")] = states;
        // Just a form the desk has is marked, as Keep writes rows for each marked id.
        if (FForms.count(Str(ABody, "ApplyID")))
            FChangedForms.insert(Str(ABody, "ApplyID"));
        return TScriptedReply::Transport({{"Result", FForms.count(Str(ABody, "ApplyID")) != 0}});
    }
    if (APath == "/api/v1/apply/cardapproveral") {
        // Each refusal says which kind it is: the form withdrawn, decided by someone else, or one
        // of the cards handed to another form.
        const auto form = FForms.find(Str(ABody, "CardApplyId"));
        const bool revoked = form != FForms.end() && form->second.State == asRevoke;
        // A revoked form is told apart first, so at most one of the two flags is true. In either
        // case no card is held, because the form can no longer hand any out.
        const bool conducted = form != FForms.end() && !revoked && form->second.State != asSubmit &&
                               form->second.State != asInApproval;
        const QString refused = revoked || conducted ? QString()
                                                     : HoldDistributed(Str(ABody, "CardApplyId"),
                                                                       ABody.value("DistributedCardList", json()));
        return TScriptedReply::Transport({{"Result", !revoked && !conducted && refused.isEmpty()},
                                          {"CardDistributedByOthers", !refused.isEmpty()},
                                          {"CardApplyConductedByOthers", conducted},
                                          {"CardApplyRevoked", revoked},
                                          {"ErrorMessage", Std(refused)}});
    }
    if (APath == "/api/v1/apply/querycustomerproduct")
        return TScriptedReply::Transport({{"productList", json::array({LumoDevCustomerStore::SampleProduct(0)})}});
    return std::nullopt;
}

// Changes nothing, so File can work out the id before it knows whether the filing will stand. A
// number already kept gives the same result again, and one the server did not hand out stays as it
// is. For a card application, child type 1 makes N into GX-N, 2 into GF-N, and others into FZ-N.
QString TLumoDevApplyDesk::KeptNumber(const QString& ANumber, int AApplyType, int AChildType) const {
    if (const auto kept = FNumbers.constFind(ANumber); kept != FNumbers.constEnd())
        return kept.value();
    if (!FIssued.contains(ANumber))
        return ANumber;
    // Indexed by the value of the apply type, so the order must follow the enum and the bound of 9
    // below must match the length. Values outside the table get "BD".
    static const char* const prefixes[] = {"FZ", "CP", "TS", "JJ", "DS", "GW", "ZH", "GN", "HD"};
    QString prefix = QLatin1String(AApplyType >= 0 && AApplyType < 9 ? prefixes[AApplyType] : "BD");
    if (AApplyType == atCardApply)
        prefix = QLatin1String(AChildType == 1 ? "GX" : AChildType == 2 ? "GF" : "FZ");
    else if (AApplyType == atReturnApply && AChildType == 1)
        prefix = QStringLiteral("DT");
    return prefix + QLatin1Char('-') + ANumber;
}

// Does nothing for a number already kept or not handed out by the server, so filing a draft again
// is harmless. Two entries are made, N to FZ-N and FZ-N to itself, so that the draft is found
// again whichever of them the client sends.
void TLumoDevApplyDesk::KeepNumber(const QString& ANumber, const QString& AKept) {
    if (FNumbers.contains(ANumber) || !FIssued.remove(ANumber))
        return;
    FNumbers.insert(ANumber, AKept);
    FNumbers.insert(AKept, AKept);
    FChangedNumbers << ANumber << AKept;
}

// The checks come first and the changes start at KeepNumber; after that no path refuses. Keep that
// order when adding a check, because a refusal is an ordinary reply and what was changed before it
// would be committed.
TScriptedReply TLumoDevApplyDesk::File(int AApplyType, const json& AFiled, const json& AUser, const char* AIdKey) {
    if (auto refused = FilingRefusal(AApplyType, AFiled, AUser))
        return *refused;
    const int childType = LumoDevChain::ChildType(AApplyType, AFiled);
    // The number is the form's only once it is filed: a refused filing keeps nothing of it.
    const QString number = Str(AFiled, "FormNumber");
    const QString kept = number.isEmpty() ? number : KeptNumber(number, AApplyType, childType);
    json body = AFiled;
    if (!number.isEmpty())
        body["FormNumber"] = Std(kept);
    const QString id = QStringLiteral("HC-") + kept;
    // A loss already reported for one of the cards is answered as such, and nothing is filed.
    auto reply = [&](bool AResult, bool ALostElsewhere = false) {
        json out = {{"Result", AResult}};
        // Kinds without an id key answer the result alone. Where there is a key, the id is empty
        // unless the form was filed.
        if (AIdKey)
            out[AIdKey] = AResult && !ALostElsewhere ? Std(id) : "";
        if (AApplyType == atLostApply)
            out["LostCardApplySubmitted"] = ALostElsewhere;
        return TScriptedReply::Transport(out);
    };
    // A refusal with a reason is the error object the client shows the user.
    auto refused = [](const QString& AWhy) {
        return LumoDevReply::Error(LumoDevReply::TApi::Current, "POST", QStringLiteral("1100"), AWhy);
    };
    if (number.isEmpty())
        return refused(QStringLiteral("表单号不能为空"));
    // A stored draft may be filed over itself. Other states are refused, so a rejected or
    // withdrawn form does not come back under its old number.
    if (const auto held = FForms.find(id); held != FForms.end() && held->second.State != aptTempStore)
        return refused(QStringLiteral("表单 %1 已提交，不能重复提交").arg(kept));
    // Stands before HoldCards, so that this case gets its own flag instead of an error text. The
    // reply has Result true together with LostCardApplySubmitted true.
    if (AApplyType == atLostApply && LostElsewhere(id, body))
        return reply(true, true);
    // A draft holds nothing; its cards and accounts stay free for other forms until it is
    // submitted.
    if (Int(body, "FormActionType") == fatSubmit)
        if (const QString why = HoldCards(id, body, AApplyType); !why.isEmpty())
            return refused(why);
    KeepNumber(number, kept);
    TForm& form = FForms[id];
    FChangedForms.insert(id);
    if (!FOrder.contains(id))
        FOrder.append(id);
    // 0 means the form has no serial yet. A draft filed again keeps the one it got first.
    if (form.Serial == 0)
        form.Serial = ++FSerial;
    form.Body = body;
    form.ApplyType = AApplyType;
    form.ChildType = childType;
    if (AApplyType == atCardApply) { // the server numbers the lines of a card application
        // Three lines become D1, D2 and D3. They are numbered anew at each filing, so the ids
        // follow the order of the lines in the latest one.
        int line = 0;
        for (json& card : form.Body["CardList"])
            card["CardApplyCardDetailId"] = "D" + std::to_string(++line);
    }
    if (Int(body, "FormActionType") == fatSubmit) {
        // The chain is built at submission from the body and users of that moment; a draft has
        // none made here. The first step waiting for a decision is number 2.
        form.Steps = LumoDevChain::NewChain(AApplyType, body, AUser, FUsers);
        form.State = asSubmit;
        form.ApproverNum = 2;
    }
    return reply(true);
}

TScriptedReply TLumoDevApplyDesk::Load(int AApplyType, const QString& AApplyId, const json& AUser) {
    auto found = FForms.find(AApplyId);
    // An unknown id still gets a record of the requested kind, with Result false, instead of an
    // error.
    if (found == FForms.end())
        return TScriptedReply::Transport(LumoDevRecords::LoadedForm(AApplyType, {{"Result", false}}));
    const TForm& form = found->second;
    if (!MaySee(form, AUser))
        return LumoDevReply::Error(LumoDevReply::TApi::Current, "POST", QStringLiteral("403"),
                                   QStringLiteral("无权查看此表单"));
    json reply = LoadedRecord(form);
    reply["Result"] = true;
    reply["ApplyState"] = form.State;
    reply["ApproverNum"] = form.ApproverNum;
    // Defaults for a form where no step is waiting: once it has ended ApproverNum is 0, the loop
    // below finds no step, and these values go out.
    reply["NextApproverIds"] = "";
    reply["NextApproverRoleType"] = urDepartmentManager;
    for (const TLumoDevStep& step : form.Steps)
        if (step.Num == form.ApproverNum) {
            // A step for users 3 and 8 gives "3,8"; when user 12 loads the form and may decide it
            // as a proxy, it gives "3,8,12".
            QStringList ids;
            for (int userId : step.UserIds)
                ids << QString::number(userId);
            // An approval proxy is asked too, in the stead of the user he stands in for.
            if (const int self = AUser.value("UserId", 0); !step.UserIds.contains(self) && MayDecide(form, step, self))
                ids << QString::number(self);
            reply["NextApproverIds"] = Std(ids.join(QLatin1Char(',')));
            reply["NextApproverRoleType"] = step.RoleType;
        }
    return TScriptedReply::Transport(LumoDevRecords::LoadedForm(form.ApplyType, reply));
}

TLumoDevApplyDesk::json TLumoDevApplyDesk::LoadedRecord(const TForm& AForm) const {
    json reply = AForm.Body;
    // The keys a form is loaded with but not filed with: what its steps decided and said.
    QString suggestion;
    // Later steps overwrite earlier ones, so the remark of the last decided step remains, even an
    // empty one. An empty ActionName means not decided yet, and the first node is left out.
    for (const TLumoDevStep& step : AForm.Steps)
        if (step.NodeFlag != ssBegin && !step.ActionName.isEmpty())
            suggestion = step.Remark;
    if (AForm.ApplyType == atCardApply) {
        reply["CardFlag"] = reply.value("CardFlag", json(0));
        reply["ProcessErrorCode"] = 0;
        // Worked out at each load from the stored code, so the body does not need to carry the
        // name.
        reply["CostAttributionName"] = Std(CostAttributionName(Str(reply, "CostAttributionCode")));
    }
    // A suggestion in the form's own body wins over the one taken from the steps.
    if (AForm.ApplyType == atCardApply || AForm.ApplyType == atAccountApply ||
        AForm.ApplyType == atCustomerAssetApply || AForm.ApplyType == atActivityApply ||
        AForm.ApplyType == atAccountHandOver)
        reply["Suggestion"] = Std(Str(reply, "Suggestion").isEmpty() ? suggestion : Str(reply, "Suggestion"));
    // Products and customers with every key of their records.
    for (const char* list : {"CardList", "AssetList"})
        if (reply.contains(list) && reply[list].is_array())
            for (json& line : reply[list])
                line["Products"] = LumoDevRecords::Products(line.value("Products", json::array()));
    if (reply.contains("ProductList"))
        reply["ProductList"] = LumoDevRecords::Products(reply["ProductList"]);
    // The kinds named here get a customer record even when the body has none, built from an empty
    // object; other kinds get one if they were filed with it.
    if (reply.contains("Customer") || AForm.ApplyType == atCardApply || AForm.ApplyType == atAccountApply ||
        AForm.ApplyType == atCustomerAssetApply)
        reply["Customer"] = LumoDevRecords::Customer(reply.value("Customer", json::object()));
    return reply;
}

TLumoDevApplyDesk::json TLumoDevApplyDesk::Act(const json& ABody, const json& AUser) {
    // Checked before anything is changed. The code below uses the form it finds without a test, so
    // it relies on Undecidable to refuse an id the desk does not have.
    if (const QString refused = Undecidable(ABody, AUser); !refused.isEmpty())
        return json{{"Result", false}, {"ErrorMessage", Std(refused)}};
    auto found = FForms.find(Str(ABody, "ApplyId"));
    TForm& form = found->second;
    FChangedForms.insert(found->first);
    const int userId = AUser.value("UserId", 0);
    for (TLumoDevStep& step : form.Steps) {
        if (step.Num != form.ApproverNum)
            continue;
        const int action = Int(ABody, "Action");
        // Records who really decided, who may be a proxy and not one of the step's UserIds.
        step.ActingUserId = userId;
        step.UserName = QString::fromStdString(AUser.value("UserName", ""));
        // Setting the name is also what marks the step as decided, since WorkFlowJson and
        // LoadedRecord test it for being empty. An action other than reject or use is recorded as
        // 同意.
        step.ActionName = action == atReject ? QStringLiteral("驳回")
                                             : (action == atUse ? QStringLiteral("领用") : QStringLiteral("同意"));
        step.ActionResult = action == atReject ? 0 : 1;
        step.Remark = Str(ABody, "Remark");
        step.ProcessTime = Now();
        MarkActedMailRead(form, step.Num, userId);
        if (action == atReject) {
            form.State = asApprovalReject;
            // 0 means that no step is waiting any more.
            form.ApproverNum = 0;
            FormEnded(found->first, form, false);
        } else if (step.Num + 1 >= form.Steps.last().Num) {
            // Reached when just the last step is left, which nobody has to decide. With steps 1 to
            // 5, deciding step 3 makes 4 the next one, while deciding step 4 gives 5 >= 5 and
            // completes the form.
            form.State = asApprovalCompleted;
            form.ApproverNum = 0;
            FormEnded(found->first, form, true);
        } else {
            form.State = asInApproval;
            form.ApproverNum = step.Num + 1;
        }
        return json{{"Result", true}, {"ErrorMessage", ""}};
    }
    // Reached when no step has the number in ApproverNum, so there is nothing left to decide.
    return json{{"Result", false}, {"ErrorMessage", "该步骤已处理"}};
}

TScriptedReply TLumoDevApplyDesk::Revoke(const json& ABody, const json& AUser) {
    auto found = FForms.find(Str(ABody, "ApplyId"));
    if (found == FForms.end())
        return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", "表单不存在"}});
    TForm& form = found->second;
    if (LumoDevChain::Owner(form.Body) != AUser.value("UserId", 0))
        return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", "只有申请人可以撤回"}});
    // Withdrawing is possible while a decision is pending. A form that has ended is refused, as
    // its cards and accounts have already been given their outcome.
    if (form.State != asSubmit && form.State != asInApproval)
        return TScriptedReply::Transport({{"Result", false}, {"ErrorMessage", "表单已结束，不能撤回"}});
    FChangedForms.insert(found->first);
    form.State = asRevoke;
    // Remembers the step that was waiting, so it has to be read before ApproverNum is cleared.
    form.RevokedAt = form.ApproverNum;
    form.ApproverNum = 0;
    // Passing false lets go of the cards and accounts the form held, so that other forms can take
    // them.
    FormEnded(found->first, form, false);
    return TScriptedReply::Transport({{"Result", true}, {"ErrorMessage", "撤回成功"}});
}

TScriptedReply TLumoDevApplyDesk::WorkFlow(const QString& AApplyId) {
    return TScriptedReply::Transport(WorkFlowJson(AApplyId));
}

// An unknown id gives no rows, no names and -1 as the next number, not an error.
TLumoDevApplyDesk::json TLumoDevApplyDesk::WorkFlowJson(const QString& AApplyId) const {
    auto found = FForms.find(AApplyId);
    json rows = json::array();
    int next = -1;
    QStringList names;
    if (found != FForms.end()) {
        const TForm& form = found->second;
        // The client gets -1 where the desk keeps 0 for "no step is waiting".
        next = form.ApproverNum > 0 ? form.ApproverNum : -1;
        for (const TLumoDevStep& step : form.Steps) {
            // An open step shows the first of its users by id and no name; a decided one shows the
            // user who acted. The names of those who may decide go separately into
            // NextApprovalNames, joined with ";".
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

// Turns the lines stored at the manufacturing step into the reply's form: distributedCardList is
// renamed DistributedCardsInfo and its cards become full records. A form without such lines gets
// Result true and an empty list.
TScriptedReply TLumoDevApplyDesk::DistributedCards(const QString& AApplyId) const {
    json lines = json::array();
    auto found = FDistributed.find(AApplyId);
    if (found != FDistributed.end())
        for (const json& line : found->second) {
            json cards = json::array();
            for (const json& card : line.value("distributedCardList", json::array()))
                cards.push_back(LumoDevRecords::Card(card));
            lines.push_back({{"CardApplyCardDetailId", line.value("CardApplyCardDetailId", json(""))},
                             {"DistributedCardsInfo", cards}});
        }
    return TScriptedReply::Transport({{"Result", true}, {"DistributedCardList", lines}});
}
