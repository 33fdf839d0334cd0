#pragma once

#include <QtGlobal>

#include <cstddef>

// Memory for code that this process writes at run time, kept W^X: a page is never writable and
// executable at once. Used by the code hooks; Linux on x86-64 only (elsewhere every call fails).
namespace LumoCodeMemory {

constexpr std::size_t kPageSize = 4096;

// A fresh read-write page within +-2 GiB of ANear (so that 32-bit relative jumps reach both
// ways), or nullptr. Seal it with SealPage before running code in it.
void* AllocNearPage(const void* ANear);
// Makes a page from AllocNearPage read-execute.
bool SealPage(void* APage);
void FreePage(void* APage);

// The protection (PROT_* bits) of the mapping holding AAddress, -1 when nothing is mapped there.
int Protection(const void* AAddress);
// Whether ACount bytes from AAddress are mapped readable.
bool IsReadable(const void* AAddress, std::size_t ACount);

// Writes ACount bytes over protected memory (code or read-only data): the pages become read-write,
// the bytes are copied, the pages get their earlier protection back (read-execute for code) and
// the instruction cache is flushed. The switching runs in a page of its own, so the pages being
// written may hold the caller's code. False when the memory is not mapped or a protection change
// fails (then nothing was written).
bool WriteProtected(void* ADest, const void* ASource, std::size_t ACount);

void FlushInstructionCache(void* AAddress, std::size_t ACount);

} // namespace LumoCodeMemory
