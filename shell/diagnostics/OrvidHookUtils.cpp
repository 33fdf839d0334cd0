/*
 * Redirects a function by overwriting its first instructions with a jump, and can undo that.
 * HookCode copies those instructions to a page near the target, which serves as the trampoline to
 * the original and also records what UnhookCode needs to restore it. Pages lists the hooks in
 * place and is used only under Lock.
 */
#include "shell/diagnostics/OrvidHookUtils.h"

#include "core/util/hooks/LumoCodeMemory.h"
#include "core/util/hooks/LumoHookUtils.h"
#include "core/util/hooks/LumoInstructionDecoder.h"

#include <QtGlobal>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>

namespace {

// Offsets in a trampoline page: copied code from 0, the 5-byte jump back at 32, the 14-byte jump
// to the replacement at 37, the length at 51 and the target address at 55 to 62. The fields
// adjoin, so moving one moves those after it.
constexpr int kBackJump = 32;
constexpr int kOutJump = 37;
constexpr int kLengthField = 51;
constexpr int kTargetField = 55;
constexpr int kFilled = 64;
constexpr int kMaxCopied = kBackJump;

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}
std::set<quint8*>& Pages() {
    static std::set<quint8*> pages;
    return pages;
}

// Whether the first ALength bytes at ACode can run elsewhere as they are.
bool PositionIndependent(const quint8* ACode, int ALength) {
    for (int at = 0; at < ALength;) {
        const TLumoInstruction ins = DecodeInstruction(ACode + at);
        // A relative branch or address would point elsewhere once the bytes are moved.
        if (ins.Length == 0 || ins.Branch != bkNone || ins.RipDispOffset >= 0)
            return false;
        at += ins.Length;
    }
    return true;
}

} // namespace

// Adds up whole instructions until the minimum is covered: lengths 3 and 4 with a minimum of 5
// give 7. Returns 0 when an instruction cannot be decoded or the flow ends too early, as the bytes
// behind may belong to other code.
int GetCodeLength(const void* ACode, int AMinimum) {
    const auto* code = static_cast<const quint8*>(ACode);
    int length = 0;
    while (length < AMinimum) {
        const TLumoInstruction ins = DecodeInstruction(code + length);
        if (ins.Length == 0)
            return 0;
        length += ins.Length;
        if (ins.EndsFlow && length < AMinimum)
            return 0;
    }
    return length;
}

bool HookCode(void* ATarget, void* AReplacement, void*& ATrampoline) {
    ATrampoline = nullptr;
    if (!ATarget || !AReplacement)
        return false;
    void* resolved = ATarget;
    for (int hops = 0; hops < 16; ++hops) { // a chain of import stubs, but never a loop of them
        void* next = GetActualAddress(resolved);
        if (next == resolved)
            break;
        resolved = next;
    }
    auto* target = static_cast<quint8*>(resolved);
    if (!LumoCodeMemory::IsReadable(target, kMaxCopied))
        return false;
    const int length = GetCodeLength(target);
    if (length == 0 || length > kMaxCopied || !PositionIndependent(target, length))
        return false;
    // Nearness matters because both 5-byte jumps hold only a signed 32-bit distance.
    auto* page = static_cast<quint8*>(LumoCodeMemory::AllocNearPage(target));
    if (!page)
        return false;
    // The no-operation filling lets execution slide from the last copied instruction to the jump
    // back at 32.
    std::memset(page, 0x90, kFilled);
    std::memcpy(page, target, length);
    page[kBackJump] = 0xE9;
    // The distance counts from the end of the jump, hence the 5.
    const auto back = std::int32_t((target + length) - (page + kBackJump + 5));
    std::memcpy(page + kBackJump + 1, &back, 4);
    // With a zero displacement this jump reads its 8-byte destination from right behind itself, so
    // the replacement may lie anywhere.
    const quint8 jmpAbs[6] = {0xFF, 0x25, 0, 0, 0, 0};
    std::memcpy(page + kOutJump, jmpAbs, 6);
    const auto replacement = reinterpret_cast<std::uintptr_t>(AReplacement);
    std::memcpy(page + kOutJump + 6, &replacement, 8);
    const auto length32 = std::uint32_t(length);
    std::memcpy(page + kLengthField, &length32, 4);
    const auto targetAddr = reinterpret_cast<std::uintptr_t>(target);
    std::memcpy(page + kTargetField, &targetAddr, 8);
    if (!LumoCodeMemory::SealPage(page)) {
        LumoCodeMemory::FreePage(page);
        return false;
    }
    quint8 patch[kMaxCopied];
    std::memset(patch, 0x90, sizeof patch);
    patch[0] = 0xE9;
    const auto out = std::int32_t((page + kOutJump) - (target + 5));
    std::memcpy(patch + 1, &out, 4);
    std::lock_guard guard(Lock());
    // Writes only the whole instructions that were copied; those beyond the 5-byte jump become
    // no-operations.
    if (!LumoCodeMemory::WriteProtected(target, patch, length)) {
        LumoCodeMemory::FreePage(page);
        return false;
    }
    LumoCodeMemory::FlushInstructionCache(page, LumoCodeMemory::kPageSize);
    Pages().insert(page);
    ATrampoline = page;
    return true;
}

bool UnhookCode(void*& ATrampoline) {
    if (!ATrampoline)
        return false;
    auto* page = static_cast<quint8*>(ATrampoline);
    std::lock_guard guard(Lock());
    // Looked up before the page is read, so an unknown pointer is refused without being followed.
    if (!Pages().count(page))
        return false;
    std::uint32_t length;
    std::memcpy(&length, page + kLengthField, 4);
    std::uintptr_t targetAddr;
    std::memcpy(&targetAddr, page + kTargetField, 8);
    // The page begins with the original bytes. If writing them back fails, the page stays, because
    // the target still jumps into it.
    if (!LumoCodeMemory::WriteProtected(reinterpret_cast<void*>(targetAddr), page, length))
        return false;
    Pages().erase(page);
    LumoCodeMemory::FreePage(page);
    ATrampoline = nullptr;
    return true;
}
