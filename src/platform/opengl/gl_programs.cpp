// GL side of game shader programs.
#include "platform/opengl/gl_programs.h"

#include "platform/opengl/gl_api.h"

#include <cstring>
#include <map>

#include "graphics/render_device.h"
#include "graphics/shader_program.h"

namespace {

/// The driver's log of a shader or program.
std::string InfoLog(GLuint object, void (*GetIv)(GLuint, GLenum, GLint*),
                    void (*GetLog)(GLuint, GLsizei, GLsizei*, GLchar*))
{
    GLint length = 0;
    GetIv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    GetLog(object, length, nullptr, log.data());
    return log.c_str();
}

GLuint CompileStage(GLenum type, const std::string& source, std::string* error)
{
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        *error = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

unsigned GLProgram_Build(const std::string& vertex, const std::string& fragment, std::string* error)
{
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, error);
    GLuint fs = vs != 0 ? CompileStage(GL_FRAGMENT_SHADER, fragment, error) : 0;
    if (vs == 0 || fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        *error = InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

namespace {

// Binds a linked program's constant blocks to the stages' binding points
// and its samplers to their stages.
LinkedProgram Link(const DeviceProgram& p, GLuint program)
{
    LinkedProgram l;
    l.program = program;
    l.positionFix = glGetUniformLocation(program, kShaderPositionFix);
    l.tilePart = glGetUniformLocation(program, "k_TilePart");
    l.tileMap = glGetUniformLocation(program, "k_TileMap");
    glUseProgram(program);
    for (int stage = 0; stage < 2; ++stage) {
        GLuint block = glGetUniformBlockIndex(program, kShaderBlockNames[stage]);
        if (block != GL_INVALID_INDEX && !p.constants[stage].empty())
            glUniformBlockBinding(program, block, static_cast<GLuint>(stage));
    }
    for (const auto& [name, stage] : p.samplers) {
        GLint location = glGetUniformLocation(program, name.c_str());
        if (location >= 0)
            glUniform1i(location, stage);
    }
    return l;
}

bool IdentifierChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// How often `name` stands in `source` as a whole identifier.
size_t Uses(const std::string& source, const std::string& name)
{
    size_t count = 0;
    for (size_t at = source.find(name); at != std::string::npos; at = source.find(name, at + name.size()))
        if ((at == 0 || !IdentifierChar(source[at - 1])) &&
            (at + name.size() >= source.size() || !IdentifierChar(source[at + name.size()])))
            ++count;
    return count;
}

// Whether the vertex source passes its texture coordinates to `output`
// unchanged: its one assignment is from a TEXCOORD input.
bool PassesTexCoords(const std::string& vertex, const std::string& output)
{
    const std::string assign = output + " = ";
    size_t found = std::string::npos, count = 0;
    for (size_t at = vertex.find(assign); at != std::string::npos; at = vertex.find(assign, at + 1))
        if (at == 0 || !IdentifierChar(vertex[at - 1])) {
            found = at;
            ++count;
        }
    if (count != 1)
        return false;
    const std::string input = "k_in_TEXCOORD";
    size_t at = found + assign.size();
    if (vertex.compare(at, input.size(), input) != 0)
        return false;
    at += input.size();
    while (at < vertex.size() && vertex[at] >= '0' && vertex[at] <= '9')
        ++at;
    return at < vertex.size() && vertex[at] == ';';
}

// The fragment source with every texture(sampler, ...) call of the base
// texture reading through the tile: the coordinates count cells, and in
// each cell the tile's part shows its rectangle of the texture (the rest
// draws nothing), as the fixed-function stand-in's tiled form samples.
// Only where each call reads at texture coordinates the vertex stage passed
// on unchanged (a program that reads elsewhere, as a blur does, would read
// other cells); empty for any other use of the sampler.
std::string TiledFragment(const std::string& vertex, const std::string& source, const std::string& sampler, bool whole)
{
    const std::string declaration = "uniform sampler2D " + sampler + ";";
    const size_t declared = source.find(declaration);
    if (declared == std::string::npos)
        return "";
    const std::string call = "texture(" + sampler + ",";
    std::map<std::string, size_t> reads;  // calls by the input they read at
    std::string out;
    size_t from = 0;
    for (size_t at = source.find(sampler); at != std::string::npos; at = source.find(sampler, at + sampler.size())) {
        if ((at > 0 && IdentifierChar(source[at - 1])) ||
            (at + sampler.size() < source.size() && IdentifierChar(source[at + sampler.size()])))
            continue;
        if (at == declared + declaration.size() - 1 - sampler.size())
            continue;
        const size_t start = at - (call.size() - sampler.size() - 1);
        if (at < call.size() - sampler.size() - 1 || source.compare(start, call.size(), call) != 0 ||
            (start > 0 && IdentifierChar(source[start - 1])))
            return "";
        size_t arg = start + call.size();
        while (arg < source.size() && source[arg] == ' ')
            ++arg;
        size_t end = arg;
        while (end < source.size() && IdentifierChar(source[end]))
            ++end;
        if (end >= source.size() || source[end] != ')' || source.compare(arg, 4, "k_v_") != 0 ||
            !PassesTexCoords(vertex, source.substr(arg, end - arg)))
            return "";
        ++reads[source.substr(arg, end - arg)];
        out += source.substr(from, start - from) + "k_tile(";
        from = start + std::string("texture(").size();
    }
    // The coordinates are read nowhere else (their declaration aside).
    for (const auto& [input, count] : reads)
        if (Uses(source, input) != count + 1)
            return "";
    out += source.substr(from);
    std::string helper =
        "\nuniform vec4 k_TilePart;\nuniform vec4 k_TileMap;\n"
        "vec2 k_tile_uv(vec2 f)\n{\n    return f * k_TileMap.xy + k_TileMap.zw;\n}\n";
    if (whole)
        helper += "vec4 k_tile(sampler2D s, vec2 c)\n{\n    return texture(s, k_tile_uv(fract(c)));\n}\n";
    else
        helper +=
            "bool k_tile_out(vec2 f)\n{\n    return any(lessThan(f, k_TilePart.xy)) || any(greaterThanEqual(f, k_TilePart.zw));\n}\n"
            "vec4 k_tile(sampler2D s, vec2 c)\n{\n    vec2 f = fract(c);\n    vec4 r = texture(s, k_tile_uv(f));\n"
            "    if (k_tile_out(f))\n        discard;\n    return r;\n}\n";
    // The declaration comes before every call, so the output holds it
    // unchanged at the same place.
    out.insert(declared + declaration.size(), helper);
    return out;
}

}  // namespace

DeviceProgram* GLProgram_Create(const TranslatedShader& shader, std::string* error)
{
    GLuint program = GLProgram_Build(shader.vertexSource, shader.fragmentSource, error);
    if (program == 0)
        return nullptr;
    auto* p = new DeviceProgram();
    p->vertexSource = shader.vertexSource;
    p->fragmentSource = shader.fragmentSource;
    for (const ShaderSamplerInfo& s : shader.samplers)
        p->samplers.emplace_back(s.name, s.stage);
    for (int stage = 0; stage < 2; ++stage) {
        if (shader.blockBytes[stage] == 0)
            continue;
        p->constants[stage].assign(shader.blockBytes[stage], 0);
        glGenBuffers(1, &p->buffers[stage]);
        glBindBuffer(GL_UNIFORM_BUFFER, p->buffers[stage]);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(shader.blockBytes[stage]), p->constants[stage].data(), GL_DYNAMIC_DRAW);
    }
    p->linked = Link(*p, program);
    return p;
}

bool GLProgram_Tiled(DeviceProgram* p)
{
    if (p->tiledTried)
        return p->tiled.program != 0;
    p->tiledTried = true;
    for (const auto& [name, stage] : p->samplers) {
        if (stage != 0)
            continue;
        for (bool whole : {false, true}) {
            const std::string fragment = TiledFragment(p->vertexSource, p->fragmentSource, name, whole);
            std::string error;
            const GLuint program = fragment.empty() ? 0 : GLProgram_Build(p->vertexSource, fragment, &error);
            if (program != 0)
                (whole ? p->tiledWhole : p->tiled) = Link(*p, program);
        }
    }
    return p->tiled.program != 0;
}

void GLProgram_Free(DeviceProgram* p)
{
    if (p == nullptr)
        return;
    glDeleteBuffers(2, p->buffers);
    glDeleteProgram(p->linked.program);
    if (p->tiled.program != 0)
        glDeleteProgram(p->tiled.program);
    if (p->tiledWhole.program != 0)
        glDeleteProgram(p->tiledWhole.program);
    delete p;
}

void GLProgram_Use(DeviceProgram* p, int type, int vw, int vh, bool clipFix, const TextureTile* tile)
{
    const bool tiled = tile != nullptr && p->tiled.program != 0;
    const LinkedProgram& l = !tiled ? p->linked : GLTile_Whole(*tile) && p->tiledWhole.program != 0 ? p->tiledWhole : p->tiled;
    glUseProgram(l.program);
    if (tiled)
        GLTile_SetUniforms(l.tilePart, l.tileMap, *tile);
    for (int stage = 0; stage < 2; ++stage) {
        if (p->buffers[stage] == 0)
            continue;
        glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(stage), p->buffers[stage]);
        if (p->dirty[stage]) {
            // A new store each time: rewriting one a queued draw still reads
            // would make the driver wait for that draw.
            glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(p->constants[stage].size()), p->constants[stage].data(), GL_STREAM_DRAW);
            p->dirty[stage] = false;
        }
    }
    // The same half-pixel shift as the fixed-function stand-in.
    float px = type <= 3 ? 0.5f - 1.0f / 256.0f : 0.5f;
    glUniform4f(l.positionFix, 2.0f * px / (vw > 0 ? vw : 1), -2.0f * px / (vh > 0 ? vh : 1), clipFix ? 1.0f : 0.0f, 0.0f);
}

