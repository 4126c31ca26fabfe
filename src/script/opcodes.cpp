// Opcode names, operand sizes and type suffixes.
#include "script/opcodes.h"

#include <cstring>

// Extra-operand bytes by type 1. The debugger string type (.ds) carries a
// 4-byte index like .s; the load-time passes use the same table so the
// interpreter and the reference patcher always agree on instruction lengths.
const int8_t g_VMOperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};

struct OpcodeName {
    uint8_t opcode;
    const char* name;
};

static const OpcodeName kNames[] = {
    {OP_PUSH, "push"}, {OP_PUSHV, "pushv"}, {OP_PUSHLOC, "push.l"}, {OP_PUSHGLB, "push.g"},
    {OP_PUSHBLTN, "push.b"}, {OP_PUSHI, "push.i"}, {OP_POP, "pop"}, {OP_POPV, "popv"},
    {OP_DUP, "dup"}, {OP_CONV, "conv"}, {OP_MUL, "mul"}, {OP_DIV, "div"}, {OP_REM, "rem"},
    {OP_MOD, "mod"}, {OP_ADD, "add"}, {OP_SUB, "sub"}, {OP_AND, "and"}, {OP_OR, "or"},
    {OP_XOR, "xor"}, {OP_NEG, "neg"}, {OP_NOT, "not"}, {OP_SHL, "shl"}, {OP_SHR, "shr"},
    {OP_SET, "set"}, {OP_B, "b"}, {OP_BT, "bt"}, {OP_BF, "bf"}, {OP_CALLV, "call"},
    {OP_CALL, "call"}, {OP_PUSHENV, "pushenv"}, {OP_POPENV, "popenv"}, {OP_RET, "ret"},
    {OP_EXIT, "exit"}, {OP_POPZ, "popz"}, {OP_BREAK, "break"},
};

const char* VM_OpcodeName(uint8_t opcode)
{
    for (const OpcodeName& n : kNames)
        if (n.opcode == opcode)
            return n.name;
    return "unknown";
}

int32_t VM_OpcodeFromName(const char* name)
{
    for (const OpcodeName& n : kNames)
        if (std::strcmp(n.name, name) == 0)
            return n.opcode;
    return -1;
}

const char* VM_TypeSuffix(int32_t type)
{
    static const char* const kSuffix[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                            "", "", "", "", "", "", "", ".e"};
    return type >= 0 && type < 16 ? kSuffix[type] : "";
}
