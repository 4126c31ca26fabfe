// Generated JavaScript-mode programs run by the kinet program and by node
// --jitless on the same text must print the same lines. The seed and the
// number of programs are fixed for the suite; KINET_JSGEN_SEED and
// KINET_JSGEN_PROGRAMS run others by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_output.h"
#include "test_dirs.h"
#include "js_program_generator.h"

namespace {

uint32_t FromEnvironment(const char* name, uint32_t fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The printing statement of the first line the two outputs differ in, with
// both lines.
std::string FirstDifference(const std::string& js, const std::string& ours, const std::string& node)
{
    std::vector<std::string> rows;
    for (const std::string& line : Lines(js))
        if (line.rfind("try {", 0) == 0)
            rows.push_back(line);
    const std::vector<std::string> a = Lines(ours), b = Lines(node);
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        const std::string x = i < a.size() ? a[i] : "<none>", y = i < b.size() ? b[i] : "<none>";
        if (x != y)
            return (i < rows.size() ? rows[i] : "<no row>") + "\n  kinet: " + x + "\n  node:  " + y;
    }
    return "none";
}

TEST(JsGeneratedProgram, KinetPrintsWhatNodePrints)
{
    if (CommandOutput("command -v node").find("node") == std::string::npos)
        GTEST_SKIP() << "node is not installed";
    const uint32_t seed = FromEnvironment("KINET_JSGEN_SEED", 20261218);
    const uint32_t programs = FromEnvironment("KINET_JSGEN_PROGRAMS", 4);
    jsgen::Generator generator(seed);
    for (uint32_t i = 0; i < programs; ++i) {
        jsrows::Program p = generator.Make(40);
        jsprog::Run r = p.Run("JsGenerated");
        const std::string path = TestScratchPath("js_generated.js");
        std::ofstream(path) << p.Js();
        const std::string node = CommandOutput("node --jitless '" + path + "' 2>/dev/null");
        std::remove(path.c_str());
        EXPECT_EQ(r.status, 0) << r.all;
        EXPECT_EQ(r.output, node) << "program " << i << " of seed " << seed << ", first difference: " << FirstDifference(p.Js(), r.output, node)
                                  << "\n" << p.Js();
    }
}

}  // namespace
