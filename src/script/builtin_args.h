// Typed access to built-in arguments: BuiltinReader<N> and its named rules.
// Each checked rule converts one argument; a kind the rule does not accept
// is reported through VM_BuiltinError (naming the current built-in and the
// 1-based position) and the rule's fallback value is returned.
#pragma once

#include <cassert>
#include <cmath>
#include <cstdint>

#include "core/rvalue.h"

// The conversions under the reader's checked rules; built-ins and the
// values they convert go through ArgReader, not these.
namespace builtin_rules {

/// real > 0.5, int32/int64 > 0, bool payload not 0; else error and false.
bool QVGetBool(const RValue* args, int index);
/// Truncated toward zero (NaN/infinity 0, out of range INT32_MIN); strings
/// and objects through the number conversion; integers keep their low word.
int32_t QVGetInt32(const RValue* args, int index);
/// Truncated to 64 bits, low 32 bits kept (3e9 gives 3000000000).
uint32_t QVGetUint32(const RValue* args, int index);
/// Truncated toward zero (NaN/infinity 0, out of range INT64_MIN).
int64_t QVGetInt64(const RValue* args, int index);
/// The number (NaN/infinity 0); strings and objects converted first.
double QVGetReal(const RValue* args, int index);
/// Single-precision number (NaN/infinity 0); strings are not accepted.
float QVGetFloat(const RValue* args, int index);
/// The pointer of a pointer value; anything else is an error (null).
void* QVGetPtr(const RValue* args, int index);
/// A pointer-sized integer: reals truncated to int32, int32 sign-extended,
/// pointers and int64 as they are; other kinds an error (-1).
intptr_t QVGetPtrOrInt(const RValue* args, int index);
/// The text of a string value (null without a record); an object gives null
/// without a message; other kinds an error (null).
const char* QVGetString(const RValue* args, int index);

}  // namespace builtin_rules

// ---- Loose numeric rules -----------------------------------------------------
// Some families read numbers without kind checks: only the number kinds
// (real, bool, int32, int64) give their value, anything else reads as 0
// without a message.

/// The value of a number kind, else 0.
double Args_LooseReal(const RValue& v);
/// Nearest integer with ties to even, saturating at the int32 range; NaN 0.
int32_t Args_RoundToInt32(double d);
/// Truncated toward zero, saturating at the int32 range; NaN 0.
int32_t Args_TruncToInt32(double d);

/// True for a double whose exponent bits are all ones (infinity or NaN).
bool Args_IsNonFinite(double d);

/// The standard language's conversion of a value to a number: strings are
/// parsed as numeric literals, null is 0 and other kinds give NaN.
int Args_PlainToNumber(RValue* out, const RValue* value);
/// Converts a value to a number the way scripts expect of a string or object
/// argument; returns 0 when done. The JavaScript runtime installs its own
/// conversion (objects through their primitive value) in a JavaScript-mode
/// game; the null row is the standard conversion.
struct ArgsHooks {
    static constexpr const char* kName = "argument numbers";
    int (*toNumber)(RValue* out, const RValue* value) = Args_PlainToNumber;
};
extern ArgsHooks g_ArgsHooks;
/// Runs the installed conversion.
int Args_ToNumber(RValue* out, const RValue* value);

/// Parses a whole text as a number literal: optional blanks around it, an
/// optional sign, decimal digits with fraction and exponent, "Infinity", or a
/// "0x" hexadecimal integer; an empty or blank text is 0; anything else NaN.
double Args_ParseNumberText(const char* text);

#if defined(__GNUC__) && !defined(__clang__)
/// Never defined: a reader index the compiler can prove past the reader's
/// values calls it, so the build fails there instead of reading past them.
[[gnu::error("built-in argument index past the reader's N")]] void Args_IndexPastReader();
#endif

/// The conversion rules over a built-in's arguments. Helpers that read
/// arguments for several built-ins take this; a built-in makes a
/// BuiltinReader<N>, which pads a short call. Every rule takes only an index
/// below the values the reader holds (N for a built-in); a larger one is a
/// fault of the built-in, which an assertion stops in a build with
/// assertions on.
class ArgReader {
public:
    ArgReader(const ArgReader&) = delete;
    ArgReader& operator=(const ArgReader&) = delete;

