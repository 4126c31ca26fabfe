// Test harness: assembles code, runs it through VM_Execute and captures the
// runtime errors (the fatal-exit hook records instead of ending the process).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "asm/asm.h"
#include "core/rvalue.h"
#include "script/code.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/script.h"
#include "script/vm_exec.h"
#include "script/vm_string_table.h"

namespace vmtest {

/// Errors seen since the last Reset: the VM_Error/built-in messages and the
/// exit codes the process would have ended with.
struct Captured {
    std::vector<std::string> output;  ///< "ERROR!!! :: ..." lines
    std::vector<int> exitCodes;
    std::vector<std::string> messages;  ///< message of each fatal error, in order
};
Captured& Errors();
void ResetErrors();

/// Resolver over the function registry and the script table.
const AsmResolver* Resolver();

/// One assembled code object with its buffer and string table.
class Program {
public:
    explicit Program(const std::string& text, const char* name = "test_code");
    CCode* code() { return code_.get(); }
    /// Runs the code for no instance; returns the result (starts as real 0).
    RValue Run(int32_t argc = 0, RValue* args = nullptr) { return RunFor(nullptr, argc, args); }
    /// Runs the code with `self` as self.
    RValue RunFor(CInstance* self, int32_t argc = 0, RValue* args = nullptr);
    const AsmProgram& program() const { return program_; }

private:
    AsmProgram program_;
    std::vector<const char*> strings_;
    std::unique_ptr<VMBuffer> buffer_;
    std::unique_ptr<CCode> code_;
};

/// Adds an assembled script to the script table; returns its index. The
/// strings of every script share one table, so scripts use #N or literals of
/// the main program only.
int32_t AddScript(const std::string& name, const std::string& text);
/// Empties the script table and frees the buffers AddScript made.
void ClearScripts();

/// Registers the vmtest_* built-ins once: vmtest_sum (sum of the arguments),
/// vmtest_nothing (writes no result), vmtest_argc (the running script's
/// argument count), vmtest_arg (the running script's argument n),
/// vmtest_refs (reference count of a string argument), vmtest_int
/// (the int32 rule over its argument), vmtest_local_overflow (overflow entries of
/// the running code's locals object), vmtest_room (bytes a string
/// argument's text block holds beyond its text), vmtest_code_name (records
/// the running code's name in CodeNamesSeen).
void RegisterTestBuiltins();
std::vector<std::string>& CodeNamesSeen();

/// Text of a string value ("" otherwise).
std::string Text(const RValue& v);

}  // namespace vmtest
