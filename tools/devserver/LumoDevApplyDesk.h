#pragma once

#include "tools/devserver/LumoDevFormStore.h"
#include "tools/devserver/LumoDevForms.h"
#include "tools/devserver/LumoDevStore.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

// The application road of the development server: form numbers, cards of a holder, users by
// role, and the forms of every kind, stored, submitted and moved along their chains, rejected and
// withdrawn, with their workflow rows. A chain is built from the approvers the form names for the
// steps its kind and workflow type have (department manager, the CEO or the sales-service
// manager) and the kind's own last steps, whose approvers are the users holding the step's role
// (LumoDevChain); a submitted form that names none for such a step is refused. Users and cards come from the store
// (LumoDevStoreDesk). The data file's
// "handCardForms" are filed at start-up by their applicants, and each of its "sampleForms" is filed
// once for every step of its chain and walked up to that step, and once more to be completed,
// rejected and withdrawn, so that every step of every kind has a form waiting.
// The forms held are the one truth the mailbox and the form query read: every box is a view of
// them for the signed-in user (LumoDevMailDesk.cpp), and filing, deciding, withdrawing and
// deleting show in the next search. Each change is written to the store before it is answered
// (LumoDevFormStore), so a kept file brings the forms, their mails' marks and the numbers back;
// the sample forms are filed only into a store that holds no forms yet.
class TLumoDevApplyDesk {
public:
    using json = nlohmann::ordered_json;

    // AUsers: the users with their roles as the store holds them; AStore: where the decisions move
    // the cards and accounts (under its own lock).
    TLumoDevApplyDesk(const json& AData, const json& AUsers, TLumoDevStore& AStore);
    // The users after a change of roles, for the chains filed from now on.
    void SetUsers(const json& AUsers);

    // A reply for an application path of the current API (signed-in user AUser); none for others.
    std::optional<TScriptedReply> CurrentApi(const QByteArray& APath, const json& ABody, const json& AUser);
    // A reply for the older API's paths the application frames use; none for others.
    std::optional<TScriptedReply> OlderApi(const QByteArray& APath, const json& ABody);

    // The mails of the signed-in user's boxes awaiting this user's approval (the inbox badge).
    int Unapproved(int AUserId);

private:
    using TForm = TLumoDevForm;
    struct TMail; // one mail of a box, for one user (LumoDevMailDesk.cpp)

    // CurrentApi's answer, under the desk's lock; what it changed is written after it.
    std::optional<TScriptedReply> AnswerCurrentApi(const QByteArray& APath, const json& ABody, const json& AUser);
    // AAnswer's reply, with what it changed written as one transaction; when anything fails the
    // road is read back from the store and the failure raised (TLumoDevStore::TUnwritable for a
    // store that cannot be written).
    template <class F> auto InOneTransaction(F AAnswer);
    // Writes what changed since the last write (forms, numbers, mail marks, counters) into the
    // store as one transaction; AWithSchema makes the road's tables first (a new store).
    void Keep(bool AWithSchema = false);
    // Takes over what a kept store holds.
    void Restore(LumoDevFormStore::TKept AKept);
    // The mail AMailId reads as opened (or as deleted, AHidden) for AUserId.
    void MarkMail(int AUserId, int AMailId, bool AHidden);
    TScriptedReply File(int AApplyType, const json& AFiled, const json& AUser, const char* AIdKey = nullptr);
    // The form AApplyId as a form of kind AApplyType is loaded (an empty one when there is none).
    TScriptedReply Load(int AApplyType, const QString& AApplyId, const json& AUser);
    // The form's record as its kind is loaded: the filed body with the keys only a load carries.
    json LoadedRecord(const TForm& AForm) const;
    json Act(const json& ABody, const json& AUser); // the reply object
    TScriptedReply Revoke(const json& ABody, const json& AUser);
    TScriptedReply WorkFlow(const QString& AApplyId);
    json WorkFlowJson(const QString& AApplyId) const;
    const json* User(int AUserId) const;
    QString UserName(int AUserId) const;
    TScriptedReply DistributedCards(const QString& AApplyId) const;
    // Files the data file's sample forms and walks them along their chains.
    void Seed(const json& AData);
    // Files one sample form as its owner AOwner; false (and a line in the log) when it was refused.
    bool SeedForm(int AApplyType, const json& ABody, const json& AOwner);
    // The sample form ABase of kind AApplyType as it is filed under the tag ATag, with the cards
    // or accounts it holds (LumoDevSampleCards).
    json SampleBody(int AApplyType, const json& ABase, const QString& ATag, const json& AOwner);
    // Stock cards for every line of the card form ABody, made in the store, as the manufacturing
    // step hands them out.
    json SampleDistribution(const json& ABody);
    // What a decision does to the cards the form names (LumoDevCardMoves); an empty text when it
    // may go on, else why not.
    QString HoldCards(const QString& AApplyId, const json& ABody, int AApplyType);
    // Whether a pending lost-card form other than AApplyId holds one of the cards ABody names.
    bool LostElsewhere(const QString& AApplyId, const json& ABody);
    QString HoldDistributed(const QString& AApplyId, const json& ALines);
    void FormEnded(const QString& AApplyId, const TForm& AForm, bool ACompleted);
    // The acting user of the form's current step takes it one step on (or rejects it).
    bool Advance(const QString& AApplyId, int AAction);
    // The number a filed form is kept under: a number the sequence handed out gets the kind's
    // prefix, as the sample forms carry theirs.
    QString KeptNumber(const QString& ANumber, int AApplyType, int AChildType) const;
    // The handed-out ANumber is the filed form's AKept from now on.
    void KeepNumber(const QString& ANumber, const QString& AKept);

