// Program entry of the kinet runtime.
#include "run/game_thread.h"

#if defined(__SANITIZE_ADDRESS__)
#define KINET_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KINET_LEAK_CHECKED 1
#endif
#endif

#ifdef KINET_LEAK_CHECKED
#include "platform/opengl/gl_leak_suppressions.h"

// Headless runs draw through the GL driver too: its allocations that live as
// long as the process are not reported as leaks of a sanitized build.
extern "C" const char* __lsan_default_suppressions()
{
    return GL_LeakSuppressions();
}
#endif

int main(int argc, char** argv)
{
#ifdef KINET_LEAK_CHECKED
    GL_PinDriverModules();
#endif
    return Run_GameThreadMain(argc, argv);
}
