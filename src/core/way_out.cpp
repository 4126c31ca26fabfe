// Naming the files a way out of the run could not write.
#include "core/way_out.h"

#include <atomic>
#include <cstdio>

#include "core/console.h"

namespace {
std::atomic<bool> s_writing{false};
}  // namespace

void WayOut_SetWriting(bool on) { s_writing = on; }

bool WayOut_IsWriting() { return s_writing; }

void WayOut_NameUnwritten(const char* name)
{
    if (!s_writing || name == nullptr)
        return;
    char line[1100];
    std::snprintf(line, sizeof line, "The game's file %s could not be written: its changes are lost.\n", name);
    std::fflush(stdout);
    std::fputs(line, stderr);
    Console_AppendToOutputFile(line);
}
