// Helpers for the value-operation tables: operands written as typed items,
// an operation run on them, the result item read back, and a Python oracle.
#pragma once

#include <string>
#include <vector>

#include "vm_test_util.h"

namespace opstest {

/// One operand: item type suffix ("d", "i", "l", "b", "s", "v") and, for
/// "v", the kind of value ("real", "int32", "int64", "string", "bool",
/// "undefined", "ptr", "array").
struct Item {
    std::string type;
    std::string text;          ///< the literal (number or text)
    std::string kind = "";     ///< value kind for "v"
};

/// Assembly that pushes the item.
std::string Push(const Item& item);

/// Runs "<op>.<right>.<left> [extra]" on left and right and returns the
/// result converted from resultType to a value (resultType "v": as is).
RValue RunBinary(const std::string& op, const Item& left, const Item& right, const std::string& resultType,
                 const std::string& extra = "");
/// Runs a one-operand instruction (neg, not, conv) on the item.
RValue RunUnary(const std::string& mnemonic, const Item& item, const std::string& resultType);

/// Runs the binary operation on fresh error state; returns the first
/// runtime error message ("" when none).
std::string FirstError(const std::string& op, const Item& left, const Item& right);

/// Runs python3 with the script, feeding it `input`; returns stdout lines.
std::vector<std::string> Python(const std::string& script, const std::string& input);

/// Registers vmtest_value (kind name, number) which builds values of kinds
/// the item pushes cannot make (int32, pointer, undefined, array).
void RegisterValueBuiltin();

}  // namespace opstest
