// HLSL program texts shared by the shader tests.
#pragma once

namespace shader_hlsl {

inline constexpr const char* kPassVertex = R"(
struct VSIn { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
uniform float4x4 cv_Matrices[5];
VSOut main(VSIn i) {
    VSOut o;
    o.pos = mul(cv_Matrices[4], i.pos);
    o.col = i.col;
    o.uv = i.uv;
    return o;
}
)";

// Position and colour only.
inline constexpr const char* kColourVertex = R"(
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; };
uniform float4x4 cv_Matrices[5];
VSOut main(float4 pos : POSITION, float4 col : COLOR0) {
    VSOut o;
    o.pos = mul(cv_Matrices[4], pos);
    o.col = col;
    return o;
}
)";

// The same for shaders of kind 1, whose matrices arrive transposed.
inline constexpr const char* kPassVertexTransposed = R"(
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; };
uniform float4x4 cv_Matrices[5];
VSOut main(float4 pos : POSITION, float4 col : COLOR0) {
    VSOut o;
    o.pos = mul(pos, cv_Matrices[4]);
    o.col = col;
    return o;
}
)";

inline constexpr const char* kTexColour = R"(
sampler2D cv_BaseTexture : register(s0);
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0 {
    return tex2D(cv_BaseTexture, uv) * col;
}
)";

inline constexpr const char* kInvert = R"(
sampler2D cv_BaseTexture : register(s0);
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0 {
    float4 c = tex2D(cv_BaseTexture, uv) * col;
    return float4(1.0 - c.rgb, c.a);
}
)";

inline constexpr const char* kColour = R"(
float4 main(float4 col : COLOR0) : COLOR0 { return col; }
)";

// Shows u_val as red and green.
inline constexpr const char* kUniformF = R"(
uniform float2 u_val;
float4 main(float4 col : COLOR0) : COLOR0 { return float4(u_val, 0.0, 1.0); }
)";

// Shows register u_pick of a float3[3].
inline constexpr const char* kFloat3Array = R"(
uniform float3 u_rows[3];
uniform int u_pick;
float4 main(float4 col : COLOR0) : COLOR0 { return float4(u_rows[u_pick], 1.0); }
)";

// Shows row 0 of a matrix (x, y, z as red, green, blue).
inline constexpr const char* kMatrixRow = R"(
uniform float4x4 u_m;
float4 main(float4 col : COLOR0) : COLOR0 { return float4(u_m[0].xyz, 1.0); }
)";

// Base texture times the texture of sampler register 1.
inline constexpr const char* kTwoSamplers = R"(
sampler2D cv_BaseTexture : register(s0);
sampler2D u_second : register(s1);
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0 {
    return tex2D(cv_BaseTexture, uv) * tex2D(u_second, uv) * col;
}
)";

inline constexpr const char* kBroken = R"(
float4 main(float4 col : COLOR0) : COLOR0 { return col }
)";

}  // namespace shader_hlsl
