// The mailbox, the form query and the user lists of the development server, all read from the
// forms the application road holds: every box is a view of them for the signed-in user.
#include "tools/devserver/LumoDevApplyDesk.h"

#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoTypes.h"
#include "tools/devserver/LumoDevFields.h"
#include "tools/devserver/LumoDevRights.h"
#include "tools/loopback/TransportText.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>

namespace {

using json = nlohmann::ordered_json;

using namespace LumoDevFields;

// The object AKey of AObject; an empty one when it holds none.
json Object(const json& AObject, const char* AKey) {
    const auto found = AObject.find(AKey);
    return found != AObject.end() && found->is_object() ? *found : json::object();
}

// The customer, licence type and administrator that an account form's export rows show, as the
// store holds them now (what the form sent where the store does not know the customer): one entry
// for every account of an account hand-over, one for the other account kinds.
json AccountParts(TLumoDevStore& AStore, int AApplyType, const json& ABody) {
    // An index outside the name list gives an empty text, which is why the callers below pass -1
    // for a missing licence type.
    const auto licence = [](int AType) {
        return AType >= 0 && AType < LicenseTypeNames().Size() ? Std(LicenseTypeNames()[AType]) : std::string();
    };
    json parts = json::array();
    // Held until the return, so it covers the queries of both branches; callers come here without
    // the store's lock.
    QMutexLocker lock(&AStore.Lock());
    if (AApplyType == atAccountHandOver) {
        for (const json& account : ABody.value("AccountList", json::array())) {
            // Both ids must match a stored account. Where they do not, the row shows the names the
            // form sent and leaves the licence type empty, as this fallback has none to show.
            const json kept =
                AStore.Rows(QStringLiteral("SELECT customer_name, auth_type, admin_name FROM t_auth_account WHERE "
                                           "channel_customer_id = ? AND admin_global_id = ?"),
                            json::array({Std(Str(account, "AccountId")), Std(Str(account, "AdminAccountId"))}));
            parts.push_back(
                kept.empty() ? json::array({Std(Str(account, "AccountName")), "", Std(Str(account, "AdminAccount"))})
                             : json::array({Std(Str(kept[0], "customer_name")), licence(Int(kept[0], "auth_type", -1)),
                                            Std(Str(kept[0], "admin_name"))}));
        }
        if (parts.empty()) // a hand-over that names no account still has its row
            parts.push_back(json::array({"", "", ""}));
        return parts;
    }
    const json customer = Object(ABody, "Customer");
    // Subqueries instead of joins keep the customer's row when it has no member or no enterprise;
    // that column is then NULL and the rest of the row is still of use.
    const json kept = AStore.Rows(
        QStringLiteral("SELECT customer_name, (SELECT member_email FROM t_customer_member m WHERE m.customer_id = "
                       "c.customer_id) AS member, (SELECT enterprise_name FROM t_customer_enterprise e WHERE "
                       "e.customer_id = c.customer_id) AS enterprise FROM t_customer c WHERE customer_id = ?"),
        json::array({Std(Str(customer, "CustomerID"))}));
    const json row = kept.empty() ? json::object() : kept[0];
    // The stored text wins and the sent one fills in when it is empty. An unknown customer gives
    // an empty row, so each of its texts falls back to the form's in the same way.
    const auto either = [](const QString& AKept, const QString& ASent) { return Std(AKept.isEmpty() ? ASent : AKept); };
    std::string admin;
    // What stands as administrator depends on the kind: the member's e-mail, the enterprise's name
    // or, for the remaining kinds, the test account, which is taken from the form alone.
    if (AApplyType == atAccountApply)
        admin = either(Str(row, "member"), Str(Object(customer, "Member"), "MemberEmail"));
    else if (AApplyType == atCustomerAssetApply)
        admin = either(Str(row, "enterprise"), Str(Object(customer, "Enterprise"), "EnterpriseName"));
    else
        admin = Std(Str(Object(ABody, "Activity"), "TestAccount"));
    // For these kinds the licence type is the form's own; only a hand-over reads it from the
    // store.
    parts.push_back(json::array({either(Str(row, "customer_name"), Str(customer, "CustomerName")),
                                 licence(Int(ABody, "LicenseType", -1)), admin}));
    return parts;
}

// A mail's id: its box, the form's filing serial and the step it is about.
int MailId(int ABox, int ASerial, int AStep) { return ABox * 10000000 + ASerial * 100 + AStep; }
// The user fills the upper 32 bits and the mail the lower. User 3 and mail 10000502 (box number 1,
// serial 5, step 2) give 3 * 4294967296 + 10000502 = 12894902390. The casts through quint32 keep
// the sign bits of a negative id from spilling into the user's half.
quint64 UserMail(int AUserId, int AMailId) { return (quint64(quint32(AUserId)) << 32) | quint32(AMailId); }

// A blank condition matches every text, so callers need not check whether the client filled the
// field in.
bool Contains(const QString& AText, const QString& APart) {
    return APart.trimmed().isEmpty() || AText.contains(APart.trimmed(), Qt::CaseInsensitive);
}

// Whether the date of AWhen lies in the range of dates of ABegin and AEnd (either may be empty):
// the client hands a range over as two calendar days, the end day included.
bool InDays(const QString& AWhen, const QString& ABegin, const QString& AEnd) {
    // The first ten characters are compared as text, which orders dates rightly only while year,
    // month and day come in that order with fixed widths. Cutting off the time is what keeps the
    // end day in: a mail of 18:30 passes even when the end is given as 00:00 of that day. An empty
    // AWhen fails any begin date but passes an end date.
    const QString day = AWhen.left(10);
    return (ABegin.isEmpty() || day >= ABegin.left(10)) && (AEnd.isEmpty() || day <= AEnd.left(10));
}

// The state condition: "审批中" stands for both submitted and in approval.
bool InState(int AState, int AWanted) {
    // A negative number means the client set no state condition.
    if (AWanted < 0)
        return true;
    return AWanted == asInApproval ? AState == asSubmit || AState == asInApproval : AState == AWanted;
}

// One page of ARows (all of them for a page or a page size below 1).
json Page(const QList<json>& ARows, int APage, int APerPage) {
    const int count = int(ARows.size());
    const bool all = APage < 1 || APerPage < 1;
    // Counted in 64 bits, since a large page number times the page size can pass the range of int.
    // With 45 rows, page 3 of 20 runs from 40 to min(45, 60) = 45 and gives five rows; page 4
    // starts at 60, beyond the end, and gives an empty array.
    const qint64 first = all ? 0 : qint64(APage - 1) * APerPage;
    const qint64 last = all ? count : std::min<qint64>(count, first + APerPage);
    json rows = json::array();
    for (qint64 i = first; i < last; ++i)
        rows.push_back(ARows[int(i)]);
    return rows;
}

} // namespace

