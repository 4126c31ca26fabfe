// The GL functions the device calls, through a table filled when the first
// device is made: a run that never draws never loads the GL libraries. The
// names below stand for the table's entries, so the device's code calls
// them as usual.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

// The list of GL functions, expanded once for the members of GLFunctions and once in
// GLFunctions_Load for the symbols to look up. A new function needs a line here and a matching
// #define at the end of this header. The name must be declared by the GL headers, as its type is
// taken from there, and exported by the library, or the load fails as a whole.
#define KINET_GL_FUNCTIONS(X) \
    X(glActiveTexture) \
    X(glAttachShader) \
    X(glBindBuffer) \
    X(glBindBufferBase) \
    X(glBindFramebuffer) \
    X(glBindRenderbuffer) \
    X(glBindSampler) \
    X(glBindTexture) \
    X(glBindVertexArray) \
    X(glBlendFunc) \
    X(glBlitFramebuffer) \
    X(glBufferData) \
    X(glCheckFramebufferStatus) \
    X(glClear) \
    X(glClearColor) \
    X(glClearDepth) \
    X(glClearStencil) \
    X(glClipControl) \
    X(glColorMask) \
    X(glCompileShader) \
    X(glCreateProgram) \
    X(glCreateShader) \
    X(glCullFace) \
    X(glDeleteBuffers) \
    X(glDeleteFramebuffers) \
    X(glDeleteProgram) \
    X(glDeleteRenderbuffers) \
    X(glDeleteSamplers) \
    X(glDeleteShader) \
    X(glDeleteTextures) \
    X(glDeleteVertexArrays) \
    X(glDepthFunc) \
    X(glDepthMask) \
    X(glDisable) \
    X(glDisableVertexAttribArray) \
    X(glDrawArrays) \
    X(glDrawBuffers) \
    X(glEnable) \
    X(glEnableVertexAttribArray) \
    X(glFlush) \
    X(glFramebufferRenderbuffer) \
    X(glFramebufferTexture2D) \
    X(glFrontFace) \
    X(glGenBuffers) \
    X(glGenFramebuffers) \
    X(glGenRenderbuffers) \
    X(glGenSamplers) \
    X(glGenTextures) \
    X(glGenVertexArrays) \
    X(glGetError) \
    X(glGetIntegerv) \
    X(glGetProgramInfoLog) \
    X(glGetProgramiv) \
    X(glGetShaderInfoLog) \
    X(glGetShaderiv) \
    X(glGetString) \
    X(glGetStringi) \
    X(glGetUniformBlockIndex) \
    X(glGetUniformLocation) \
    X(glLinkProgram) \
    X(glPixelStorei) \
    X(glPolygonMode) \
    X(glProvokingVertex) \
    X(glReadBuffer) \
    X(glReadPixels) \
    X(glRenderbufferStorage) \
    X(glSamplerParameteri) \
    X(glScissor) \
    X(glShaderSource) \
    X(glStencilFunc) \
    X(glStencilMask) \
    X(glStencilOp) \
    X(glTexImage2D) \
    X(glTexParameteri) \
    X(glTexSubImage2D) \
    X(glUniform1f) \
    X(glUniform1fv) \
    X(glUniform1i) \
    X(glUniform2f) \
    X(glUniform4f) \
    X(glUniform4fv) \
    X(glUniformBlockBinding) \
    X(glUniformMatrix4fv) \
    X(glUseProgram) \
    X(glVertexAttrib4f) \
    X(glVertexAttribPointer) \
    X(glViewport)

// One pointer per listed function, under the function's own name. The struct stands before the
// #defines below, so its member names are still the plain ones when it is compiled.
struct GLFunctions {
// Taking the type from the prototype keeps parameter conversions as in a direct call:
// glClearDepth(1) still turns the integer into a double. The null start value means that
// GLFunctions_Load must succeed before the first GL call.
#define KINET_GL_MEMBER(name) decltype(&::name) name = nullptr;
    // For glClear this yields "decltype(&::glClear) glClear = nullptr;".
    KINET_GL_FUNCTIONS(KINET_GL_MEMBER)
#undef KINET_GL_MEMBER
};
// The single table, defined in gl_api.cpp and shared by whatever includes this header.
extern GLFunctions g_GLFunctions;

