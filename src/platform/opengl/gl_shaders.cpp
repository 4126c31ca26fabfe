// Shader generation for the fixed-function stand-in.
#include "platform/opengl/gl_shaders.h"

#include "platform/opengl/gl_api.h"

#include <cstdio>
#include <string>
#include <unordered_map>

#include "platform/opengl/gl_programs.h"

namespace {

// Holds failed builds too, as entries whose program is 0, so a key that did not compile is not
// tried again until GLShaders_Clear. The map's elements keep their address when it grows, which
// lets GLShaders_Get hand out pointers into it.
std::unordered_map<uint32_t, ShaderProgram> s_programs;

// Each `out` here must match an `in` of FragmentSource in name, type and flat qualifier, or the
// two stages don't link.
std::string VertexSource(const ShaderKey& k)
{
    std::string s = "#version 330 core\n";
    s += "layout(location = 0) in vec3 aPos;\nlayout(location = 1) in vec4 aColour;\n";
    if (k.format >= 24)
        s += "layout(location = 2) in vec2 aUV;\n";
    if (k.format == 36)
        s += "layout(location = 3) in vec3 aNormal;\n";
    s += "uniform mat4 uWVP;\nuniform mat4 uWorld;\nuniform vec2 uShift;\n";
    s += std::string(k.flat ? "flat " : "") + "out vec4 vColour;\nout vec2 vUV;\nout float vFogDepth;\n";
    if (k.lighting)
        s += "uniform vec4 uAmbient;\nuniform int uLightCount;\nuniform vec4 uLightPos[8];\n"
             "uniform vec4 uLightColour[8];\nuniform float uLightRange[8];\n";
    s += "uniform float uFogOrtho;\n";
    s += "void main() {\n  vec4 p = uWVP * vec4(aPos, 1.0);\n";
    // Taken before the depth remap below, so that fog sees the same depth whether or not clipFix
    // is set.
    s += "  vFogDepth = uFogOrtho > 0.5 ? p.z / p.w : p.w;\n";
    // Direct3D samples pixel centres at whole coordinates: move by half a pixel.
    s += "  p.xy += uShift * p.w;\n";
    // The flip follows the shift, so uShift is given in the y direction from before the flip.
    s += "  p.y = -p.y;\n";
    // Clip depth 0..w becomes the -w..w that GL clips to: with w = 1, a depth of 0 gives -1, 0.5
    // gives 0 and 1 gives 1.
    if (k.clipFix)
        s += "  p.z = 2.0 * p.z - p.w;\n";
    s += "  gl_Position = p;\n  vUV = ";
    s += k.format >= 24 ? "aUV;\n" : "vec2(0.0);\n";
    // A light with w above 0.5 has a position, any other a direction, negated to point towards the
    // light. With range 10, a distance of 5 attenuates to 1 / 1.5, 10 to one half, and anything
    // beyond to 0. The length tests keep a zero vector from being divided by zero.
    if (k.lighting) {
        // Without a normal the dot product is 0, so lights add nothing and only the ambient colour
        // is left.
        s += k.format == 36 ? "  vec3 n = normalize(mat3(uWorld) * aNormal);\n" : "  vec3 n = vec3(0.0);\n";
        s += "  vec3 wp = (uWorld * vec4(aPos, 1.0)).xyz;\n  vec3 lit = vec3(0.0);\n"
             "  for (int i = 0; i < uLightCount; ++i) {\n"
             "    vec3 l; float att = 1.0;\n"
             "    if (uLightPos[i].w > 0.5) {\n"
             "      vec3 d = uLightPos[i].xyz - wp; float dist = length(d); l = dist > 0.0 ? d / dist : vec3(0.0);\n"
             "      float r = uLightRange[i];\n"
             "      att = dist > r ? 0.0 : 1.0 / (1.0 + (r > 0.0 ? dist / r : 0.0));\n"
             "    } else l = length(uLightPos[i].xyz) > 0.0 ? -normalize(uLightPos[i].xyz) : vec3(0.0);\n"
             "    lit += uLightColour[i].rgb * max(dot(n, l), 0.0) * att;\n  }\n"
             "  vColour = vec4(clamp(uAmbient.rgb + aColour.rgb * lit, 0.0, 1.0), aColour.a);\n";
    } else {
        s += "  vColour = aColour;\n";
    }
    s += "}\n";
    return s;
}

std::string FragmentSource(const ShaderKey& k)
{
    std::string s = "#version 330 core\n";
    s += std::string(k.flat ? "flat " : "") + "in vec4 vColour;\nin vec2 vUV;\nin float vFogDepth;\nout vec4 oColour;\n";
    s += "uniform sampler2D uTexture;\nuniform float uAlphaRef;\nuniform int uAlphaFunc;\n";
    s += "uniform vec4 uFogColour;\nuniform float uFogStart;\nuniform float uFogEnd;\n";
    s += "uniform vec4 uTilePart;\nuniform vec4 uTileMap;\n";
    s += "void main() {\n  vec4 c = vColour;\n";
    // A repeated rectangle is sampled where one draw of it alone samples,
    // so filtering there reads the same texels. Without mipmaps the jump of
    // fract() between cells changes nothing else. The texel is read before
    // the discard, in the control flow every pixel takes.
    std::string uv = "vUV";
    // A coordinate of 2.25 is a quarter into the third cell: f is 0.25, and a map with scale 0.5
    // and offset 0.25 reads the texture at 0.375.
    if (k.tiled) {
        s += "  vec2 f = fract(vUV);\n"
             "  vec2 uv = f * uTileMap.xy + uTileMap.zw;\n";
        uv = "uv";
    }
    if (k.textured)
        s += std::string(k.textureOnly ? "  c = texture(uTexture, " : "  c *= texture(uTexture, ") + uv + ");\n";
    // The lower edge is kept and the upper one dropped: a part from 0.25 to 0.75 shows 0.25 but
    // not 0.75. As fract() stays below 1, a part from 0 to 1 would drop nothing, so tileWhole can
    // omit the test.
    if (k.tiled && !k.tileWhole)
        s += "  if (any(lessThan(f, uTilePart.xy)) || any(greaterThanEqual(f, uTilePart.zw))) discard;\n";
    // uAlphaRef must be on the 0 to 255 scale: an alpha of 0.5 becomes floor(128.0) = 128. A
    // function outside 1 to 7 lets every pixel pass.
    if (k.alphaTest) {
        // Compared in whole steps of 1/255 as the device compares bytes.
        s += "  float a = floor(c.a * 255.0 + 0.5); float r = uAlphaRef; bool pass;\n"
             "  if (uAlphaFunc == 1) pass = false; else if (uAlphaFunc == 2) pass = a < r;\n"
             "  else if (uAlphaFunc == 3) pass = a == r; else if (uAlphaFunc == 4) pass = a <= r;\n"
             "  else if (uAlphaFunc == 5) pass = a > r; else if (uAlphaFunc == 6) pass = a != r;\n"
             "  else if (uAlphaFunc == 7) pass = a >= r; else pass = true;\n"
             "  if (!pass) discard;\n";
    }
    if (k.fog)
        s += "  float f = uFogEnd != uFogStart ? clamp((uFogEnd - vFogDepth) / (uFogEnd - uFogStart), 0.0, 1.0) : 1.0;\n"
             "  c.rgb = mix(uFogColour.rgb, c.rgb, f);\n";
    s += "  oColour = c;\n}\n";
    return s;
}

}  // namespace

