/*
 * Keeps a process-wide table from application kind to the frame and context factory that show it,
 * filled by registration and read by lookup.
 */
#include "shell/mainwindow/LumoApplyFrameLinks.h"

#include <map>

namespace {
// Created on first use, so registration works even during static initialisation of other files.
std::map<int, TLumoApplyFrameLink>& Links() {
    static std::map<int, TLumoApplyFrameLink> links;
    return links;
}
} // namespace

void RegisterApplyFrameLink(TLumoApplyType applyType, const TBaseFrameClass& frameClass,
                            std::function<TBaseApplyFrameContext*(const TLumoSessionInfo& info)> newContext) {
    // A second registration of a kind replaces the first.
    Links()[int(applyType)] = TLumoApplyFrameLink{frameClass, std::move(newContext)};
}

const TLumoApplyFrameLink* FindApplyFrameLink(TLumoApplyType applyType) {
    const auto found = Links().find(int(applyType));
    // The pointer leads into the table and is invalid after ClearApplyFrameLinks.
    return found == Links().end() ? nullptr : &found->second;
}

void ClearApplyFrameLinks() {
    Links().clear();
}
