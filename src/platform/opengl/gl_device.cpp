// OpenGL 3.3 core implementation of the render device. Everything draws
// into a framebuffer object that stands for the back buffer, so windowed
// and headless runs share one path; present blits it to the window.
#include "platform/opengl/gl_device.h"

#include "platform/opengl/gl_api.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "platform/opengl/gl_context.h"
#include "platform/hlsl/hlsl_semantics.h"
#include "platform/opengl/gl_programs.h"
#include "platform/opengl/gl_shaders.h"

// `frame` and `depth` stay 0 until the texture first becomes the target of slot 0. A texture used
// only in slots 1 to 3 needs neither, as it is attached to slot 0's framebuffer.
struct DeviceTexture {
    GLuint name;
    int width, height;
    GLuint frame = 0, depth = 0;  // framebuffer once the texture is a render target
};

// The vertex array object stays empty at creation. BindLayout points it into the buffer of the
// draw each time, because attribute pointers remember the buffer bound when they are set.
struct DeviceVertexLayout {
    GLuint vao = 0;
    int stride = 0;
    std::vector<DeviceVertexElement> elements;
    uint8_t standInFormat = VF_POS_COLOUR;  // the stand-in program that reads it without a game shader
    bool hasColour = false;
};

struct DeviceVertexBuffer {
    GLuint name = 0;
};