const ShaderProgram* GLShaders_Get(const ShaderKey& key)
{
    auto found = s_programs.find(key.Packed());
    if (found != s_programs.end())
        return found->second.program != 0 ? &found->second : nullptr;
    // The entry is made before the build, so a failure leaves it with program 0 and later calls
    // return null without building or printing again.
    ShaderProgram& p = s_programs[key.Packed()];
    std::string error;
    GLuint program = GLProgram_Build(VertexSource(key), FragmentSource(key), &error);
    if (program == 0) {
        std::fprintf(stderr, "shader compile failed: %s\n", error.c_str());
        return nullptr;
    }
    p.program = program;
    // A uniform the key's source leaves out or never uses gets location -1, which glUniform calls
    // silently ignore, so callers can set them all.
    p.uWVP = glGetUniformLocation(program, "uWVP");
    p.uWorld = glGetUniformLocation(program, "uWorld");
    p.uShift = glGetUniformLocation(program, "uShift");
    p.uAlphaRef = glGetUniformLocation(program, "uAlphaRef");
    p.uAlphaFunc = glGetUniformLocation(program, "uAlphaFunc");
    p.uFogColour = glGetUniformLocation(program, "uFogColour");
    p.uFogStart = glGetUniformLocation(program, "uFogStart");
    p.uFogEnd = glGetUniformLocation(program, "uFogEnd");
    p.uFogOrtho = glGetUniformLocation(program, "uFogOrtho");
    p.uAmbient = glGetUniformLocation(program, "uAmbient");
    p.uLightCount = glGetUniformLocation(program, "uLightCount");
    p.uLightPos = glGetUniformLocation(program, "uLightPos");
    p.uLightColour = glGetUniformLocation(program, "uLightColour");
    p.uLightRange = glGetUniformLocation(program, "uLightRange");
    p.uTexture = glGetUniformLocation(program, "uTexture");
    p.uTilePart = glGetUniformLocation(program, "uTilePart");
    p.uTileMap = glGetUniformLocation(program, "uTileMap");
    // glUniform1i acts on the bound program, and the value stays with it, so once is enough. Only
    // this first build binds the program; a cached one is returned unbound.
    glUseProgram(program);
    glUniform1i(p.uTexture, 0);
    return &p;
}

// Needs the GL context still current. Pointers from GLShaders_Get dangle afterwards, and failed
// keys get a new try.
void GLShaders_Clear()
{
    for (auto& entry : s_programs)
        if (entry.second.program != 0)
            glDeleteProgram(entry.second.program);
    s_programs.clear();
}
