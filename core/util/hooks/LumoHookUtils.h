#pragma once

#include <QtGlobal>

#include <cstddef>

// Code hooks of the running process (Linux on x86-64): redirecting a function's entry to a
// replacement while keeping a callable copy of its first instructions (an inline detour through a
// trampoline), undoing that, and replacing one slot of a C++ virtual table. Memory stays W^X:
// patched code is written through a read-write window and made read-execute again. Hooks are
// installed and removed while no other thread runs the patched bytes; nothing here raises.
//
// A trampoline page (4096 bytes, allocated within +-2 GiB of the target, read-execute once built):
//   0   8   the patched entry (after following an import jump)
//   8   1   n, the bytes moved from the entry (at least 5)
//   9   1   the bytes the relocated copy takes
//   10  22  the entry's original n bytes, put back on removal
//   32  14  jmp [rip+0] to the replacement (the entry's 5-byte jump lands here)
//   64  ..  the moved instructions, relocated, then a jump back to entry + n
// The handle the caller keeps is the address of offset 64: calling it runs the function as it was.

// Redirects ATarget to AReplacement; ATrampoline receives the handle. False (and nothing changed)
// when an address is missing, the entry's first instructions cannot be moved (unknown or too
// short a function, a branch into the moved bytes, a displacement out of reach) or memory fails.
bool InstallCodeHook(void* ATarget, void* AReplacement, void*& ATrampoline);
// Undoes a hook: the entry gets its original bytes back, the page is released and ATrampoline
// cleared. False for nullptr or a handle that is not an installed hook (a second removal).
bool RemoveCodeHook(void*& ATrampoline);

// The target of an import jump at AAddress (jmp [rip+disp32], as PLT stubs are, optionally after
// endbr64 and a bnd prefix), else AAddress itself.
void* GetActualAddress(void* AAddress);

// Replaces the first of the ASlotCount slots of AVTable whose function (import jumps followed)
// is AOld by ANew. The table is read-only data, so it is written through the same window as
// code. False when no slot matches or the write fails.
bool ReplaceVirtualMethod(void** AVTable, int ASlotCount, void* AOld, void* ANew);

// Length of the instruction at AAddress, 0 when undecodable; AOpCode receives its opcode byte.
int GetInstructionLength(const void* AAddress, const quint8** AOpCode = nullptr);
// E8, E9 or 0F 80..8F with a 32-bit displacement at AOpCode.
bool IsRelativeBranch(const quint8* AOpCode);
// Moves whole instructions from ASource to ATrampoline until at least 5 bytes are covered,
// relocating relative branches (short ones become their 32-bit forms) and RIP-relative operands
// so that the copy reaches the same addresses, then appends the jump back to ASource + n.
// ATrampoline must be writable and within +-2 GiB of ASource. Returns n, 0 on failure;
// AWritten receives the bytes written to the trampoline.
int CopyInstructions(const void* ASource, void* ATrampoline, int* AWritten = nullptr);