// One line of a box, worked out anew at each call of Mails and not stored. Form points into
// FForms, so a TMail must not be used after its form has been erased.
struct TLumoDevApplyDesk::TMail {
    // Made of box, serial and step alone, so it comes out the same at each call and the read and
    // deleted marks keep finding their mail.
    int Id = 0;
    const TForm* Form = nullptr;
    QString ApplyId;
    int Step = 0; // the approval number the mail opens the form at
    // How the step stands for the user whose box this is; two users may see different values for
    // one step.
    int ProcessState = 0;
    QString Time; // when the mail arrived
};

// Builds the box from the forms' present state. The read and deleted marks play no part here: a
// caller that wants deleted mails left out must check FHidden, as SearchMails does.
QList<TLumoDevApplyDesk::TMail> TLumoDevApplyDesk::Mails(int ABox, int AUserId) const {
    QList<TMail> mails;
    // An approval proxy finds the waiting steps of the users he stands in for among his own.
    const QList<int> proxied = ABox == mtInBox ? Proxied(AUserId) : QList<int>();
    // A closing notifier hears of the close of the forms of the users he is notifier for.
    QList<int> informed;
    if (ABox == mtNotificationBox) {
        // The block ends the lock before the walk over the forms, which needs nothing from the
        // store.
        QMutexLocker store(&FStore.Lock());
        informed = LumoDevRights::AssistedUsers(FStore, AUserId, LumoDevRights::kInformFunction);
    }
    for (const QString& applyId : FOrder) {
        const auto found = FForms.find(applyId);
        if (found == FForms.end())
            continue;
        const TForm& form = found->second;
        const bool owned = LumoDevChain::Owner(form.Body) == AUserId;
        const QString applyTime = Str(form.Body, "ApplyTime");
        // Ids stay apart only while a step number is below 100 and a serial below 100000; beyond
        // that, one part would run into the next in MailId.
        auto add = [&](int AStep, int AProcessState, const QString& ATime) {
            mails.append({MailId(ABox, form.Serial, AStep), &form, applyId, AStep, AProcessState, ATime});
        };
        switch (ABox) {
        case mtDraftBox:
            if (owned && form.State == aptTempStore)
                add(1, pstTempStore, applyTime);
            break;
        case mtOriginalBox:
            // The mail opens the form at its present step, so its id changes when the form moves
            // on: from step 2 to step 3 the last two digits go from 02 to 03, and a read mark set
            // on the old id no longer applies.
            if (owned && form.State != aptTempStore)
                add(form.ApproverNum, pstSubmit, applyTime);
            break;
        case mtNotificationBox: // the owner hears of every decision on the form
            // Step 1 is the filing itself and no decision, hence the lower bound of 2.
            if (owned)
                for (const TLumoDevStep& step : form.Steps)
                    if (step.Num >= 2 && !step.ActionName.isEmpty())
                        add(step.Num, step.ActionResult ? pstApprovalAgree : pstApprovalReject, step.ProcessTime);
            // An owner already has a mail for this step from the loop above; leaving him out here
            // avoids a second one with the same id.
            if (!owned && informed.contains(LumoDevChain::Owner(form.Body)) && Notified(form, AUserId)) {
                // The closing notifier hears of the close: the last decision.
                const TLumoDevStep* last = nullptr;
                // Runs to the end without a break: each acted step replaces the one before, so the
                // last in chain order remains, or null when nobody has acted.
                for (const TLumoDevStep& step : form.Steps)
                    if (step.Num >= 2 && !step.ActionName.isEmpty())
                        last = &step;
                if (last)
                    add(last->Num, last->ActionResult ? pstApprovalAgree : pstApprovalReject, last->ProcessTime);
            }
            break;
        case mtInBox: // a mail for every step this user is asked at, once the form reached it
            // Starts at the second step because a step is reached when the one before it is done:
            // Steps[i - 1].ProcessTime is the arrival time, and the first step has none before it.
            for (int i = 1; i < form.Steps.size(); ++i) {
                const TLumoDevStep& step = form.Steps[i];
                const bool waitsOnProxied = std::any_of(proxied.begin(), proxied.end(),
                                                        [&](int AUser) { return step.UserIds.contains(AUser); });
                // For a proxy the mail lasts only as long as the step waits. He must neither be an
                // approver of the step nor own the form; the first condition also means that this
                // branch and the ones below never both add a mail for one step.
                if (step.NodeFlag != ssEnd && !step.UserIds.contains(AUserId) && waitsOnProxied && !owned &&
                    (form.State == asSubmit || form.State == asInApproval) && step.Num == form.ApproverNum)
                    add(step.Num, pstInApproval, form.Steps[i - 1].ProcessTime);
                if (step.NodeFlag == ssEnd || !step.UserIds.contains(AUserId))
                    continue;
                const QString arrived = form.Steps[i - 1].ProcessTime;
                // Once one approver has acted, the others see it as done by another. With users 4
                // and 7 on the step and 7 agreeing, 7 gets pstApprovalAgree and 4 gets
                // pstApprovedByOther. A step the form has not reached matches none of the three
                // branches and gives no mail.
                if (!step.ActionName.isEmpty())
                    add(step.Num,
                        step.ActingUserId != AUserId ? pstApprovedByOther
                        : step.ActionResult          ? pstApprovalAgree
                                                     : pstApprovalReject,
                        arrived);
                else if ((form.State == asSubmit || form.State == asInApproval) && step.Num == form.ApproverNum)
                    add(step.Num, pstInApproval, arrived);
                else if (form.State == asRevoke && step.Num == form.RevokedAt)
                    add(step.Num, pstApprovedByRevoked, arrived);
            }
            break;
        default:
            break;
        }
    }
    // Newest first; among mails of one time the later filing first.
    std::stable_sort(mails.begin(), mails.end(), [](const TMail& a, const TMail& b) {
        // Times are compared as text. Mails of the same form and time count as equal, and the
        // stable sort then leaves them in chain order.
        return a.Time != b.Time ? a.Time > b.Time : a.Form->Serial > b.Form->Serial;
    });
    return mails;
}

