// Debian's node as the oracle of JavaScript-mode game tests: each program
// carries the JavaScript it was compiled from, and node runs that text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "command_output.h"
#include "js_program_util.h"
#include "test_dirs.h"

namespace jsprog {

/// What node logs for the JavaScript text; empty when node is missing.
inline std::string NodeOutput(const std::string& js)
{
    if (CommandOutput("command -v node").find("node") == std::string::npos)
        return std::string();
    std::string path = TestScratchPath("js_language_oracle.js");
    std::ofstream(path) << js;
    std::string out = CommandOutput("node '" + path + "'");
    std::remove(path.c_str());
    return out;
}

/// The game prints what node prints for the same program, then the lines
/// of `ownRule` (where the runtime's rule is not the language's).
inline void ExpectNode(const Run& r, const std::string& js, const std::string& expected,
                       const std::string& ownRule = std::string())
{
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, expected + ownRule) << r.all;
    std::string node = NodeOutput(js);
    if (!node.empty()) {
        EXPECT_EQ(node, expected) << "node disagrees with the expected lines";
    }
}

}  // namespace jsprog
