#pragma once

#include <QList>
#include <QString>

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

namespace LumoDevChain {

using json = nlohmann::ordered_json;

// The chain of a form of kind AApplyType (TLumoApplyType) filed by AUser: the applicant's filing
// step, the steps whose approvers the form names (NamedSteps), the kind's own steps, the end. AUsers is the data file's
// user list; a role's step goes to every user holding the role but the form's owner and applicant.
QList<TLumoDevStep> NewChain(int AApplyType, const json& ABody, const json& AUser, const json& AUsers);

// The child kind of a form of kind AApplyType: the card application's CardApplyType, the
// return's ReturnCardType, 0 for the other kinds.
int ChildType(int AApplyType, const json& ABody);

// The roles of the steps whose approver the form names, in chain order, as the form's kind and
// workflow type define them: urDepartmentManager, then urCEO or urSalesServiceManager. An id the
// body carries for a step its chain has not (a manager picked and then hidden) names no step.
QList<int> NamedSteps(int AApplyType, const json& ABody);

// The id ABody names as the approver of the step of role ARole (0 when it names none): the
// department manager under the kind's key, the CEO's and the sales-service manager's.
int NamedApprover(int AApplyType, const json& ABody, int ARole);

// The role the filer of a form of kind AApplyType filed with ABody must hold for its workflow
// type (TLumoUserRoleType; -1 when anyone may file it): a branch card manager's hand-overs, whose
// chain has no department manager.
int FilerRole(int AApplyType, const json& ABody);

// Why a form of kind AApplyType filed with ABody cannot be kept as it is, empty when it can: a
// workflow type that is not one of its kind's, or, once submitted, a step of its chain whose
// approver the form names none of, in the words the kind's frame uses for it.
QString Incomplete(int AApplyType, const json& ABody);

// The users of AUsers holding the role ARole (bit ARole of "UserRoleTypes").
QList<int> RoleHolders(const json& AUsers, int ARole);

// The owner of a filed form (the creator where the kind has one, else the applicant).
int Owner(const json& ABody);

} // namespace LumoDevChain
