// Ending the process mid-run without its static teardown.
#include "core/process_end.h"

#include <cstdio>
#include <cstdlib>

#include "core/alloc_log.h"
#include "core/process_dir.h"

void Process_EndNow(int code)
{
    MemLog_Close();
    std::fflush(nullptr);
    TempDirectory_RemoveNow();
    std::_Exit(code);
}