// Counts the in-box mails still waiting for this user, those of proxied users included. A mail he
// deleted counts as well, since its step still waits. No lock is taken here for the forms.
int TLumoDevApplyDesk::UnapprovedLocked(int AUserId) const {
    int count = 0;
    for (const TMail& mail : Mails(mtInBox, AUserId))
        count += mail.ProcessState == pstInApproval ? 1 : 0;
    return count;
}

void TLumoDevApplyDesk::MarkActedMailRead(const TForm& AForm, int AStep, int AUserId) {
    // The id must be built just as Mails builds it for the in-box, or the mark would belong to no
    // mail.
    MarkMail(AUserId, MailId(mtInBox, AForm.Serial, AStep), false);
}

// Read and deleted are separate sets, so a mail can be in both, and nothing here takes a mark
// back. A repeated mark returns early and adds no second entry to FChangedMarks, whose pairs hold
// what LumoDevFormStore::WriteMark takes.
void TLumoDevApplyDesk::MarkMail(int AUserId, int AMailId, bool AHidden) {
    const quint64 mark = UserMail(AUserId, AMailId);
    QSet<quint64>& marks = AHidden ? FHidden : FRead;
    if (marks.contains(mark))
        return;
    marks.insert(mark);
    FChangedMarks.append({mark, AHidden});
}