namespace {

// A value that maps to none of the listed factors becomes GL_ZERO.
GLenum BlendFactorGL(uint32_t v)
{
    switch (RenderState_MapBlend(v)) {
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ZERO;
    }
}

// The mapped value indexes the table directly and so has to lie in 0 to 8. Mapped 4 gives
// GL_LEQUAL; 0 and 8 both give GL_ALWAYS.
GLenum CompareGL(uint32_t v)
{
    static const GLenum map[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return map[RenderState_MapCompare(v)];
}

// Indexed like CompareGL's table, with 0 and 1 both meaning keep.
GLenum StencilOpGL(uint32_t v)
{
    static const GLenum map[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return map[RenderState_MapStencilOp(v)];
}

// A type that is not listed draws as points.
GLenum PrimitiveGL(int type)
{
    switch (type) {
    case PRIM_LINELIST: return GL_LINES;
    case PRIM_LINESTRIP: return GL_LINE_STRIP;
    case PRIM_TRIANGLELIST: return GL_TRIANGLES;
    case PRIM_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case PRIM_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_POINTS;
    }
}

// Reinterprets the bits without converting the number: 0x3F800000 becomes 1.0. Copying the bytes
// keeps within C++'s aliasing rules, which a pointer cast would not.
float FloatOf(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Keeps a copy of the state the game sets beside GL's own, because some GL calls take several
// states at once and because Clear has to put masks back. Between calls, texture unit 0 is active
// and the scissor test is off; methods that bind a texture or framebuffer for their own use
// restore the binding from `bound` or CurrentFrame.
class GLDevice : public IRenderDevice {
public:
    // The GL names below belong to this context, so it has to be current for nearly every method
    // and is the last thing Release lets go.
    std::unique_ptr<IGLContext> context;
    // When false, the depth range stays GL's -1 to 1 and the vertex programs are told to convert
    // it.
    bool clipControl = false;
    int width = 0, height = 0;
    // The back buffer: a framebuffer with its colour texture and its combined depth and stencil
    // buffer. Reset replaces all three together.
    GLuint fbo = 0, colour = 0, depth = 0;
    DeviceTexture* target = nullptr;  // render target of slot 0; null: the back buffer
    DeviceTexture* extra[4] = {};     // targets of slots 1 to 3, attached beside slot 0's
    int slots = 1;
    int maxSide = 0;  // largest texture side; 0: none reported
    GLuint vbo = 0;
    GLuint vaos[3] = {};
    GLuint samplers[8] = {};
    // Raw values as the game passed them, indexed by render state. Values are mapped to GL's when
    // applied, or in SetUniforms and UseProgram when drawing.
    uint32_t state[RENDER_STATE_COUNT] = {};
    uint32_t sampler[SAMPLER_STATE_COUNT] = {};
    // Index 2 is the world matrix and is applied first, then index 0, then index 1; `wvp` caches
    // their product.
    Matrix matrices[3];
    Matrix wvp;
    bool orthographic = true;
    int viewport[4] = {0, 0, 1, 1};
    // Mirrors what is bound on unit 0. SetTexture skips a call that changes nothing, so this must
    // stay true after each temporary binding.
    DeviceTexture* bound = nullptr;
    bool textureBlending = true;
    bool tiled = false;  // SetTextureTile's tile in force
    TextureTile tile{0, 0, 1, 1, 0, 0, 1, 1};
    DeviceTexture* stageTextures[8] = {};  // stages 1 to 7 (stage 0 is `bound`)
    DeviceProgram* program = nullptr;
    DeviceVertexLayout* layoutOf[3] = {};  // layouts of the fixed formats, for device buffers
    float ambient[4] = {0, 0, 0, 0};
    DeviceLight lights[8] = {};
    bool lightOn[8] = {};

    ~GLDevice() override { Release(); }

    // Expects the context to be current and the GL functions loaded. It takes the context even
    // when it fails, so the caller only has to delete the device.
    bool Init(std::unique_ptr<IGLContext> made, int bw, int bh, std::string* error)
    {
        context = std::move(made);
        GLint major = 0, minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        // Core since 4.5: version 4.6 passes by number, while 4.3 or 3.3 needs the extension.
        clipControl = major > 4 || (major == 4 && minor >= 5) || HasExtension("GL_ARB_clip_control");
        // Only the depth range: the y flip stays in the vertex programs, so
        // the top row of every target is GL's row 0 and the driver's own
        // tie and winding rules see the image as the game does.
        if (clipControl)
            glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        // Flat shading takes the first vertex's colour, as Direct3D does; GL's default is the last
        // vertex.
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        GLint drawBuffers = 1, attachments = 1;
        glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
        glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &attachments);
        // Bounded by both limits and by 4, the length of `extra` and of the list in DrawOnly.
        // Limits of 8 and 8 give 4 slots; slot 0 always exists.
        slots = std::max(1, std::min({static_cast<int>(drawBuffers), static_cast<int>(attachments), 4}));
        // A surface is a texture with a depth buffer of its size, so the
        // smaller of the two limits bounds every texture.
        GLint textureSide = 0, bufferSide = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSide);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &bufferSide);
        maxSide = std::max(0, std::min(static_cast<int>(textureSide), static_cast<int>(bufferSide)));
        glGenBuffers(1, &vbo);
        glGenVertexArrays(3, vaos);
        // A format's value doubles as its vertex size in bytes. Position takes 12 bytes, a normal
        // 12, a colour 4 and a texture coordinate 8, so position, colour and coordinate make 24.
        const int formats[3] = {VF_POS_COLOUR, VF_POS_COLOUR_UV, VF_POS_NORMAL_COLOUR_UV};
        // Bound before the pointers are set, as each vertex array object records the buffer bound
        // at that moment. Draw can then refill `vbo` without setting them again.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        for (int i = 0; i < 3; ++i) {
            glBindVertexArray(vaos[i]);
            int stride = formats[i];
            auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
            glEnableVertexAttribArray(1);
            if (stride == VF_POS_NORMAL_COLOUR_UV) {
                glEnableVertexAttribArray(3);
                glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, at(12));
                // GL_BGRA suits a colour stored as 0xAARRGGBB, whose bytes lie in memory as B, G,
                // R, A on a little-endian machine. Normalising turns 0 to 255 into 0.0 to 1.0.
                glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(24));
                glEnableVertexAttribArray(2);
                glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(28));
            } else {
                glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(12));
                if (stride == VF_POS_COLOUR_UV) {
                    glEnableVertexAttribArray(2);
                    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(16));
                }
            }
        }
        const DeviceVertexElement fixed[3][4] = {
            {{0, VET_FLOAT3, 1, 0}, {12, VET_COLOUR, 2, 0}},
            {{0, VET_FLOAT3, 1, 0}, {12, VET_COLOUR, 2, 0}, {16, VET_FLOAT2, 4, 0}},
            {{0, VET_FLOAT3, 1, 0}, {12, VET_FLOAT3, 3, 0}, {24, VET_COLOUR, 2, 0}, {28, VET_FLOAT2, 4, 0}},
        };
        // The rows hold 2, 3 and 4 elements, hence i + 2. These layouts describe the same bytes as
        // the vertex arrays above, for draws whose buffer is not `vbo`.
        for (int i = 0; i < 3; ++i)
            layoutOf[i] = CreateVertexLayout(fixed[i], i + 2, formats[i]);
        glGenSamplers(8, samplers);
        for (int s = 0; s < 8; ++s) {
            // A sampler object overrides the texture's own parameters, so filtering and wrapping
            // belong to the stage, whichever texture is bound there. Value 0 starts each stage
            // with linear filtering and repeat.
            glBindSampler(s, samplers[s]);
            for (int k = 0; k < 4; ++k)
                ApplySamplerState(s, k, 0);
        }
        for (Matrix& m : matrices)
            Matrix_Identity(&m);
        Matrix_Identity(&wvp);
        // Going through ApplyRenderState fills the copy and GL's state in step. States that share
        // a GL call, such as the two blend factors, are right once the last of them has been
        // applied.
        for (int i = 0; i < RENDER_STATE_COUNT; ++i)
            ApplyRenderState(i, RenderStateCache::Default(i));
        // Also binds the new framebuffer and sets the viewport to all of it, which leaves the
        // device ready to draw.
        if (!Reset(bw, bh, false)) {
            *error = "no framebuffer of the back buffer's size";
            return false;
        }
        return true;
    }

    // A core context no longer gives the extensions as one string, so they are fetched by index
    // and compared whole.
    static bool HasExtension(const char* name)
    {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const GLubyte* e = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            if (e != nullptr && std::strcmp(reinterpret_cast<const char*>(e), name) == 0)
                return true;
        }
        return false;
    }

    void Release()
    {
        if (context != nullptr) {
            // GL deletes names in whichever context is current, and another device's may be.
            // Without this line the deletes could hit that device's objects.
            context->MakeCurrent();
            // Programs, layouts and buffers have to go while the context still exists. Names that
            // were never made are 0, which the delete calls ignore, so a device whose Init failed
            // half-way passes through here too.
            GLShaders_Clear();
            for (DeviceVertexLayout*& l : layoutOf) {
                FreeVertexLayout(l);
                l = nullptr;
            }
            glDeleteFramebuffers(1, &fbo);
            glDeleteTextures(1, &colour);
            glDeleteRenderbuffers(1, &depth);
            glDeleteBuffers(1, &vbo);
            glDeleteVertexArrays(3, vaos);
            glDeleteSamplers(8, samplers);
            context.reset();
        }
    }

    void GetBackBufferSize(int* w, int* h) const override
    {
        *w = width;
        *h = height;
    }

    // Builds the new back buffer completely before it deletes the old one, so a size the driver
    // refuses leaves the old buffer and its size in place. Success drops all render targets and
    // returns to the back buffer.
    bool Reset(int w, int h, bool) override
    {
        if (w <= 0 || h <= 0)
            return false;
        GLuint newFbo = 0, newColour = 0, newDepth = 0;
        glGenFramebuffers(1, &newFbo);
        glGenTextures(1, &newColour);
        glBindTexture(GL_TEXTURE_2D, newColour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, and this texture has a single level.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenRenderbuffers(1, &newDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, newDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, newFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, newColour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, newDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glDeleteFramebuffers(1, &newFbo);
            glDeleteTextures(1, &newColour);
            glDeleteRenderbuffers(1, &newDepth);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            // Creating the colour texture replaced the binding on unit 0, so the game's texture
            // goes back.
            if (bound != nullptr)
                glBindTexture(GL_TEXTURE_2D, bound->name);
            return false;
        }
        // On the first call these names are still 0 and the deletes do nothing.
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &colour);
        glDeleteRenderbuffers(1, &depth);
        fbo = newFbo;
        colour = newColour;
        depth = newDepth;
        width = w;
        height = h;
        // Cleared before SyncAttachments, which would otherwise attach the old extra targets to
        // the new framebuffer.
        target = nullptr;
        for (DeviceTexture*& e : extra)
            e = nullptr;
        SyncAttachments();
        glBindTexture(GL_TEXTURE_2D, bound != nullptr ? bound->name : 0);
        SetViewport(0, 0, w, h);
        return true;
    }

    // The framebuffer that drawing, clearing and ReadPixels work on. Methods that bind another one
    // return to this afterwards.
    GLuint CurrentFrame() const { return target != nullptr ? target->frame : fbo; }
    void CurrentSize(int* w, int* h) const
    {
        *w = target != nullptr ? target->width : width;
        *h = target != nullptr ? target->height : height;
    }

    void BeginScene() override { glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrame()); }

    int RenderTargetSlots() const override { return slots; }
    int MaxTextureSide() override { return maxSide; }

    // Attaches the targets of slots 1 to 3 to the framebuffer slot 0 draws
    // into. Drawing writes slot 0 only; clears open the others (ClearTargets).
    void SyncAttachments()
    {
        // Works on the framebuffer bound now, so callers bind CurrentFrame first. Texture name 0
        // detaches whatever the slot held before.
        for (int i = 1; i < slots; ++i)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, extra[i] != nullptr ? extra[i]->name : 0, 0);
        DrawOnly(false);
    }
    void DrawOnly(bool allTargets)
    {
        // GL wants entry i to be attachment i or GL_NONE. With four slots and only extra[2] set, a
        // clear opens attachments 0 and 2 and leaves entries 1 and 3 at GL_NONE.
        GLenum buffers[4] = {GL_COLOR_ATTACHMENT0, GL_NONE, GL_NONE, GL_NONE};
        for (int i = 1; i < slots; ++i)
            if (allTargets && extra[i] != nullptr)
                buffers[i] = GL_COLOR_ATTACHMENT0 + i;
        glDrawBuffers(slots, buffers);
    }

    // Sets slots 1 to 3; null empties the slot. A texture already used in another slot is refused,
    // because one image cannot take two outputs.
    bool SetExtraTarget(int slot, DeviceTexture* t)
    {
        if (slot < 1 || slot >= slots || (t != nullptr && t == target))
            return false;
        for (int i = 1; i < slots; ++i)
            if (t != nullptr && i != slot && extra[i] == t)
                return false;
        // Sampling a texture that is also attached gives undefined results, so it leaves stage 0
        // first.
        if (t != nullptr && t == bound)
            SetTexture(0, nullptr);
        DeviceTexture* before = extra[slot];
        extra[slot] = t;
        glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrame());
        SyncAttachments();
        // If the driver rejects the combination, the slot's former target is attached again and
        // the caller sees no change of targets.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            extra[slot] = before;
            SyncAttachments();
            return false;
        }
        return true;
    }

    bool SetRenderTarget(int slot, DeviceTexture* t) override
    {
        if (slot != 0)
            return SetExtraTarget(slot, t);
        // The counterpart of SetExtraTarget's check: slot 0 cannot take a texture that is already
        // an extra target.
        for (int i = 1; i < slots; ++i)
            if (t != nullptr && extra[i] == t)
                return false;
        // The framebuffer and a depth buffer of the texture's size are made on first use and kept
        // until FreeTexture. Later calls only bind them, and the depth contents stay with the
        // texture.
        if (t != nullptr && t->frame == 0) {
            glGenFramebuffers(1, &t->frame);
            glGenRenderbuffers(1, &t->depth);
            glBindRenderbuffer(GL_RENDERBUFFER, t->depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t->width, t->height);
            glBindFramebuffer(GL_FRAMEBUFFER, t->frame);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->name, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->depth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                // Zeroes both names, so a later call tries again from the start. `target` has not
                // changed yet, hence CurrentFrame still names the former framebuffer.
                ReleaseFrame(t);
                glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrame());
                return false;
            }
        }
        // A texture cannot be sampled while it is drawn into.
        if (t != nullptr && t == bound)
            SetTexture(0, nullptr);
        // Set before CurrentFrame is asked, since the answer depends on it. The extra targets stay
        // in force and are attached to the new framebuffer by SyncAttachments.
        target = t;
        glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrame());
        SyncAttachments();
        return true;
    }

    static void ReleaseFrame(DeviceTexture* t)
    {
        if (t->frame != 0)
            glDeleteFramebuffers(1, &t->frame);
        if (t->depth != 0)
            glDeleteRenderbuffers(1, &t->depth);
        // A `frame` of 0 tells SetRenderTarget to build anew, so the deleted names must not stay
        // behind.
        t->frame = t->depth = 0;
    }
    void EndScene() override {}

    bool Present() override
    {
        // With no window there is nothing to show; the flush still hands the queued commands to
        // the driver.
        if (!context->HasWindow()) {
            glFlush();
            return true;
        }
        BlitToWindow();
        context->Swap();
        // The blit left the window bound for drawing, and later draws would land there.
        glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrame());
        return true;
    }

    /// Scales the back buffer onto the window's drawable.
    void BlitToWindow()
    {
        int ww = 0, wh = 0;
        context->DrawableSize(&ww, &wh);
        // Reads the back buffer even while a texture is the render target. Both bindings are left
        // changed, so callers bind CurrentFrame again.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The scissor rectangle clips blits too.
        glDisable(GL_SCISSOR_TEST);
        // Rows of the back buffer run top first; the window's run bottom first.
        glBlitFramebuffer(0, 0, width, height, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }

    void ApplyRenderState(int index, uint32_t v) override
    {
        if (index < 0 || index >= RENDER_STATE_COUNT)
            return;
        // Stored before the switch, because the cases that share one GL call read this value and
        // its partners from `state`. States GL has no switch for are only stored.
        state[index] = v;
        switch (index) {
        case RS_ZENABLE: v ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST); break;
        // 1 draws points, 2 lines, and other values fill.
        case RS_FILLMODE: glPolygonMode(GL_FRONT_AND_BACK, v == 1 ? GL_POINT : v == 2 ? GL_LINE : GL_FILL); break;
        case RS_ZWRITEENABLE: glDepthMask(v ? GL_TRUE : GL_FALSE); break;
        case RS_SRCBLEND:
        case RS_DESTBLEND: glBlendFunc(BlendFactorGL(state[RS_SRCBLEND]), BlendFactorGL(state[RS_DESTBLEND])); break;
        case RS_CULLMODE:
            // Back faces are the ones dropped in both cases, and the value picks which winding
            // counts as front: 1 clockwise, 2 counter-clockwise. Any other value turns culling
            // off.
            if (v == 1 || v == 2) {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
                // Windings seen on the top-down target are the reverse of GL's.
                glFrontFace(v == 1 ? GL_CW : GL_CCW);
            } else {
                glDisable(GL_CULL_FACE);
            }
            break;
        case RS_ZFUNC: glDepthFunc(CompareGL(v)); break;
        case RS_ALPHABLENDENABLE: v ? glEnable(GL_BLEND) : glDisable(GL_BLEND); break;
        // Bits 0 to 3 stand for red, green, blue and alpha; 7 writes colour and leaves alpha as it
        // was.
        case RS_COLORWRITEENABLE: glColorMask((v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 8) != 0); break;
        case RS_STENCILENABLE: v ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST); break;
        case RS_STENCILFAIL:
        case RS_STENCILZFAIL:
        case RS_STENCILPASS:
            // GL takes all three operations at once, so a change to one resends the other two from
            // `state`. The stencil function, reference and mask below work the same way.
            glStencilOp(StencilOpGL(state[RS_STENCILFAIL]), StencilOpGL(state[RS_STENCILZFAIL]), StencilOpGL(state[RS_STENCILPASS]));
            break;
        case RS_STENCILFUNC:
        case RS_STENCILREF:
        case RS_STENCILMASK:
            glStencilFunc(CompareGL(state[RS_STENCILFUNC]), static_cast<GLint>(state[RS_STENCILREF]), state[RS_STENCILMASK]);
            break;
        case RS_STENCILWRITEMASK: glStencilMask(v); break;
        default: break;  // read by the shaders at draw time
        }
    }

    void ApplySamplerState(int stage, int kind, uint32_t v) override
    {
        if (stage < 0 || stage > 7 || kind < 0 || kind > 3)
            return;
        // Four values per stage: stage 2, kind 3 is entry 11. Zero means linear or repeat, other
        // values nearest or clamp.
        sampler[stage * 4 + kind] = v;
        GLuint s = samplers[stage];
        switch (kind) {
        case 0: glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, v ? GL_NEAREST : GL_LINEAR); break;
        case 1: glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, v ? GL_NEAREST : GL_LINEAR); break;
        case 2: glSamplerParameteri(s, GL_TEXTURE_WRAP_S, v ? GL_CLAMP_TO_EDGE : GL_REPEAT); break;
        default: glSamplerParameteri(s, GL_TEXTURE_WRAP_T, v ? GL_CLAMP_TO_EDGE : GL_REPEAT); break;
        }
    }

    // The product is worked out again after each change, in the order matrix 2, 0, 1, so draws can
    // use `wvp` as it is and the three may be set in any order.
    void SetTransform(int index, const Matrix& m) override
    {
        if (index < 0 || index > 2)
            return;
        matrices[index] = m;
        Matrix wv;
        Matrix_Multiply(&wv, &matrices[2], &matrices[0]);
        Matrix_Multiply(&wvp, &wv, &matrices[1]);
        // The last element is 0 in a usual perspective projection and 1 in an orthographic one.
        // SetUniforms passes the result on for the fog.
        orthographic = matrices[1].m[3][3] != 0.0f;
    }

    void SetViewport(int x, int y, int w, int h) override
    {
        viewport[0] = x;
        viewport[1] = y;
        // At least 1, because SetUniforms divides by the width and height. No flip of y is needed,
        // as row 0 is the top row in every target.
        viewport[2] = w > 0 ? w : 1;
        viewport[3] = h > 0 ? h : 1;
        glViewport(x, y, viewport[2], viewport[3]);
    }

    void SetTexture(int stage, DeviceTexture* t) override
    {
        if (stage < 0 || stage > 7)
            return;
        if (stage > 0) {
            // Other stages are bound on their own units; unit 0 stays active.
            if (stageTextures[stage] == t)
                return;
            stageTextures[stage] = t;
            glActiveTexture(GL_TEXTURE0 + stage);
            glBindTexture(GL_TEXTURE_2D, t != nullptr ? t->name : 0);
            glActiveTexture(GL_TEXTURE0);
            return;
        }
        if (t == bound)
            return;
        bound = t;
        glBindTexture(GL_TEXTURE_2D, t != nullptr ? t->name : 0);
    }

    void SetTextureBlending(bool on) override { textureBlending = on; }
    // A game shader reads the tile where its program has a tiled variant.
    bool SupportsTextureTiles() override { return program == nullptr || GLProgram_Tiled(program); }
    void SetTextureTile(const TextureTile* t) override
    {
        // The tile is copied, so the caller's may go away after the call. Null switches tiling
        // off, and the old tile is then no longer read.
        tiled = t != nullptr;
        if (tiled)
            tile = *t;
    }

    // The colour is packed as 0xAARRGGBB: 0xFF804000 becomes red 0.502, green 0.251, blue 0 and
    // alpha 1.
    void SetAmbient(uint32_t argb) override
    {
        ambient[0] = ((argb >> 16) & 0xFF) / 255.0f;
        ambient[1] = ((argb >> 8) & 0xFF) / 255.0f;
        ambient[2] = (argb & 0xFF) / 255.0f;
        ambient[3] = (argb >> 24) / 255.0f;
    }

    // The mask keeps the index inside the array of eight, so index 9 addresses light 1.
    void SetLight(int index, const DeviceLight& light) override { lights[index & 7] = light; }
    void EnableLight(int index, bool on) override { lightOn[index & 7] = on; }

    // Needs `p` in use already, since glUniform calls act on the current program. A negative
    // location means the program has no such uniform, and the whole group that goes with it is
    // skipped.
    void SetUniforms(const ShaderProgram& p, int type)
    {
        // Sent as they lie in memory: with GL_FALSE, GL reads each row m[i] as a column.
        glUniformMatrix4fv(p.uWVP, 1, GL_FALSE, &wvp.m[0][0]);
        glUniformMatrix4fv(p.uWorld, 1, GL_FALSE, &matrices[2].m[0][0]);
        // Half a pixel moves Direct3D's whole-number pixel centres onto GL's;
        // points and lines stop 1/256 short so that a vertex exactly between
        // two pixels lands on the upper-left one, as games drawing thin lines expect.
        float px = type <= 3 ? 0.5f - 1.0f / 256.0f : 0.5f;
        // Clip space is 2 units across the viewport, so a shift of px pixels is 2 * px / size. For
        // triangles on a 640 x 480 viewport that is 0.0015625 in x and about -0.00208 in y. For
        // points and lines px is 0.49609375.
        glUniform2f(p.uShift, 2.0f * px / viewport[2], -2.0f * px / viewport[3]);
        glUniform1f(p.uFogOrtho, orthographic ? 1.0f : 0.0f);
        if (p.uTileMap >= 0)
            GLTile_SetUniforms(p.uTilePart, p.uTileMap, tile);
        if (p.uAlphaRef >= 0) {
            // Only the low byte counts, and it is passed as 0 to 255 without scaling.
            glUniform1f(p.uAlphaRef, static_cast<float>(state[RS_ALPHAREF] & 0xFF));
            glUniform1i(p.uAlphaFunc, static_cast<int>(RenderState_MapCompare(state[RS_ALPHAFUNC])));
        }
        if (p.uFogColour >= 0) {
            uint32_t c = state[RS_FOGCOLOR];
            glUniform4f(p.uFogColour, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1.0f);
            // These two states carry the bits of a float in an integer, so they are reinterpreted
            // and not converted.
            glUniform1f(p.uFogStart, FloatOf(state[RS_FOGSTART]));
            glUniform1f(p.uFogEnd, FloatOf(state[RS_FOGEND]));
        }
        if (p.uAmbient >= 0) {
            // The enabled lights are packed to the front, so the shader needs only a count. With
            // lights 0 and 5 on, they fill entries 0 and 1 and n is 2. The fourth position
            // component is 1 for a point light, else 0.
            float pos[8][4], col[8][4], range[8];
            int n = 0;
            for (int i = 0; i < 8; ++i) {
                if (!lightOn[i])
                    continue;
                const DeviceLight& l = lights[i];
                pos[n][0] = l.x; pos[n][1] = l.y; pos[n][2] = l.z; pos[n][3] = l.point ? 1.0f : 0.0f;
                col[n][0] = l.r; col[n][1] = l.g; col[n][2] = l.b; col[n][3] = 0.0f;
                range[n] = l.range;
                ++n;
            }
            glUniform4fv(p.uAmbient, 1, ambient);
            glUniform1i(p.uLightCount, n);
            if (n > 0) {
                glUniform4fv(p.uLightPos, n, &pos[0][0]);
                glUniform4fv(p.uLightColour, n, &col[0][0]);
                glUniform1fv(p.uLightRange, n, range);
            }
        }
    }

    /// Chooses the program of a draw: the game shader when one is set, else
    /// the stand-in for the vertex format and render states.
    bool UseProgram(int type, int format)
    {
        if (program != nullptr) {
            // The tile is passed only when stage 0 has a texture and the format has texture
            // coordinates, the formats of 24 bytes and up.
            GLProgram_Use(program, type, viewport[2], viewport[3], !clipControl,
                          tiled && bound != nullptr && format >= 24 ? &tile : nullptr);
            return true;
        }
        // Zeroed first, so fields not set below compare equal between keys. The key holds
        // everything that picks a program variant; values such as colours go in as uniforms.
        ShaderKey key{};
        key.format = static_cast<uint8_t>(format);
        key.textured = bound != nullptr && format >= 24;
        key.alphaTest = state[RS_ALPHATESTENABLE] != 0;
        key.fog = state[RS_FOGENABLE] != 0;
        key.lighting = state[RS_LIGHTING] != 0;
        key.flat = state[RS_SHADEMODE] == 1;
        key.clipFix = !clipControl;
        key.textureOnly = key.textured && !textureBlending;
        key.tiled = key.textured && tiled;
        // Depends on `key.tiled`, so a tile left over from an earlier draw does not split untiled
        // draws into two variants.
        key.tileWhole = key.tiled && GLTile_Whole(tile);
        const ShaderProgram* p = GLShaders_Get(key);
        // With no program the caller drops the draw.
        if (p == nullptr)
            return false;
        glUseProgram(p->program);
        SetUniforms(*p, type);
        return true;
    }

    void Draw(int type, int format, const void* vertices, int count) override
    {
        int slot = VertexFormat_FixedIndex(format);
        // UseProgram comes last, so a draw that is refused for its format or count leaves GL's
        // state alone.
        if (slot < 0 || count <= 0 || !UseProgram(type, format))
            return;
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // The format is also the vertex size: 6 vertices of 24 bytes send 144. New storage for
        // each draw lets the driver keep the old data for draws still under way. The cast comes
        // before the multiplication, which is then done in the wider type.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * format, vertices, GL_STREAM_DRAW);
        glBindVertexArray(vaos[slot]);
        glDrawArrays(PrimitiveGL(type), 0, count);
    }

    bool SupportsPrograms() const override { return true; }
    DeviceProgram* CreateProgram(const TranslatedShader& shader, std::string* error) override
    {
        DeviceProgram* p = GLProgram_Create(shader, error);
        // Leaves no program in use after creation; each draw selects its own in UseProgram.
        glUseProgram(0);
        return p;
    }
    void FreeProgram(DeviceProgram* p) override
    {
        // Forgotten before it is freed, so the next draw falls back to the fixed programs and does
        // not use a deleted one.
        if (p == program)
            program = nullptr;
        GLProgram_Free(p);
    }
    void SetProgram(DeviceProgram* p) override { program = p; }
    void SetProgramConstants(DeviceProgram* p, int stage, uint32_t offset, const void* data, uint32_t bytes) override
    {
        GLProgram_SetConstants(p, stage, offset, data, bytes);
    }

    // Copies the elements, so the caller's array may go away. The result belongs to the caller
    // until FreeVertexLayout; a negative count or a stride of 0 or less gives null.
    DeviceVertexLayout* CreateVertexLayout(const DeviceVertexElement* elements, int count, int stride) override
    {
        if (count < 0 || stride <= 0)
            return nullptr;
        auto* l = new DeviceVertexLayout();
        l->stride = stride;
        l->elements.assign(elements, elements + count);
        bool uv = false, normal = false;
        for (const DeviceVertexElement& e : l->elements) {
            // Location 1 is colour, 2 the texture coordinate and 3 the normal, the same numbers
            // Init gives the fixed formats.
            int location = Hlsl_UsageLocation(e.usage, e.usageIndex);
            uv |= location == 2;
            normal |= location == 3;
            l->hasColour |= location == 1;
        }
        // A normal counts only together with a texture coordinate: a layout with position and
        // normal alone is drawn as position and colour.
        l->standInFormat = uv ? (normal ? VF_POS_NORMAL_COLOUR_UV : VF_POS_COLOUR_UV) : VF_POS_COLOUR;
        glGenVertexArrays(1, &l->vao);
        return l;
    }
    void FreeVertexLayout(DeviceVertexLayout* l) override
    {
        if (l == nullptr)
            return;
        glDeleteVertexArrays(1, &l->vao);
        delete l;
    }

    /// Points the layout's attributes into the buffer bound at GL_ARRAY_BUFFER.
    void BindLayout(DeviceVertexLayout* l)
    {
        glBindVertexArray(l->vao);
        // The vertex array object remembers what an earlier draw enabled, so all 16 locations, the
        // number GL guarantees, are switched off before this layout's own are switched on.
        for (GLuint i = 0; i < 16; ++i)
            glDisableVertexAttribArray(i);
        for (const DeviceVertexElement& e : l->elements) {
            int location = Hlsl_UsageLocation(e.usage, e.usageIndex);
            // The usage has no shader input, so the element's bytes are just stepped over by the
            // stride.
            if (location < 0)
                continue;
            const void* at = reinterpret_cast<const void*>(static_cast<size_t>(e.offset));
            GLuint loc = static_cast<GLuint>(location);
            glEnableVertexAttribArray(loc);
            // The type is passed as the component count, so the four float types must keep the
            // values 1 to 4. A type that is neither float nor colour is read as four bytes without
            // normalising: a byte of 3 reaches the shader as 3.0.
            if (e.type >= VET_FLOAT1 && e.type <= VET_FLOAT4)
                glVertexAttribPointer(loc, e.type, GL_FLOAT, GL_FALSE, l->stride, at);
            else if (e.type == VET_COLOUR)
                glVertexAttribPointer(loc, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, l->stride, at);
            else
                glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_FALSE, l->stride, at);
        }
        // Vertices without a colour are white, as the device's default diffuse.
        if (!l->hasColour)
            glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
    }

    void DrawLayout(int type, DeviceVertexLayout* l, const void* vertices, int count) override
    {
        if (l == nullptr || count <= 0 || !UseProgram(type, l->standInFormat))
            return;
        // The buffer is bound before BindLayout, whose pointers refer to the buffer bound at that
        // time.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * l->stride, vertices, GL_STREAM_DRAW);
        BindLayout(l);
        glDrawArrays(PrimitiveGL(type), 0, count);
    }

    DeviceVertexBuffer* CreateVertexBuffer(const void* data, size_t bytes) override
    {
        auto* b = new DeviceVertexBuffer();
        glGenBuffers(1, &b->name);
        glBindBuffer(GL_ARRAY_BUFFER, b->name);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
        // Running out of memory shows only as a GL error. The buffer is then freed and the caller
        // gets null.
        if (glGetError() != GL_NO_ERROR) {
            FreeVertexBuffer(b);
            return nullptr;
        }
        return b;
    }
    void FreeVertexBuffer(DeviceVertexBuffer* b) override
    {
        if (b == nullptr)
            return;
        glDeleteBuffers(1, &b->name);
        delete b;
    }
    void DrawVertexBuffer(int type, DeviceVertexBuffer* b, DeviceVertexLayout* l, int format, int count) override
    {
        // `format` matters only without a layout. A format that is not one of the fixed ones has a
        // negative index, which becomes 0, the position and colour layout.
        if (l == nullptr)
            l = layoutOf[std::max(VertexFormat_FixedIndex(format), 0)];
        if (b == nullptr || l == nullptr || count <= 0 || !UseProgram(type, l->standInFormat))
            return;
        glBindBuffer(GL_ARRAY_BUFFER, b->name);
        BindLayout(l);
        glDrawArrays(PrimitiveGL(type), 0, count);
    }

    // Bits 1, 2 and 4 of `flags` clear colour, depth and stencil, so 3 clears colour and depth.
    // Targets of slots 1 to 3 are cleared to the same colour as slot 0.
    void Clear(uint32_t argb, float depthValue, uint32_t stencil, int flags) override
    {
        GLbitfield mask = 0;
        // glClear ignores the viewport, so the scissor rectangle confines it to the viewport's
        // area.
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (flags & 1) {
            // Write masks apply to clears as well. Each one is opened here so that a game that has
            // turned writing off still gets its clear.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f, (argb >> 24) / 255.0f);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & 2) {
            glDepthMask(GL_TRUE);
            glClearDepth(depthValue);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & 4) {
            glStencilMask(0xFFFFFFFFu);
            glClearStencil(static_cast<GLint>(stencil));
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        // A clear reaches every target set, as the device's clears do.
        DrawOnly(true);
        glClear(mask);
        // Back to slot 0 alone, or the next draw would write to the extra targets too.
        DrawOnly(false);
        glDisable(GL_SCISSOR_TEST);
        // Restores the masks opened above from the game's own values in `state`.
        uint32_t cw = state[RS_COLORWRITEENABLE];
        glColorMask((cw & 1) != 0, (cw & 2) != 0, (cw & 4) != 0, (cw & 8) != 0);
        glDepthMask(state[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        glStencilMask(state[RS_STENCILWRITEMASK]);
    }

    bool ReadPixels(int x, int y, int w, int h, uint32_t* out) override
    {
        int tw = 0, th = 0;
        CurrentSize(&tw, &th);
        // A rectangle that leaves the target is refused, not clipped: x 600 with w 100 ends at 700
        // and fails on a target 640 wide. `out` must hold w * h pixels, and its rows come top
        // first.
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > tw || y + h > th)
            return false;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, CurrentFrame());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out);
        return glGetError() == GL_NO_ERROR;
    }

    DeviceTexture* CreateTexture(int w, int h, const uint32_t* pixels) override
    {
        // A `maxSide` of 0 means the driver reported no limit, and the size is then left to GL.
        if (w <= 0 || h <= 0 || (maxSide > 0 && (w > maxSide || h > maxSide)))
            return nullptr;
        auto* t = new DeviceTexture{0, w, h};
        glGenTextures(1, &t->name);
        glBindTexture(GL_TEXTURE_2D, t->name);
        std::vector<uint32_t> zero;
        // GL leaves the contents undefined when given no pixels, so zeros are sent and the texture
        // starts as transparent black.
        if (pixels == nullptr) {
            zero.assign(static_cast<size_t>(w) * h, 0);
            pixels = zero.data();
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        // Declares level 0 the only one; the texture then counts as complete without mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(GL_TEXTURE_2D, bound != nullptr ? bound->name : 0);
        return t;
    }

    void FreeTexture(DeviceTexture* t) override
    {
        if (t == nullptr)
            return;
        // The device keeps plain pointers to textures, so each place that may hold this one is
        // emptied before the delete: the stages first, then slot 0, then the extra slots.
        for (int stage = 0; stage < 8; ++stage)
            if (t == (stage == 0 ? bound : stageTextures[stage]))
                SetTexture(stage, nullptr);
        // Returns drawing to the back buffer while the texture's framebuffer still exists;
        // ReleaseFrame deletes it further down.
        if (t == target)
            SetRenderTarget(0, nullptr);
        for (int i = 1; i < slots; ++i)
            if (t == extra[i])
                SetExtraTarget(i, nullptr);
        ReleaseFrame(t);
        glDeleteTextures(1, &t->name);
        delete t;
    }

    // A scratch framebuffer reads and copies textures; the back buffer's
    // framebuffer is bound again afterwards.
    bool ReadTexture(DeviceTexture* t, int x, int y, int w, int h, uint32_t* out) override
    {
        GLuint scratch = 0;
        glGenFramebuffers(1, &scratch);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scratch);
        // GL reads pixels from framebuffers, not from textures, so the texture is attached for the
        // read. Its own `frame` may not exist, as only render targets have one.
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->name, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out);
        glDeleteFramebuffers(1, &scratch);
        glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrame());
        return glGetError() == GL_NO_ERROR;
    }

    bool WriteTexture(DeviceTexture* t, int x, int y, int w, int h, const uint32_t* pixels) override
    {
        // Goes through unit 0, whose binding is then restored from `bound`. Only the given
        // rectangle changes.
        glBindTexture(GL_TEXTURE_2D, t->name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        glBindTexture(GL_TEXTURE_2D, bound != nullptr ? bound->name : 0);
        return glGetError() == GL_NO_ERROR;
    }

    bool CopyTexture(DeviceTexture* dst, int dx, int dy, DeviceTexture* src, int sx, int sy, int w, int h) override
    {
        GLuint frames[2] = {};
        glGenFramebuffers(2, frames);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frames[0]);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, src->name, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frames[1]);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst->name, 0);
        glDisable(GL_SCISSOR_TEST);
        // Both rectangles have the same size, so pixels are copied one to one with no scaling or
        // flip.
        glBlitFramebuffer(sx, sy, sx + w, sy + h, dx, dy, dx + w, dy + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glDeleteFramebuffers(2, frames);
        glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrame());
        return glGetError() == GL_NO_ERROR;
    }

    void SetPresentInterval(int interval) override
    {
        context->SetSwapInterval(interval);
    }

    void GetTextureSize(DeviceTexture* t, int* w, int* h) const override
    {
        *w = t != nullptr ? t->width : 0;
        *h = t != nullptr ? t->height : 0;
    }
};

}  // namespace

