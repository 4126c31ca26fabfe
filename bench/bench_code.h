// A code object assembled from text for benchmarks: the bytes, their buffer
// and the code object over them, kept together. An unassemblable text stops
// the program with the assembler's message.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "asm/asm.h"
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
