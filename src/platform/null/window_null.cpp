// Null window and device: start-up goes on without either.
#include "platform/null/window_null.h"

bool WindowNull_Create(int width, int height, uint32_t headerFlags, const char* title)
{
    (void)width;
    (void)height;
    (void)headerFlags;
    (void)title;
    return true;
}

bool GraphicsNull_Start() { return true; }
