// The vertex_format_* built-ins: one format under construction at a time.
#include <string>

#include "graphics/vertex/vertex_format.h"
#include "graphics/vertex_kinds.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// Set only between vertex_format_begin and vertex_format_end; null means that no format is under
// construction.
VertexFormatRef s_building;
// The mask bit for the next element. It is 0 while nothing is being built, and again once the 32
// bits are used up.
uint32_t s_nextBit = 0;

void Report(const char* name, const char* text, bool fatal = false)
{
    Error_Report((std::string(name) + text).c_str(), fatal);
}

/// The checks every add built-in makes, in order; then the element.
void Add(const char* name, int argc, int type, int usage)
{
    if (argc != 0)
        return Report(name, "(): Illegal argument count");
    // This must come before the bit test: with no format started the bit is 0 as well, and the
    // script would be told of too many elements.
    if (s_building == nullptr)
        return Report(name, "(): haven't started a new format.");
    // The first element gets bit 0 and the 32nd gets bit 31. The shift after that one leaves 0, so
    // a 33rd element is refused.
    if (s_nextBit == 0)
        return Report(name, "(): Too many elements");
    s_building->AddElement(type, usage, s_nextBit);
    s_nextBit <<= 1;
}

BUILTIN(F_VertexFormatBegin)
{
    (void)args;
    result->val = -1.0;
    if (argc != 0)
        return Error_Report("vertex_format_begin(): Illegal argument count", false);
    // The format under construction is kept, and the script has to end it before it can begin
    // another.
    if (s_building != nullptr)
        return Error_Report("vertex_format_begin(): Can't start a new format, still creating another one.", false);
    s_building = std::make_shared<VertexFormat>();
    s_nextBit = 1;
}

// The last two numbers are type, then usage. Add returns nothing, so the result is -1 whether or
// not the element was added.
BUILTIN(F_VertexFormatAddPosition) { (void)args; result->val = -1.0; Add("vertex_format_add_position", argc, 2, 1); }
BUILTIN(F_VertexFormatAddPosition3D) { (void)args; result->val = -1.0; Add("vertex_format_add_position_3d", argc, 3, 1); }
BUILTIN(F_VertexFormatAddNormal) { (void)args; result->val = -1.0; Add("vertex_format_add_normal", argc, 3, 3); }
BUILTIN(F_VertexFormatAddColour) { (void)args; result->val = -1.0; Add("vertex_format_add_colour", argc, 5, 2); }
BUILTIN(F_VertexFormatAddTexcoord) { (void)args; result->val = -1.0; Add("vertex_format_add_textcoord", argc, 2, 4); }

BUILTIN(F_VertexFormatAddCustom)
{
    BuiltinReader<2> a(argc, args);
    result->val = -1.0;
    const char* name = "vertex_format_add_custom";
    if (argc != 2)
        return Report(name, "(): Illegal argument count");
    // Both arguments must be real numbers; other kinds are refused, not converted.
    if (a.Kind(0) != VALUE_REAL || a.Kind(1) != VALUE_REAL)
        return Report(name, "(): incorrect formats.");
    // Huge and NaN values convert to INT32_MIN and are refused below.
    const int type = a.LooseCastInt(0);
    const int usage = a.LooseCastInt(1);
    if (type < VET_FLOAT1 || type > VET_UBYTE4)
        return Report(name, "(): illegal types");
    // Usage 0 is refused, which keeps it free for the vertex writers, where it means any usage.
    if (usage < 1 || usage > 14)
        return Report(name, "(): illegal usage");
    // The two arguments were checked above, so 0 is passed to satisfy Add's test for built-ins
    // that take none.
    Add(name, 0, type, usage);
}

BUILTIN(F_VertexFormatEnd)
{
    (void)args;
    result->val = -1.0;
    if (argc != 0)
        return Error_Report("vertex_format_end(): Illegal argument count", false);
    if (s_building == nullptr)
        return Error_Report("vertex_format_end(): Can't end format, you haven't started one yet.", false);
    VertexFormat_Register(s_building);
    VertexFormat_BuildDeclaration(s_building.get());
    // Read before the reset, which leaves s_building null.
    result->val = s_building->handle;
    // Drops only the builder's own reference and lets the next vertex_format_begin through.
    s_building.reset();
    s_nextBit = 0;
}

BUILTIN(F_VertexFormatDelete)
{
    BuiltinReader<1> a(argc, args);
    result->val = -1.0;
    // Fatal, unlike the other reports in these built-ins.
    if (argc != 1 || a.Kind(0) != VALUE_REAL)
        return Error_Report("vertex_format_delete(): Illegal argument", true);
    const int handle = a.LooseCastInt(0);
    // The format is freed only if it carries the very handle asked for. An unknown handle does
    // nothing and is not reported.
    if (VertexFormat* f = VertexFormat_Get(handle); f != nullptr && f->handle == handle)
        VertexFormat_Free(f);
}

const BuiltinRegistration kEntries[] = {
    {"vertex_format_begin", F_VertexFormatBegin, 0, 1},
    {"vertex_format_add_position", F_VertexFormatAddPosition, 0, 1},
    {"vertex_format_add_position_3d", F_VertexFormatAddPosition3D, 0, 1},
    {"vertex_format_add_normal", F_VertexFormatAddNormal, 0, 1},
    {"vertex_format_add_colour", F_VertexFormatAddColour, 0, 1},
    {"vertex_format_add_textcoord", F_VertexFormatAddTexcoord, 0, 1},
    {"vertex_format_add_custom", F_VertexFormatAddCustom, 2, 1},
    {"vertex_format_end", F_VertexFormatEnd, 0, 1},
    {"vertex_format_delete", F_VertexFormatDelete, 1, 1},
};

}  // namespace

void VertexFormat_RegisterFunctions()
{
    Function_AddTable(kEntries);
}

// Throws away an unfinished format so that the next vertex_format_begin is accepted. Formats
// already ended are not touched, since the builder no longer refers to them.
void VertexFormat_ResetBuilder()
{
    s_building.reset();
    s_nextBit = 0;
}
