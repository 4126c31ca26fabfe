// Argument conversion of the particle built-ins: a payload that is a number
// is read as a real, anything else as 0; ids and ints round to the nearest
// integer (ties to even) and saturate to int32 (NaN gives 0); reals narrow to
// single precision; flags are on from 0.5.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

double ParticleArg_Real(const RValue* args, int argc, int i);
int32_t ParticleArg_Int(const RValue* args, int argc, int i);
float ParticleArg_Float(const RValue* args, int argc, int i);
bool ParticleArg_Bool(const RValue* args, int argc, int i);
/// The nearest int32 of a real, ties to even, saturated; NaN gives 0.
int32_t ParticleArg_RoundInt(double v);
