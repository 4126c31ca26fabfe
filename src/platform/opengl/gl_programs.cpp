// GL side of game shader programs.
#include "platform/opengl/gl_programs.h"

#include "platform/opengl/gl_api.h"

#include <cstring>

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

DeviceProgram* GLProgram_Create(const TranslatedShader& shader, std::string* error)
{
    GLuint program = GLProgram_Build(shader.vertexSource, shader.fragmentSource, error);
    if (program == 0)
        return nullptr;
    auto* p = new DeviceProgram();
    p->program = program;
    p->positionFix = glGetUniformLocation(program, kShaderPositionFix);
    glUseProgram(program);
    for (int stage = 0; stage < 2; ++stage) {
        GLuint block = glGetUniformBlockIndex(program, kShaderBlockNames[stage]);
        if (block == GL_INVALID_INDEX || shader.blockBytes[stage] == 0)
            continue;
        glUniformBlockBinding(program, block, static_cast<GLuint>(stage));
        p->constants[stage].assign(shader.blockBytes[stage], 0);
        glGenBuffers(1, &p->buffers[stage]);
        glBindBuffer(GL_UNIFORM_BUFFER, p->buffers[stage]);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(shader.blockBytes[stage]), p->constants[stage].data(), GL_DYNAMIC_DRAW);
    }
    for (const ShaderSamplerInfo& s : shader.samplers) {
        GLint location = glGetUniformLocation(program, s.name.c_str());
        if (location >= 0)
            glUniform1i(location, s.stage);
    }
    return p;
}

void GLProgram_Free(DeviceProgram* p)
{
    if (p == nullptr)
        return;
    glDeleteBuffers(2, p->buffers);
    glDeleteProgram(p->program);
    delete p;
}

void GLProgram_Use(DeviceProgram* p, int type, int vw, int vh, bool clipFix)
{
    glUseProgram(p->program);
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
    glUniform4f(p->positionFix, 2.0f * px / (vw > 0 ? vw : 1), -2.0f * px / (vh > 0 ? vh : 1), clipFix ? 1.0f : 0.0f, 0.0f);
}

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