void GLTile_SetUniforms(int part, int map, const TextureTile& tile)
{
    glUniform4f(part, tile.left, tile.top, tile.right, tile.bottom);
    // The part from left to right shows u0 to u1: u = f * scale + offset.
    const double scaleU = (static_cast<double>(tile.u1) - tile.u0) / (static_cast<double>(tile.right) - tile.left);
    const double scaleV = (static_cast<double>(tile.v1) - tile.v0) / (static_cast<double>(tile.bottom) - tile.top);
    glUniform4f(map, static_cast<float>(scaleU), static_cast<float>(scaleV), static_cast<float>(tile.u0 - tile.left * scaleU),
                static_cast<float>(tile.v0 - tile.top * scaleV));
}

bool GLTile_Whole(const TextureTile& tile) { return tile.left <= 0 && tile.top <= 0 && tile.right >= 1 && tile.bottom >= 1; }

void GLProgram_SetConstants(DeviceProgram* p, int stage, uint32_t offset, const void* data, uint32_t bytes)
{
    if (p == nullptr || stage < 0 || stage > 1)
        return;
    std::vector<uint8_t>& block = p->constants[stage];
    if (offset >= block.size())
        return;
    if (bytes > block.size() - offset)
        bytes = static_cast<uint32_t>(block.size() - offset);
    std::memcpy(block.data() + offset, data, bytes);
    p->dirty[stage] = true;
}
