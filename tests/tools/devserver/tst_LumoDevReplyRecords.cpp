// The development server's replies judged by the client's own reply records, for every operation
// the client's managers call. Each row makes its call through the manager itself, so the request
// is what the client sends, by way of a relay that keeps the reply as it came; one server serves
// the whole table. For success and for each kind of error an operation answers (not signed in, a
// condition refused, a refusal by the data), the row checks the status, the body form the client
// reads for that API and verb (transport text; plain JSON only for an error after a current-API
// POST) and every key of the record the manager reads the reply into, with its value kind, walked
// from the record's own schema: a key the server leaves out, or a null where a text belongs, fails
// the row. An error also reads back through the manager as the server's code and message.
#include "core/session/LumoSessionManager.h"
#include "core/transport/apply/LumoApplyLoadingIntfs.h"
#include "core/transport/apply/LumoApplyWorkFlowIntfs.h"
#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "core/transport/mailbox/LumoMailBoxManagerNew.h"
#include "core/transport/mailbox/LumoMailIntfs.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "core/transport/query/LumoQueryAdminIntfs.h"
#include "core/transport/query/LumoQueryCardIntfs.h"
#include "core/transport/query/LumoQueryCustomerIntfs.h"
#include "core/transport/query/LumoQueryIntfsNew.h"
#include "core/transport/text/LumoDataUtils.h"
#include "core/transport/text/LumoWireDateTime.h"
#include "core/transport/user/LumoUserIntfsNew.h"
#include "core/transport/user/LumoUserManagerNew.h"
#include "core/transport/useradmin/LumoUserIntfs.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "platform/memtable/MemTableEh.h"
#include "tests/support/DevServerHttp.h"
#include "tests/support/DevServerSession.h"
#include "tools/loopback/ReplyRelay.h"

#include <QtTest>

#include <exception>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;
using namespace LumoFormApplyManagerNew;
namespace Older = LumoDataIntfs;
namespace Current = LumoDataIntfsNew;

// Put into the session in place of the real token for rows without a user. The test puts the real
// one back once the call has returned.
const QString kForeignToken = QStringLiteral("not-a-token-of-this-server");

// What a manager tells its caller of a server failure: it raises ELumoException, it answers the
// message as its outcome (the approval step, the withdrawal), or it keeps the failure to itself
// (a template download answers False, the sign-out goes on locally).
enum TTells { tlRaises, tlAnswers, tlQuiet };

// One call of a manager and the record it reads the reply into (none for a file it saves as it
// comes).
struct TCall {
    std::function<QString()> Run; // the text a manager that answers its failure answered
    // A factory and not a record, because the test table stores TCall by value and a unique_ptr
    // could not be copied. An empty function marks a call whose success is a file.
    std::function<std::unique_ptr<TLumoWireObject>()> Record;
    // Decides how the last part of the test looks for the error: in the exception, in the returned
    // text, or not at all.
    TTells Tells = tlRaises;
};

// TRecord must be default-constructible. Only the schema of the fresh record is used to judge the
// reply.
template <class TRecord> std::function<std::unique_ptr<TLumoWireObject>()> RecordOf() {
    return [] { return std::make_unique<TRecord>(); };
}

// Wraps a call that returns nothing, so the text is empty and a failure has to show as an
// exception. ARun is copied and runs long after the data function has returned, so whatever it
// captures must be captured by value.
template <class TRecord, class F> TCall Reads(F ARun) {
    return {[ARun] {
                ARun();
                return QString();
            },
            RecordOf<TRecord>(), tlRaises};
}

// ARun has to return the manager's outcome text, which the test compares with the server's message
// when the row expects an error.
template <class TRecord, class F> TCall Answers(F ARun) { return {ARun, RecordOf<TRecord>(), tlAnswers}; }

// Builds the same call as Reads and changes only how a failure is told. The reply itself is judged
// just as strictly.
template <class TRecord, class F> TCall Quiet(F ARun) {
    TCall call = Reads<TRecord>(ARun);
    call.Tells = tlQuiet;
    return call;
}

// There is no record, so a successful reply is judged as a file. The downloaded bytes are dropped
// because the test looks at the copy the relay kept.
TCall Template(TLumoTemplateType AType) {
    return {[AType] {
                QByteArray data;
                TLumoDataQueryManager().DownLoadTemplateFile(AType, data);
                return QString();
            },
            {},
            tlQuiet};
}

// A table with the fields a manager fills by name, as the frames declare them.
std::unique_ptr<platform::TMemTableEh> Table(std::initializer_list<const char*> AFields) {
    // Every field is a text of width 200, whatever the value behind it. The caller owns the table
    // and must keep it alive until the manager has filled it.
    auto table = std::make_unique<platform::TMemTableEh>();
    for (const char* field : AFields)
        table->AddField(QString::fromLatin1(field), platform::ftString, 200);
    return table;
}

// The cut at 160 characters keeps a fault readable when the wrong value is a whole list or object.
QString Dump(const json& AValue) { return QString::fromStdString(AValue.dump()).left(160); }

// Declared ahead because ValueFaults and RecordFaults call each other for nested objects and list
// items.
QStringList RecordFaults(const json& AValue, const TLumoWireObject& ARecord, const QString& AWhere);

// The faults of one value against the property AField of ARecord, which it travels as.
QStringList ValueFaults(const json& AValue, const TLumoFieldInfo& AField, const TLumoWireObject& ARecord,
                        const QString& AWhere) {
    // Builds the one-line fault for this value, for example "reply.FormNumber is no text: null".
    const auto wrong = [&](const char* AKind) {
        return QStringList{AWhere + QStringLiteral(" is no ") + QLatin1String(AKind) + QStringLiteral(": ") +
                           Dump(AValue)};
    };
    // The kind is tested first, since reading a text or null as a number would throw. Both bounds
    // are inclusive.
    const auto integer = [&](qint64 ALow, qint64 AHigh) {
        return AValue.is_number_integer() && AValue.get<qint64>() >= ALow && AValue.get<qint64>() <= AHigh;
    };
    switch (AField.Kind) {
    case TLumoFieldKind::String:
        return AValue.is_string() ? QStringList() : wrong("text");
    // The range matters as well as the kind: 2147483648 is a JSON integer but does not fit an int,
    // so it fails here and would pass as Int64.
    case TLumoFieldKind::Integer:
        return integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()) ? QStringList()
                                                                                         : wrong("integer");
    case TLumoFieldKind::Int64:
        return AValue.is_number_integer() ? QStringList() : wrong("integer");
    case TLumoFieldKind::Boolean:
        return AValue.is_boolean() ? QStringList() : wrong("Boolean");
    // Range counts the members, so with 5 members the ordinals 0 to 4 pass and 5 fails.
    case TLumoFieldKind::Enumeration:
        return integer(0, AField.Range - 1) ? QStringList() : wrong("ordinal of its enumeration");
    // A set travels as a bit mask. With 3 members the highest mask is (1 << 3) - 1 = 7, so 8 would
    // name a member that does not exist. From 62 members on, the largest qint64 is the bound,
    // which keeps the shift away from the sign bit.
    case TLumoFieldKind::Set:
        return integer(0, AField.Range >= 62 ? std::numeric_limits<qint64>::max() : (qint64(1) << AField.Range) - 1)
                   ? QStringList()
                   : wrong("set of its members");
    case TLumoFieldKind::DateTime: {
        // "yyyy-mm-dd hh:nn:ss", or null for an unset one.
        if (AValue.is_null())
            return {};
        // Only receives the parsed value. The row cares that the text parses, not which time it
        // gives.
        platform::TDateTime read;
        const std::string text = AValue.is_string() ? AValue.get<std::string>() : std::string();
        // Null has already returned above, so a value that is no text here is a fault. The parser
        // is the client's own, so the row accepts what the client would accept.
        return AValue.is_string() &&
                       LumoWireDateTime::ParseDateTime(text.data(), text.size(), read) == LumoWireDateTime::TParse::Ok
                   ? QStringList()
                   : wrong("date-time");
    }
    case TLumoFieldKind::TableText: {
        // Base64 of the rows' JSON array.
        if (!AValue.is_string())
            return wrong("table text");
        // Strict decoding is needed because Qt's default skips characters outside the alphabet and
        // would let damaged text through.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(AValue.get<std::string>()),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        // "W10=" decodes to an empty array and passes. An empty text decodes to nothing, which
        // does not parse as JSON, and fails. Parsing without exceptions gives a discarded value,
        // which is no array.
        return decoded && json::parse(decoded.decoded.toStdString(), nullptr, false).is_array() ? QStringList()
                                                                                                : wrong("table text");
    }
    case TLumoFieldKind::Object:
        // ConstRef leads to the nested object inside the sample record, whose schema then judges
        // the value. A null in place of the object is reported by RecordFaults as no object.
        return RecordFaults(AValue, *static_cast<const TLumoWireObject*>(AField.ConstRef(ARecord)), AWhere);
    case TLumoFieldKind::List: {
        if (!AValue.is_array())
            return wrong("list");
        const auto& list = *static_cast<const TLumoObjectListBase*>(AField.ConstRef(ARecord));
        // One item made by the list serves for all elements, since only its schema is read and
        // nothing is written into it.
        const std::unique_ptr<TLumoWireObject> item = list.NewItem();
        QStringList faults;
        // The index becomes part of the place, as in "reply.CardList[2].DeviceNum". An empty list
        // gives no faults, so the keys of its items remain unproven by that row.
        for (std::size_t i = 0; i < AValue.size(); ++i)
            faults << RecordFaults(AValue[i], *item, AWhere + QStringLiteral("[%1]").arg(i));
        return faults;
    }
    case TLumoFieldKind::LentObject: // written by the client, never read
        return {};
    }
    // Reached for a kind without a case above, so a field kind added later fails its rows until it
    // is handled here.
    return wrong("known kind");
}

