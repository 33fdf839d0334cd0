#pragma once

#include "tools/devserver/LumoDevStore.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

// What a signed-in user of the development server may do, asked by each operation before it
// touches anything: the administrator's role and the right bits of the frames that call an
// operation, whose rows a request may name, who a form may be filed for and sent to, and for whom
// a user stands in as approval proxy. Each question answers an empty text when the request may go
// on, else the refusal the user reads.
namespace LumoDevRights {

using json = nlohmann::ordered_json;

// The right bits of the frames whose operations need more than a signed-in user.
constexpr int kAssistsRight = 0;    // 设置辅助功能: another user's assistants
constexpr int kRegionRight = 10;    // 选择加密锁权限
constexpr int kRoleRight = 11;      // 设置人员角色
constexpr int kFormQueryRight = 13; // 表单查询
// The assistants' functions.
constexpr int kInformFunction = 0; // 表单结案通知人
constexpr int kProxyFunction = 1;  // 表单审批代理人

int Id(const json& AUser);
bool IsAdmin(const json& AUser);
bool HoldsRole(const json& AUser, int ARole);
// The administrator's role, or bit ABit of the user's rights mask.
bool MayAdminister(const json& AUser, int ABit);

// An older-API request of AUser (the body names the users and cards it is about); the store is
// read under its lock.
QString OlderRefusal(TLumoDevStore& AStore, const QByteArray& APath, const json& ABody, const json& AUser);

// A form of kind AApplyType that AUser files with ABody: the applicant and creator are the
// signed-in user (a creator may name another existing applicant), and once it is submitted every
// approver it names for a step of its chain (LumoDevChain::NamedSteps) exists, holds the role of
// that step and is not the form's own applicant. AUsers: every user with its roles.
QString FilingRefusal(int AApplyType, const json& ABody, const json& AUser, const json& AUsers);

// The users AAssistId assists in AFunction now (trial dates including today); the caller holds
// the store's lock.
QList<int> AssistedUsers(TLumoDevStore& AStore, int AAssistId, int AFunction);
// The assistants of AUserId in AFunction now; the caller holds the store's lock.
QList<int> AssistantsOf(TLumoDevStore& AStore, int AUserId, int AFunction);

} // namespace LumoDevRights
