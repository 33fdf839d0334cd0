/*
 * Keeps the development server's forms, their side rows, form numbers, mail marks and counters in
 * SQLite tables and loads them back into memory. Read rebuilds a TKept from the tables, checking
 * each form row against the ranges below and skipping, with a warning, what does not hold. The
 * Write functions go the other way, storing one form, number, mark or pair of counters per call.
 * Both directions share the JSON keys of a step, the column order of the tables and the packing of
 * a mail mark, so a change to one side needs the same change on the other.
 */
#include "tools/devserver/LumoDevFormStore.h"

#include "core/vocabulary/LumoTypes.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <optional>

namespace LumoDevFormStore {

namespace {

// Column order matters: the inserts below give values by position, and Read takes apply_id as
// column 0 of SELECT *. Deleting a form relies on the cascades to clear its distribution and
// return states, which SQLite carries out when foreign keys are switched on for the connection.
const char* const kSchema = R"(
CREATE TABLE t_form (
  apply_id TEXT PRIMARY KEY, serial INTEGER NOT NULL UNIQUE, apply_type INTEGER NOT NULL,
  child_type INTEGER NOT NULL, state INTEGER NOT NULL, approver_num INTEGER NOT NULL, revoked_at INTEGER NOT NULL,
  form_number TEXT, body TEXT NOT NULL, steps TEXT NOT NULL);
CREATE TABLE t_form_distributed (
  apply_id TEXT PRIMARY KEY REFERENCES t_form(apply_id) ON DELETE CASCADE, lines TEXT NOT NULL);
CREATE TABLE t_form_return_state (
  apply_id TEXT NOT NULL REFERENCES t_form(apply_id) ON DELETE CASCADE, seq INTEGER NOT NULL,
  card_id INTEGER NOT NULL, card_state INTEGER NOT NULL, PRIMARY KEY (apply_id, seq));
CREATE TABLE t_form_number (number TEXT PRIMARY KEY, kept_as TEXT);
CREATE TABLE t_mail_mark (user_id INTEGER NOT NULL, mail_id INTEGER NOT NULL, hidden INTEGER NOT NULL,
  PRIMARY KEY (user_id, mail_id, hidden)) WITHOUT ROWID;
CREATE TABLE t_sequence (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
)";

// What is read back is bounded: a mail id holds the serial times 100 plus the step, below a box's
// ten million, and no body or distribution outgrows what a client sends.
constexpr long long kMaxSerial = 99999;
// Two digits, so that a step cannot run into the next serial's mail ids: serial 99999 with step 99
// gives 9999999, still below ten million.
constexpr int kMaxSteps = 99;
// Compared with QString::size, so it counts UTF-16 units, not bytes.
constexpr int kMaxText = 4 * 1024 * 1024;
// Small enough for an int, with room left to count on from it.
constexpr long long kMaxCounter = 1000000000;

// Compact JSON. Bytes that are not valid UTF-8 become the replacement character, where the default
// handler would throw and lose the write.
std::string Dump(const json& AValue) { return AValue.dump(-1, ' ', false, json::error_handler_t::replace); }

// The keys and value kinds must match what StepOf demands, since one missing or differently typed
// field makes Read skip the whole form.
json StepJson(const TLumoDevStep& AStep) {
    // Started as an array so that a step without users is written as [] and not as null, which
    // StepOf would refuse.
    json users = json::array();
    for (int id : AStep.UserIds)
        users.push_back(id);
    return {{"Num", AStep.Num},
            {"NodeFlag", AStep.NodeFlag},
            {"RoleName", AStep.RoleName.toStdString()},
            {"RoleType", AStep.RoleType},
            {"UserIds", users},
            {"ActingUserId", AStep.ActingUserId},
            {"UserName", AStep.UserName.toStdString()},
            {"ActionName", AStep.ActionName.toStdString()},
            {"ActionResult", AStep.ActionResult},
            {"Remark", AStep.Remark.toStdString()},
            {"ProcessTime", AStep.ProcessTime.toStdString()}};
}

// An integer member of AObject in [AMin, AMax], none when it is missing or of another kind.
std::optional<int> Whole(const json& AObject, const char* AKey, long long AMin, long long AMax) {
    const auto found = AObject.find(AKey);
    // Integers alone pass: 3.0, true and "3" are all refused, with no conversion.
    if (found == AObject.end() || !found->is_number_integer())
        return std::nullopt;
    const long long value = found->get<long long>();
    // The range is checked on the long long before it is narrowed; 4294967297 cast first would
    // turn into 1 and pass. Callers keep AMin and AMax within int.
    return value >= AMin && value <= AMax ? std::optional<int>(int(value)) : std::nullopt;
}

// A string member as it stands, possibly empty; a missing member or one of another kind gives
// none, so callers can tell it from an empty text.
std::optional<QString> Text(const json& AObject, const char* AKey) {
    const auto found = AObject.find(AKey);
    if (found == AObject.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// All or nothing: a step comes back when each of its fields is present, of the right kind and in
// range, and otherwise none does.
std::optional<TLumoDevStep> StepOf(const json& AStep) {
    if (!AStep.is_object())
        return std::nullopt;
    TLumoDevStep step;
    const auto num = Whole(AStep, "Num", 1, kMaxSteps);
    const auto flag = Whole(AStep, "NodeFlag", ssBegin, ssEnd);
    const auto role = Whole(AStep, "RoleType", 0, 63);
    const auto acting = Whole(AStep, "ActingUserId", INT_MIN, INT_MAX);
    const auto result = Whole(AStep, "ActionResult", 0, 1);
    const auto roleName = Text(AStep, "RoleName");
    const auto userName = Text(AStep, "UserName");
    const auto actionName = Text(AStep, "ActionName");
    const auto remark = Text(AStep, "Remark");
    const auto time = Text(AStep, "ProcessTime");
    const auto users = AStep.find("UserIds");
    if (!num || !flag || !role || !acting || !result || !roleName || !userName || !actionName || !remark || !time ||
        users == AStep.end() || !users->is_array() || users->size() > 1000)
        return std::nullopt;
    for (const json& id : *users) {
        // get<int> narrows without complaint, so each id is checked at full width first.
        if (!id.is_number_integer() || id.get<long long>() < INT_MIN || id.get<long long>() > INT_MAX)
            return std::nullopt;
        step.UserIds.append(id.get<int>());
    }
    step.Num = *num;
    step.NodeFlag = *flag;
    step.RoleType = *role;
    step.ActingUserId = *acting;
    step.ActionResult = *result;
    step.RoleName = *roleName;
    step.UserName = *userName;
    step.ActionName = *actionName;
    step.Remark = *remark;
    step.ProcessTime = *time;
    return step;
}

// A line on stderr, so whoever keeps the file sees what did not come back.
void Skip(const char* ATable, const QString& AKey, const char* AWhy) {
    qWarning("LumoDevServer: %s row %s skipped: %s", ATable, AKey.toUtf8().constData(), AWhy);
}

// A form row as the road writes it; why not otherwise.
const char* FormOf(TLumoDevStore::TStatement& ARow, TLumoDevForm& AForm) {
    // AForm is filled while the checks go on, so a refused row leaves it half filled and the
    // caller must drop it, as Read does.
    const json row = ARow.Row();
    const auto serial = Whole(row, "serial", 1, kMaxSerial);
    const auto type = Whole(row, "apply_type", atCardApply, atActivityApply);
    const auto child = Whole(row, "child_type", 0, 99);
    const auto state = Whole(row, "state", aptTempStore, asRevoke);
    const auto approver = Whole(row, "approver_num", 0, kMaxSteps);
    const auto revoked = Whole(row, "revoked_at", 0, kMaxSteps);
    if (!serial || !type || !child || !state || !approver || !revoked)
        return "a column out of range";
    const auto body = Text(row, "body");
    const auto steps = Text(row, "steps");
    if (!body || !steps || body->size() > kMaxText || steps->size() > kMaxText)
        return "no body or steps text";
    // With exceptions switched off, broken JSON gives a discarded value, which is not an object
    // and so fails the next test.
    AForm.Body = json::parse(body->toStdString(), nullptr, false);
    if (!AForm.Body.is_object())
        return "the body is not a JSON object";
    const json list = json::parse(steps->toStdString(), nullptr, false);
    if (!list.is_array() || list.size() > std::size_t(kMaxSteps))
        return "the steps are not a JSON list";
    for (const json& item : list) {
        const std::optional<TLumoDevStep> step = StepOf(item);
        if (!step)
            return "a step is malformed";
        AForm.Steps.append(*step);
    }
    AForm.Serial = *serial;
    AForm.ApplyType = *type;
    AForm.ChildType = *child;
    AForm.State = *state;
    AForm.ApproverNum = *approver;
    AForm.RevokedAt = *revoked;
    if (AForm.State == asSubmit || AForm.State == asInApproval) {
        // A pending form waits at one of its steps, or nobody could ever move it on.
        bool waits = false;
        for (const TLumoDevStep& step : AForm.Steps)
            waits = waits || step.Num == AForm.ApproverNum;
        if (!waits)
            return "a pending form waits at no step of its chain";
    }
    // Null means the row is good; any other result is the reason Skip prints.
    return nullptr;
}

// A value out of range is pulled to the nearest bound instead of being refused: -5 counts as 0.
int Counter(TLumoDevStore& AStore, const char* AName) {
    const long long value =
        AStore.Scalar(QStringLiteral("SELECT value FROM t_sequence WHERE name = ?"), json::array({AName}));
    return int(std::clamp<long long>(value, 0, kMaxCounter));
}

} // namespace

// t_form stands for the whole schema, as Create makes the tables together.
bool Exists(TLumoDevStore& AStore) { return AStore.HasTable("t_form"); }

// For a store without these tables: the statements have no IF NOT EXISTS, so SQLite refuses them
// where a table is already there. Ask Exists first.
void Create(TLumoDevStore& AStore) { AStore.Exec(kSchema); }

// The forms must be read first: distributions and return states are kept for loaded forms alone,
// and the card reservations at the end are checked against the pending ones. Read also writes, as
// it releases cards.
TKept Read(TLumoDevStore& AStore) {
    TKept kept;
    QSet<QString> pending;
    {
        // Order takes its sequence from this ORDER BY, so forms come back by rising serial.
        TLumoDevStore::TStatement rows(AStore, QStringLiteral("SELECT * FROM t_form ORDER BY serial"));
        while (rows.Next()) {
            const QString id = rows.Text(0);
            TLumoDevForm form;
            if (id.isEmpty() || id.size() > 200) {
                Skip("t_form", id, "no apply id");
                continue;
            }
            // A skipped form does not reach pending, so cards reserved for it are released below.
            if (const char* why = FormOf(rows, form)) {
                Skip("t_form", id, why);
                continue;
            }
            if (form.State == asSubmit || form.State == asInApproval)
                pending.insert(id);
            kept.Order.append(id);
            kept.Forms.emplace(id, std::move(form));
        }
    }
    {
        TLumoDevStore::TStatement rows(AStore, QStringLiteral("SELECT apply_id, lines FROM t_form_distributed"));
        while (rows.Next()) {
            const QString id = rows.Text(0);
            // Text beyond the limit is not parsed but replaced by a null, so it ends in the same
            // warning as text that is not a list.
            const json lines = rows.Text(1).size() <= kMaxText ? json::parse(rows.Text(1).toStdString(), nullptr, false)
                                                               : json();
            if (!lines.is_array())
                Skip("t_form_distributed", id, "the lines are not a JSON list");
            else if (kept.Forms.count(id))
                kept.Distributed[id] = lines;
        }
    }
    {
        // Sorting by seq restores the order in which WriteForm numbered the pairs.
        TLumoDevStore::TStatement rows(
            AStore,
            QStringLiteral("SELECT apply_id, card_id, card_state FROM t_form_return_state ORDER BY apply_id, seq"));
        while (rows.Next())
            if (kept.Forms.count(rows.Text(0)))
                kept.ReturnStates[rows.Text(0)].append({int(rows.Integer(1)), int(rows.Integer(2))});
    }
    {
        TLumoDevStore::TStatement rows(AStore, QStringLiteral("SELECT number, kept_as FROM t_form_number"));
        while (rows.Next()) {
            const QString number = rows.Text(0);
            const QString keptAs = rows.Text(1);
            // The counterpart of WriteNumber, which stores null for an empty AKeptAs: such a
            // number is merely issued, the others map to what they are kept as.
            if (keptAs.isEmpty())
                kept.Issued.insert(number);
            else
                kept.Numbers.insert(number, keptAs);
        }
    }
    {
        // Each id has to fit its 32-bit half of the mark; a larger one would wrap and mark some
        // other user's or mail's entry.
        TLumoDevStore::TStatement rows(
            AStore, QStringLiteral("SELECT user_id, mail_id, hidden FROM t_mail_mark WHERE typeof(user_id) = 'integer' "
                                   "AND user_id BETWEEN 0 AND 4294967295 AND mail_id BETWEEN 0 AND 2147483647"));
        while (rows.Next()) {
            // User id in the upper half, mail id in the lower: user 3 and mail 1201 give 3 *
            // 4294967296 + 1201 = 12884903089. WriteMark takes it apart the same way.
            const quint64 mark = (quint64(rows.Integer(0)) << 32) | quint32(rows.Integer(1));
            (rows.Integer(2) ? kept.Hidden : kept.Read).insert(mark);
        }
    }
    // A skipped form's serial is not handed out again either: its mails' marks stay its own.
    kept.Counters = {Counter(AStore, "form"),
                     int(std::clamp<long long>(
                         std::max<long long>(Counter(AStore, "serial"),
                                             AStore.Scalar(QStringLiteral("SELECT max(serial) FROM t_form WHERE "
                                                                          "typeof(serial) = 'integer'"))),
                         0, kMaxSerial))};
    // A reservation outlives its form when the form is no longer pending or did not load; such
    // cards would stay held with no form left to free them.
    TLumoDevStore::TStatement held(
        AStore, QStringLiteral("SELECT DISTINCT reserved_by FROM t_card WHERE reserved_by IS NOT NULL"));
    // The ids are gathered before any update, because SQLite does not define whether a running
    // SELECT sees rows of its table that change meanwhile.
    QStringList released;
    while (held.Next())
        if (!pending.contains(held.Text(0)))
            released << held.Text(0);
    for (const QString& id : released)
        AStore.Run(QStringLiteral("UPDATE t_card SET reserved_by = NULL WHERE reserved_by = ?"),
                   json::array({id.toStdString()}));
    return kept;
}

// Stores the form's present state in full, replacing what was there. A null AForm deletes it; a
// null ADistributed or AReturnStates leaves the form with no such rows.
void WriteForm(TLumoDevStore& AStore, const QString& AApplyId, const TLumoDevForm* AForm, const json* ADistributed,
               const QList<QPair<int, int>>* AReturnStates) {
    const std::string id = AApplyId.toStdString();
    if (!AForm) {
        AStore.Run(QStringLiteral("DELETE FROM t_form WHERE apply_id = ?"), json::array({id}));
        return;
    }
    json steps = json::array();
    for (const TLumoDevStep& step : AForm->Steps)
        steps.push_back(StepJson(step));
    // The upsert answers a clash on apply_id alone. A serial already held by another form stays an
    // error, where INSERT OR REPLACE would delete that other form. form_number is a copy taken
    // from the body; Read goes by the body.
    AStore.Run(
        QStringLiteral(
            "INSERT INTO t_form VALUES (?,?,?,?,?,?,?,?,?,?) ON CONFLICT(apply_id) DO UPDATE SET serial = "
            "excluded.serial, apply_type = excluded.apply_type, child_type = excluded.child_type, state = "
            "excluded.state, approver_num = excluded.approver_num, revoked_at = excluded.revoked_at, form_number = "
            "excluded.form_number, body = excluded.body, steps = excluded.steps"),
        json::array({id, AForm->Serial, AForm->ApplyType, AForm->ChildType, AForm->State, AForm->ApproverNum,
                     AForm->RevokedAt, AForm->Body.value("FormNumber", json("")), Dump(AForm->Body), Dump(steps)}));
    // Runs after the form's row is written, since the distribution refers to it.
    AStore.Run(QStringLiteral("DELETE FROM t_form_distributed WHERE apply_id = ?"), json::array({id}));
    if (ADistributed)
        AStore.Run(QStringLiteral("INSERT INTO t_form_distributed VALUES (?,?)"),
                   json::array({id, Dump(*ADistributed)}));
    // Clearing first lets the list shrink: rewriting three pairs as two would otherwise leave the
    // old third one behind.
    AStore.Run(QStringLiteral("DELETE FROM t_form_return_state WHERE apply_id = ?"), json::array({id}));
    if (AReturnStates) {
        // Prepared once without values; each Again binds and runs one row. The pairs (7, 2) and
        // (9, 1) become seq 1 with card 7 and seq 2 with card 9.
        TLumoDevStore::TStatement insert(AStore, QStringLiteral("INSERT INTO t_form_return_state VALUES (?,?,?,?)"),
                                         json::array());
        int seq = 0;
        for (const auto& [card, state] : *AReturnStates)
            insert.Again(json::array({id, ++seq, card, state}));
    }
}

// With AKnown false the number is forgotten and AKeptAs is ignored; otherwise its row is added or
// replaced.
void WriteNumber(TLumoDevStore& AStore, const QString& ANumber, const QString& AKeptAs, bool AKnown) {
    const std::string number = ANumber.toStdString();
    if (!AKnown)
        AStore.Run(QStringLiteral("DELETE FROM t_form_number WHERE number = ?"), json::array({number}));
    else
        AStore.Run(QStringLiteral("INSERT OR REPLACE INTO t_form_number VALUES (?,?)"),
                   json::array({number, AKeptAs.isEmpty() ? json(nullptr) : json(AKeptAs.toStdString())}));
}

// Marks are added here and not taken back. The key covers all three columns, so repeating a mark
// changes nothing, and a mail can be both read and hidden in two rows.
void WriteMark(TLumoDevStore& AStore, quint64 AUserMail, bool AHidden) {
    AStore.Run(QStringLiteral("INSERT OR IGNORE INTO t_mail_mark VALUES (?,?,?)"),
               json::array({(long long)(AUserMail >> 32), (long long)quint32(AUserMail), AHidden ? 1 : 0}));
}

// The names "form" and "serial" must be those Read passes to Counter.
void WriteCounters(TLumoDevStore& AStore, const TCounters& ACounters) {
    TLumoDevStore::TStatement write(AStore, QStringLiteral("INSERT OR REPLACE INTO t_sequence VALUES (?,?)"),
                                    json::array({"form", ACounters.Sequence}));
    // Runs the insert with the values bound at construction; Again then reuses the statement for
    // the second counter.
    write.Next();
    write.Again(json::array({"serial", ACounters.Serial}));
}

} // namespace LumoDevFormStore
