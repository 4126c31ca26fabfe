// Process priority as a nice value.
#include "platform/posix/priority_posix.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// On Linux a nice value belongs to one thread: the caller's, the thread that
// runs the game (threads it starts later take it on).
void Priority_SetNice(int nice) { setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice); }
