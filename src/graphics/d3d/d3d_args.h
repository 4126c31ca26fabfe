// Argument reading of the d3d_* built-ins: the values are taken as reals
// without kind checks, but only numeric payloads are read as numbers (a
// string, array or pointer reads as 0); integers are rounded with ties to
// even and saturate.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/rvalue.h"
#include "script/builtin_args.h"

/// Truncated toward zero; NaN gives 0 and out-of-range values saturate.
inline int32_t D3D_SaturateInt(double d) { return Args_TruncToInt32(d); }

/// True for the kinds that hold a number.
inline bool D3D_IsNumber(const RValue& v)
{
    const uint32_t k = v.kind & KIND_MASK;
    return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL;
}

/// The loose rule of the argument reader: numbers only, anything else 0.
inline double D3D_ArgReal(const RValue& v) { return Args_LooseReal(v); }

/// Missing arguments read as 0.
class D3DArgs {
public:
    D3DArgs(int argc, const RValue* args) : m_argc(argc), m_args(args) {}
    double r(int i) const { return i < m_argc ? D3D_ArgReal(m_args[i]) : 0.0; }
    float f(int i) const { return static_cast<float>(r(i)); }
    int32_t round(int i) const { return Args_RoundToInt32(r(i)); }
    int32_t trunc(int i) const { return D3D_SaturateInt(r(i)); }
    bool flag(int i) const { return r(i) >= 0.5; }
    /// A texture value: a real truncated, or an integer or pointer payload.
    intptr_t texture(int i) const
    {
        if (i >= m_argc)
            return -1;
        const RValue& v = m_args[i];
        switch (v.kind & KIND_MASK) {
        case VALUE_PTR: return reinterpret_cast<intptr_t>(v.ptr);
        case VALUE_INT64: return static_cast<intptr_t>(v.v64);
        default: return D3D_IsNumber(v) ? trunc(i) : -1;
        }
    }

private:
    int m_argc;
    const RValue* m_args;
};
