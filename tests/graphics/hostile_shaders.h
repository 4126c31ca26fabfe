// Vertex texts that crash the shader translator libraries, run them out of
// memory or keep them busy without end, with a good program pair beside them.
#pragma once

#include <string>
#include <vector>

#include "graphics/shader_hlsl.h"

namespace hostile_shaders {

inline constexpr const char* kGoodVertex = shader_hlsl::kColourVertex;

// Red whatever the colour drawn with.
inline constexpr const char* kRedFragment = "float4 main(float4 col : COLOR0) : COLOR0 { return float4(1, 0, 0, 1); }\n";

struct Text {
    const char* name;
    std::string text;
    const char* failure;  // how the translator's run ends: the start of the error text
    // Another ending the text may reach first on a slow or busy machine.
    const char* orFailure = nullptr;

    /// Whether `error` starts with one of the endings.
    bool EndedAsExpected(const std::string& error) const
    {
        return error.rfind(failure, 0) == 0 || (orFailure != nullptr && error.rfind(orFailure, 0) == 0);
    }
};

inline std::string Repeat(const std::string& piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

/// `#define A(x) x x` nested 8 times and applied 3 times: 2^24 copies of its
/// argument from a few hundred bytes.
inline std::string DoublingMacro()
{
    std::string s = "#define A0(x) x x\n";
    for (int i = 1; i <= 8; ++i)
        s += "#define A" + std::to_string(i) + "(x) A" + std::to_string(i - 1) + "(A" + std::to_string(i - 1) + "(x))\n";
    return s + "float4 main(float4 pos : POSITION) : POSITION { return pos; }\nA8(A8(A8(float x;)))\n";
}

/// A vertex text the translator works on for well over a minute; each
/// `variant` is another text (with a cache entry of its own).
inline std::string SlowVertex(int variant = 0)
{
    return "float4 main(float4 pos : POSITION) : POSITION { " + Repeat("if (pos.x > 0) ", 20000 + variant) + "pos.y = 1; return pos; }";
}

inline std::vector<Text> VertexTexts()
{
    const std::string open = "float4 main(float4 pos : POSITION) : POSITION { ";
    return {
        {"in", "in", "The shader translator crashed"},
        {"array", "float n(float[", "The shader translator crashed"},
        {"increment", "float p=l(m++", "The shader translator crashed"},
        {"struct", "struct T{};float T", "The shader translator crashed"},
        {"parentheses", open + "return " + Repeat("(", 10000) + "pos" + Repeat(")", 10000) + "; }", "The shader translator crashed"},
        {"blocks", open + Repeat("{", 100000) + Repeat("}", 100000) + " return pos; }", "The shader translator crashed"},
        {"ifs", SlowVertex(), "The shader translator took longer than"},
        // Running out of memory takes the macro most of the shader time limit:
        // a busy machine reaches the limit first.
        {"macro", DoublingMacro(), "The shader translator ran out of memory", "The shader translator took longer than"},
    };
}

}  // namespace hostile_shaders
