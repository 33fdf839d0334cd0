#pragma once

#include "shell/frames/BaseFram.h"

#include <QString>

#include <memory>
#include <vector>

// One module the main window offers: where it is listed and which right bit grants it.
struct TLumoFrameClassInfo {
    QString GroupName;
    QString ItemName;
    int Order = 0;      // place within the group, ascending
    int RightBit = 0;   // bit 0..31 of the user's rights mask
    int ImageIndex = 0; // icon in the module image list
};

class TLumoFrameClassItem {
public:
    TLumoFrameClassItem(const TBaseFrameClass& frameClass, const TLumoFrameClassInfo& info);

    const TBaseFrameClass& FrameClass() const { return FFrameClass; }
    void SetFrameClass(const TBaseFrameClass& value) { FFrameClass = value; }
    const TLumoFrameClassInfo& FrameClassInfo() const { return FFrameClassInfo; }
    void SetFrameClassInfo(const TLumoFrameClassInfo& value) { FFrameClassInfo = value; }

    const QString& Name() const { return FFrameClassInfo.ItemName; }
    const QString& GroupName() const { return FFrameClassInfo.GroupName; }
    int ImageIndex() const { return FFrameClassInfo.ImageIndex; }

    std::unique_ptr<TLumoFrameClassItem> Clone() const;
    bool HasRight(quint32 rightsMask) const;

private:
    TBaseFrameClass FFrameClass;
    TLumoFrameClassInfo FFrameClassInfo;
};

class TLumoFrameClassGroup {
public:
    explicit TLumoFrameClassGroup(const QString& name, int order = 0) : FName(name), FOrder(order) {}

    const QString& Name() const { return FName; }
    int Order() const { return FOrder; }
    void SetOrder(int value) { FOrder = value; }

    int Count() const { return int(FItems.size()); }
    TLumoFrameClassItem* Item(int index) const { return FItems.at(size_t(index)).get(); }
    const std::vector<std::unique_ptr<TLumoFrameClassItem>>& Items() const { return FItems; }
    // The item with that caption, ignoring case.
    TLumoFrameClassItem* FindItem(const QString& itemName) const;
    TLumoFrameClassItem* AddItem(std::unique_ptr<TLumoFrameClassItem> item);
    // Ascending Order; items of equal Order keep their registration order.
    void SortItems();

private:
    QString FName;
    int FOrder = 0;
    std::vector<std::unique_ptr<TLumoFrameClassItem>> FItems;
};

using TLumoFrameClassGroupList = std::vector<std::unique_ptr<TLumoFrameClassGroup>>;

// The registry of the frame classes the main window offers as modules. Filled at start-up by the
// one ordered module-registration function, before any window exists.
class TLumoFrameClassManager {
public:
    TLumoFrameClassManager() = default;
    TLumoFrameClassManager(const TLumoFrameClassManager&) = delete;
    TLumoFrameClassManager& operator=(const TLumoFrameClassManager&) = delete;

    static TLumoFrameClassManager* Instance();

    // A second registration of a caption (ignoring case) in the same group replaces class and info.
    void RegisterFrameClass(const TBaseFrameClass& frameClass, const TLumoFrameClassInfo& info);
    void DefineGroup(const QString& groupName, int order);
    // Fills target (cleared first) with copies of the groups and items the mask grants, in order;
    // groups left without items are dropped.
    void ExtractFrameClassGroup(quint32 rightsMask, TLumoFrameClassGroupList& target) const;

    const TLumoFrameClassGroupList& Groups() const { return FGroups; }
    TLumoFrameClassGroup* FindGroup(const QString& groupName) const;

private:
    TLumoFrameClassGroup* FindOrAddGroup(const QString& groupName);
    void SortGroups();

    TLumoFrameClassGroupList FGroups;
};

// Registers with the process-wide registry.
void RegisterFrameClass(const TBaseFrameClass& frameClass, const TLumoFrameClassInfo& info);
template <class T> void RegisterFrameClass(const TLumoFrameClassInfo& info) {
    RegisterFrameClass(TBaseFrameClass::Of<T>(), info);
}
