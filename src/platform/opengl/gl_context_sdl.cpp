// GL contexts over SDL: on the game window, or on a hidden 16 x 16 window
// of the context's own (present then shows nothing).
#include <SDL2/SDL.h>

#include "platform/opengl/gl_context.h"

namespace {

class SDLContext : public IGLContext {
public:
    SDL_Window* window = nullptr;
    bool ownWindow = false;
    SDL_GLContext context = nullptr;

    ~SDLContext() override
    {
        if (context != nullptr)
            SDL_GL_DeleteContext(context);
        if (ownWindow && window != nullptr)
            SDL_DestroyWindow(window);
    }
    void MakeCurrent() override { SDL_GL_MakeCurrent(window, context); }
    bool HasWindow() const override { return !ownWindow; }
    void DrawableSize(int* width, int* height) const override
    {
        *width = *height = 0;
        if (!ownWindow)
            SDL_GL_GetDrawableSize(window, width, height);
    }
    void Swap() override
    {
        if (!ownWindow)
            SDL_GL_SwapWindow(window);
    }
    void SetSwapInterval(int interval) override
    {
        if (!ownWindow)
            SDL_GL_SetSwapInterval(interval);
    }
};

}  // namespace

std::unique_ptr<IGLContext> GLContext_CreateSDL(void* sdlWindow, std::string* error)
{
    auto fail = [error] {
        if (error != nullptr)
            *error = SDL_GetError();
        return nullptr;
    };
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    auto c = std::make_unique<SDLContext>();
    c->window = static_cast<SDL_Window*>(sdlWindow);
    if (c->window == nullptr) {
        c->window = SDL_CreateWindow("kinet", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        c->ownWindow = true;
        if (c->window == nullptr)
            return fail();
    }
    c->context = SDL_GL_CreateContext(c->window);
    if (c->context == nullptr)
        return fail();
    c->MakeCurrent();
    SDL_GL_SetSwapInterval(0);
    return c;
}