    // Who may do what on the road (LumoDevApplyRights.cpp). The refusal of a request of AUser,
    // answered before anything is touched; none when it may go on.
    std::optional<TScriptedReply> Refusal(const QByteArray& APath, const json& ABody, const json& AUser) const;
    // The refusal of AUser filing AFiled as a form of kind AApplyType (his rights, then a workflow
    // type or approver the form lacks); none when he may.
    std::optional<TScriptedReply> FilingRefusal(int AApplyType, const json& AFiled, const json& AUser) const;
    // Whether AUserId filed AForm or is its applicant.
    static bool OwnsForm(const TForm& AForm, int AUserId);
    // Whether AUserId may decide AStep of AForm: a user the step waits for, or the approval proxy of
    // one of them within its dates, never an approval step of a form of his own (his own 领用 is
    // his).
    bool MayDecide(const TForm& AForm, const TLumoDevStep& AStep, int AUserId) const;
    // Why AUserId may not decide AStep of AForm, empty when he may.
    QString NotTheApprover(const TForm& AForm, const TLumoDevStep& AStep, int AUserId) const;
    // Why AUser may not decide the step ABody names (the form's current one): withdrawn, already
    // decided, or not his; empty when he may.
    QString Undecidable(const json& ABody, const json& AUser) const;
    // Whether AUser may load AForm: its applicant and creator, the users of the steps it reached
    // and their proxies, the users whose rights open the form query; a draft only its owner.
    bool MaySee(const TForm& AForm, const json& AUser) const;
    // The users AUserId stands in for as approval proxy now.
    QList<int> Proxied(int AUserId) const;
    // Whether AUserId is told of the close of AForm as its owner's closing notifier.
    bool Notified(const TForm& AForm, int AUserId) const;

    // The mailbox and the form query over the forms held (LumoDevMailDesk.cpp).
    std::optional<TScriptedReply> MailApi(const QByteArray& APath, const json& ABody, int AUserId);
    QList<TMail> Mails(int ABox, int AUserId) const;
    TScriptedReply SearchMails(const json& ABody, int AUserId) const;
    TScriptedReply DeleteMails(const json& ABody, int AUserId);
    TScriptedReply SearchForms(const json& ABody) const;
    TScriptedReply FormDetails(const json& ABody) const;
    int UnapprovedLocked(int AUserId) const;
    // The inbox mail of step AStep reads as opened for AUserId, who decided it.
    void MarkActedMailRead(const TForm& AForm, int AStep, int AUserId);

    json FUsers;
    TLumoDevStore& FStore;
    bool FSeeding = false; // the sample forms are being filed: no filing check, one write at the end
    std::map<QString, QList<QPair<int, int>>> FReturnStates; // return forms: (card, state) the approver chose
    QMutex FLock;
    int FSequence = 0;
    std::map<QString, TForm> FForms;      // by apply id
    QStringList FOrder;                   // apply ids in filing order
    std::map<QString, json> FDistributed; // card forms: the distribution sent with the consent
    int FSerial = 0;
    QSet<QString> FIssued;            // numbers the sequence handed out, not yet filed
    QHash<QString, QString> FNumbers; // a handed-out number -> the number its form is kept under
    QSet<quint64> FRead;              // (user id, mail id) of the mails each user has opened
    QSet<quint64> FHidden;            // (user id, mail id) of the mails each user has deleted
    // What changed since the store was last written: forms by apply id (with their distribution
    // and return states), handed-out numbers, new mail marks (user mail, hidden), and the
    // counters as last written.
    QSet<QString> FChangedForms;
    QSet<QString> FChangedNumbers;
    QList<QPair<quint64, bool>> FChangedMarks;
    LumoDevFormStore::TCounters FKeptCounters;
};