TScriptedReply TLumoDevApplyDesk::SearchMails(const json& ABody, int AUserId) const {
    const int box = Int(ABody, "MailType");
    // An empty list sets no condition on the process state.
    QSet<int> processStates;
    for (const QString& state : Str(ABody, "ProcessStateList").split(QLatin1Char(','), Qt::SkipEmptyParts))
        processStates.insert(state.trimmed().toInt());
    // The child kind counts only together with a kind: with ApplyType missing or negative it is
    // ignored, otherwise it must match exactly, and a missing one is 0, the value of kinds without
    // child kinds.
    const int type = Int(ABody, "ApplyType", -1);
    const int child = Int(ABody, "ApplyChildType");
    const int state = Int(ABody, "ApplyState", -1);
    QList<json> rows;
    for (const TMail& mail : Mails(box, AUserId)) {
        const TForm& form = *mail.Form;
        const QString applicant = UserName(LumoDevChain::Owner(form.Body));
        // A mail must pass every condition. The mail's arrival and the form's filing have separate
        // date ranges, so both are tested.
        if (FHidden.contains(UserMail(AUserId, mail.Id)) ||
            (!processStates.isEmpty() && !processStates.contains(mail.ProcessState)) ||
            (type >= 0 && (form.ApplyType != type || form.ChildType != child)) || !InState(form.State, state) ||
            !Contains(Str(form.Body, "Topic"), Str(ABody, "MailTopic")) ||
            !Contains(Str(form.Body, "FormNumber"), Str(ABody, "ApplyCode")) ||
            !Contains(applicant, Str(ABody, "ApplyApplicant")) ||
            !InDays(mail.Time, Str(ABody, "MailCreateBeginDate"), Str(ABody, "MailCreateEndDate")) ||
            !InDays(Str(form.Body, "ApplyTime"), Str(ABody, "ApplyCreateBeginDate"), Str(ABody, "ApplyCreateEndDate")))
            continue;
        QStringList next;
        QString stepName;
        // Two steps are looked for in one pass: the one the form waits at gives the next
        // approvers, the one the mail is about gives the name. For a mail about step 2 of a form
        // now at step 3, Name is the role of step 2 and NextApprovalNames lists the users of step
        // 3.
        for (const TLumoDevStep& step : form.Steps) {
            if (step.Num == form.ApproverNum && form.ApproverNum > 0)
                for (int userId : step.UserIds)
                    next << UserName(userId);
            if (step.Num == mail.Step)
                stepName = step.RoleName;
        }
        // ApplyState is the state of the whole form, UserProcessState that of the mail's step as
        // this user sees it.
        rows.append(json{{"Id", std::to_string(mail.Id)},
                         {"Topic", Std(Str(form.Body, "Topic"))},
                         {"Code", Std(Str(form.Body, "FormNumber"))},
                         {"Name", Std(stepName)},
                         {"Readed", FRead.contains(UserMail(AUserId, mail.Id))},
                         {"ApplyType", form.ApplyType},
                         {"ApplyId", Std(mail.ApplyId)},
                         {"WorkFlowNum", mail.Step},
                         {"WorkFlowType", Int(form.Body, "WorkFlowType")},
                         {"ApplyState", form.State},
                         {"UserProcessState", mail.ProcessState},
                         {"NextApprovalNames", Std(next.join(QLatin1Char(';')))},
                         {"CreateTime", Std(mail.Time)},
                         {"AppliorName", Std(applicant)},
                         {"ApplyChildType", form.ChildType}});
    }
    // Cut into pages last, so that RecordCount covers all matches and not just the page sent.
    // NotApprovalCount is about the in-box, whichever box was searched.
    return TScriptedReply::Transport(
        {{"dataList", Page(rows, Int(ABody, "CurrentPage", 1), Int(ABody, "RecordCountPerPage", 20))},
         {"RecordCount", rows.size()},
         {"NotApprovalCount", UnapprovedLocked(AUserId)}});
}

