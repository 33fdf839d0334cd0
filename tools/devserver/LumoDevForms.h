#pragma once

#include <QList>
#include <QString>

#include <functional>

#include <nlohmann/json.hpp>

// One step of a form's chain on the development server.
struct TLumoDevStep {
    int Num = 0;
    int NodeFlag = 0;
    QString RoleName;
    int RoleType = 0;     // TLumoUserRoleType of the step
    QList<int> UserIds;   // who may act on it
    int ActingUserId = 0; // who acted, once acted on
    QString UserName;
    QString ActionName; // empty until acted on
    int ActionResult = 0;
    QString Remark;
    QString ProcessTime;
};

// What the mails and the form query show of a form.
struct TLumoDevFormSummary {
    QString ApplyId;
    QString FormNumber;
    QString Topic;
    QString ApplicantName;
    QString Department;
    QString SubmitTime;
    QString NextApproverNames; // the names of the current step's approvers, joined by ";"
    int ApplyType = 0;
    int ChildType = 0;
    int State = 0;
    int ApproverNum = 0;
    int WorkFlowType = 0;
    int ApplicantId = 0;
    QList<int> NextApproverIds;
};

// The ANth form (cycling) of kind AApplyType and child type AChildType among AForms, taken from
// those AWanted accepts when there are any; nullptr when AForms has none of that kind.
const TLumoDevFormSummary* PickDevForm(const QList<TLumoDevFormSummary>& AForms, int AApplyType, int AChildType, int AN,
                                       const std::function<bool(const TLumoDevFormSummary&)>& AWanted);

namespace LumoDevChain {

using json = nlohmann::ordered_json;

// The chain of a form of kind AApplyType (TLumoApplyType) filed by AUser: the applicant's filing
// step, the approvers the form names, the kind's own steps, the end. AUsers is the data file's
// user list; a role's step goes to every user holding the role.
QList<TLumoDevStep> NewChain(int AApplyType, const json& ABody, const json& AUser, const json& AUsers);

// The users of AUsers holding the role ARole (bit ARole of "UserRoleTypes").
QList<int> RoleHolders(const json& AUsers, int ARole);

// The owner of a filed form (the creator where the kind has one, else the applicant).
int Owner(const json& ABody);

} // namespace LumoDevChain
