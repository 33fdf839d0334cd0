#pragma once

#include "tools/devserver/LumoDevForms.h"
#include "tools/devserver/LumoDevStore.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>

#include <nlohmann/json.hpp>

// A form the application road holds: the body as filed, its kind, where it stands in its chain.
struct TLumoDevForm {
    nlohmann::ordered_json Body;
    int ApplyType = 0;
    int ChildType = 0;
    int State = 0; // TLumoApplyState
    int ApproverNum = 0;
    QList<TLumoDevStep> Steps;
    int Serial = 0;    // filing order, part of the form's mail ids
    int RevokedAt = 0; // the step the form waited at when its owner withdrew it
};

// The application road's data in the store, so that a kept file brings every form back after a
// restart: the forms with their steps, the distributions sent with a consent, the return states
// chosen, the mails each user has read or deleted, the numbers handed out and the counters. The
// caller holds the store's lock; the writes go into the caller's transaction.
namespace LumoDevFormStore {

using json = nlohmann::ordered_json;

// The counters of the road: form numbers and filing serials handed out so far (asset numbers are
// the customer store's).
struct TCounters {
    int Sequence = 0;
    int Serial = 0;
    bool operator==(const TCounters&) const = default;
};

// Everything the road keeps, as it is read back.
struct TKept {
    std::map<QString, TLumoDevForm> Forms; // by apply id
    QStringList Order;                     // apply ids in filing order
    std::map<QString, json> Distributed;
    std::map<QString, QList<QPair<int, int>>> ReturnStates;
    TCounters Counters;
    QSet<QString> Issued;
    QHash<QString, QString> Numbers;
    QSet<quint64> Read;
    QSet<quint64> Hidden;
};

// Whether the store holds the road's tables (a kept file opened again).
bool Exists(TLumoDevStore& AStore);
// Makes the road's tables (for a new store, before its sample forms are written).
void Create(TLumoDevStore& AStore);

// Reads the road back. A row that does not hold what the road writes is skipped with a line on
// stderr; the cards reserved by a form that is not read back as pending are let go, so that no
// card stays held by a form nobody can move on.
TKept Read(TLumoDevStore& AStore);

// The form AApplyId as AForm holds it, with its distribution and return states (null: none);
// a null AForm deletes the form with them.
void WriteForm(TLumoDevStore& AStore, const QString& AApplyId, const TLumoDevForm* AForm, const json* ADistributed,
               const QList<QPair<int, int>>* AReturnStates);
// A handed-out number: AKeptAs is the number its form is kept under, empty while none is filed;
// AKnown false forgets it.
void WriteNumber(TLumoDevStore& AStore, const QString& ANumber, const QString& AKeptAs, bool AKnown);
// The mail AUserMail ((user id << 32) | mail id) reads as opened, or as deleted when AHidden.
void WriteMark(TLumoDevStore& AStore, quint64 AUserMail, bool AHidden);
void WriteCounters(TLumoDevStore& AStore, const TCounters& ACounters);

} // namespace LumoDevFormStore
