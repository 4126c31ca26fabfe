// Ending the process mid-run without its static teardown.
#include "core/process_end.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "core/alloc_log.h"
#include "core/process_dir.h"

void Process_EndNow(int code)
{
    MemLog_Close();
    std::fflush(nullptr);
    TempDirectory_RemoveNow();
    std::_Exit(code);
}

void Process_WriteOutWithoutWaiting()
{
    TempDirectory_RemoveNow();
    for (FILE* stream : {stdout, stderr}) {
        if (ftrylockfile(stream) != 0)
            continue;
        fflush_unlocked(stream);
        funlockfile(stream);
    }
}
