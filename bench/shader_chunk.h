// A package's SHDR chunk of game shaders for benchmarks: each a
// pass-through vertex program and a fragment program that multiplies the
// base texture by the vertex colour (shader i by 1 - i / 1000).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bench_shaders {

inline const char* kVertex = R"(
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
uniform float4x4 cv_Matrices[5];
VSOut main(float4 pos : POSITION, float4 col : COLOR0, float2 uv : TEXCOORD0) {
    VSOut o; o.pos = mul(cv_Matrices[4], pos); o.col = col; o.uv = uv; return o;
}
)";

inline std::string Fragment(int variant)
{
    return "sampler2D cv_BaseTexture : register(s0);\n"
           "float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0 {\n"
           "    return tex2D(cv_BaseTexture, uv) * col * " + std::to_string(1.0 - variant * 0.001) + ";\n}\n";
}

/// A package image holding one SHDR chunk of `count` shaders.
struct Shdr {
    std::vector<uint8_t> image;
    uint32_t payload = 0, length = 0;
};

inline Shdr MakeShaders(int count)
{
    Shdr s;
    std::vector<uint8_t>& img = s.image;
    auto put = [&img](size_t at, uint32_t v) { std::memcpy(img.data() + at, &v, 4); };
    auto text = [&img](const std::string& t) {
        uint32_t at = static_cast<uint32_t>(img.size());
        img.insert(img.end(), t.begin(), t.end());
        img.push_back(0);
        return at;
    };
    img.assign(8 + 4 + 4ull * count + 44ull * count, 0);
    s.payload = 8;
    s.length = static_cast<uint32_t>(img.size()) - 8;
    put(8, static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        const size_t entry = 12 + 4ull * count + 44ull * i;
        put(12 + 4ull * i, static_cast<uint32_t>(entry));
        put(entry, text("shader" + std::to_string(i)));
        put(entry + 4, 2);
        put(entry + 24, text(kVertex));
        put(entry + 28, text(Fragment(i)));
    }
    return s;
}

}  // namespace bench_shaders
