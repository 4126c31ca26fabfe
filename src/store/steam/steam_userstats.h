// Statistics and achievements of a started store layer: read and written
// once the current values have arrived; writes mark a store that the frame
// tick makes once the library accepts it.
#pragma once

#include <cstdint>

void Steam_UserStats_Init();
void Steam_UserStats_Shutdown();
/// The store step, after the frame's callbacks.
void Steam_UserStats_Tick();

bool Steam_UserStats_StatsReady();
double Steam_UserStats_SetAchievement(const char* name);
double Steam_UserStats_ClearAchievement(const char* name);
double Steam_UserStats_GetAchievement(const char* name);
double Steam_UserStats_SetStatInt(const char* name, int32_t value);
double Steam_UserStats_SetStatFloat(const char* name, float value);
double Steam_UserStats_SetStatAvgRate(const char* name, float count, double length);
double Steam_UserStats_GetStatInt(const char* name);
double Steam_UserStats_GetStatFloat(const char* name);
void Steam_UserStats_ResetAllStats(bool achievementsToo);
