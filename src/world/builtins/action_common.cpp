// The conventions every action shares: the relative flag, question results
// and comparisons, value texts, game-wide variables written through their
// own setters, calls of other families' built-ins by name, and the random
// picks of action_move and action_if_dice.
#include <cmath>
#include <cstring>

#include "core/random.h"
#include "core/value_text.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "script/object_base.h"
#include "world/builtins/action_builtins.h"
#include "world/event_globals.h"
#include "world/instance.h"

// Supplies the shared steps of an action: resolve the caller, adjust arguments by the relative
// flag, then answer a question or write a variable. Action_Self turns a self that is no instance
// into null, and the position helpers accept that null and leave the coordinate absolute. The flag
// is one global, g_ArgumentRelative, written by F_ActionSetRelative and read at the moment a
// helper runs, so it has to be set before the action that relies on it.
CInstance* Action_Self(CInstance* self) { return Instance_IfInstance(self) != nullptr ? self : nullptr; }

bool Action_Relative() { return g_ArgumentRelative; }

float Action_RelX(const CInstance* self, float x) { return g_ArgumentRelative && self != nullptr ? x + self->x : x; }
float Action_RelY(const CInstance* self, float y) { return g_ArgumentRelative && self != nullptr ? y + self->y : y; }
double Action_RelValue(double current, double value) { return g_ArgumentRelative ? current + value : value; }

// The member pointer lets one body serve several fields, for instance the time line position and
// speed. With the flag on, a field at 5 given 3 becomes 8; with it off, 3. The sum is formed in
// double and narrowed to float on storing.
void Action_SetField(float CInstanceBase::*field, CInstance* self, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    float value = a.F(0);
    if (CInstanceBase* me = Instance_IfInstance(self))
        me->*field = static_cast<float>(Action_RelValue(me->*field, value));
}

void Action_SetAnswer(RValue* result, bool yes) { BuiltinVar_SetReal(result, yes ? 1.0 : 0.0); }

bool Action_Compare(double property, double argument, int32_t operation)
{
    if (operation == 1)
        return property < argument;
    if (operation == 2)
        return property > argument;
    return property == argument;
}

namespace {

bool IsNumberKind(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// Byte order of two texts as unsigned characters; a missing text is greater.
int32_t CompareTexts(const char* a, const char* b)
{
    // Equal pointers cover two missing texts as well, so those count as equal and strcmp never
    // receives a null.
    if (a == b)
        return 0;
    if (a == nullptr)
        return 1;
    if (b == nullptr)
        return -1;
    int c = std::strcmp(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

bool Action_CompareValues(const RValue* a, const RValue* b, int32_t operation)
{
    uint32_t kind = RValue_Kind(*a);
    if (kind != RValue_Kind(*b)) {
        Error_Report("Cannot compare arguments.", false);
        return false;
    }
    // Each kind is reduced to one signed number whose relation to zero answers the operation: 3
    // against 5 gives -2, so operations 1 and 3 hold.
    double order;
    if (kind == VALUE_STRING)
        order = CompareTexts(RValue_GetString(a), RValue_GetString(b));
    else if (IsNumberKind(kind))
        order = RValue_ToReal(a) - RValue_ToReal(b);
    else  // records compare by identity
        order = a->ptr == b->ptr ? 0.0 : (a->ptr < b->ptr ? -1.0 : 1.0);
    switch (operation) {
    case 1:
        return order < 0;
    case 2:
        return order > 0;
    case 3:
        return order <= 0;
    case 4:
        return order >= 0;
    default:
        return order == 0;
    }
}

std::string Action_ValueText(const RValue* value)
{
    if (RValue_Kind(*value) == VALUE_STRING) {
        const char* text = RValue_GetString(value);
        return text != nullptr ? text : "";
    }
    // The text form is a separate buffer that this function must release, so it is copied into the
    // string before VM_Free. Strings have returned above and never reach this step.
    char* text = RValue_TextForm(value);
    std::string out = text != nullptr ? text : "";
    VM_Free(text);
    return out;
}

namespace {

bool SetVariable(const char* name, RValue* value)
{
    int32_t index = Variable_BuiltIn_Find(name);
    // A variable that is registered but has no setter is refused like an unknown name.
    if (index < 0 || g_BuiltinVariables[index].setter == nullptr)
        return false;
    return g_BuiltinVariables[index].setter(nullptr, 0, value);
}

}  // namespace

bool Action_SetGameVariable(const char* name, double value)
{
    RValue v = RValue_Real(value);
    return SetVariable(name, &v);
}

bool Action_SetGameVariableText(const char* name, const char* text)
{
    RValue v = RValue_String(text);
    // The result is kept so that the text value can be cleared after the setter has used it,
    // whether or not the assignment succeeded.
    bool done = SetVariable(name, &v);
    RValue_Clear(&v);
    return done;
}

float Action_KeypadDirection(int32_t position)
{
    // Rows run from the bottom of the keypad up. Positions 4 and 5 both give 0, so a caller must
    // test for the stop position itself.
    static const float kDirections[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
    return position >= 0 && position < 9 ? kDirections[position] : 0.0f;
}

bool Action_DiceRoll(double sides)
{
    // Written as a negated test so that NaN also returns true instead of reaching the integer
    // conversion.
    if (!(sides > 1))
        return true;
    // A draw range beyond 32 bits cannot come up as a number at most 1000
    // often enough to matter; clamp it to what the generator takes.
    double range = std::nearbyint(sides * 1000.0);
    int32_t n = range >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(range);
    // For 2 sides n is 2000, and 1001 of the draws 0 to 1999 succeed, just over half.
    return Random_Int(n) <= 1000;
}

BUILTIN(F_ActionNothing) {}

BUILTIN(F_ActionSetRelative)
{
    BuiltinReader<1> a(argc, args);
    g_ArgumentRelative = a.B(0);
}