TScriptedReply TLumoDevApplyDesk::DeleteMails(const json& ABody, int AUserId) {
    const int box = Int(ABody, "MailType");
    // Turns true as soon as one id can be read as a number, whether or not a mail has that id.
    bool any = false;
    for (const QString& text : Str(ABody, "Ids").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Ids may arrive in quotation marks, so "10000502" with its quotes still reads as
        // 10000502.
        const int id = text.trimmed().remove(QLatin1Char('"')).toInt(&ok);
        if (!ok)
            continue;
        any = true;
        MarkMail(AUserId, id, true);
        if (box != mtDraftBox)
            continue;
        // A draft is the temp-stored form itself: deleting it drops the form.
        for (const TMail& mail : Mails(mtDraftBox, AUserId))
            if (mail.Id == id) {
                // Only the user's own drafts are searched, so an id from elsewhere drops no form.
                // The id is noted as changed although the form is gone, because a form deleted
                // from memory has to be deleted from the store too. The erase leaves mail.Form
                // pointing at nothing, so the loop must end here.
                FOrder.removeAll(mail.ApplyId);
                FForms.erase(mail.ApplyId);
                FChangedForms.insert(mail.ApplyId);
                break;
            }
    }
    return TScriptedReply::Transport({{"Result", any}});
}

