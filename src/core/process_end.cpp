// Ending the process mid-run without its static teardown.
#include "core/process_end.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

#include "core/alloc_log.h"
#include "core/process_dir.h"

void Process_EndNow(int code)
{
    MemLog_Close();
    std::fflush(nullptr);
    TempDirectory_RemoveNow();
    std::_Exit(code);
}

namespace {
// Taken when the program is loaded, before anything can fork.
const pid_t s_programPid = getpid();
}  // namespace

void Process_WriteOutWithoutWaiting(const char* line)
{
    if (line != nullptr) {
        ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
        (void)written;
    }
    TempDirectory_RemoveNow();
    for (FILE* stream : {stdout, stderr}) {
        if (ftrylockfile(stream) != 0)
            continue;
        fflush_unlocked(stream);
        funlockfile(stream);
    }
}

bool Process_IsForkedChild() { return getpid() != s_programPid; }
