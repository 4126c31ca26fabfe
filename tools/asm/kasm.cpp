// kasm: assembles a text file into bytecode, or disassembles bytecode.
//   kasm asm <in.kasm> <out.bin>   writes the code; string constants go to
//                                  <out.bin>.strings, one quoted text a line
//   kasm dis <in.bin>              prints the text (reads <in.bin>.strings)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "asm.h"
#include "asm_internal.h"
#include "asm_syntax.h"

// Command-line front end that converts between assembly text and bytecode files. main reads the
// whole input first, then picks the direction from the mode word and the exact argument count.
// String constants travel in a side file whose line order gives their indexes: asm writes it and
// dis reads it back. The exit status is 1 when reading or assembling fails and 2 for wrong usage.
static bool ReadFile(const std::string& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

static int Usage()
{
    std::fprintf(stderr, "usage: kasm asm <in.kasm> <out.bin> | kasm dis <in.bin>\n");
    return 2;
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    std::string mode = argv[1];
    std::string input;
    // The input is read before the mode is checked, so an unreadable path is reported even when
    // the mode word is wrong.
    if (!ReadFile(argv[2], &input)) {
        std::fprintf(stderr, "kasm: cannot read %s\n", argv[2]);
        return 1;
    }
    if (mode == "asm" && argc == 4) {
        AsmProgram program;
        std::string error;
        if (!Asm_Assemble(input, &program, &error)) {
            std::fprintf(stderr, "kasm: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        // Binary mode stops platforms that translate line ends from altering code bytes such as
        // 0x0A.
        std::ofstream out(argv[3], std::ios::binary);
        out.write(reinterpret_cast<const char*>(program.code.data()), static_cast<std::streamsize>(program.code.size()));
        if (!program.strings.empty()) {
            std::ofstream strings(std::string(argv[3]) + ".strings", std::ios::binary);
            // Quoting escapes line breaks inside a string, which keeps each constant on one line.
            for (const std::string& s : program.strings)
                strings << AsmSyntax_Quote(s) << "\n";
        }
        return out ? 0 : 1;
    }
    if (mode == "dis" && argc == 3) {
        std::vector<std::string> strings;
        std::string text;
        bool haveStrings = ReadFile(std::string(argv[2]) + ".strings", &text);
        if (haveStrings) {
            std::istringstream lines(text);
            std::string line;
            while (std::getline(lines, line)) {
                std::vector<asm_detail::Token> tokens;
                std::string error;
                // The tokenizer handles the quoting here as it does in source text; only a line
                // that is exactly one literal adds a string.
                if (asm_detail::Tokenize(line, &tokens, &error) && tokens.size() == 1 && tokens[0].literal)
                    strings.push_back(tokens[0].text);
            }
        }
        // Without the side file a null list is passed, and string operands print as #N.
        std::cout << Asm_Disassemble(reinterpret_cast<const uint8_t*>(input.data()), input.size(),
                                     haveStrings ? &strings : nullptr);
        return 0;
    }
    return Usage();
}
