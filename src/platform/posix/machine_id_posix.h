// This machine's identity for machine-bound data.
#pragma once

#include <string>

/// The machine id of /etc/machine-id (or D-Bus's copy), without blanks;
/// empty when neither can be read.
std::string Platform_GetMachineId();