// Searches the filed forms of all users, which is why it takes no user id; drafts are left out.
TScriptedReply TLumoDevApplyDesk::SearchForms(const json& ABody) const {
    const int type = Int(ABody, "ApplyType", -1);
    const int child = Int(ABody, "ApplyChildType");
    const int state = Int(ABody, "ApplyState", -1);
    const QString receiver = Str(ABody, "Receiver").trimmed();
    const QString search = Str(ABody, "SearchContent");
    QList<json> rows;
    for (auto id = FOrder.crbegin(); id != FOrder.crend(); ++id) { // the latest filing first
        const auto found = FForms.find(*id);
        if (found == FForms.end() || found->second.State == aptTempStore)
            continue;
        const TForm& form = found->second;
        const int owner = LumoDevChain::Owner(form.Body);
        // Null when the owner is not in the user list; the department is then empty.
        const json* user = User(owner);
        const QString applicant = UserName(owner);
        const QString department = user ? QString::fromStdString(user->value("Department", "")) : QString();
        // The receiver of a hand-over of cards or of accounts.
        const int receiverId = form.ApplyType == atHandleApply       ? Int(form.Body, "HandlerId")
                               : form.ApplyType == atAccountHandOver ? Int(form.Body, "RecieverId")
                                                                     : 0;
        // One search text stands for three fields and needs to be found in just one of them; a
        // blank one matches every form.
        const bool searched = Contains(Str(form.Body, "FormNumber"), search) ||
                              Contains(Str(form.Body, "Topic"), search) || Contains(applicant, search);
        // The receiver must match as a whole name, apart from case, while the search text may be
        // any part of a field.
        if ((type >= 0 && (form.ApplyType != type || form.ChildType != child)) || !InState(form.State, state) ||
            !searched || (!receiver.isEmpty() && UserName(receiverId).compare(receiver, Qt::CaseInsensitive) != 0) ||
            !InDays(Str(form.Body, "ApplyTime"), Str(ABody, "ApplySubmitBeginTime"), Str(ABody, "ApplySubmitEndTime")))
            continue;
        // Id is the apply id here, not a mail id as in SearchMails.
        rows.append(json{{"Code", Std(Str(form.Body, "FormNumber"))},
                         {"Topic", Std(Str(form.Body, "Topic"))},
                         {"AppliorName", Std(applicant)},
                         {"ApplyStateId", form.State},
                         {"Department", Std(department)},
                         {"Id", Std(*id)},
                         {"ApplyChildType", form.ChildType},
                         {"ApplyType", form.ApplyType},
                         {"ApplyFormSubmitTime", Std(Str(form.Body, "ApplyTime"))}});
    }
    return TScriptedReply::Transport(
        {{"dataList", Page(rows, Int(ABody, "CurrentPage", 1), Int(ABody, "RecordCountPerPage", 20))},
         {"RecordAmount", rows.size()}});
}