    // Checked rules: a kind the rule does not take is reported (naming the
    // built-in and the position) and gives the rule's fallback.
    /// int32 truncated toward zero (QVGetInt32).
    int32_t I(int i) const { return builtin_rules::QVGetInt32(m_args, At(i)); }
    /// int64 truncated toward zero (QVGetInt64).
    int64_t I64(int i) const { return builtin_rules::QVGetInt64(m_args, At(i)); }
    /// Single precision (QVGetFloat: strings are not taken).
    float F(int i) const { return builtin_rules::QVGetFloat(m_args, At(i)); }
    /// The low 32 bits of the 64-bit truncation (QVGetUint32).
    uint32_t U32(int i) const { return builtin_rules::QVGetUint32(m_args, At(i)); }
    /// The number, strings converted (QVGetReal).
    double R(int i) const { return builtin_rules::QVGetReal(m_args, At(i)); }
    /// Real above 0.5, integers above 0 (QVGetBool).
    bool B(int i) const { return builtin_rules::QVGetBool(m_args, At(i)); }
    /// The text, or null (QVGetString).
    const char* S(int i) const { return builtin_rules::QVGetString(m_args, At(i)); }
    /// The real (strings converted) in single precision.
    float RSingle(int i) const { return static_cast<float>(R(i)); }
    /// The real (strings converted) above 0.
    bool RPositive(int i) const { return R(i) > 0; }
    /// A pointer-sized id: pointers and int64 as they are (QVGetPtrOrInt).
    intptr_t P(int i) const { return builtin_rules::QVGetPtrOrInt(m_args, At(i)); }
    /// The pointer of a pointer value, else an error and null (QVGetPtr).
    void* Ptr(int i) const { return builtin_rules::QVGetPtr(m_args, At(i)); }
    /// The real rounded to nearest with ties to even; outside the int32
    /// range 0.
    int32_t IRounded(int i) const
    {
        double d = std::nearbyint(R(i));
        return d >= -2147483648.0 && d <= 2147483647.0 ? static_cast<int32_t>(d) : 0;
    }
    /// The value itself, for built-ins that look at its kind.
    const RValue* V(int i) const { return m_args + At(i); }
    /// The value itself, for built-ins that store or convert it in place.
    RValue* Value(int i) const { return m_args + At(i); }
    /// Values first .. first + count - 1 as one array, for a built-in that
    /// hands them on as they are.
    RValue* Values(int first, int count) const { return m_args + Span(first, count); }
    /// The kind of the value, without its data-structure marks.
    uint32_t Kind(int i) const { return RValue_Kind(m_args[At(i)]); }
    /// True for the kinds that hold a number (real, bool, int32, int64).
    bool IsNumber(int i) const
    {
        const uint32_t k = Kind(i);
        return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL;
    }

    // Loose rules: numbers only, anything else and a missing argument 0.
    double LooseReal(int i) const { return Args_LooseReal(m_args[At(i)]); }
    float LooseFloat(int i) const { return static_cast<float>(LooseReal(i)); }
    /// Nearest integer, ties to even, saturating.
    int32_t LooseRounded(int i) const { return Args_RoundToInt32(LooseReal(i)); }
    /// Truncated toward zero, saturating.
    int32_t LooseTruncated(int i) const { return Args_TruncToInt32(LooseReal(i)); }
    /// Truncated toward zero as the processor converts: NaN and values
    /// outside the int32 range give INT32_MIN.
    int32_t LooseCastInt(int i) const;
    /// At least 0.5.
    bool LooseFlag(int i) const { return LooseReal(i) >= 0.5; }

    // Optional arguments: the default when the call passed fewer.
    int Count() const { return m_argc; }
    bool Passed(int i) const { return i < m_argc; }
    double OptR(int i, double fallback) const { return Passed(At(i)) ? R(i) : fallback; }
    int32_t OptI(int i, int32_t fallback) const { return Passed(At(i)) ? I(i) : fallback; }
    bool OptB(int i, bool fallback) const { return Passed(At(i)) ? B(i) : fallback; }
    const char* OptS(int i, const char* fallback) const { return Passed(At(i)) ? S(i) : fallback; }

    /// The checks of a family whose built-ins take an exact signature: one
    /// argument per letter of `kinds` ('n' a number kind, 's' a string with
    /// its text). A wrong count reports "Illegal argument count", a wrong
    /// kind "Illegal argument type" (through Error_Report, not fatal); false
    /// then.
    bool Exactly(const char* kinds) const;

protected:
    ArgReader(int argc, RValue* args, [[maybe_unused]] int limit) : m_argc(argc), m_args(args)
    {
#ifndef NDEBUG
        m_limit = limit;
#endif
    }

private:
    /// The index of a value the reader holds.
    int At(int i) const { return Span(i, 1); }
    /// The first of `count` values from `first` on, all held by the reader.
    int Span(int first, [[maybe_unused]] int count) const
    {
        assert(first >= 0 && count >= 0 && first + count <= m_limit && "argument index past the reader's N");
        return first;
    }

