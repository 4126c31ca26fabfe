// The platform identity games see, and the machine id from the POSIX layer.
#include "base/machine_facts.h"

#include "platform/posix/machine_id_posix.h"

int32_t Platform_GetOSType() { return 0; }

double Platform_GetOSVersion() { return 10.0 * 65536.0; }

std::string Machine_Id() { return Platform_GetMachineId(); }
