// GL contexts over SDL: on the game window, or on a hidden 16 x 16 window
// of the context's own (present then shows nothing).
#include "platform/sdl2/sdl_api.h"

#include "platform/opengl/gl_context.h"

namespace {

// `ownWindow` decides ownership and behaviour together: a hidden window of its own is destroyed
// with the context and never presented to, while the game's window is left standing.
class SDLContext : public IGLContext {
public:
    SDL_Window* window = nullptr;
    bool ownWindow = false;
    SDL_GLContext context = nullptr;

    ~SDLContext() override
    {
        // The context goes before the window it was made on.
        if (context != nullptr)
            Sdl_Api().GL_DeleteContext(context);
        if (ownWindow && window != nullptr)
            Sdl_Api().DestroyWindow(window);
    }
    void MakeCurrent() override { Sdl_Api().GL_MakeCurrent(window, context); }
    bool HasWindow() const override { return !ownWindow; }
    void DrawableSize(int* width, int* height) const override
    {
        *width = *height = 0;
        if (!ownWindow)
            Sdl_Api().GL_GetDrawableSize(window, width, height);
    }
    void Swap() override
    {
        if (!ownWindow)
            Sdl_Api().GL_SwapWindow(window);
    }
    void SetSwapInterval(int interval) override
    {
        if (!ownWindow)
            Sdl_Api().GL_SetSwapInterval(interval);
    }
};

}  // namespace

std::unique_ptr<IGLContext> GLContext_CreateSDL(void* sdlWindow, std::string* error)
{
    // Copies SDL's message while `c` still exists, so before the destructor makes further SDL
    // calls.
    auto fail = [error] {
        if (error != nullptr)
            *error = Sdl_Api().GetError();
        return nullptr;
    };
    // Does not use fail(), which would ask SDL itself for the message.
    if (!Sdl_Load()) {
        if (error != nullptr)
            *error = "the SDL library cannot be loaded";
        return nullptr;
    }
    if (!Sdl_WasInit(SDL_INIT_VIDEO) && Sdl_Api().InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail();
    // SDL reads these attributes when it creates a window or context, so they are set ahead of
    // both.
    Sdl_Api().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    Sdl_Api().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    Sdl_Api().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    auto c = std::make_unique<SDLContext>();
    c->window = static_cast<SDL_Window*>(sdlWindow);
    if (c->window == nullptr) {
        c->window = Sdl_Api().CreateWindow("kinet", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        c->ownWindow = true;
        if (c->window == nullptr)
            return fail();
    }
    c->context = Sdl_Api().GL_CreateContext(c->window);
    if (c->context == nullptr)
        return fail();
    c->MakeCurrent();
    // Acts on the current context, hence after MakeCurrent. Swaps do not wait for the display
    // until SetSwapInterval asks for it.
    Sdl_Api().GL_SetSwapInterval(0);
    return c;
}
