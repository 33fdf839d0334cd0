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
// step, the approvers the form names, the kind's own steps, the end. AUsers is the data file's
// user list; a role's step goes to every user holding the role.
QList<TLumoDevStep> NewChain(int AApplyType, const json& ABody, const json& AUser, const json& AUsers);

// The role of the approval manager's step that the chain of workflow type AWorkFlowType of kind
// AApplyType has (urCEO or urSalesServiceManager), -1 when it has none.
int ManagerRole(int AApplyType, int AWorkFlowType);

// The users of AUsers holding the role ARole (bit ARole of "UserRoleTypes").
QList<int> RoleHolders(const json& AUsers, int ARole);

// The owner of a filed form (the creator where the kind has one, else the applicant).
int Owner(const json& ABody);

} // namespace LumoDevChain
