#pragma once

#include <QtGlobal>

// Length decoding of one x86-64 instruction (64-bit mode): legacy prefixes, REX, the one-byte,
// 0F, 0F 38 and 0F 3A opcode maps, VEX (C4/C5), ModRM, SIB, displacement and immediate. Enough to
// move the first instructions of a function elsewhere and to find what in them depends on where
// they stand: relative branches and RIP-relative memory operands.
enum TLumoBranchKind {
    bkNone,  // not a relative branch
    bkRel8,  // EB, 70..7F, E0..E3: 8-bit displacement
    bkRel32, // E8, E9, 0F 80..8F: 32-bit displacement
};

struct TLumoInstruction {
    int Length = 0;          // total bytes; 0 when the bytes are no instruction the decoder knows
    int OpcodeOffset = 0;    // first opcode byte, after prefixes and REX
    quint8 Opcode = 0;       // that byte (the second byte for the 0F map)
    bool TwoByteMap = false; // opcode from the 0F map
    TLumoBranchKind Branch = bkNone;
    int BranchDispOffset = 0; // where the branch displacement starts
    int RipDispOffset = -1;   // where a RIP-relative disp32 starts, -1 without one
    // Ends the flow of control (ret, unconditional jmp, int3, ud2): what follows may be no code.
    bool EndsFlow = false;
};

// Decodes the instruction at ACode; reads at most 15 bytes.
TLumoInstruction DecodeInstruction(const quint8* ACode);
