// The date and time built-ins of the "Misc.." family.
#pragma once

#include "script/function_registry.h"

// ---- Now, creation and validation (date_builtins.cpp) -------------------------
BUILTIN(F_DateCurrentDatetime);
BUILTIN(F_DateCreateDatetime);
BUILTIN(F_DateCreateDate);
BUILTIN(F_DateCreateTime);
BUILTIN(F_DateValidDate);
BUILTIN(F_DateValidTime);
BUILTIN(F_DateValidDatetime);
// ---- Taking apart and shifting (date_parts.cpp) -------------------------------
BUILTIN(F_DateGetYear);
BUILTIN(F_DateGetMonth);
BUILTIN(F_DateGetWeek);
BUILTIN(F_DateGetDay);
BUILTIN(F_DateGetHour);
BUILTIN(F_DateGetMinute);
BUILTIN(F_DateGetSecond);
BUILTIN(F_DateGetWeekday);
BUILTIN(F_DateGetDayOfYear);
BUILTIN(F_DateGetHourOfYear);
BUILTIN(F_DateGetMinuteOfYear);
BUILTIN(F_DateGetSecondOfYear);
BUILTIN(F_DateIncYear);
BUILTIN(F_DateIncMonth);
BUILTIN(F_DateIncWeek);
BUILTIN(F_DateIncDay);
BUILTIN(F_DateIncHour);
BUILTIN(F_DateIncMinute);
BUILTIN(F_DateIncSecond);
// ---- Spans, comparison, text and calendar facts (date_compare.cpp) ------------
BUILTIN(F_DateYearSpan);
BUILTIN(F_DateMonthSpan);
BUILTIN(F_DateWeekSpan);
BUILTIN(F_DateDaySpan);
BUILTIN(F_DateHourSpan);
BUILTIN(F_DateMinuteSpan);
BUILTIN(F_DateSecondSpan);
BUILTIN(F_DateCompareDatetime);
BUILTIN(F_DateCompareDate);
BUILTIN(F_DateCompareTime);
BUILTIN(F_DateDateOf);
BUILTIN(F_DateTimeOf);
BUILTIN(F_DateDatetimeString);
BUILTIN(F_DateDateString);
BUILTIN(F_DateTimeString);
BUILTIN(F_DateDaysInMonth);
BUILTIN(F_DateDaysInYear);
BUILTIN(F_DateLeapYear);
BUILTIN(F_DateIsToday);
BUILTIN(F_DateSetTimezone);
BUILTIN(F_DateGetTimezone);

/// Registers the 49 date built-ins in their fixed order.
void Date_RegisterFunctions();
