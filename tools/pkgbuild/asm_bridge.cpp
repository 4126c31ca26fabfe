// Adapter from package-source code blocks to the bytecode assembler. Names of
// functions and variables are assembled as placeholder ids; the uses are then
// found in the bytecode and recorded so the builder can chain them, and the
// assembler's string constants are moved into the package string table.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>

#include "source.h"

#if __has_include("asm.h")
#include "asm.h"
#include "script/builtin_variables.h"

namespace pkgbuild {

namespace {

constexpr int32_t FUNCTION_MARK = 0x7F000000;
constexpr uint32_t VARIABLE_MARK = 0x0F000000u;

uint32_t Load(const std::vector<uint8_t>& code, size_t at)
{
    uint32_t v;
    std::memcpy(&v, code.data() + at, 4);
    return v;
}

void Store(std::vector<uint8_t>& code, size_t at, uint32_t v) { std::memcpy(code.data() + at, &v, 4); }

// Variable scope of the package's variable table for an access scope. An
// instance's built-in variable (x, id ...) read or written through any
// instance scope (self, other, all, noone, an object or instance id, one
// taken from the stack) is the built-in, as builtin.NAME is: the
// instruction keeps its scope, so other.x is the other instance's x.
int32_t TableScope(int32_t scope, const std::string& name)
{
    if (scope == -5 || scope == -7 || scope == -6)
        return scope;
    if (scope == -12)
        return -7;  // the locals chain reads local variables
    if (scope >= -4 && Variable_BuiltIn_IsInstanceName(name.c_str()))
        return -6;
    return -1;
}

// The line of each instruction. A call's frame keeps the address past the
// call, so the instruction there (the one taking the result) counts to the
// call's line: a report then names the line of each call in the stack.
void RecordLines(const AsmProgram& program, int firstLine, const std::vector<uint8_t>& code,
                 std::vector<std::pair<uint32_t, int>>* lines)
{
    std::vector<size_t> returns;
    for (size_t pc = 0; pc + 4 <= code.size(); pc += InstructionSize(Load(code, pc))) {
        uint32_t opcode = Load(code, pc) >> 24;
        if (opcode == 0xD9 || opcode == 0x99)
            returns.push_back(pc + InstructionSize(Load(code, pc)));
    }
    for (size_t i = 0; i < program.lineStarts.size(); ++i) {
        size_t at = program.lineStarts[i].first;
        // `returns` is in address order: a search keeps a long block linear.
        if (std::binary_search(returns.begin(), returns.end(), at) && at + 4 <= code.size())
            at += InstructionSize(Load(code, at));
        size_t next = i + 1 < program.lineStarts.size() ? program.lineStarts[i + 1].first : code.size();
        if (at < next)
            lines->emplace_back(static_cast<uint32_t>(at), firstLine + program.lineStarts[i].second - 1);
    }
}

bool Assemble(const std::vector<std::string>& lines, int firstLine, PackageBuilder& package, CodeBody& body, std::string* error)
{
    std::vector<std::string> functions;
    std::vector<std::pair<int32_t, std::string>> variables;
    AsmResolver resolver;
    resolver.functionIndex = [&](const std::string& name) {
        functions.push_back(name);
        return FUNCTION_MARK + static_cast<int32_t>(functions.size() - 1);
    };
    resolver.variableId = [&](int32_t scope, const std::string& name) {
        variables.emplace_back(scope, name);
        return static_cast<int32_t>(VARIABLE_MARK + variables.size() - 1);
    };
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    AsmProgram program;
    std::string asmError;
    if (!Asm_Assemble(text, &program, &asmError, &resolver)) {
        // The assembler numbers lines from 1 within the block.
        int n = 0;
        if (std::sscanf(asmError.c_str(), "line %d:", &n) == 1) {
            size_t colon = asmError.find(':');
            *error = "line " + std::to_string(firstLine + n - 1) + asmError.substr(colon);
        } else {
            *error = "line " + std::to_string(firstLine) + ": " + asmError;
        }
        return false;
    }
    std::vector<uint8_t>& code = program.code;
    for (size_t pc = 0; pc + 4 <= code.size();) {
        uint32_t word = Load(code, pc);
        uint32_t step = InstructionSize(word);
        if (step == 8 && pc + 8 <= code.size()) {
            uint32_t opcode = word >> 24;
            uint32_t type = (word >> 16) & 0xF;
            uint32_t operand = Load(code, pc + 4);
            if (opcode == 0xD9 && static_cast<int32_t>(operand) >= FUNCTION_MARK &&
                static_cast<size_t>(operand - FUNCTION_MARK) < functions.size()) {
                int line = Asm_LineAt(program, pc);
                body.functions.push_back({static_cast<uint32_t>(pc), functions[operand - FUNCTION_MARK], 0,
                                          line > 0 ? firstLine + line - 1 : 0, static_cast<int32_t>(word & 0xFFFF)});
                Store(code, pc + 4, 0);
            } else if (type == 5 && (operand & 0x0FFFFFFFu) >= VARIABLE_MARK &&
                       (operand & 0x0FFFFFFFu) - VARIABLE_MARK < variables.size()) {
                const auto& v = variables[(operand & 0x0FFFFFFFu) - VARIABLE_MARK];
                int line = Asm_LineAt(program, pc);
                body.variables.push_back({static_cast<uint32_t>(pc), v.second, TableScope(v.first, v.second),
                                          line > 0 ? firstLine + line - 1 : 0});
                Store(code, pc + 4, operand & 0xF0000000u);
            } else if (type == 6 && (opcode & 0x1F) == 0 && operand < program.strings.size()) {
                Store(code, pc + 4, static_cast<uint32_t>(package.AddString(program.strings[operand])));
            }
        }
        pc += step;
    }
    RecordLines(program, firstLine, code, &body.lines);
    body.bytecode = std::move(code);
    return true;
}

}  // namespace

CodeAssembler Source_DefaultAssembler() { return Assemble; }

}  // namespace pkgbuild

#else

namespace pkgbuild {
CodeAssembler Source_DefaultAssembler() { return nullptr; }
}  // namespace pkgbuild

#endif
