// Instruction words of compiled script code.
//
//   31 30 29 28..24 | 23..20 | 19..16 | 15 ........... 0
//   cl xo cl handler| type 2 | type 1 | immediate (int16)
//
// Bits 24-28 select one of 32 handlers; bit 30 set means an extra operand
// follows the word (its size comes from type 1); bits 29 and 31 classify the
// word for the disassembler. Branch-class words (b, bt, bf, pushenv, popenv)
// use bits 0-22 as a signed word offset from the instruction itself.
#pragma once

#include <cstdint>

enum VMType : int32_t {
    VT_DOUBLE = 0,   // .d  8 bytes
    VT_FLOAT = 1,    // .f  4
    VT_INT = 2,      // .i  4
    VT_LONG = 3,     // .l  8
    VT_BOOL = 4,     // .b  4 (int32 0/1)
    VT_VARIABLE = 5, // .v  16 (RValue)
    VT_STRING = 6,   // .s  4 (string handle)
    VT_DSTRING = 7,  // .ds debugger string (4-byte operand; a .s once pushed)
    VT_ERROR = 15,   // .e  none
};

enum VMOpcode : uint8_t {
    OP_PUSH = 0xC0,     // push constant or variable
    OP_PUSHV = 0x80,
    OP_PUSHLOC = 0xC1,  // push.l
    OP_PUSHGLB = 0xC2,  // push.g
    OP_PUSHBLTN = 0xC3, // push.b
    OP_PUSHI = 0x84,    // push.i: int16 immediate
    OP_POP = 0x45,
    OP_POPV = 0x05,
    OP_DUP = 0x86,
    OP_CONV = 0x07,
    OP_MUL = 0x08,
    OP_DIV = 0x09,
    OP_REM = 0x0A,
    OP_MOD = 0x0B,
    OP_ADD = 0x0C,
    OP_SUB = 0x0D,
    OP_AND = 0x0E,
    OP_OR = 0x0F,
    OP_XOR = 0x10,
    OP_NEG = 0x11,
    OP_NOT = 0x12,
    OP_SHL = 0x13,
    OP_SHR = 0x14,
    OP_SET = 0x15,      // compare
    OP_B = 0xB6,
    OP_BT = 0xB7,
    OP_BF = 0xB8,
    OP_CALLV = 0x99,    // call of a function value
    OP_CALL = 0xD9,     // call by function index (extra operand)
    OP_PUSHENV = 0xBA,
    OP_POPENV = 0xBB,
    OP_RET = 0x9C,
    OP_EXIT = 0x9D,
    OP_POPZ = 0x9E,
    OP_BREAK = 0xFF,
};

/// Handler indices (opcode AND 0x1F).
enum VMHandlerIndex : int32_t {
    H_PUSH = 0, H_PUSHLOC, H_PUSHGLB, H_PUSHBLTN, H_PUSHI, H_POP, H_DUP, H_CONV,
    H_MUL, H_DIV, H_REM, H_MOD, H_ADD, H_SUB, H_AND, H_OR, H_XOR, H_NEG, H_NOT,
    H_SHL, H_SHR, H_SET, H_B, H_BT, H_BF, H_CALL, H_PUSHENV, H_POPENV, H_RET,
    H_EXIT, H_POPZ, H_BREAK,
};

constexpr uint32_t VM_EXTRA_OPERAND_BIT = 0x40000000u;
constexpr int32_t VM_NO_INDEX = static_cast<int32_t>(0x80000000u);

inline uint8_t VM_Opcode(uint32_t word) { return static_cast<uint8_t>(word >> 24); }
inline int32_t VM_HandlerIndex(uint32_t word) { return static_cast<int32_t>((word >> 24) & 0x1F); }
inline int32_t VM_Type1(uint32_t word) { return static_cast<int32_t>((word >> 16) & 0xF); }
inline int32_t VM_Type2(uint32_t word) { return static_cast<int32_t>((word >> 20) & 0xF); }
inline int32_t VM_Imm16(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
inline int32_t VM_Mode(uint32_t word) { return static_cast<int32_t>((word >> 8) & 0xF); }
/// Signed 23-bit word offset of a branch-class instruction.
inline int32_t VM_BranchOffset(uint32_t word) { return static_cast<int32_t>(word << 9) >> 9; }
inline bool VM_HasExtraOperand(uint32_t word) { return (word & VM_EXTRA_OPERAND_BIT) != 0; }
inline uint32_t VM_MakeWord(uint8_t op, int32_t t1, int32_t t2, int32_t imm)
{
    return (static_cast<uint32_t>(op) << 24) | (static_cast<uint32_t>(t2 & 0xF) << 20)
         | (static_cast<uint32_t>(t1 & 0xF) << 16) | (static_cast<uint32_t>(imm) & 0xFFFF);
}
inline uint32_t VM_MakeBranch(uint8_t op, int32_t offsetWords)
{
    return (static_cast<uint32_t>(op) << 24) | (static_cast<uint32_t>(offsetWords) & 0x7FFFFF);
}
/// True for b, bt, bf, pushenv and popenv (bits 0-22 hold a branch offset).
inline bool VM_IsBranch(uint8_t opcode)
{
    return opcode == OP_B || opcode == OP_BT || opcode == OP_BF || opcode == OP_PUSHENV || opcode == OP_POPENV;
}

/// Size of the extra operand the interpreter skips, by type 1 (.ds: 4).
extern const int8_t g_VMOperandSize[16];
/// Mnemonic of an opcode byte; "unknown" for others.
const char* VM_OpcodeName(uint8_t opcode);
/// Opcode byte of a mnemonic (first match in the table); -1 when none. For
/// "call" the caller picks 0x99 or 0xD9 by type.
int32_t VM_OpcodeFromName(const char* name);
/// Suffix text of a type (".d" ...); "" for unnamed types.
const char* VM_TypeSuffix(int32_t type);
