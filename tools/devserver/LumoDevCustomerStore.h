#pragma once

#include "tools/devserver/LumoDevStore.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// The customers of the development server's store: each customer with its administrator member
// (with the member's TLumoMemberType) and its enterprise, the enterprises' asset numbers, and the licence accounts registered to the
// members of staff with their products. The caller holds the store's lock.
namespace LumoDevCustomerStore {

using json = nlohmann::ordered_json;

// Creates the tables and their sample rows: 星河科技 with an administrator member, 远山建筑 with
// an enterprise holding two asset numbers, 蓝海软件 with neither; six accounts held by demo and
// the one zhangsan's sample hand-overs name.
void Seed(TLumoDevStore& AStore);
// Gives the members of a store kept before members had a kind of their own the column that keeps
// it (TLumoMemberType), each member answered as before: mtAccountAdmin.
void AddMemberTypes(TLumoDevStore& AStore);
// The sample product AIndex (0, 1, …) with the keys of a product entity, as the sample cards and
// accounts carry it.
json SampleProduct(int AIndex);

// The customers whose name (or, with AByAdmin, whose administrator's or enterprise's e-mail)
// contains AText, ignoring case, as the picker lists them (with "Member" and "Enterprise" where
// they have one), in the order they were created.
json Find(TLumoDevStore& AStore, const QString& AText, bool AByAdmin);

// A new customer (the reply's "Customer") from the new-customer form's fields.
json CreateCustomer(TLumoDevStore& AStore, const json& ABody);
// A new administrator member of the customer ABody names (the reply's "Member"); null when
// there is no such customer. It replaces the customer's earlier member.
json CreateMember(TLumoDevStore& AStore, const json& ABody);
// The enterprise of the customer ABody names, bound now unless it has one (the reply's
// "Enterprise"); null when there is no such customer.
json BindEnterprise(TLumoDevStore& AStore, const json& ABody);

// The products of the accounts of customer ACustomerId with licence type ALicenseType, as the
// forms that granted them carried them.
json AccountProducts(TLumoDevStore& AStore, const QString& ACustomerId, int ALicenseType);

// The licence accounts registered to AUserId, each with its products, in the order they were
// registered.
json Accounts(TLumoDevStore& AStore, int AUserId);

// The asset numbers an enterprise holds, in the order they came to it.
QStringList AssetNumbers(TLumoDevStore& AStore, const QString& AEnterpriseGlobalId);
// ACount new asset numbers, not yet any enterprise's (a domestic account form that completes
// gives them to its enterprise).
QStringList NewAssetNumbers(TLumoDevStore& AStore, int ACount);

} // namespace LumoDevCustomerStore