/// Loads the GL library and fills the table once; false with the reason in
/// `error` when the library or one of its functions is missing.
bool GLFunctions_Load(std::string* error);

// The loader itself binds the library's own names.
#ifndef KINET_GL_OWN_NAMES
#define glActiveTexture g_GLFunctions.glActiveTexture
// These lines need the GL headers to have been read first, which the includes at the top see to; a
// prototype read after them would have its name rewritten and not compile. gl_api.cpp leaves them
// out through KINET_GL_OWN_NAMES, since its "&g_GLFunctions.name" would otherwise expand to
// "&g_GLFunctions.g_GLFunctions.glAttachShader".
#define glAttachShader g_GLFunctions.glAttachShader
#define glBindBuffer g_GLFunctions.glBindBuffer
#define glBindBufferBase g_GLFunctions.glBindBufferBase
#define glBindFramebuffer g_GLFunctions.glBindFramebuffer
#define glBindRenderbuffer g_GLFunctions.glBindRenderbuffer
#define glBindSampler g_GLFunctions.glBindSampler
#define glBindTexture g_GLFunctions.glBindTexture
#define glBindVertexArray g_GLFunctions.glBindVertexArray
#define glBlendFunc g_GLFunctions.glBlendFunc
#define glBlitFramebuffer g_GLFunctions.glBlitFramebuffer
#define glBufferData g_GLFunctions.glBufferData
#define glCheckFramebufferStatus g_GLFunctions.glCheckFramebufferStatus
// A call such as glClear(mask) becomes g_GLFunctions.glClear(mask). The preprocessor does not
// expand a name again inside its own replacement, so this does not recurse, and it matches whole
// identifiers, so glClearColor is left to its own line.
#define glClear g_GLFunctions.glClear
#define glClearColor g_GLFunctions.glClearColor
#define glClearDepth g_GLFunctions.glClearDepth
#define glClearStencil g_GLFunctions.glClearStencil
// Part of core GL since 4.5. Finding the symbol in the library does not show that the current
// context supports it; that depends on the context's version and extensions.
#define glClipControl g_GLFunctions.glClipControl
#define glColorMask g_GLFunctions.glColorMask
#define glCompileShader g_GLFunctions.glCompileShader
#define glCreateProgram g_GLFunctions.glCreateProgram
#define glCreateShader g_GLFunctions.glCreateShader
#define glCullFace g_GLFunctions.glCullFace
// The delete calls have their partners in the table: glGen* for buffers, framebuffers,
// renderbuffers, samplers, textures and vertex arrays, glCreate* for programs and shaders.
#define glDeleteBuffers g_GLFunctions.glDeleteBuffers
#define glDeleteFramebuffers g_GLFunctions.glDeleteFramebuffers
#define glDeleteProgram g_GLFunctions.glDeleteProgram
#define glDeleteRenderbuffers g_GLFunctions.glDeleteRenderbuffers
#define glDeleteSamplers g_GLFunctions.glDeleteSamplers
#define glDeleteShader g_GLFunctions.glDeleteShader
#define glDeleteTextures g_GLFunctions.glDeleteTextures
#define glDeleteVertexArrays g_GLFunctions.glDeleteVertexArrays
#define glDepthFunc g_GLFunctions.glDepthFunc
#define glDepthMask g_GLFunctions.glDepthMask
#define glDisable g_GLFunctions.glDisable
#define glDisableVertexAttribArray g_GLFunctions.glDisableVertexAttribArray
#define glDrawArrays g_GLFunctions.glDrawArrays
#define glDrawBuffers g_GLFunctions.glDrawBuffers
// The names carry no parameter list, so they also work without a call, for instance when the
// pointer is compared with null or handed on.
#define glEnable g_GLFunctions.glEnable
#define glEnableVertexAttribArray g_GLFunctions.glEnableVertexAttribArray
#define glFlush g_GLFunctions.glFlush
#define glFramebufferRenderbuffer g_GLFunctions.glFramebufferRenderbuffer
#define glFramebufferTexture2D g_GLFunctions.glFramebufferTexture2D
#define glFrontFace g_GLFunctions.glFrontFace
#define glGenBuffers g_GLFunctions.glGenBuffers
#define glGenFramebuffers g_GLFunctions.glGenFramebuffers
#define glGenRenderbuffers g_GLFunctions.glGenRenderbuffers
#define glGenSamplers g_GLFunctions.glGenSamplers
#define glGenTextures g_GLFunctions.glGenTextures
#define glGenVertexArrays g_GLFunctions.glGenVertexArrays
// Reads the error flag of the current context, so it needs a filled table and a current context
// like the other entries.
#define glGetError g_GLFunctions.glGetError
#define glGetIntegerv g_GLFunctions.glGetIntegerv
#define glGetProgramInfoLog g_GLFunctions.glGetProgramInfoLog
#define glGetProgramiv g_GLFunctions.glGetProgramiv
#define glGetShaderInfoLog g_GLFunctions.glGetShaderInfoLog
#define glGetShaderiv g_GLFunctions.glGetShaderiv
#define glGetString g_GLFunctions.glGetString
// The indexed form of glGetString; a core profile context lists its extensions through this one,
// with the count taken from glGetIntegerv.
#define glGetStringi g_GLFunctions.glGetStringi
#define glGetUniformBlockIndex g_GLFunctions.glGetUniformBlockIndex
#define glGetUniformLocation g_GLFunctions.glGetUniformLocation
#define glLinkProgram g_GLFunctions.glLinkProgram
#define glPixelStorei g_GLFunctions.glPixelStorei
#define glPolygonMode g_GLFunctions.glPolygonMode
#define glProvokingVertex g_GLFunctions.glProvokingVertex
#define glReadBuffer g_GLFunctions.glReadBuffer
#define glReadPixels g_GLFunctions.glReadPixels
#define glRenderbufferStorage g_GLFunctions.glRenderbufferStorage
#define glSamplerParameteri g_GLFunctions.glSamplerParameteri
#define glScissor g_GLFunctions.glScissor
// The replacement touches any identifier with this spelling in a file that includes the header, a
// local variable or a member of another struct too, so these names cannot be reused there.
#define glShaderSource g_GLFunctions.glShaderSource
#define glStencilFunc g_GLFunctions.glStencilFunc
#define glStencilMask g_GLFunctions.glStencilMask
#define glStencilOp g_GLFunctions.glStencilOp
#define glTexImage2D g_GLFunctions.glTexImage2D
#define glTexParameteri g_GLFunctions.glTexParameteri
#define glTexSubImage2D g_GLFunctions.glTexSubImage2D
// The scalar and the array form, glUniform1f and glUniform1fv, are separate entries with separate
// signatures; a line for one does not cover the other.
#define glUniform1f g_GLFunctions.glUniform1f
#define glUniform1fv g_GLFunctions.glUniform1fv
#define glUniform1i g_GLFunctions.glUniform1i
#define glUniform2f g_GLFunctions.glUniform2f
#define glUniform4f g_GLFunctions.glUniform4f
#define glUniform4fv g_GLFunctions.glUniform4fv
#define glUniformBlockBinding g_GLFunctions.glUniformBlockBinding
#define glUniformMatrix4fv g_GLFunctions.glUniformMatrix4fv
#define glUseProgram g_GLFunctions.glUseProgram
#define glVertexAttrib4f g_GLFunctions.glVertexAttrib4f
#define glVertexAttribPointer g_GLFunctions.glVertexAttribPointer
// Both lists run in the same order, from glActiveTexture to glViewport, with 87 names each, so
// they can be compared side by side. A name listed above but lacking its #define is loaded, yet a
// call to it refers to the library's own symbol and goes past the table.
#define glViewport g_GLFunctions.glViewport
#endif