namespace {

// Owns the text behind the error pointers handed out below. Such a pointer is good only until a
// later creation changes the string, so callers that keep the message should copy it.
std::string s_lastError;

// Takes the context over and turns it into a device. A null context means its creator failed and
// has already left the reason in s_lastError, which is passed on unchanged.
IRenderDevice* CreateOn(std::unique_ptr<IGLContext> context, int width, int height, const char** error)
{
    IRenderDevice* made = nullptr;
    if (context != nullptr) {
        s_lastError.clear();
        // Comes before the device is made, since Init calls GL from its first lines. On failure
        // the context is destroyed with the parameter that holds it.
        if (!GLFunctions_Load(&s_lastError)) {
            if (error != nullptr)
                *error = s_lastError.c_str();
            return nullptr;
        }
        auto* device = new GLDevice();
        if (device->Init(std::move(context), width, height, &s_lastError))
            made = device;
        else
            delete device;
    }
    if (made == nullptr && error != nullptr)
        *error = s_lastError.c_str();
    return made;
}

}  // namespace

IRenderDevice* GLDevice_Create(void* sdlWindow, int width, int height, const char** error)
{
    // The context is created while the arguments are evaluated, so its error text is in place when
    // CreateOn starts.
    return CreateOn(GLContext_CreateSDL(sdlWindow, &s_lastError), width, height, error);
}

