// Short typed reads of a drawing built-in's arguments, padded so that a
// missing argument is reported by the getter instead of read past the end.
#pragma once

#include "script/builtin_args.h"

template <int N>
struct GraphicArgs {
    BuiltinArgs<N> b;
    GraphicArgs(int argc, RValue* args) : b(argc, args) {}
    float f(int i) const { return QVGetFloat(b.get(), i); }
    int i(int k) const { return QVGetInt32(b.get(), k); }
    bool on(int k) const { return QVGetBool(b.get(), k); }
    bool positive(int k) const { return QVGetReal(b.get(), k) > 0.0; }
    double r(int k) const { return QVGetReal(b.get(), k); }
    const char* s(int k) const { return QVGetString(b.get(), k); }
    const RValue* v(int k) const { return b.get() + k; }
};
