// Standard error redirected to an anonymous temporary file for one call.
#include "platform/posix/stderr_capture.h"

#include <unistd.h>

#include <cstdio>

std::string StderrCapture_Run(const std::function<void()>& work)
{
    // Flushes text buffered before the call, so that it still reaches the real standard error and
    // not the file.
    std::fflush(stderr);
    FILE* sink = std::tmpfile();
    int saved = sink != nullptr ? dup(STDERR_FILENO) : -1;
    // When the file or either descriptor step fails, `work` still runs exactly once, with its
    // output going where it always goes.
    if (saved < 0 || dup2(fileno(sink), STDERR_FILENO) < 0) {
        if (saved >= 0)
            close(saved);
        if (sink != nullptr)
            std::fclose(sink);
        work();
        return std::string();
    }
    work();
    // Must precede the restoring dup2, or text still buffered would come out on the terminal.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    std::rewind(sink);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, sink)) > 0)
        text.append(buffer, n);
    std::fclose(sink);
    return text;
}
