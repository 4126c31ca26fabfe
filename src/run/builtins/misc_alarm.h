// alarm_set and alarm_get of the "Misc.." family.
#pragma once

/// Registers alarm_set and alarm_get.
void Misc_RegisterAlarmFunctions();
