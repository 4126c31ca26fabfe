// alarm_set and alarm_get.
#pragma once

/// Registers alarm_set and alarm_get.
void Alarm_RegisterFunctions();
