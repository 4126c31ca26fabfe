// Facts about this machine that engine code reads, answered by the platform
// back end below run.
#pragma once

#include <string>

/// major x 65536 + minor of the running kernel; -1 when it cannot be read.
double Machine_OSVersion();
/// The machine id without blanks; empty when it cannot be read.
std::string Machine_Id();