// The faults of AValue against every property of ARecord's schema, nested objects and list items
// included; each names its place.
QStringList RecordFaults(const json& AValue, const TLumoWireObject& ARecord, const QString& AWhere) {
    // Covers the whole reply as well as nested objects and list items, and must come before the
    // look-ups below.
    if (!AValue.is_object())
        return {AWhere + QStringLiteral(" is no object: ") + Dump(AValue)};
    QStringList faults;
    // The walk follows the schema, not the reply, so a key the server sends beyond the record is
    // not a fault.
    for (const TLumoFieldInfo& field : ARecord.Schema().Fields()) {
        if (field.Kind == TLumoFieldKind::LentObject)
            continue;
        const QString where = AWhere + QLatin1Char('.') + QLatin1String(field.Key);
        // Looking the key up with find tells a missing key from one sent as null. The null goes on
        // to ValueFaults, where only a date-time accepts it.
        const auto found = AValue.find(field.Key);
        if (found == AValue.end())
            faults << where + QStringLiteral(" missing");
        else
            faults << ValueFaults(*found, field, ARecord, where);
    }
    return faults;
}

// The relay records the path as requested. An operation whose path brings its own leading slash
// arrives with two, and must still count as current.
bool CurrentApi(const QByteArray& APath) { return APath.startsWith("/api/v1/") || APath.startsWith("//api/v1/"); }

// The sample forms, filed at start-up (LumoDevApplySeed): "-2" waits at its first step, "-A" is
// completed, "-J" waits to be rejected, "-C" to be withdrawn, "-D" is a draft.
QString Form(const char* ANumber) { return QStringLiteral("HC-") + QLatin1String(ANumber); }

// The device number follows from the id: 105001 gives "HX105001". An id of 0, as the card form
// uses, gives "HX0".
TLumoCardProductsContext CardLine(int ACardId) {
    TLumoCardProductsContext line;
    line.CardId = ACardId;
    line.DeviceNum = QStringLiteral("HX%1").arg(ACardId);
    line.CardState = dstUse;
    return line;
}

// The values go in the order of the declared columns: call, user, status, code. The code is left
// empty for rows that expect 200, where the test never reads it.
void Row(const char* AName, const TCall& ACall, const char* AUser, int AStatus, const char* ACode = "") {
    QTest::newRow(AName) << ACall << QString::fromUtf8(AUser) << AStatus << QString::fromUtf8(ACode);
}

// An operation of a signed-in user: its success as AUser, and its refusal of a token the server
// never issued.
void Op(const char* AName, const TCall& ACall, const char* AUser = "demo") {
    // The successful row comes first and may change the server's data. The second row is refused
    // for its token, so it does not need the data to be as it was.
    Row(AName, ACall, AUser, 200);
    Row(qPrintable(QStringLiteral("%1, not signed in").arg(QString::fromUtf8(AName))), ACall, "", 299, "401");
}

// The loads of a kind (AMethod of the manager, into its context): a form found, the draft filed
// before, one not found, one the user may not see.
template <class TRecord, class TContext, class TMethod>
void LoadRows(const char* AKind, TMethod AMethod, const char* AFound, const char* ADraft) {
    // The context and the state are made anew inside the call, so a loaded form leaves nothing
    // behind for the next row that uses the same method.
    const auto load = [AMethod](const QString& AId) {
        return Reads<TRecord>([AMethod, AId] {
            TContext context;
            TLumoApplyStateContext state;
            (TLumoFormApplyNewManager().*AMethod)(AId, context, state);
        });
    };
    const QString kind = QString::fromUtf8(AKind);
    // Form puts "HC-" before the number, which turns "GF-20260106-3" into the id
    // "HC-GF-20260106-3" that the load operations take.
    Op(qPrintable(kind + QStringLiteral(" loaded")), load(Form(AFound)));
    // The draft exists only once its filing row has run, as "RR-card" filed earlier becomes
    // "HC-RR-card" here. These rows must therefore stay below the filing rows and depend on them.
    Row(qPrintable(kind + QStringLiteral(" draft loaded")), load(Form(ADraft)), "demo", 200);
    // A form that is not found is answered with status 200, so this row demands every key of the
    // record even when there is nothing to fill it with.
    Row(qPrintable(kind + QStringLiteral(" not found")), load(Form("XX-00000000-0")), "demo", 200);
    Row(qPrintable(kind + QStringLiteral(" of another user")), load(Form(AFound)), "norights", 299, "403");
}

// The domain sign-ins of one API (ASignIn with the domain account, read into TRecord) on a server
// that trusts the sign-on server's domain accounts, after its check of the sample token (which
// vouches for demo) or without one, and on one that does not trust them.
template <class TRecord, class F> void DomainRows(TLumoDevServer& AServer, const char* AName, F ASignIn) {
    // The lambdas below keep this pointer and run after the function has returned. That holds
    // because the server lives until cleanupTestCase.
    TLumoDevServer* server = &AServer;
    const auto call = [server, ASignIn](bool ATrusted, bool AChecked, const char* ADomain) {
        return Reads<TRecord>([server, ATrusted, AChecked, ADomain, ASignIn] {
            // The switch is thrown when the row runs, not when the table is built. Otherwise all
            // rows would see whichever setting was made last.
            server->SetDomainSignIn(ATrusted);
            // The guard also runs when the sign-in raises, as it does in the refused rows, so a
            // later row never inherits a server that trusts domain accounts.
            const auto untrust = qScopeGuard([server] { server->SetDomainSignIn(false); });
            if (AChecked)
                QCOMPARE(DevServerHttp::SignOnCheck(*server, QStringLiteral("sso-demo-token")), QStringLiteral("demo"));
            // Runs last, because its outcome depends on both the trust setting and the sign-on
            // check made just before.
            ASignIn(QString::fromLatin1(ADomain));
        });
    };
    const QString name = QString::fromUtf8(AName);
    // The user column is only who holds the session before the call. The account being signed in
    // is the one handed to the call.
    Row(AName, call(true, true, "demo"), "demo", 200);
    // The server trusts domain accounts here but no sign-on check precedes the call, and the
    // account is admin. The code 1005 tells this refusal from the 1004 of a server that does not
    // trust them at all.
    Row(qPrintable(name + QStringLiteral(" the sign-on did not vouch for")), call(true, false, "admin"), "demo", 299,
        "1005");
    Row(qPrintable(name + QStringLiteral(", not enabled")), call(false, true, "demo"), "demo", 299, "1004");
}

} // namespace

// Lets TCall be a column type of the test table. It stands outside the unnamed namespace because
// the macro specialises a Qt template and must be used at global scope.
Q_DECLARE_METATYPE(TCall)

class TestLumoDevReplyRecords : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerSession> FSession;
    // Each API has its own relay and so its own record of exchanges. The test joins the two, since
    // a row does not say which API its call uses.
    std::unique_ptr<TReplyRelay> FCurrentRelay;
    std::unique_ptr<TReplyRelay> FOlderRelay;
    QString FSignedIn; // who the session holds, empty when it must sign in again
    // The token of that sign-in. Comparing it with the session's token shows whether a call has
    // signed in or out in the meantime.
    QString FToken;

    // The session of AUser, signed in once and kept while the rows are his; every manager reaches
    // the server through the relays.
    void Become(const QString& AUser) {
        // The name alone is not enough: after a call that changed the session, the token differs
        // even though the same user is wanted, and a new sign-in is due.
        if (FSignedIn == AUser && TLumoSessionManager::Instance()->AccessToken() == FToken)
            return;
        FSession->SignIn(AUser);
        // Set after the sign-in, so that whatever address the sign-in left, the calls of the older
        // API go through the relay and are recorded.
        TLumoSessionManager::Instance()->SetLastServer(FOlderRelay->Url());
        // Dropping the manager here means the next call to Instance creates it after the new user
        // and the relay's address are in place.
        LumoUserManager::TLumoUserManager::ReleaseInstance();
        // Noted last, so a sign-in that raises does not leave the fixture believing the user is
        // signed in.
        FSignedIn = AUser;
        FToken = TLumoSessionManager::Instance()->AccessToken();
    }