IRenderDevice* GLDevice_CreateOffscreen(int width, int height, const char** error)
{
    return CreateOn(GLContext_CreateOffscreen(&s_lastError), width, height, error);
}

const char* GLDevice_LastError() { return s_lastError.c_str(); }

const char* GLDevice_AdapterDescription()
{
    // Describes the current context, and is null without one; the caller then gets an empty
    // string.
    const GLubyte* renderer = glGetString(GL_RENDERER);
    return renderer != nullptr ? reinterpret_cast<const char*>(renderer) : "";
}

// Skips to the first digit and reads up to three numbers joined by dots. "3.3.12 Core" gives high
// 0x00030003 and low 0x000C0000. Missing parts are 0, and null text gives 0 for both results.
void GLDevice_ParseVersion(const char* text, uint32_t* high, uint32_t* low)
{
    unsigned part[3] = {0, 0, 0};
    const char* p = text != nullptr ? text : "";
    while (*p != '\0' && (*p < '0' || *p > '9'))
        ++p;
    for (int i = 0; i < 3 && *p >= '0' && *p <= '9'; ++i) {
        unsigned v = 0;
        while (*p >= '0' && *p <= '9') {
            // Each part has 16 bits of the result, so it is capped at 65535: 70000 becomes 65535
            // and cannot spill into its neighbour. The cap at every digit also keeps the
            // multiplication from overflowing.
            v = std::min(v * 10 + static_cast<unsigned>(*p - '0'), 0xFFFFu);
            ++p;
        }
        part[i] = v;
        if (*p != '.')
            break;
        ++p;
    }
    *high = part[0] << 16 | part[1];
    *low = part[2] << 16;
}

