// The date and time built-ins of the "Misc.." family and the current_*
// built-in variables.
#pragma once

#include "core/rvalue.h"

class CInstance;

#define DATE_BUILTIN(name)                                                                               \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] CInstance* self,                        \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] RValue* args)

// ---- Now, creation and validation (date_builtins.cpp) -------------------------
DATE_BUILTIN(F_DateCurrentDatetime);
DATE_BUILTIN(F_DateCreateDatetime);
DATE_BUILTIN(F_DateCreateDate);
DATE_BUILTIN(F_DateCreateTime);
DATE_BUILTIN(F_DateValidDate);
DATE_BUILTIN(F_DateValidTime);
DATE_BUILTIN(F_DateValidDatetime);
// ---- Taking apart and shifting (date_parts.cpp) -------------------------------
DATE_BUILTIN(F_DateGetYear);
DATE_BUILTIN(F_DateGetMonth);
DATE_BUILTIN(F_DateGetWeek);
DATE_BUILTIN(F_DateGetDay);
DATE_BUILTIN(F_DateGetHour);
DATE_BUILTIN(F_DateGetMinute);
DATE_BUILTIN(F_DateGetSecond);
DATE_BUILTIN(F_DateGetWeekday);
DATE_BUILTIN(F_DateGetDayOfYear);
DATE_BUILTIN(F_DateGetHourOfYear);
DATE_BUILTIN(F_DateGetMinuteOfYear);
DATE_BUILTIN(F_DateGetSecondOfYear);
DATE_BUILTIN(F_DateIncYear);
DATE_BUILTIN(F_DateIncMonth);
DATE_BUILTIN(F_DateIncWeek);
DATE_BUILTIN(F_DateIncDay);
DATE_BUILTIN(F_DateIncHour);
DATE_BUILTIN(F_DateIncMinute);
DATE_BUILTIN(F_DateIncSecond);
// ---- Spans, comparison, text and calendar facts (date_compare.cpp) ------------
DATE_BUILTIN(F_DateYearSpan);
DATE_BUILTIN(F_DateMonthSpan);
DATE_BUILTIN(F_DateWeekSpan);
DATE_BUILTIN(F_DateDaySpan);
DATE_BUILTIN(F_DateHourSpan);
DATE_BUILTIN(F_DateMinuteSpan);
DATE_BUILTIN(F_DateSecondSpan);
DATE_BUILTIN(F_DateCompareDatetime);
DATE_BUILTIN(F_DateCompareDate);
DATE_BUILTIN(F_DateCompareTime);
DATE_BUILTIN(F_DateDateOf);
DATE_BUILTIN(F_DateTimeOf);
DATE_BUILTIN(F_DateDatetimeString);
DATE_BUILTIN(F_DateDateString);
DATE_BUILTIN(F_DateTimeString);
DATE_BUILTIN(F_DateDaysInMonth);
DATE_BUILTIN(F_DateDaysInYear);
DATE_BUILTIN(F_DateLeapYear);
DATE_BUILTIN(F_DateIsToday);
DATE_BUILTIN(F_DateSetTimezone);
DATE_BUILTIN(F_DateGetTimezone);

/// Registers the 49 date built-ins in their fixed order.
void Misc_RegisterDateFunctions();
/// Puts the current_* getters in place of the registry's placeholders.
void Date_InstallVariables();
