/*
 * Works out the length of one x86-64 instruction by walking its bytes left to right with a single
 * running index, without interpreting operands. Prefixes come first because they change later
 * sizes, then the opcode selects a table row saying whether a ModRM byte follows and which
 * immediate ends the instruction. On the way the decoder records the offsets of branch and
 * RIP-relative displacements, the parts whose meaning depends on the instruction's address. No
 * state survives a call, and rejected bytes give a default result with Length 0.
 */
#include "core/util/hooks/LumoInstructionDecoder.h"

namespace {

// Operand kinds of an opcode: whether a ModRM byte follows and what immediate comes after it.
enum TImm : quint8 {
    iNone,
    i8,    // one byte
    i16,   // two bytes
    iZ,    // operand size: 2 bytes with 66 (and no REX.W), else 4
    iV,    // B8..BF: 8 bytes with REX.W, else like iZ
    i16_8, // enter: 3 bytes
    iGrp3, // F6/F7: an immediate only for reg 0 and 1 (test)
    iMoffs // A0..A3: an address of 8 bytes (4 with 67)
};
// One table row. With Valid false the other two fields mean nothing, since the decoder gives up
// before reading them.
struct TOp {
    bool Valid;
    bool ModRM;
    TImm Imm;
};
constexpr TOp kBad{false, false, iNone};
constexpr TOp kNo{true, false, iNone};
constexpr TOp kM{true, true, iNone};
constexpr TOp kMi8{true, true, i8};
constexpr TOp kMiZ{true, true, iZ};
constexpr TOp kI8{true, false, i8};
constexpr TOp kIZ{true, false, iZ};

// Rows for opcodes without an 0F escape. The caller must already have consumed legacy prefixes,
// REX and VEX, so 40..4F, C4 and C5 have no row here and come out as kBad. So does 62, which means
// EVEX-encoded instructions are rejected.
TOp OneByte(quint8 op) {
    if (op < 0x40) {
        // The arithmetic opcodes below 40 repeat every eight values, so the low three bits settle
        // the operand form: 3D & 7 is 5, a compare of eax with an operand-size immediate.
        switch (op & 7) {
        case 0:
        case 1:
        case 2:
        case 3:
            return kM;
        case 4:
            return kI8;
        case 5:
            return kIZ;
        default:
            break; // 06/07/0E/16/17/1E/1F/27/2F/37/3F are invalid in 64-bit mode
        }
        return op == 0x0F ? kNo : kBad; // 0F is handled before this table
    }
    if (op >= 0x50 && op <= 0x5F)
        return kNo;
    if (op >= 0x70 && op <= 0x7F)
        return kI8;
    if (op >= 0x84 && op <= 0x8F)
        return kM;
    if (op >= 0x90 && op <= 0x99)
        return kNo;
    if (op >= 0xB0 && op <= 0xB7)
        return kI8;
    // The only row whose immediate can grow to 8 bytes: B8 takes 5 bytes in all, 66 B8 takes 4 and
    // 48 B8 takes 10.
    if (op >= 0xB8 && op <= 0xBF)
        return {true, false, iV};
    if (op >= 0xD8 && op <= 0xDF)
        return kM; // x87
    switch (op) {
    case 0x63:
        return kM;
    case 0x68:
        return kIZ;
    case 0x69:
        return kMiZ;
    case 0x6A:
        return kI8;
    case 0x6B:
        return kMi8;
    case 0x6C:
    case 0x6D:
    case 0x6E:
    case 0x6F:
        return kNo;
    case 0x80:
    case 0x83:
        return kMi8;
    case 0x81:
        return kMiZ;
    case 0x9B:
    case 0x9C:
    case 0x9D:
    case 0x9E:
    case 0x9F:
        return kNo;
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3:
        // These moves name their memory operand by a plain address after the opcode, so there is
        // no ModRM byte, and 67 rather than 66 changes the size.
        return {true, false, iMoffs};
    case 0xA4:
    case 0xA5:
    case 0xA6:
    case 0xA7:
        return kNo;
    case 0xA8:
        return kI8;
    case 0xA9:
        return kIZ;
    case 0xAA:
    case 0xAB:
    case 0xAC:
    case 0xAD:
    case 0xAE:
    case 0xAF:
        return kNo;
    case 0xC0:
    case 0xC1:
        return kMi8;
    case 0xC2:
        return {true, false, i16};
    case 0xC3:
        return kNo;
    case 0xC6:
        return kMi8;
    case 0xC7:
        return kMiZ;
    case 0xC8:
        return {true, false, i16_8};
    case 0xC9:
        return kNo;
    case 0xCA:
        return {true, false, i16};
    case 0xCB:
    case 0xCC:
        return kNo;
    case 0xCD:
        return kI8;
    case 0xCF:
        return kNo;
    case 0xD0:
    case 0xD1:
    case 0xD2:
    case 0xD3:
        return kM;
    case 0xD7:
        return kNo;
    case 0xE0:
    case 0xE1:
    case 0xE2:
    case 0xE3:
        return kI8;
    case 0xE4:
    case 0xE5:
    case 0xE6:
    case 0xE7:
        return kI8;
    case 0xE8:
    case 0xE9:
        return {true, false, iZ}; // rel32 whatever the operand size in 64-bit mode
    case 0xEB:
        return kI8;
    case 0xEC:
    case 0xED:
    case 0xEE:
    case 0xEF:
        return kNo;
    case 0xF1:
    case 0xF4:
    case 0xF5:
        return kNo;
    case 0xF6:
    case 0xF7:
        // The opcode alone does not settle the length here; the reg field of the ModRM byte
        // decides later whether an immediate follows.
        return {true, true, iGrp3};
    case 0xF8:
    case 0xF9:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFD:
        return kNo;
    case 0xFE:
    case 0xFF:
        return kM;
    default:
        return kBad;
    }
}

// Rows for the byte after 0F. The caller takes 38 and 3A out first, as they open further maps and
// have no row here.
TOp TwoByte(quint8 op) {
    if (op >= 0x80 && op <= 0x8F)
        return kIZ; // jcc rel32
    if (op >= 0xC8 && op <= 0xCF)
        return kNo; // bswap
    if (op >= 0xD0)
        return kM;
    if ((op >= 0x10 && op <= 0x23) || (op >= 0x28 && op <= 0x2F) || (op >= 0x40 && op <= 0x6F) ||
        (op >= 0x74 && op <= 0x76) || (op >= 0x78 && op <= 0x79) || (op >= 0x7C && op <= 0x7F) ||
        (op >= 0x90 && op <= 0x9F) || (op >= 0xB0 && op <= 0xB9) || (op >= 0xBB && op <= 0xC1))
        return kM;
    switch (op) {
    case 0x00:
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x0D:
        return kM;
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0B:
    case 0x0E:
        return kNo;
    case 0x0F:
        return kMi8; // 3DNow!: the suffix byte sits where an immediate would
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x33:
    case 0x34:
    case 0x35:
    case 0x37:
        return kNo;
    case 0x70:
    case 0x71:
    case 0x72:
    case 0x73:
        return kMi8;
    case 0x77:
        return kNo;
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA8:
    case 0xA9:
    case 0xAA:
        return kNo;
    case 0xA3:
    case 0xA5:
    case 0xAB:
    case 0xAD:
    case 0xAE:
    case 0xAF:
        return kM;
    case 0xA4:
    case 0xAC:
    case 0xBA:
        return kMi8;
    case 0xC2:
    case 0xC4:
    case 0xC5:
    case 0xC6:
        return kMi8;
    case 0xC3:
    case 0xC7:
        return kM;
    default:
        return kBad;
    }
}

// ModRM, SIB and displacement from p; fills the RIP-relative position. Returns the bytes used.
int ModRMLength(const quint8* p, int at, TLumoInstruction& ins) {
    // The REX bits are not needed: rm 4 still calls for a SIB byte and mod 0 with rm 5 still means
    // RIP-relative when REX.B selects the upper registers.
    const quint8 modrm = p[at];
    const int mod = modrm >> 6;
    const int rm = modrm & 7;
    int len = 1;
    if (mod == 3)
        return len;
    if (rm == 4) {
        const quint8 sib = p[at + 1];
        ++len;
        // Base 5 with mod 0 means no base register but a 32-bit displacement: 04 25 is followed by
        // 4 bytes, 6 in all.
        if (mod == 0 && (sib & 7) == 5)
            len += 4;
    } else if (mod == 0 && rm == 5) {
        // Counted from the start of the instruction, as at is. In 48 8B 05 disp32 the ModRM byte
        // is at 2, so this becomes 3 and the whole length 7.
        ins.RipDispOffset = at + 1; // RIP-relative in 64-bit mode (also with 67: EIP-relative)
        len += 4;
    }
    if (mod == 1)
        len += 1;
    else if (mod == 2)
        len += 4;
    return len;
}

} // namespace

