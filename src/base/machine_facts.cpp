#include "base/machine_facts.h"

#include "platform/posix/machine_id_posix.h"
#include "platform/posix/system_info_posix.h"
#include "platform/posix/entry_paths.h"

double Machine_OSVersion() { return SystemInfo_OSVersion(); }

std::string Machine_Id() { return Platform_GetMachineId(); }

std::string Machine_Language() { return SystemInfo_Language(); }

std::string Machine_Region() { return SystemInfo_Region(); }

bool Machine_NetworkConnected() { return SystemInfo_NetworkConnected(); }

std::string Machine_FolderOf(const std::string& path) { return Entry_FolderOf(path); }