private slots:
    void initTestCase() {
        // The server comes first because both relays are built on its ports.
        FSession = std::make_unique<TDevServerSession>();
        FCurrentRelay = std::make_unique<TReplyRelay>(FSession->Server().CurrentApiPort());
        FOlderRelay = std::make_unique<TReplyRelay>(FSession->Server().OlderApiPort());
        // The current API is reached through its relay, while the sign-on server is addressed
        // directly. Calls to the sign-on server are therefore not among the recorded exchanges.
        LumoServerEndpoints::SetTestPorts(FCurrentRelay->Port(), FSession->Server().SignOnPort());
    }
    void cleanupTestCase() {
        // Taken down in the opposite order: the manager that talks to the relays, then the relays
        // that talk to the server, then the server.
        LumoUserManager::TLumoUserManager::ReleaseInstance();
        FCurrentRelay.reset();
        FOlderRelay.reset();
        FSession.reset();
    }

    void replyReadsAsItsRecord_data() {
        // Calls are only built here and run later, one per row, against one shared server. Many
        // rows leave data behind, so moving a row can change what a later one finds.
        QTest::addColumn<TCall>("call");
        QTest::addColumn<QString>("user"); // signed in as; empty: a token the server never issued
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code"); // of the error object

        // Filing, as drafts under numbers of their own of the workflow types the frames send;
        // another user's number is refused, and so is a submitted form whose step names a user
        // without the step's role (a draft's approvers are checked when it is submitted).
        const auto card = [](const QString& ANumber, int ADepManager) {
            // The manager's id decides the whole shape of the form: 0 files a draft without a card
            // apply type or workflow type, and another value submits a personal card form to that
            // manager.
            return Reads<Older::TLumoCardApplyResponse>([ANumber, ADepManager] {
                TLumoCardApplyContext context;
                context.FormActionType = ADepManager ? fatSubmit : fatTempStore;
                context.FormNumber = ANumber;
                // The types are set only for the submitted form, whose step and approver the
                // server then checks.
                if (ADepManager) {
                    context.CardApplyType = catPersonCardApply;
                    context.WorkFlowType = wfPersonCardApply;
                }
                context.DepManagerId = ADepManager;
                context.CardList.append(CardLine(0));
                QString id;
                TLumoFormApplyNewManager().CardApply(context, id);
            });
        };
        // The number "RR-card" is used again by the draft row among the loads, so a change here
        // has to be made there too.
        Op("card form filed", card(QStringLiteral("RR-card"), 0));
        // The missing number is refused with 1100, the code this table expects for unusable input,
        // while 403 stands for something the user may not do.
        Row("card form without a number", card(QString(), 0), "demo", 299, "1100");
        // Uses the number of the draft just filed. The submission is refused, and the later load
        // row still expects to find that draft.
        Row("card form to a manager without the role", card(QStringLiteral("RR-card"), SampleUser::NoRights), "demo",
            299, "403");
        // The number is given without "HC-", since filing takes the form number and not the id.
        Row("card form under another user's number", card(QStringLiteral("GX-20260106-D"), 0), "demo", 299, "403");
        const auto product = [](const char* ANumber) {
            // This lambda always files a draft, so the only difference between its two rows is
            // whose number is used.
            return Reads<Older::TLumoProductOperaterApplyResponse>([ANumber] {
                TLumoProductOperaterApplyContext context;
                context.FormActionType = fatTempStore;
                context.FormNumber = QString::fromLatin1(ANumber);
                context.WorkFlowType = wfOperateProduct1Apply;
                context.CardList.append(CardLine(105003));
                TLumoFormApplyNewManager().ProductOperaterApply(context);
            });
        };
        Op("product form filed", product("RR-product"));
        Row("product form under another user's number", product("CP-20260106-D"), "demo", 299, "403");
        const auto returned = [](const char* ANumber) {
            // The same pattern for returns. This context calls its number FormNum where the card
            // and product contexts have FormNumber.
            return Reads<Older::TLumoReturnCardApplyResponse>([ANumber] {
                TLumoReturnCardApplyContext context;
                context.FormActionType = fatTempStore;
                context.FormNum = QString::fromLatin1(ANumber);
                context.WorkFlowType = wfReturnCardApply;
                context.CardList.append(CardLine(105001));
                TLumoFormApplyNewManager().ReturnCardApply(context);
            });
        };
        Op("return form filed", returned("RR-return"));
        Row("return form under another user's number", returned("TS-20260106-D"), "demo", 299, "403");
        const auto hand = [](const char* ANumber, int AHandler) {
            // The handler is the varying part, because the refusal depends on who is to receive
            // the card and not on the number.
            return Reads<Older::TLumoHandCardApplyResponse>([ANumber, AHandler] {
                TLumoHandCardApplyContext context;
                context.FormActionType = fatTempStore;
                context.FormNum = QString::fromLatin1(ANumber);
                context.WorkFlowType = wfHandCard1Apply;
                context.HandlerId = AHandler;
                context.CardList.append(CardLine(105001));
                TLumoFormApplyNewManager().HandCardApply(context);
            });
        };
        Op("hand-card form filed", hand("RR-hand", SampleUser::QianYi));
        // Refused although the form is only a draft, so the server checks the handler at storing
        // time, unlike the approvers of a draft.
        Row("hand-card form to oneself", hand("RR-hand", SampleUser::Demo), "demo", 299, "403");
        const auto lost = [](const char* ANumber, int ACeo) {
            // The leader's id picks the action and the workflow type together: 0 stores a draft of
            // wfLostCard1Apply, and another value submits wfLostCard2Apply, which carries that
            // leader.
            return Reads<Older::TLumoLostCardApplyResponse>([ANumber, ACeo] {
                TLumoLostCardApplyContext context;
                context.FormActionType = ACeo ? fatSubmit : fatTempStore;
                context.FormNumber = QString::fromLatin1(ANumber);
                context.WorkFlowType = ACeo ? wfLostCard2Apply : wfLostCard1Apply;
                context.CEOId = ACeo;
                TLumoLostCardApplyCardInfo card;
                card.CardId = 105002;
                card.DeviceNum = QStringLiteral("HX105002");
                context.CardList.append(card);
                // The manager's outcome is dropped here. The row judges LostCardApplySubmitted and
                // the other keys in the recorded reply instead.
                bool submitted = false;
                TLumoFormApplyNewManager().LostCardApply(context, submitted);
            });
        };
        Op("lost-card form filed", lost("RR-lost", 0));
        Row("lost-card form to a leader without the role", lost("RR-lost", SampleUser::NoRights), "demo", 299, "403");
        const auto account = [](const char* ANumber, int AManager) {
            // As with the card form, a manager of 0 means a draft, and another id submits the form
            // so that the manager's role is checked.
            return Reads<Older::TLumoAccountApplyResponse>([ANumber, AManager] {
                TLumoAccountApplyContext context;
                context.FormActionType = AManager ? fatSubmit : fatTempStore;
                context.FormNum = QString::fromLatin1(ANumber);
                context.WorkFlowType = wfAccountApply;
                context.DepartmentManagerId = AManager;
                QString id;
                TLumoFormApplyNewManager().AccountApply(context, id);
            });
        };
        Op("overseas account form filed", account("RR-account", 0));
        Row("overseas account form to a manager without the role", account("RR-account", SampleUser::NoRights), "demo",
            299, "403");
        const auto asset = [](const char* ANumber) {
            // Always a draft, so the refused row below can only fail because the number belongs to
            // another user's form.
            return Reads<Older::TLumoLocalAccountApplyResponse>([ANumber] {
                TLumoCustomerAssetApplyContext context;
                context.FormActionType = fatTempStore;
                context.FormNum = QString::fromLatin1(ANumber);
                context.WorkFlowType = wfCustomerAssetApply;
                QString id;
                TLumoFormApplyNewManager().CustomerAssetApply(context, id);
            });
        };
        Op("domestic account form filed", asset("RR-asset"));
        Row("domestic account form under another user's number", asset("GN-20260106-D"), "demo", 299, "403");
        const auto activity = [](const char* ANumber) {
            // The id the manager hands back is not compared. The later load row finds the draft by
            // its number instead.
            return Reads<Older::TLumoActivityApplyResponse>([ANumber] {
                TLumoActivityApplyContext context;
                context.FormActionType = fatTempStore;
                context.FormNum = QString::fromLatin1(ANumber);
                context.WorkFlowType = wfActivityApply;
                QString id;
                TLumoFormApplyNewManager().ActivityApply(context, id);
            });
        };
        Op("activity form filed", activity("RR-activity"));
        Row("activity form under another user's number", activity("HD-20260106-D"), "demo", 299, "403");
        const auto handOver = [](const char* ANumber, int AReceiver) {
            // The receiver varies, as the handler does for hand-card forms. RecieverId is the
            // member's spelling.
            return Reads<Older::TLumoAccountHandOverResponse>([ANumber, AReceiver] {
                TLumoAccountHandOverContext context;
                context.FormActionType = fatTempStore;
                context.FormNumber = QString::fromLatin1(ANumber);
                context.WorkFlowType = wfAccountHandOver;
                context.RecieverId = AReceiver;
                QString id;
                TLumoFormApplyNewManager().AccountHandOver(context, id);
            });
        };
        Op("account hand-over filed", handOver("RR-handover", SampleUser::QianYi));
        // The sender and the receiver are both demo. The server refuses this for a draft already,
        // with the same code as a missing right.
        Row("account hand-over to oneself", handOver("RR-handover", SampleUser::Demo), "demo", 299, "403");

        // Loading, by every kind; the drafts filed above come back with every key of their
        // kind's record as well.
        LoadRows<Older::TLumoGetCardApplyResponse, TLumoCardApplyContext>(
            "card form", &TLumoFormApplyNewManager::GetCardApply, "GF-20260106-3", "RR-card");
        // The record and the context are named because nothing passed in reveals them, while the
        // type of the method pointer is deduced. The last two arguments are the sample form and
        // the draft filed above.
        LoadRows<Older::TLumoGetProductOperaterApplyResponse, TLumoProductOperaterApplyContext>(
            "product form", &TLumoFormApplyNewManager::GetProductOperaterApply, "CP-20260106-2", "RR-product");
        LoadRows<Older::TLumoGetReturnCardApplyResponse, TLumoReturnCardApplyContext>(
            "return form", &TLumoFormApplyNewManager::GetReturnCardApply, "TS-20260106-2", "RR-return");
        LoadRows<Older::TLumoGetHandCardApplyResponse, TLumoHandCardApplyContext>(
            "hand-card form", &TLumoFormApplyNewManager::GetHandCardApply, "JJ-20260106-2", "RR-hand");
        LoadRows<Older::TLumoGetLostCardApplyResponse, TLumoLostCardApplyContext>(
            "lost-card form", &TLumoFormApplyNewManager::GetLostCardApply, "DS-20260106-2", "RR-lost");
        LoadRows<Older::TLumoGetAccountApplyResponse, TLumoAccountApplyContext>(
            "overseas account form", &TLumoFormApplyNewManager::GetAccountApply, "GW-20260106-2", "RR-account");
        // This kind checks both ends as well: a sample form filed by the server at start-up, and
        // "RR-handover" from the filing row above.
        LoadRows<Older::TLumoGetAccountHandOverResponse, TLumoAccountHandOverContext>(
            "account hand-over", &TLumoFormApplyNewManager::GetAccountHandOver, "ZH-20260106-2", "RR-handover");
        LoadRows<Older::TLumoGetCustomerAssetApplyResponse, TLumoCustomerAssetApplyContext>(
            "domestic account form", &TLumoFormApplyNewManager::GetCustomerAssetApply, "GN-20260106-2", "RR-asset");
        LoadRows<Older::TLumoGetActivityApplyResponse, TLumoActivityApplyContext>(
            "activity form", &TLumoFormApplyNewManager::GetActivityApply, "HD-20260106-2", "RR-activity");
        const auto distributed = [](const char* AId) {
            // Asks for the cards given out on a form. The form used is a completed one, since its
            // distribution step lies behind it.
            return Reads<Older::TLumoGetCardApplyApprovalResponse>([AId] {
                TLumoCardApplyCardsContext context;
                TLumoFormApplyNewManager().GetCardApplyApproval(Form(AId), context);
            });
        };
        Op("distributed cards", distributed("FZ-20260106-A"));
        Row("distributed cards of another user's form", distributed("FZ-20260106-A"), "norights", 299, "403");
        // This look-up takes the bare number and gives the id, so Form is not applied to the
        // argument.
        const auto applyId = [](const char* ANumber) {
            return Reads<Older::TLumoGetApplyIdBYFormNumberResponse>([ANumber] {
                QString id;
                TLumoFormApplyNewManager().GetApplyIdByFormNumber(atCardApply, QString::fromLatin1(ANumber), id);
            });
        };
        Op("form id by number", applyId("GF-20260106-3"));
        // An unknown number is no error for this look-up. The reply keeps status 200 and must
        // still carry each key of the record.
        Row("form id of an unknown number", applyId("XX-00000000-0"), "demo", 200);
        Op("withdrawal limit", Reads<Older::TLumoGetRevokeRoleApproverNumResponse>([] {
               int limit = 0;
               TLumoFormApplyNewManager().GetRevokeRoleApproverNum(wfBranchCardApply, limit);
           }));

        // The steps of the road: decided, refused with the reason, withdrawn.
        const auto decide = [](const char* AId, int AStep, TLumoActionType AAction) {
            // The manager puts the failure into its message instead of raising it, so the call
            // returns that message for the comparison at the end of the test.
            return Answers<Older::TLumoPostWorkFlowStatusResponse>([AId, AStep, AAction] {
                QString message;
                TLumoFormApplyNewManager().PostWorkFlowStatus(atCardApply, Form(AId), wfPersonCardApply, AStep,
                                                              QStringLiteral("驳回"), AAction, nullptr, message);
                return message;
            });
        };
        // Signed in as lisi to decide step 2. The decision is final for this form, so no other row
        // may count on it still waiting.
        Op("approval step", decide("GX-20260106-J", 2, atReject), "lisi");
        // The form is already completed, so the server says no inside a normal reply with status
        // 200. The row checks the keys of that reply and does not compare the message.
        Row("approval step already decided", decide("GX-20260106-A", 2, atAgree), "demo", 200);
        const auto revoke = [](const char* AId) {
            // Works like the approval step: the outcome is a returned text, not an exception.
            return Answers<Older::TLumoRevokeApplyFormResponse>([AId] {
                QString message;
                TLumoFormApplyNewManager().RevokeApplyForm(atCardApply, Form(AId), wfPersonCardApply, message);
                return message;
            });
        };
        // The first row withdraws the form for good. The refused row that follows names the same
        // form, which does no harm because it expects the token to be turned down.
        Op("withdrawal", revoke("GX-20260106-C"), "zhangsan");
        // Another user's form gives 200 here, where loading one gives 299. The refusal travels in
        // the reply's own fields.
        Row("withdrawal of another user's form", revoke("GX-20260106-2"), "demo", 200);
        Row("withdrawal of an unknown form", revoke("XX-00000000-0"), "demo", 200);
        const auto receive = [](const char* AId) {
            // A refusal raises here, unlike the approval step and the withdrawal.
            return Reads<Older::TLumoReceiveAccountHandOverResponse>(
                [AId] { TLumoFormApplyNewManager().ReceiveAccountHandOver(Form(AId)); });
        };
        Op("hand-over received", receive("ZH-20260106-3"), "qianyi");
        // The hand-over has been received by the time this row runs. The expected 403 is about who
        // asks, so the state of the form must not change the answer.
        Row("hand-over received by another user", receive("ZH-20260106-3"), "demo", 299, "403");
        // An unknown id is answered with 200, while a known one of another receiver is refused.
        Row("unknown hand-over received", receive("XX-00000000-0"), "qianyi", 200);
        const auto approveCards = [](const char* AId) {
            // Only the form id is set, and the list of cards stays empty. The three flags receive
            // the manager's reading of the outcome and are not compared.
            return Reads<Older::TLumaCardApplyApprovalResponse>([AId] {
                TLumoCardApplyCardsContext context;
                context.CardApplyId = Form(AId);
                bool others = false;
                bool conducted = false;
                bool revoked = false;
                TLumoFormApplyNewManager().CardApplyApproval(context, atCardApply, others, conducted, revoked);
            });
        };
        // Signed in as zhaoliu, since the server accepts the distribution from him and refuses
        // demo on the same form two rows below.
        Op("cards distributed", approveCards("FZ-20260106-2"), "zhaoliu");
        Row("cards distributed on a withdrawn form", approveCards("FZ-20260106-W"), "zhaoliu", 200);
        Row("cards distributed by another user", approveCards("FZ-20260106-2"), "demo", 299, "403");
        const auto returnStates = [](const char* AId) {
            // The new state goes along with the form id, because the right to set it is judged by
            // the form and not by the card alone.
            return Reads<Older::TLumoSetReturnCardApplyCardStateResponse>([AId] {
                TLumoCardInfo info;
                info.CardId = 105007;
                info.CardState = dstStopUse;
                TLumoFormApplyNewManager().SetReturnCardApplyCardState(Form(AId), {info});
            });
        };
        // Card 105007 is also the card that further rows use as one not belonging to demo.
        Op("return card states", returnStates("TS-20260106-2"), "sunqi");
        Row("return card states by another user", returnStates("TS-20260106-2"), "demo", 299, "403");

        // Form look-ups and statistics.
        Op("form details", Reads<Older::TLumoGetApplyFormDetailsResponseEx>([] {
               // The table names the fields the manager writes by name. A field the manager gains
               // later has to be added here too.
               auto table = Table({"code", "user_name", "department_name", "card_use", "card_devicenum", "card_type",
                                   "estimate_return_time", "apply_type", "apply_state", "customer_name", "license_type",
                                   "admin_name"});
               TLumoApplyFormInfo form;
               form.ApplyFormIds = Form("GF-20260106-3");
               TLumoFormApplyNewManager().GetApplyFormDetails({form}, *table);
           }));
        const auto workflow = [](const char* AId) {
            // The names and the next step come back beside the table. They are left unread because
            // the relay's copy of the reply is what the row judges.
            return Reads<Older::TLumoGetWorkFlowResponse>([AId] {
                auto table = Table({"num", "role_name", "user_id", "process_time", "user_name", "action_name", "remark",
                                    "node_flag", "action_result"});
                QString names;
                int next = 0;
                TLumoFormApplyNewManager().GetWorkFlowStatus(atCardApply, Form(AId), wfPersonCardApply, *table, names,
                                                             next);
            });
        };
        Op("workflow rows", workflow("GX-20260106-2"));
        Row("workflow rows of another user's form", workflow("GX-20260106-2"), "norights", 299, "403");
        Op("forms awaiting approval", Reads<Older::TLumoLoadUnApprovalResponse>([] {
               // The user id is read when the call runs, after Become has signed the row's user
               // in. Reading it while the table is built would give whoever was in the session
               // then.
               TLumoFormApplyNewManager().LoadUnApproval(TLumoSessionManager::Instance()->UserId());
           }));
        Op("card remark", Reads<Older::TLumoQueryCardApplyInfoResponse>([] {
               QString code;
               QString remark;
               TLumoFormApplyNewManager().QueryCardApplyInfo(QStringLiteral("HX105001"), code, remark);
           }));
        const auto cardApplications = [](const char* AFrom) {
            // The start day is passed as text, which makes it possible to send a day that does not
            // exist.
            return Reads<Older::TLumoQueryCardApplyStatisticsResponseEx>([AFrom] {
                auto table =
                    Table({"code", "apply_submit_time", "applior_name", "domain_name", "department",
                           "producer_approval_time", "card_apply_type", "card_use", "card_type", "card_count"});
                int count = 0;
                TLumoFormApplyNewManager().QueryCardApplyStatistics(QString::fromLatin1(AFrom),
                                                                    QStringLiteral("2026-12-31"), 1, 20, *table, count);
            });
        };
        Op("card application statistics", cardApplications("2026-01-01"));
        // Month 13 and day 45 do not exist, so the server has to refuse the day instead of
        // searching from some other one.
        Row("card application statistics from no day", cardApplications("2026-13-45"), "demo", 299, "1100");
        Op("customer products", Reads<Older::TLumoQueryCustomerProductResponse>([] {
               QList<TLumoProductInfo> products;
               TLumoFormApplyNewManager().QueryCustomerProduct(Form("GN-20260106-A"), QStringLiteral("EG-003-A1"),
                                                               products);
           }));
        const auto search = [] {
            // The same call serves a user with the right and one without. The code 403 shows that
            // the query as a whole is refused, not answered with an empty list.
            return Reads<Current::TLumoSearchApplyDataResponse>([] {
                auto table = Table({"code", "topic", "apply_submit_time", "applior_name", "apply_state_id",
                                    "department", "id", "apply_child_type", "apply_type"});
                TLumoApplyFormQueryContextEx filter;
                filter.ApplyType = -1;
                filter.ApplyState = -1;
                int count = 0;
                TLumoDataQueryManagerNew().SearchApplyData(filter, 1, 20, *table, count);
            });
        };
        Op("form query", search());
        Row("form query without the right", search(), "norights", 299, "403");

        // Customers and products of the current API.
        const auto newCustomer = [](const char* AName) {
            // The name is read as UTF-8 because the successful row passes Chinese text through
            // this parameter.
            return Reads<Current::TLumoCreateCustomerResponse>([AName] {
                TLumoCustomerInfo customer;
                customer.CustomerName = QString::fromUtf8(AName);
                customer.CustomerType = QStringLiteral("company");
                TLumoDataQueryManagerNew().CreateCustomer(SampleUser::Demo, raDomestic, customer);
            });
        };
        Op("customer created", newCustomer("回复测试客户"));
        // A single blank, so a check for an empty text alone would not be enough on the server.
        Row("customer without a name", newCustomer(" "), "demo", 299, "1100");
        const auto newMember = [](const char* ACustomer, const char* AEmail) {
            // The customer's id varies while the rest stays the same, so the refused row can fail
            // only for the unknown customer.
            return Reads<Current::TLumoCreateMemberResponse>([ACustomer, AEmail] {
                TLumoMemberInfo member;
                member.MemberEmail = QString::fromLatin1(AEmail);
                TLumoDataQueryManagerNew().CreateAdmin(SampleUser::Demo, ltGlobalCustomer,
                                                       QString::fromLatin1(ACustomer), raForeign, member);
            });
        };
        Op("member created", newMember("CU-005", "admin@lanhai.example.com"));
        // Here an unknown id is an error with 1100, unlike the look-ups above that answer 200 for
        // something unknown.
        Row("member of an unknown customer", newMember("CU-999", "admin@nobody.example.com"), "demo", 299, "1100");
        const auto bind = [](const char* ACustomer) {
            // The enterprise is bound by the customer's id and name together. Only the id changes
            // between the two rows.
            return Reads<Current::TLumoBindCustomerEnterpriseResponse>([ACustomer] {
                TLumoCustomerInfo customer;
                customer.CustomerID = QString::fromLatin1(ACustomer);
                customer.CustomerName = QStringLiteral("蓝海软件");
                TLumoDataQueryManagerNew().BindCustomerEnterprise(SampleUser::Demo, raDomestic, customer);
            });
        };
        Op("enterprise bound", bind("CU-005"));
        Row("enterprise of an unknown customer", bind("CU-999"), "demo", 299, "1100");
        Op("customers", Reads<Current::TLumoQueryCustomerResponse>([] {
               QList<TLumoCustomerInfo> customers;
               TLumoDataQueryManagerNew().QueryCustomerInfoByName(QStringLiteral("星"), ltGlobalCustomer, false,
                                                                  customers);
           }));
        Op("cost attributions", Reads<Current::TLumoGetCostAttributionResponse>([] {
               QList<TLumoCostAttributionInfo> list;
               TLumoDataQueryManagerNew().GetCostAttributionList(list);
           }));
        Op("products with features", Reads<Current::TLumoGetProductListWithFeatureResponse>([] {
               QList<TLumoProductInfo> products;
               TLumoDataQueryManagerNew().GetProductListWithFeature(products);
           }));
        Op("products of a card type", Reads<Current::TLumoQueryProductResponse>([] {
               // The list goes both ways: the entry put in says which product is asked for, and
               // the manager gets the same list to fill.
               TLumoProductInfo typed;
               typed.ProductType = ptApp;
               typed.ProductId = 101;
               QList<TLumoProductInfo> products{typed};
               TLumoDataQueryManagerNew().QueryProduct(gdtLocal, products);
           }));

        // Cards of the older API.
        const auto stock = [](const char* ACondition) {
            // The condition is passed on as text, so the row can send one the server cannot
            // accept.
            return Reads<Older::TLumoQueryCardStocksResponse>([ACondition] {
                platform::TMemTableEh table;
                int count = 0;
                TLumoDataQueryManager().QueryCardStocks(QString::fromLatin1(ACondition), {}, {}, 1, 20, table, count);
            });
        };
        // The blanks around the condition are part of the case: the server must accept a condition
        // padded with them.
        Op("stock cards", stock(" card_use = 1 "));
        // The doubled equals sign breaks the condition, and the server must answer with 1100 and
        // not with an empty table.
        Row("stock cards under a refused condition", stock("card_use = = 1"), "demo", 299, "1100");
        const auto owned = [](int AUserId, const char* ACondition) {
            // The owner and the condition vary separately, so one call covers a broken condition
            // for oneself and a proper request for another user.
            return Reads<Older::TLumoQueryCardsByOwnerUserIdResponse>([AUserId, ACondition] {
                platform::TMemTableEh table;
                int count = 0;
                TLumoDataQueryManager().QueryCardsByOwnerUserId(false, AUserId, QString::fromLatin1(ACondition), {}, {},
                                                                {}, true, 1, 20, table, count);
            });
        };
        Op("own cards", owned(SampleUser::Demo, ""));
        Row("own cards under a refused condition", owned(SampleUser::Demo, "card_type = = 1"), "demo", 299, "1100");
        // The condition is empty, so the 403 can only come from asking for the cards of lisi.
        Row("another user's cards", owned(SampleUser::LiSi, ""), "demo", 299, "403");
        const auto check = [](int AUserId) {
            // The three numbers are the ones the raw-HTTP table sends for the same operation, here
            // passed as a list that the manager puts into its request itself.
            return Reads<Older::TLumoCheckDeviceStateResponse>([AUserId] {
                QList<TLumoCardInfo> cards;
                QList<TLumoDataCheckResultInfo> checks;
                TLumoDataQueryManager().CheckDeviceState(
                    false, AUserId, {QStringLiteral("HX105001"), QStringLiteral("999"), QStringLiteral("HX105004")}, {},
                    cards, checks);
            });
        };
        Op("device check", check(SampleUser::Demo));
        Row("device check for another user", check(SampleUser::LiSi), "demo", 299, "403");
        const auto cardState = [](int ACardId) {
            // The acting user is taken from the session while the call runs. The rows therefore
            // differ only in the card and in who is signed in.
            return Reads<Older::TLumaChangeCardStateResponse>([ACardId] {
                TLumoDataQueryManager().ChangeCardState(ACardId, dstUse, TLumoSessionManager::Instance()->UserId());
            });
        };
        Op("card state changed", cardState(105002));
        // Card 99 is unknown, which is answered with 200. The next row names a card that exists
        // but belongs to somebody else, and that is refused.
        Row("unknown card state changed", cardState(99), "demo", 200);
        Row("another user's card state changed", cardState(105007), "demo", 299, "403");
        const auto cardRegion = [](int ACardId) {
            return Reads<Older::TLumaChangeCardCountryResponse>([ACardId] {
                TLumoDataQueryManager().ChangeCardCountry(ACardId, 1, TLumoSessionManager::Instance()->UserId());
            });
        };
        Op("card region changed", cardRegion(105002));
        Row("another user's card region changed", cardRegion(105007), "demo", 299, "403");
        // The ids form one text separated by commas. State and region are sent together, and the
        // two flags at the end are the same for each row.
        const auto batch = [](const char* AIds) {
            return Reads<Older::TLumaBatchChangeCardInfoResponse>([AIds] {
                TLumoDataQueryManager().BatchChangeCardInfo(QString::fromLatin1(AIds), 1, dstUse,
                                                            TLumoSessionManager::Instance()->UserId(), true, false);
            });
        };
        Op("cards changed in a batch", batch("105001,105002"));
        // One unknown id among known ones does not make the batch an error, in line with the
        // single change of an unknown card.
        Row("a batch naming an unknown card", batch("105001,99"), "demo", 200);
        // One card of another user is enough for the server to refuse the batch with 403, even
        // though 105001 is demo's own.
        Row("a batch naming another user's card", batch("105001,105007"), "demo", 299, "403");
        Op("deleted card records", Reads<Older::TLumoQueryDeletedCardResponse>([] {
               QList<TLumoDeletedCardsProductsContext> records;
               TLumoDataQueryManager().QueryDeletedCard(100201, records);
           }));
        Op("card products by id", Reads<Older::TLumoGetCardProductsResponse>([] {
               QList<TLumoProductInfo> products;
               TLumoDataQueryManager().GetCardProducts(105001, products);
           }));
        Op("card inventory", Reads<Older::TLumoQueryCardInventoryResponse>([] {
               QList<TLumoCardDataFormInfo> data;
               TLumoDataQueryManager().QueryCardInventory(1, data);
           }));
        const auto statistics = [](platform::TDateTime AMonth) {
            // The month is captured by value as a date-time, so an unset one can be passed as well
            // as a real one.
            return Reads<Older::TLumoQueryCardStatisticsResponse>([AMonth] {
                QList<TLumoCardDataFormInfo> data;
                TLumoDataQueryManager().QueryCardStatistics(1, AMonth, data);
            });
        };
        // The date is taken when the table is built and not when the row runs. Either serves,
        // since the row checks the form of the reply and not the figures.
        Op("card statistics", statistics(platform::TDateTime::FromQDateTime(QDateTime::currentDateTime())));
        // A default-constructed date-time names no month, and the server answers it as unusable
        // input.
        Row("card statistics of no month", statistics(platform::TDateTime()), "demo", 299, "1100");
        const auto productSet = [](const char* ACondition) {
            // An empty condition means no filter and is accepted. The refused row differs from it
            // in the condition alone.
            return Reads<Older::TLumoGetProductDataSetResponse>([ACondition] {
                platform::TMemTableEh table;
                int count = 0;
                TLumoDataQueryManager().GetProductDataSet(QStringLiteral("0"), QString::fromLatin1(ACondition), pptAll,
                                                          1, 20, table, count);
            });
        };
        Op("products", productSet(""));
        Row("products under a refused condition", productSet("product_name = = 1"), "demo", 299, "1100");
        const auto cardProducts = [](const char* AMatch) {
            return Reads<Older::TLumoGetProductListResponse>([AMatch] {
                QList<TLumoProductInfo> products;
                TLumoDataQueryManager().GetProductList(pmDeviceNum, QString::fromLatin1(AMatch), products);
            });
        };
        Op("card products", cardProducts("HX105003"));
        // A device number the server does not know is no error: the status stays 200 and the
        // record must be complete.
        Row("products of an unknown card", cardProducts("HX999999"), "demo", 200);
        Op("package details", Reads<Older::TLumoGetProductPackageDetailResponse>([] {
               QList<TLumoProductInfo> products;
               TLumoDataQueryManager().GetProductpackageDetails(QStringLiteral("G900"), products);
           }));
        // The signed-in row expects a file. The row with the foreign token gets an error object
        // instead, which is checked for its code although the manager does not raise it.
        Op("product template", Template(ttProdcutImportTemplate));
        Op("return template", Template(ttReturnCardTemplate));
        Op("form number", Reads<Older::TLumoGetSequenceNumResponse>([] {
               QString number;
               platform::TDateTime time;
               TLumoDataQueryManager().GetSequenceNum(number, time);
           }));
        Op("regions", Reads<Older::TLumoGetCountyInfoResponse>([] {
               QList<TLumoCountryInfo> regions;
               TLumoDataQueryManager().GetCountyInfo(regions);
           }));

        // Customers and accounts of the older API.
        Op("asset numbers created", Reads<Older::TLumoCreateAssetNumResponse>([] {
               QStringList numbers;
               TLumoDataQueryManager().CreateAssetNumber(1, numbers);
           }));
        // The enterprise is one of the server's samples, so this row does not depend on the
        // numbers created by the row before it.
        Op("asset numbers of an enterprise", Reads<Older::TLumoQueryAssetNumResponse>([] {
               QStringList numbers;
               TLumoDataQueryManager().QueryAssetNumber(QStringLiteral("EG-003"), numbers);
           }));
        Op("account products", Reads<Older::TLumoGetAccountProductsResponse>([] {
               QList<TLumoProductInfo> products;
               TLumoDataQueryManager().GetAccountProducts(QStringLiteral("CU-001"), ltGlobalPersonal, products);
           }));
        const auto accounts = [](int AUserId, const char* AReceiveTime) {
            // ReceiveTime is filled with condition text, which gives the refused row its way to
            // pass a broken condition through the manager.
            return Reads<Older::TLumoGetAuthAccountsResponse>([AUserId, AReceiveTime] {
                platform::TMemTableEh table;
                TLumoAuthAccount filter;
                filter.LicenseType = -1;
                filter.StateType = -1;
                filter.ReceiveTime = QString::fromLatin1(AReceiveTime);
                int count = 0;
                TLumoDataQueryManager().GetAuthAccounts(AUserId, filter, 1, 20, false, count, table);
            });
        };
        Op("accounts", accounts(SampleUser::Demo, ""));
        Row("accounts under a refused condition", accounts(SampleUser::Demo, "receive_time = = 1"), "demo", 299,
            "1100");
        // The filter is empty as in the successful row, so the refusal rests on the user asked
        // for.
        Row("another user's accounts", accounts(SampleUser::LiSi, ""), "demo", 299, "403");
        // A name different from the one the current API's row creates, because both customers end
        // up on the same server.
        Op("customer created by the older API", Reads<Older::TLumoCreateCustomerResponse>([] {
               TLumoCustomerInfo customer;
               customer.CustomerName = QStringLiteral("旧接口客户");
               customer.CustomerType = QStringLiteral("company");
               TLumoDataQueryManager().CreateCustomer(SampleUser::Demo, raDomestic, customer);
           }));
        // The same customer as in the current API's row but with another e-mail address, so the
        // two members do not coincide.
        Op("member created by the older API", Reads<Older::TLumoCreateMemberResponse>([] {
               TLumoMemberInfo member;
               member.MemberEmail = QStringLiteral("old@lanhai.example.com");
               TLumoDataQueryManager().CreateAdmin(SampleUser::Demo, ltGlobalCustomer, QStringLiteral("CU-005"),
                                                   raForeign, member);
           }));
        // Judged by the older API's own record, which is a separate type from the current one even
        // though the operation is the same.
        Op("enterprise bound by the older API", Reads<Older::TLumoBindCustomerEnterpriseResponse>([] {
               TLumoCustomerInfo customer;
               customer.CustomerID = QStringLiteral("CU-001");
               customer.CustomerName = QStringLiteral("星河科技");
               TLumoDataQueryManager().BindCustomerEnterprise(SampleUser::Demo, raDomestic, customer);
           }));
        Op("customers by the older manager", Reads<Older::TLumoQueryCustomerResponse>([] {
               QList<TLumoCustomerInfo> customers;
               TLumoDataQueryManager().QueryCustomerInfoByName(QStringLiteral("星"), ltGlobalCustomer, customers);
           }));
        Op("account search", Reads<Older::TLumoSearchAccountInfoResponse>([] {
               QList<TLumoAccountInfo> found;
               TLumoDataQueryManager().SearchAccountInfo(SampleUser::Demo, 0, {}, found);
           }));
        // Takes the id of a completed activity form from the samples, with the "HC-" prefix that
        // Form adds.
        Op("activity created", Reads<Older::TLumoCreateActivityResponse>(
                                   [] { TLumoDataQueryManager().CreateActivity(Form("HD-20260106-A")); }));

        // Administration.
        Op("roles", Reads<Older::TLumoGetRoleInfoResponse>([] {
               QList<TLumoNameIdInfo> roles;
               TLumoDataQueryManager().GetRoleInfo(roles);
           }));
        Op("departments", Reads<Older::TLumoGetSonListResponse>([] {
               QList<TLumoNameIdInfo> sons;
               TLumoDataQueryManager().GetSonList(1, 0, sons);
           }));
        const auto roles = [](int ARole) {
            // The role is granted to qianyi and not to the user who is signed in, so the right to
            // grant is what the rows compare.
            return Reads<Older::TLumoOperateUserRoleResponse>([ARole] {
                TLumoUserRoleInfo role;
                role.UserId = SampleUser::QianYi;
                role.RoleId = ARole;
                TLumoDataQueryManager().OperateUserRole(operationAdd, {role});
            });
        };
        Op("role granted", roles(urBranchUser), "admin");
        // No role 40 is known to the server, and it answers with 200. Only the missing right in
        // the next row is an error.
        Row("unknown role granted", roles(40), "admin", 200);
        Row("role granted without the right", roles(urBranchUser), "norights", 299, "403");
        const auto regions = [] {
            // The region is granted to the same user as the role, and the rows again differ only
            // in who is signed in.
            return Reads<Older::TLumoOperateUserCountryResponse>([] {
                TLumoUserCountryInfo region;
                region.UserId = SampleUser::QianYi;
                region.CountryId = 1;
                TLumoDataQueryManager().OperateUserCountry(operationAdd, {region});
            });
        };
        Op("region granted", regions(), "admin");
        Row("region granted without the right", regions(), "norights", 299, "403");
        const auto userRegions = [](bool AIsCountry, const char* ACondition) {
            // The flag selects between two lists that share one record type, which is why both
            // successful rows are judged by the same schema.
            return Reads<Older::TLumoGetUserCountryDataSetResponse>([AIsCountry, ACondition] {
                platform::TMemTableEh table;
                int count = 0;
                TLumoDataQueryManager().GetUserCountryDataSet(AIsCountry, count, table, QString::fromLatin1(ACondition),
                                                              {}, 1, 20);
            });
        };
        Op("users' regions", userRegions(false, ""));
        Op("regions to grant", userRegions(true, ""));
        Row("users' regions under a refused condition", userRegions(false, "user_name = = 1"), "demo", 299, "1100");
        const auto assists = [](int AUserId) {
            // The list carries the question in and the assistants out. Only the user id is set,
            // since the operation is a plain look-up.
            return Reads<Older::TLumoHandleUserAssistsResponse>([AUserId] {
                TLumoUserAssistsInfo assist;
                assist.UserId = AUserId;
                QList<TLumoUserAssistsInfo> list{assist};
                TLumoDataQueryManager().HandleUserAssists(astGet, list);
            });
        };
        // Stands before the look-up so that demo has an assistant when the list is read. An empty
        // list would pass without any of its item's keys being checked.
        Op("assistant added", Reads<Older::TLumoHandleUserAssistsResponse>([] {
               TLumoUserAssistsInfo assist;
               assist.FunctionType = fntApplyInform;
               assist.UserId = SampleUser::Demo;
               assist.AssistUserId = SampleUser::LiSi;
               assist.AssistUserName = QStringLiteral("lisi");
               QList<TLumoUserAssistsInfo> list{assist};
               TLumoDataQueryManager().HandleUserAssists(astInsert, list);
           }));
        Op("assistants", assists(SampleUser::Demo));
        // The list asked for is demo's, while the session belongs to norights.
        Row("another user's assistants", assists(SampleUser::Demo), "norights", 299, "403");
        Op("assistant check", Reads<Older::TLumoIsABeSetAssistByBResponse>([] {
               TLumoDataQueryManager().IsABeSetAssistByB(SampleUser::Demo, SampleUser::LiSi, fntApplyProxy);
           }));

        // Users and sign-in of the older API.
        const auto userById = [](int AUserId) {
            // Instance is called inside the lambda because Become releases the manager between
            // users. A pointer kept from the time the table is built would outlive it.
            return Reads<Older::TLumoSearchUserInformationResponse>([AUserId] {
                QList<TLumoUserInfo> users;
                LumoUserManager::TLumoUserManager::Instance()->SearchUserInformation(guiID, QString::number(AUserId),
                                                                                     users);
            });
        };
        Op("user by id", userById(SampleUser::Demo));
        Row("user of an unknown id", userById(999), "demo", 200);
        const auto usersByRole = [](const char* ACondition) {
            // The role is fixed and only the condition varies, so the refused row fails for its
            // condition.
            return Reads<Older::TLumoGetUserDataSetByRoleResponse>([ACondition] {
                platform::TMemTableEh table;
                int count = 0;
                LumoUserManager::TLumoUserManager::Instance()->GetUserDataSetByRole(
                    TLumoUserRoleTypeSet{urDepartmentManager}, QString::fromLatin1(ACondition), table, 1, 20, count);
            });
        };
        Op("users by role", usersByRole(""));
        Row("users by role under a refused condition", usersByRole("user_name = = 1"), "demo", 299, "1100");
        const auto password = [](int AUserId, const char* APassword) {
            return Reads<Older::TLumoChangeUserPasswordResponse>([AUserId, APassword] {
                LumoUserManager::TLumoUserManager::Instance()->ChangeUserPassword(AUserId,
                                                                                  QString::fromLatin1(APassword));
            });
        };
        // The new password equals the old one on purpose: the sign-in rows further down still use
        // "demo123".
        Op("password changed", password(SampleUser::Demo, "demo123"));
        // An empty password is answered with 200. The later sign-ins with "demo123" expect
        // success, so the table also relies on this call leaving the password as it was.
        Row("password changed to nothing", password(SampleUser::Demo, ""), "demo", 200);
        Row("another user's password changed", password(SampleUser::LiSi, "demo123"), "demo", 299, "403");
        Op("settings loaded", Reads<Older::TLumoLoadUserConfigResponse>(
                                  [] { LumoUserManager::TLumoUserManager::Instance()->LoadUserConfig(); }));
        Op("settings saved", Reads<Older::TLumoSaveUserConfigResponse>(
                                 [] { LumoUserManager::TLumoUserManager::Instance()->SaveUserConfig(); }));
        const auto olderLogin = [](const char* AUser, const char* APassword) {
            // Sign-ins are listed with Row and not with Op, because they need no token and have no
            // refusal for a foreign one.
            return Reads<Older::TLumoLoginResponse>([AUser, APassword] {
                LumoUserManager::TLumoUserManager::Instance()->Login(QString::fromLatin1(AUser),
                                                                     QString::fromLatin1(APassword));
            });
        };
        // A successful sign-in replaces the session's token. The test notices this and makes the
        // next row sign in afresh.
        Row("older sign-in", olderLogin("demo", "demo123"), "demo", 200);
        // Without a department the server must still send every key of the record, with a text and
        // not null where a text belongs.
        Row("older sign-in of a user with no department of record", olderLogin("norights", "demo123"), "demo", 200);
        // The wrong password has its own code, 1001, apart from the 401 of a token that is not
        // accepted.
        Row("older sign-in with a wrong password", olderLogin("demo", "wrong"), "demo", 299, "1001");
        DomainRows<Older::TLumoLoginResponse>(
            FSession->Server(), "older sign-in by domain",
            [](const QString& ADomain) { LumoUserManager::TLumoUserManager::Instance()->LoginByUserDomain(ADomain); });
        const auto olderSession = [](const char* ASession) {
            // The session id is passed in as text, so an expired one can be tried with the same
            // call.
            return Reads<Older::TLumoLoginBySessionIdResponse>([ASession] {
                LumoUserManager::TLumoUserManager::Instance()->LoginBySessionId(QString::fromLatin1(ASession));
            });
        };
        Row("older sign-in by session", olderSession("mail-1001"), "demo", 200);
        Row("older sign-in by an expired session", olderSession("mail-0000"), "demo", 299, "1003");
        const auto olderToken = [](const char* AToken) {
            return Reads<Older::TLumoLoginByPlatFormTokenResponse>([AToken] {
                QString domain;
                LumoUserManager::TLumoUserManager::Instance()->LoginByUserToken(QString::fromLatin1(AToken), domain);
            });
        };
        Row("older sign-in by user token", olderToken("sso-demo-token"), "demo", 200);
        // Unlike a wrong password or an expired session, an unknown user token is answered with
        // status 200, so the complete record is expected.
        Row("older sign-in by an unknown user token", olderToken("sso-nobody"), "demo", 200);
        // The manager signs out locally even when the server refuses, so the second row has no
        // exception to look for. The test then restores the real token, which the server never saw
        // in that row.
        Op("signed out",
           Quiet<Older::TLumoLogoutResponse>([] { LumoUserManager::TLumoUserManager::Instance()->Logout(); }));

        // Sign-in of the current API.
        const auto login = [](const char* AUser, const char* APassword) {
            // The class has the same name as the older manager but lives in LumoUserManagerNew,
            // and its reply is read into the current API's record.
            return Reads<Current::TLumoLoginResponse>([AUser, APassword] {
                LumoUserManagerNew::TLumoUserManager::Instance()->Login(QString::fromLatin1(AUser),
                                                                        QString::fromLatin1(APassword));
            });
        };
        Row("sign-in", login("demo", "demo123"), "demo", 200);
        Row("sign-in of a user with no department of record", login("norights", "demo123"), "demo", 200);
        // The same code as in the older API, so a client can treat both sign-ins alike.
        Row("sign-in with a wrong password", login("demo", "wrong"), "demo", 299, "1001");
        const auto session = [](const char* ASession) {
            return Reads<Current::TLumoLoginBySessionIdResponse>([ASession] {
                LumoUserManagerNew::TLumoUserManager::Instance()->LoginBySessionId(QString::fromLatin1(ASession));
            });
        };
        Row("sign-in by session", session("mail-1004"), "demo", 200);
        Row("sign-in by an expired session", session("mail-0000"), "demo", 299, "1003");
        // The three domain cases run again for the current API. The error comes as plain JSON if
        // the call is a POST, which the test works out from the recorded exchange.
        DomainRows<Current::TLumoLoginResponse>(FSession->Server(), "domain sign-in", [](const QString& ADomain) {
            LumoUserManagerNew::TLumoUserManager::Instance()->LoginEx(ADomain);
        });
        // Verifying needs a signed-in session, hence Op, which adds the row with a token the
        // server never issued.
        Op("session verified",
           Reads<Current::TLumoLoginResponse>([] { LumoUserManagerNew::TLumoUserManager::Instance()->VerifyUser(); }));

        // The mailbox.
        Op("mails", Reads<Current::TLumoGetMailInfomationResponse>([] {
               // Signed in as lisi, and the user id is taken from the session when the call runs,
               // so the mailbox asked for is the signed-in user's own.
               auto table = Table({"topic", "code", "readed", "create_time", "apply_type_id", "apply_id",
                                   "workflow_num", "id", "apply_state_id", "next_approval_names", "applior_name",
                                   "process_state", "workflow_type", "apply_child_type"});
               TLumoMailInfoSearchConditionInfo any; // of every kind and state
               any.ApplyType = -1;
               any.ApplyState = -1;
               int count = 0;
               int unapproved = 0;
               TLumoMailBoxManagerNew().GetMailInformation(TLumoSessionManager::Instance()->UserId(), mtInBox, 1, 20,
                                                           any, *table, count, unapproved);
           }),
           "lisi");
        const auto read = [](int AMailId) {
            return Reads<Current::TLumoSetMailReadedResponse>(
                [AMailId] { TLumoMailBoxManagerNew().SetMailReadedState(AMailId); });
        };
        Op("mail read", read(1));
        // Mail -1 cannot exist. The server answers 200, and the row checks the reply for its keys
        // alone.
        Row("no mail read", read(-1), "demo", 200);
        // Deletes the mail with id 1, which the row above has marked as read, so it must stay
        // below that row.
        Op("mails deleted", Reads<Current::TLumoDeleteMailByIdsResponse>([] {
               TLumoMailBoxManagerNew().DeleteMailByIds({QStringLiteral("1")}, mtNotificationBox);
           }));
    }
    void replyReadsAsItsRecord() {
        QFETCH(TCall, call);
        QFETCH(QString, user);
        QFETCH(int, status);
        QFETCH(QString, code);
        // A row for a foreign token signs demo in properly first. The session is then complete
        // apart from the token, and there is a real token to return to.
        Become(user.isEmpty() ? QStringLiteral("demo") : user);
        if (user.isEmpty())
            TLumoSessionManager::Instance()->SetAccessToken(kForeignToken);
        // Cleared after Become, whose own traffic must not be counted as part of the row's call.
        FCurrentRelay->Clear();
        FOlderRelay->Clear();
        QString told;
        // The exception is kept and judged later, because the recorded reply has to be checked
        // first for both outcomes.
        std::optional<ELumoException> raised;
        try {
            told = call.Run();
        } catch (const ELumoException& e) {
            // ELumoException is the managers' own way of telling a failure and may be what the row
            // expects. Any other standard exception fails the row at once.
            raised = e;
        } catch (const std::exception& e) {
            // This leaves the function without restoring the token. The next row still starts
            // clean, as Become sees that the tokens differ and signs in again.
            QFAIL(qPrintable(QStringLiteral("the manager raised %1").arg(QString::fromUtf8(e.what()))));
        }
        // Restored before the checks, since a failing check returns immediately and would leave
        // the foreign token in the session.
        if (user.isEmpty())
            TLumoSessionManager::Instance()->SetAccessToken(FToken);

        const QList<TReplyRelay::TExchange> exchanges = FCurrentRelay->Exchanges() + FOlderRelay->Exchanges();
        // Exactly one request must have gone out. With none, the manager answered without asking
        // the server; with more, it would be unclear which reply belongs to the row.
        QCOMPARE(exchanges.size(), 1);
        const TReplyRelay::TExchange& reply = exchanges.first();
        // Method, path and the start of the body go into the message, because a wrong status is
        // best explained by what the server said.
        QVERIFY2(reply.Status == status,
                 qPrintable(QStringLiteral("%1 %2: status %3, %4")
                                .arg(QString::fromLatin1(reply.Method), QString::fromLatin1(reply.Path))
                                .arg(reply.Status)
                                .arg(QString::fromUtf8(reply.Body.left(300)))));
        if (status == 200 && !call.Record) { // a file, saved as it comes
            // ZIP packages begin with the letters PK, which is enough to tell a file from an error
            // object or a text.
            QVERIFY(reply.Body.startsWith("PK"));
            return;
        }
        // The body form: an error after a current-API POST is plain JSON, everything else
        // transport text.
        const bool plain = status == 299 && CurrentApi(reply.Path) && reply.Method == "POST";
        // The client's own test for transport text must agree with the expected form in both
        // directions: true for transport text and false for plain JSON.
        QCOMPARE(TLumoDataUtils::IsDataObjectText(reply.Body), !plain);
        // Parsing without exceptions turns damaged text into a discarded value, which the object
        // check below reports along with the start of the reply.
        const json read = plain ? json::parse(reply.Body.toStdString(), nullptr, false)
                                : json::parse(QByteArray::fromBase64(reply.Body).toStdString(), nullptr, false);
        QVERIFY2(read.is_object(), reply.Body.left(200).constData());
        // A reply with 200 is judged by the call's record, which exists because file replies have
        // returned above. An error is judged by the common error record, whatever the operation.
        const std::unique_ptr<TLumoWireObject> record = status == 200 ? call.Record()
                                                                      : std::make_unique<TLumoBaseException>();
        const QStringList faults = RecordFaults(read, *record, QStringLiteral("reply"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        if (status == 200) {
            // The reply can be complete and the manager may still have raised while reading it, so
            // a success must also be free of exceptions. The choice in the message keeps an empty
            // optional from being read.
            QVERIFY2(!raised, raised ? qPrintable(raised->Message()) : "");
            // A sign-in or sign-out changed the session: the next row signs in again.
            if (TLumoSessionManager::Instance()->AccessToken() != FToken)
                FSignedIn.clear();
            return;
        }
        // The error reads back as the server's code and message: after a POST as the message with
        // the code, after a GET as the formatted text.
        const QString serverCode = QString::fromStdString(read.value("code", std::string()));
        const QString message = QString::fromStdString(read.value("message", std::string()));
        // Compares the code the server sent with the row's, before looking at how the manager
        // passes it on. A difference below is then the client's reading and not the server's
        // reply.
        QCOMPARE(serverCode, code);
        // Nothing reaches the caller of such a call, so the checked reply is all there is to
        // judge.
        if (call.Tells == tlQuiet)
            return;
        if (call.Tells == tlAnswers) {
            // The returned text has to equal the server's message exactly. No exception is asked
            // for, since this manager answers in its outcome.
            QCOMPARE(told, message);
            return;
        }
        // Guards the reads of the optional below and catches a manager that swallows an error it
        // should raise.
        QVERIFY2(raised, "the manager raised nothing");
        if (reply.Method == "POST") {
            QCOMPARE(raised->Message(), message);
            QCOMPARE(raised->ExceptCode(), code);
        } else {
            // Passing both values in one arg call fills the two places in a single pass, so a
            // percent sign followed by a digit inside the message would not be replaced.
            QCOMPARE(raised->Message(), QStringLiteral("错误代码：%1, 错误消息：%2").arg(code, message));
            QCOMPARE(raised->ExceptCode(), QString());
        }
    }
};

QTEST_MAIN(TestLumoDevReplyRecords)
#include "tst_LumoDevReplyRecords.moc"
