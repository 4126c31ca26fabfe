// The read-only clock variables: current_time from the run's clock, the
// calendar ones from the current time in the date built-ins' zone.
#include <ctime>

#include "core/clock.h"
#include "run/builtins/date_builtins.h"
#include "run/dates/date_time.h"
#include "script/builtin_variables.h"

namespace {

// The division is done in the type Timing_Time returns, before the conversion to double.
bool GV_CurrentTime(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, static_cast<double>(Timing_Time() / 1000));
    return true;
}

// The field function is a template argument, so each instance is a plain function that fits the
// getter pointer. The time is read anew on each call, so two variables read in turn can straddle a
// second.
template <int (*Field)(const struct tm&)>
bool GV_CurrentField(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, Field(Date_GetCurrentTime()));
    return true;
}


struct Accessor {
    const char* name;
    TBuiltinGetter getter;
};

const Accessor kVariables[] = {
    {"current_time", GV_CurrentTime},
    {"current_year", GV_CurrentField<DateField_Year>},
    {"current_month", GV_CurrentField<DateField_Month>},
    {"current_day", GV_CurrentField<DateField_Day>},
    {"current_weekday", GV_CurrentField<DateField_Weekday>},
    {"current_hour", GV_CurrentField<DateField_Hour>},
    {"current_minute", GV_CurrentField<DateField_Minute>},
    {"current_second", GV_CurrentField<DateField_Second>},
};

}  // namespace

void Date_InstallVariables()
{
    for (const Accessor& v : kVariables) {
        // The registry must already hold these names when this runs; a name it does not find is
        // passed over.
        int32_t i = Variable_BuiltIn_Find(v.name);
        if (i < 0)
            continue;
        g_BuiltinVariables[i].getter = v.getter;
        // Without a setter and with canSet off, the variable is read-only.
        g_BuiltinVariables[i].setter = nullptr;
        g_BuiltinVariables[i].canSet = false;
    }
}
