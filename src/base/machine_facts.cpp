// The kernel version and machine id, answered by the POSIX layer.
#include "base/machine_facts.h"

#include "platform/posix/machine_id_posix.h"
#include "platform/posix/system_info_posix.h"

double Machine_OSVersion() { return SystemInfo_OSVersion(); }

std::string Machine_Id() { return Platform_GetMachineId(); }