    int m_argc;
    RValue* m_args;
#ifndef NDEBUG
    int m_limit;  // only the assertion reads it: a release build keeps no extra word
#endif
};

/// The rules over values that are not the running built-in's arguments
/// (typed operations, array elements); value i is reported as position i + 1.
/// Only reads: the values are never changed through it.
class ValueRules : public ArgReader {
public:
    ValueRules(const RValue* values, int count) : ArgReader(count, const_cast<RValue*>(values), count) {}
};

/// Room for the padded copies of a short call; a base of the reader so it
/// exists before the rules are bound to it.
template <int N>
struct BuiltinArgPad {
    RValue pad[N];

    /// The caller's values when the call passed N or more, else the copies
    /// with undefined past the call's. The copies hold no references of
    /// their own.
    RValue* Padded(int argc, RValue* args)
    {
        if (argc >= N)
            return args;
        for (int i = 0; i < N; ++i)
            pad[i] = i < argc ? args[i] : RValue_Undefined();
        return pad;
    }
};

/// A reader of every argument as the call passed it has nothing to pad.
template <>
struct BuiltinArgPad<0> {
    RValue* Padded(int, RValue* args) { return args; }
};

/// The one argument reader of the built-ins: each method is a named
/// conversion rule over argument i (below N) of a built-in that reads N of
/// them. When a call passed fewer than N, the missing ones read as
/// undefined, so the checked rules report a type error instead of reading
/// past the caller's values.
template <int N>
class BuiltinReader : private BuiltinArgPad<N>, public ArgReader {
public:
    BuiltinReader(int argc, RValue* args) : ArgReader(argc, this->Padded(argc, args), N) {}

    // The rules again, so that an index the compiler can see at or past N
    // fails the build where it is written.
#define KINET_READER_RULE(Rule)                                  \
    template <typename... More>                                  \
    [[gnu::always_inline]] auto Rule(int i, More... more) const \
    {                                                            \
        return ArgReader::Rule(Index(i, 1), more...);            \
    }
    KINET_READER_RULE(I)
    KINET_READER_RULE(I64)
    KINET_READER_RULE(F)
    KINET_READER_RULE(U32)
    KINET_READER_RULE(R)
    KINET_READER_RULE(B)
    KINET_READER_RULE(S)
    KINET_READER_RULE(RSingle)
    KINET_READER_RULE(RPositive)
    KINET_READER_RULE(P)
    KINET_READER_RULE(Ptr)
    KINET_READER_RULE(IRounded)
    KINET_READER_RULE(V)
    KINET_READER_RULE(Value)
    KINET_READER_RULE(Kind)
    KINET_READER_RULE(IsNumber)
    KINET_READER_RULE(LooseReal)
    KINET_READER_RULE(LooseFloat)
    KINET_READER_RULE(LooseRounded)
    KINET_READER_RULE(LooseTruncated)
    KINET_READER_RULE(LooseCastInt)
    KINET_READER_RULE(LooseFlag)
    KINET_READER_RULE(OptR)
    KINET_READER_RULE(OptI)
    KINET_READER_RULE(OptB)
    KINET_READER_RULE(OptS)
#undef KINET_READER_RULE
    [[gnu::always_inline]] RValue* Values(int first, int count) const
    {
        return ArgReader::Values(Index(first, count), count);
    }

private:
    [[gnu::always_inline]] static int Index(int first, [[maybe_unused]] int count)
    {
#if defined(__GNUC__) && !defined(__clang__)
        if (__builtin_constant_p(first < 0 || first + count > N) && (first < 0 || first + count > N))
            Args_IndexPastReader();
#endif
        return first;
    }
};

/// The reader of a built-in with a variable count: its first N arguments as
/// BuiltinReader<N> reads them, and every further argument the call passed.
template <int N>
class VariadicReader : private BuiltinArgPad<N>, public ArgReader {
public:
    VariadicReader(int argc, RValue* args) : ArgReader(argc, this->Padded(argc, args), argc > N ? argc : N) {}
};
