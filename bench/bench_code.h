// A code object assembled from text for benchmarks: the bytes, their buffer
// and the code object over them, kept together. An unassemblable text stops
// the program with the assembler's message.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "asm/asm.h"
#include "script/builtin_variables.h"
#include "script/code.h"

struct BenchCode {
    VMBuffer buffer;
    std::vector<uint8_t> bytes;
    CCode* code = nullptr;
    explicit BenchCode(const std::string& text, const char* name = "bench", const AsmResolver* resolver = nullptr)
    {
        AsmProgram p;
        std::string error;
        if (!Asm_Assemble(text, &p, &error, resolver)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        bytes = p.code;
        buffer.data = bytes.data();
        buffer.size = static_cast<int32_t>(bytes.size());
        code = new CCode(name, &buffer);
    }
    ~BenchCode() { delete code; }
    BenchCode(const BenchCode&) = delete;
    BenchCode& operator=(const BenchCode&) = delete;
};

/// The step of a moving instance: x += 1; y += 1; a += 1 (a: the instance's
/// first variable), with the built-in variables' ids of this build (call
/// after Variable_Init).
inline std::string BenchMovingStep()
{
    std::string text = R"(
    push.v builtin.#X
    push.d 1
    add.d.v
    pop.v.v builtin.#X
    push.v builtin.#Y
    push.d 1
    add.d.v
    pop.v.v builtin.#Y
    push.v self.#100000
    push.d 1
    add.d.v
    pop.v.v self.#100000
    exit.i
)";
    for (const char* name : {"X", "Y"}) {
        const std::string mark = std::string("#") + name;
        const std::string id = "#" + std::to_string(Variable_BuiltIn_Find(name[0] == 'X' ? "x" : "y"));
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), id);
    }
    return text;
}
