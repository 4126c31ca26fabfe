// Process priority as a nice value.
#include "platform/posix/priority_posix.h"

#include <sys/resource.h>
#include <unistd.h>

// The pid names the process's main thread on Linux, which is the caller.
void Priority_SetNice(int nice) { setpriority(PRIO_PROCESS, static_cast<id_t>(getpid()), nice); }
