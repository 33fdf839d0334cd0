/*
 * Keeps a registry of frame classes in named groups and hands out filtered copies of it.
 * Registration finds or creates the group, replaces or appends the item and then sorts both
 * levels, so the lists are in order after each registration. Extraction walks them and clones what
 * a rights mask grants, so the caller owns its result and can change it without touching the
 * registry.
 */
#include "shell/frames/LumoFrameRegisterCenter.h"

#include <algorithm>

TLumoFrameClassItem::TLumoFrameClassItem(const TBaseFrameClass& frameClass, const TLumoFrameClassInfo& info)
    : FFrameClass(frameClass), FFrameClassInfo(info) {}

std::unique_ptr<TLumoFrameClassItem> TLumoFrameClassItem::Clone() const {
    return std::make_unique<TLumoFrameClassItem>(FFrameClass, FFrameClassInfo);
}

// The range check comes first because shifting a 32-bit value by a negative count or by 32 and
// more is undefined. An item whose bit lies outside 0..31 is granted to nobody, even under a full
// mask. With RightBit 3 the test value is 8: mask 12 grants the item, mask 4 does not.
bool TLumoFrameClassItem::HasRight(quint32 rightsMask) const {
    const int bit = FFrameClassInfo.RightBit;
    return bit >= 0 && bit < 32 && (rightsMask & (quint32(1) << bit)) != 0;
}

TLumoFrameClassItem* TLumoFrameClassGroup::FindItem(const QString& itemName) const {
    for (const auto& item : FItems)
        if (item->Name().compare(itemName, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

// The returned pointer survives later growth and sorting, which move only the unique_ptrs. The
// item is appended whatever its Order; RegisterFrameClass sorts afterwards.
TLumoFrameClassItem* TLumoFrameClassGroup::AddItem(std::unique_ptr<TLumoFrameClassItem> item) {
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

void TLumoFrameClassGroup::SortItems() {
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
        return a->FrameClassInfo().Order < b->FrameClassInfo().Order;
    });
}

TLumoFrameClassManager* TLumoFrameClassManager::Instance() {
    static TLumoFrameClassManager instance;
    return &instance;
}

TLumoFrameClassGroup* TLumoFrameClassManager::FindGroup(const QString& groupName) const {
    for (const auto& group : FGroups)
        if (group->Name().compare(groupName, Qt::CaseInsensitive) == 0)
            return group.get();
    return nullptr;
}

TLumoFrameClassGroup* TLumoFrameClassManager::FindOrAddGroup(const QString& groupName) {
    if (TLumoFrameClassGroup* group = FindGroup(groupName))
        return group;
    // The new group sits last with order 0 until SortGroups runs, which both callers see to.
    FGroups.push_back(std::make_unique<TLumoFrameClassGroup>(groupName, 0));
    return FGroups.back().get();
}

void TLumoFrameClassManager::SortGroups() {
    std::stable_sort(FGroups.begin(), FGroups.end(),
                     [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
}

void TLumoFrameClassManager::RegisterFrameClass(const TBaseFrameClass& frameClass, const TLumoFrameClassInfo& info) {
    TLumoFrameClassGroup* group = FindOrAddGroup(info.GroupName);
    if (TLumoFrameClassItem* item = group->FindItem(info.ItemName)) {
        // The item object is kept, so pointers to it stay valid; a changed Order takes effect in
        // the sort below.
        item->SetFrameClass(frameClass);
        item->SetFrameClassInfo(info);
    } else {
        group->AddItem(std::make_unique<TLumoFrameClassItem>(frameClass, info));
    }
    group->SortItems();
    SortGroups();
}

// Works before or after the group's modules register: a group defined early stays empty, and
// extraction drops it, until an item arrives.
void TLumoFrameClassManager::DefineGroup(const QString& groupName, int order) {
    FindOrAddGroup(groupName)->SetOrder(order);
    SortGroups();
}

void TLumoFrameClassManager::ExtractFrameClassGroup(quint32 rightsMask, TLumoFrameClassGroupList& target) const {
    target.clear();
    for (const auto& group : FGroups) {
        auto copy = std::make_unique<TLumoFrameClassGroup>(group->Name(), group->Order());
        for (const auto& item : group->Items())
            if (item->HasRight(rightsMask))
                copy->AddItem(item->Clone());
        if (copy->Count() > 0)
            target.push_back(std::move(copy));
    }
}

void RegisterFrameClass(const TBaseFrameClass& frameClass, const TLumoFrameClassInfo& info) {
    TLumoFrameClassManager::Instance()->RegisterFrameClass(frameClass, info);
}
