#pragma once

// The diagnostics' own code redirection (Linux on x86-64), apart from the code-hook utility of
// the core: it copies the overwritten instructions unchanged and keeps its bookkeeping inside the
// trampoline page, allocated within +-2 GiB of the target. Page layout:
//   0   L   the target's first L bytes (whole instructions, L >= 5), unchanged
//   L   ..  0x90 up to offset 32
//   32  5   jmp rel32 back to target + L
//   37  14  jmp [rip+0] to the replacement
//   51  4   L
//   55  8   the target's address
// The target's first L bytes become a jump to offset 37 followed by L - 5 bytes 0x90. Calling
// the page's start runs the routine as it was; because nothing is relocated, a target whose first
// L bytes hold a relative branch or a RIP-relative operand is refused.

// Redirects ATarget (import stubs, jmp [rip+disp32], followed to the end of the chain) to
// AReplacement. False with the target unchanged when either is missing, the first instructions
// cannot be measured or moved as they are, or memory fails.
bool HookCode(void* ATarget, void* AReplacement, void*& ATrampoline);
// Puts the target's bytes back, releases the page and clears ATrampoline. False for nullptr or a
// handle that is no installed redirection (a second call), with nothing changed.
bool UnhookCode(void*& ATrampoline);

// Bytes of whole instructions from ACode until at least AMinimum are covered; 0 when an
// instruction cannot be measured or the code ends (return, jump) before that.
int GetCodeLength(const void* ACode, int AMinimum = 5);
