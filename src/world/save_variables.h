// How an instance's save record holds its variables.
#pragma once

#include <cstdint>

/// BY_NUMBER, the older form, keeps the slots by number only. NAMED keeps
/// the package's slots by number and every variable named at run time by
/// its name, since such a name takes another number in another run.
enum class SaveVariables : uint8_t { BY_NUMBER, NAMED };
