/*
 * Redirects functions of the running process by patching their first bytes, and swaps entries in
 * virtual method tables. InstallCodeHook copies the entry instructions into a nearby page, seals
 * that page and only then overwrites the entry with a jump. Control then goes from the entry to
 * the page and on to the replacement, which can reach the original through the trampoline: the
 * moved instructions followed by a jump back behind them. The page also keeps the original bytes,
 * which RemoveCodeHook writes back. The set of live pages is shared by both and guarded by
 * HookLock.
 */
#include "core/util/hooks/LumoHookUtils.h"

#include "core/util/hooks/LumoCodeMemory.h"
#include "core/util/hooks/LumoInstructionDecoder.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>

namespace {

// The length of jmp rel32, so the least number of entry bytes to move. Whole instructions are
// moved, so it can be up to 4 + 15 = 19.
constexpr int kMinPatch = 5;
// Layout of a hook page: the target address (8 bytes), two length bytes, up to 22 saved bytes (10
// + 22 = 32), the 14-byte jump to the replacement, and the trampoline from 64. Installing and
// removing use the same offsets, and the fields must not overlap.
constexpr int kTargetOffset = 0;
constexpr int kMovedOffset = 8;
constexpr int kWrittenOffset = 9;
constexpr int kSavedOffset = 10;
constexpr int kSavedMax = 22;
constexpr int kJumpOutOffset = 32;
constexpr int kCodeOffset = 64;
constexpr int kCodeMax = 256; // 19 moved bytes grow at most to 5 instructions of 15, plus the jump

bool FitsRel32(std::intptr_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

void PutRel32(quint8* at, std::int32_t v) { std::memcpy(at, &v, 4); }
std::int32_t GetRel32(const quint8* at) {
    std::int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// jmp rel32 from `at` to `to`, or jmp [rip+0] with the address when that is out of reach.
int WriteJump(quint8* at, const void* to) {
    // Relative jumps count from the end of the instruction: from 0x1000 to 0x1100 the displacement
    // is 0x100 - 5 = 0xFB.
    const auto delta = reinterpret_cast<std::intptr_t>(to) - reinterpret_cast<std::intptr_t>(at + 5);
    if (FitsRel32(delta)) {
        at[0] = 0xE9;
        PutRel32(at + 1, std::int32_t(delta));
        return 5;
    }
    // This form reads its destination from the 8 bytes right behind it, so it takes 6 + 8 = 14
    // bytes and changes no register.
    const quint8 abs[6] = {0xFF, 0x25, 0, 0, 0, 0};
    std::memcpy(at, abs, 6);
    const auto addr = reinterpret_cast<std::uintptr_t>(to);
    std::memcpy(at + 6, &addr, 8);
    return 14;
}

std::mutex& HookLock() {
    static std::mutex lock;
    return lock;
}
std::set<quint8*>& HookPages() {
    static std::set<quint8*> pages;
    return pages;
}

} // namespace

// Gives 0, and a null opcode pointer, for code the decoder cannot read. AOpCode itself may be
// null.
int GetInstructionLength(const void* AAddress, const quint8** AOpCode) {
    const auto* code = static_cast<const quint8*>(AAddress);
    const TLumoInstruction ins = DecodeInstruction(code);
    if (AOpCode)
        *AOpCode = ins.Length ? code + ins.OpcodeOffset : nullptr;
    return ins.Length;
}

// True for call rel32 (E8), jmp rel32 (E9) and the conditional jumps 0F 80 to 0F 8F. Short
// branches such as EB or 74 give false.
bool IsRelativeBranch(const quint8* AOpCode) {
    if (!AOpCode)
        return false;
    return AOpCode[0] == 0xE8 || AOpCode[0] == 0xE9 || (AOpCode[0] == 0x0F && (AOpCode[1] & 0xF0) == 0x80);
}

// Moves whole instructions until at least 5 bytes are covered, recomputing relative operands so
// that they reach the same targets from the new place. Returns the number of source bytes moved,
// which differs from AWritten when short branches grow. On 0 the trampoline may be partly written
// and AWritten is left alone.
int CopyInstructions(const void* ASource, void* ATrampoline, int* AWritten) {
    const auto* src = static_cast<const quint8*>(ASource);
    auto* dst = static_cast<quint8*>(ATrampoline);
    int moved = 0;
    int written = 0;
    // An instruction takes at least one byte, so the loop meets at most 5 branches.
    const quint8* branchTargets[kMinPatch];
    int branchCount = 0;
    while (moved < kMinPatch) {
        const quint8* at = src + moved;
        const TLumoInstruction ins = DecodeInstruction(at);
        if (ins.Length == 0)
            return 0;
        const quint8* next = at + ins.Length;
        quint8* out = dst + written;
        if (ins.Branch != bkNone) {
            const std::intptr_t disp = ins.Branch == bkRel8 ? std::int8_t(at[ins.BranchDispOffset])
                                                            : GetRel32(at + ins.BranchDispOffset);
            const quint8* target = next + disp;
            branchTargets[branchCount++] = target;
            if (ins.Branch == bkRel8) {
                const quint8 op = ins.Opcode;
                if (op >= 0xE0 && op <= 0xE3)
                    return 0; // loop / jrcxz have no 32-bit form
                int len;
                if (op == 0xEB) {
                    out[0] = 0xE9;
                    len = 5;
                } else {
                    // The low four bits hold the condition in both forms: 74 (je rel8) becomes 0F
                    // 84 with a 32-bit displacement, growing from 2 bytes to 6.
                    out[0] = 0x0F;
                    out[1] = quint8(0x80 | (op & 0x0F));
                    len = 6;
                }
                const std::intptr_t delta =
                    reinterpret_cast<std::intptr_t>(target) - reinterpret_cast<std::intptr_t>(out + len);
                if (!FitsRel32(delta))
                    return 0;
                PutRel32(out + len - 4, std::int32_t(delta));
                written += len;
            } else {
                std::memcpy(out, at, ins.Length);
                const std::intptr_t delta =
                    reinterpret_cast<std::intptr_t>(target) - reinterpret_cast<std::intptr_t>(out + ins.Length);
                if (!FitsRel32(delta))
                    return 0;
                PutRel32(out + ins.BranchDispOffset, std::int32_t(delta));
                written += ins.Length;
            }
        } else {
            std::memcpy(out, at, ins.Length);
            // Data addressed relative to the instruction stays where it is, so a copy placed
            // 0x1000 higher needs a displacement 0x1000 smaller.
            if (ins.RipDispOffset >= 0) {
                const quint8* target = next + GetRel32(at + ins.RipDispOffset);
                const std::intptr_t delta =
                    reinterpret_cast<std::intptr_t>(target) - reinterpret_cast<std::intptr_t>(out + ins.Length);
                if (!FitsRel32(delta))
                    return 0;
                PutRel32(out + ins.RipDispOffset, std::int32_t(delta));
            }
            written += ins.Length;
        }
        moved += ins.Length;
        // Code may end here (a return or a jump): the bytes after it are no part of this function.
        if (ins.EndsFlow && moved < kMinPatch)
            return 0;
    }
    // A branch into the bytes being moved cannot be kept: they are gone once the entry is patched.
    for (int i = 0; i < branchCount; ++i)
        if (branchTargets[i] > src && branchTargets[i] < src + moved)
            return 0;
    written += WriteJump(dst + written, src + moved);
    if (AWritten)
        *AWritten = written;
    return moved;
}

// Follows a single indirect jump (FF 25), the form import stubs use, to the function behind it, so
// that a hook patches the function and not the stub. Anything else comes back unchanged.
void* GetActualAddress(void* AAddress) {
    auto* code = static_cast<quint8*>(AAddress);
    if (!code || !LumoCodeMemory::IsReadable(code, 16))
        return AAddress;
    int i = 0;
    if (code[0] == 0xF3 && code[1] == 0x0F && code[2] == 0x1E && code[3] == 0xFA)
        i = 4; // endbr64
    if (code[i] == 0xF2)
        ++i; // bnd
    if (code[i] != 0xFF || code[i + 1] != 0x25)
        return AAddress;
    // The displacement counts from the end of the 6-byte jump: at 0x1000 with 0x2FFA the cell is
    // at 0x4000.
    const quint8* cell = code + i + 6 + GetRel32(code + i + 2);
    if (!LumoCodeMemory::IsReadable(cell, sizeof(void*)))
        return AAddress;
    void* real;
    std::memcpy(&real, cell, sizeof real);
    return real ? real : AAddress;
}

bool InstallCodeHook(void* ATarget, void* AReplacement, void*& ATrampoline) {
    ATrampoline = nullptr;
    if (!ATarget || !AReplacement)
        return false;
    auto* target = static_cast<quint8*>(GetActualAddress(ATarget));
    if (!LumoCodeMemory::IsReadable(target, kMinPatch + 15))
        return false;
    auto* page = static_cast<quint8*>(LumoCodeMemory::AllocNearPage(target));
    if (!page)
        return false;
    // 0xCC is int3, so running into an unused part of the page traps.
    std::memset(page, 0xCC, LumoCodeMemory::kPageSize);
    int written = 0;
    const int moved = CopyInstructions(target, page + kCodeOffset, &written);
    if (moved == 0 || moved > kSavedMax || written > kCodeMax) {
        LumoCodeMemory::FreePage(page);
        return false;
    }
    const auto targetAddr = reinterpret_cast<std::uintptr_t>(target);
    std::memcpy(page + kTargetOffset, &targetAddr, 8);
    page[kMovedOffset] = quint8(moved);
    page[kWrittenOffset] = quint8(written);
    std::memcpy(page + kSavedOffset, target, moved);
    const quint8 abs[6] = {0xFF, 0x25, 0, 0, 0, 0}; // always the absolute form: 14 bytes at 32
    std::memcpy(page + kJumpOutOffset, abs, 6);
    const auto replacement = reinterpret_cast<std::uintptr_t>(AReplacement);
    std::memcpy(page + kJumpOutOffset + 6, &replacement, 8);
    // Everything on the page must be written by now, because sealing takes write access away.
    if (!LumoCodeMemory::SealPage(page)) {
        LumoCodeMemory::FreePage(page);
        return false;
    }
    quint8 patch[kSavedMax];
    // Moved bytes beyond the 5-byte jump become nops: with 7 moved bytes, two follow it.
    std::memset(patch, 0x90, sizeof patch);
    patch[0] = 0xE9;
    PutRel32(patch + 1, std::int32_t(page + kJumpOutOffset - (target + 5)));
    std::lock_guard guard(HookLock());
    if (!LumoCodeMemory::WriteProtected(target, patch, moved)) {
        LumoCodeMemory::FreePage(page);
        return false;
    }
    HookPages().insert(page);
    ATrampoline = page + kCodeOffset;
    return true;
}

// Only pages in HookPages are accepted, so a pointer already removed gives false before its page
// is read. If restoring fails, the page and its registration stay, because the entry still jumps
// there. Success unmaps the page, so no thread may still be running in it.
bool RemoveCodeHook(void*& ATrampoline) {
    if (!ATrampoline)
        return false;
    auto* page = static_cast<quint8*>(ATrampoline) - kCodeOffset;
    std::lock_guard guard(HookLock());
    if (!HookPages().count(page))
        return false;
    std::uintptr_t targetAddr;
    std::memcpy(&targetAddr, page + kTargetOffset, 8);
    const int moved = page[kMovedOffset];
    if (!LumoCodeMemory::WriteProtected(reinterpret_cast<void*>(targetAddr), page + kSavedOffset, moved))
        return false;
    HookPages().erase(page);
    LumoCodeMemory::FreePage(page);
    ATrampoline = nullptr;
    return true;
}

// Overwrites the first slot that holds AOld, directly or through a stub, with the resolved ANew.
// The search ends at a null slot or after ASlotCount slots, all of which must be readable. The
// change affects every object that uses this table.
bool ReplaceVirtualMethod(void** AVTable, int ASlotCount, void* AOld, void* ANew) {
    if (!AVTable || ASlotCount <= 0 || !AOld || !ANew)
        return false;
    if (!LumoCodeMemory::IsReadable(AVTable, sizeof(void*) * ASlotCount))
        return false;
    void* old = GetActualAddress(AOld);
    void* replacement = GetActualAddress(ANew);
    for (int i = 0; i < ASlotCount; ++i) {
        void* entry = AVTable[i];
        if (!entry)
            break;
        if (entry == old || GetActualAddress(entry) == old)
            return LumoCodeMemory::WriteProtected(&AVTable[i], &replacement, sizeof replacement);
    }
    return false;
}