TScriptedReply TLumoDevApplyDesk::FormDetails(const json& ABody) const {
    // One row for every card the form names (the cards handed to a card application's lines once
    // they are), one row for a form without cards.
    static const char* const stateNames[] = {"暂存", "审批中", "审批中", "已结案_同意", "已结案_拒绝", "已结案_撤回"};
    // Guards the name lists against an index outside them: a field the form does not carry comes
    // in as -1 and gives an empty cell.
    auto name = [](const auto& ANames, int AIndex) {
        return AIndex >= 0 && AIndex < ANames.Size() ? Std(ANames[AIndex]) : std::string();
    };
    json rows = json::array();
    for (const json& entry : ABody.value("FormApplyList", json::array()))
        for (const QString& id : Str(entry, "ApplyFormIds").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const auto found = FForms.find(id);
            if (found == FForms.end())
                continue;
            const TForm& form = found->second;
            const int owner = LumoDevChain::Owner(form.Body);
            const json* user = User(owner);
            // Gathered in the order of the rows: first the cards handed out, then those the form
            // lists. Two cards handed out and one in CardList give three rows.
            json cards = json::array();
            if (const auto handed = FDistributed.find(id); handed != FDistributed.end())
                for (const json& line : handed->second)
                    for (const json& card : line.value("distributedCardList", json::array()))
                        cards.push_back(card);
            for (const char* list : {"CardList", "LostCardApplyCardList"})
                for (const json& card : form.Body.value(list, json::array()))
                    if (!Str(card, "DeviceNum").isEmpty())
                        cards.push_back(card);
            // Serves as a pattern: the loops below fill in their columns and add a copy for each
            // account or card. Six state names exist, so a state outside 0 to 5 shows as empty.
            json row = {{"Code", Std(Str(form.Body, "FormNumber"))},
                        {"UserName", Std(UserName(owner))},
                        {"Department", user ? user->value("Department", "") : ""},
                        {"CardUse", ""},
                        {"CardDeviceNum", ""},
                        {"CardType", ""},
                        {"EstimateReturnTime", ""},
                        {"ApplyType", name(WorkFlowTypeNames(), Int(form.Body, "WorkFlowType", -1))},
                        {"ApplyState", form.State >= 0 && form.State < 6 ? stateNames[form.State] : ""},
                        {"CustomerName", ""},
                        {"LicenseType", ""},
                        {"AdminName", ""}};
            // Relies on the account kinds being numbered from atAccountApply upwards. AccountParts
            // returns at least one entry, so such a form has its row even when it names no
            // account.
            if (form.ApplyType >= atAccountApply)
                for (const json& part : AccountParts(FStore, form.ApplyType, form.Body)) {
                    row["CustomerName"] = part[0];
                    row["LicenseType"] = part[1];
                    row["AdminName"] = part[2];
                    rows.push_back(row);
                }
            else if (cards.empty())
                rows.push_back(row);
            for (const json& card : cards) {
                // Cards come in two shapes, with DeviceUse and DeviceType or with CardUse and
                // CardType; the presence of DeviceUse decides which pair is read. All four card
                // columns are set each time, so nothing stays from the card before.
                const bool line = card.contains("DeviceUse");
                row["CardUse"] = name(DeviceUseNames(), Int(card, line ? "DeviceUse" : "CardUse", -1));
                row["CardType"] = name(DeviceTypeNames(), Int(card, line ? "DeviceType" : "CardType", -1));
                row["CardDeviceNum"] = Std(Str(card, "DeviceNum"));
                row["EstimateReturnTime"] = Std(Str(card, "ReturnTime"));
                rows.push_back(row);
            }
        }
    return TScriptedReply::Transport({{"dataList", rows}});
}

// Paths must match in full. No value means that the path is not one of these, which differs from a
// reply that reports failure.
std::optional<TScriptedReply> TLumoDevApplyDesk::MailApi(const QByteArray& APath, const json& ABody, int AUserId) {
    if (APath == "/api/v1/mail/search")
        return SearchMails(ABody, AUserId);
    if (APath == "/api/v1/mail/readed") {
        // A missing id becomes -1, which marks nothing and answers false. Other ids are marked
        // without a check that such a mail exists.
        const int id = Int(ABody, "MailID", -1);
        if (id >= 0)
            MarkMail(AUserId, id, false);
        return TScriptedReply::Transport({{"Result", id >= 0}});
    }
    if (APath == "/api/v1/mail/delete")
        return DeleteMails(ABody, AUserId);
    if (APath == "/api/v1/apply/searchapplydata")
        return SearchForms(ABody);
    if (APath == "/api/v1/apply/getapplyformdetails")
        return FormDetails(ABody);
    // The same count as SearchMails sends along, so the two figures agree.
    if (APath == "/api/v1/apply/loadunapproval")
        return TScriptedReply::Transport({{"NotApprovalCount", UnapprovedLocked(AUserId)}});
    return std::nullopt;
}