TLumoInstruction DecodeInstruction(const quint8* ACode) {
    TLumoInstruction ins;
    const quint8* p = ACode;
    int i = 0;
    bool opSize16 = false;
    bool addr32 = false;
    bool rexW = false;
    // Prefixes may come in any order and may repeat. Only 66 and 67 are remembered, because they
    // alter the size of what follows; segment, lock and repeat prefixes just move the index on.
    for (;; ++i) {
        if (i >= 15)
            return {};
        const quint8 b = p[i];
        if (b == 0x66) {
            opSize16 = true;
        } else if (b == 0x67) {
            addr32 = true;
        } else if (b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65 || b == 0xF0 ||
                   b == 0xF2 || b == 0xF3) {
        } else {
            break;
        }
        rexW = false; // a REX before a legacy prefix does not count
    }
    bool hadRex = false;
    if ((p[i] & 0xF0) == 0x40) { // REX: must stand right before the opcode
        hadRex = true;
        // Bit 3 is REX.W, which selects 64-bit operands and overrides a 66 prefix when the
        // immediate is sized.
        rexW = (p[i] & 0x08) != 0;
        ++i;
        if ((p[i] & 0xF0) == 0x40)
            return {};
    }
    ins.OpcodeOffset = i;
    const quint8 first = p[i];
    TOp op;
    bool threeByte38 = false;
    bool threeByte3A = false;
    if (first == 0xC4 || first == 0xC5) { // VEX
        if (hadRex)
            return {}; // VEX after REX is invalid
        int map = 1;
        // C5 has one payload byte and implies map 1; C4 has two, the first holding the map in its
        // low five bits. Maps 1, 2 and 3 stand for 0F, 0F 38 and 0F 3A.
        if (first == 0xC5) {
            i += 2;
        } else {
            map = p[i + 1] & 0x1F;
            i += 3;
        }
        // Moves the offset from the VEX prefix to the real opcode. TwoByteMap stays false on this
        // path, even for map 1.
        ins.OpcodeOffset = i;
        ins.Opcode = p[i];
        ++i;
        if (map < 1 || map > 3)
            return {};
        if (!(map == 1 && ins.Opcode == 0x77)) // vzeroupper / vzeroall take no operand
            i += ModRMLength(p, i, ins);
        if (map == 3)
            i += 1;
        ins.Length = i;
        return ins;
    }
    if (first == 0x0F) {
        // Also set for 0F 38 and 0F 3A. OpcodeOffset keeps pointing at the 0F byte, while Opcode
        // receives the last opcode byte.
        ins.TwoByteMap = true;
        ++i;
        const quint8 second = p[i];
        if (second == 0x38) {
            threeByte38 = true;
            ++i;
            op = kM;
        } else if (second == 0x3A) {
            threeByte3A = true;
            ++i;
            op = kMi8;
        } else {
            op = TwoByte(second);
        }
        ins.Opcode = p[i];
        if (!threeByte38 && !threeByte3A && second >= 0x80 && second <= 0x8F) {
            ins.Branch = bkRel32;
            // The displacement directly follows the opcode: 0F 84 rel32 without prefixes gives
            // offset 2 and length 6.
            ins.BranchDispOffset = i + 1;
        }
        if (second == 0x0B)
            ins.EndsFlow = true; // ud2
    } else {
        op = OneByte(first);
        ins.Opcode = first;
        if ((first >= 0x70 && first <= 0x7F) || first == 0xEB || (first >= 0xE0 && first <= 0xE3)) {
            ins.Branch = bkRel8;
            ins.BranchDispOffset = i + 1;
        } else if (first == 0xE8 || first == 0xE9) {
            ins.Branch = bkRel32;
            ins.BranchDispOffset = i + 1;
        }
        // Calls (E8) and conditional jumps are left out, because execution can go on at the next
        // instruction.
        ins.EndsFlow = first == 0xC3 || first == 0xC2 || first == 0xCB || first == 0xCA || first == 0xE9 ||
                       first == 0xEB || first == 0xCC || first == 0xCF;
    }
    // Branch and flow fields may be filled in by now, so a fresh result is returned instead of
    // ins.
    if (!op.Valid)
        return {};
    ++i; // the opcode byte
    int reg = -1;
    if (op.ModRM) {
        reg = (p[i] >> 3) & 7;
        // Reg 4 and 5 are the near and far indirect jumps; 2 and 3 are calls, which return. For FF
        // 25 disp32, reg is 4, the displacement starts at 2 and the length is 6.
        if (!ins.TwoByteMap && first == 0xFF && (reg == 4 || reg == 5))
            ins.EndsFlow = true; // jmp r/m
        i += ModRMLength(p, i, ins);
    }
    const int sizeZ = (opSize16 && !rexW) ? 2 : 4;
    switch (op.Imm) {
    case iNone:
        break;
    case i8:
        i += 1;
        break;
    case i16:
        i += 2;
        break;
    case iZ:
        // Near branches share the iZ row with ordinary immediates, so a 66 prefix must not shrink
        // their displacement to 2 bytes.
        i += (ins.Branch == bkRel32) ? 4 : sizeZ;
        break;
    case iV:
        i += rexW ? 8 : sizeZ;
        break;
    case i16_8:
        i += 3;
        break;
    case iGrp3:
        // F7 C0 has reg 0 (test) and takes 4 more bytes, 6 in all; F7 D8 has reg 3 (neg) and ends
        // after 2.
        if (reg == 0 || reg == 1)
            i += (first == 0xF6) ? 1 : sizeZ;
        break;
    case iMoffs:
        i += addr32 ? 4 : 8;
        break;
    }
    // The processor accepts no instruction over 15 bytes. The check in the prefix loop limits
    // prefixes alone, so the total is tested again here.
    if (i > 15)
        return {};
    ins.Length = i;
    return ins;
}
