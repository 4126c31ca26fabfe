// Argument conversion of the particle built-ins: reals, rounded saturating ints, floats.
#include "resources/particles/builtins/particle_args.h"

#include <cmath>

// Turns script values into plain numbers: the int, float and flag readers all go through this one,
// so a missing argument or a non-number reaches them as 0.
double ParticleArg_Real(const RValue* args, int argc, int i)
{
    if (i >= argc)
        return 0;
    const RValue& v = args[i];
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return v.val;
    case VALUE_INT32:
        return v.v32;
    case VALUE_INT64:
        return static_cast<double>(v.v64);
    default:
        return 0;
    }
}

int32_t ParticleArg_RoundInt(double v)
{
    if (std::isnan(v))
        return 0;
    // Under the default rounding mode ties go to even: 2.5 gives 2, 3.5 gives 4.
    double r = std::nearbyint(v);
    // The limits are tested while still a double, because casting an out-of-range value to int32_t
    // is undefined.
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(r);
}

int32_t ParticleArg_Int(const RValue* args, int argc, int i) { return ParticleArg_RoundInt(ParticleArg_Real(args, argc, i)); }

float ParticleArg_Float(const RValue* args, int argc, int i)
{
    double v = ParticleArg_Real(args, argc, i);
    return static_cast<float>(v);
}

bool ParticleArg_Bool(const RValue* args, int argc, int i) { return ParticleArg_Real(args, argc, i) >= 0.5; }