bool GLDevice_AdapterInfo(DisplayAdapterInfo* info)
{
    // Needs a current context. With none, `info` is left untouched and the result is false.
    const GLubyte* renderer = glGetString(GL_RENDERER);
    if (renderer == nullptr)
        return false;
    const GLubyte* vendor = glGetString(GL_VENDOR);
    info->name = reinterpret_cast<const char*>(renderer);
    info->deviceName = vendor != nullptr ? reinterpret_cast<const char*>(vendor) : "";
    GLDevice_ParseVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), &info->driverVersionHigh, &info->driverVersionLow);
    return true;
}

void GLDevice_Destroy(IRenderDevice* device)
{
    // The cast is unchecked, so the pointer has to come from one of the two create functions
    // above; the same goes for the functions below. Deleting runs Release, which makes the
    // device's context current first.
    delete static_cast<GLDevice*>(device);
}

void GLDevice_MakeCurrent(IRenderDevice* device)
{
    static_cast<GLDevice*>(device)->context->MakeCurrent();
}

bool GLDevice_ReadWindow(IRenderDevice* device, int width, int height, unsigned* out)
{
    auto* d = static_cast<GLDevice*>(device);
    if (!d->context->HasWindow() || width <= 0 || height <= 0)
        return false;
    // The image a present shows, composed again in the window's back buffer
    // (the front buffer cannot be read on every driver).
    std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
    // Composed from the back buffer without a swap, so what the window shows stays as it is.
    d->BlitToWindow();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Read into a buffer of its own, since the rows have to be turned over: with a height of 3,
    // row 0 of `out` comes from row 2 read here.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // Returns to the framebuffer the game was drawing into, as Present does after its blit.
    glBindFramebuffer(GL_FRAMEBUFFER, d->CurrentFrame());
    // The window's rows run bottom first.
    for (int y = 0; y < height; ++y)
        std::memcpy(out + static_cast<size_t>(y) * width, rows.data() + static_cast<size_t>(height - 1 - y) * width, width * 4u);
    return glGetError() == GL_NO_ERROR;
}
