// The background_* built-ins over the background registry. The registry
// does not yet copy, replace, delete or write backgrounds: those requests
// report and answer as failed.
#include "core/console.h"
#include "resources/background.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "world/builtins/resource_builtins.h"

namespace {

template <int N>
using Args = BuiltinReader<N>;

template <typename Get>
void Query(RValue* result, int argc, RValue* args, Get get)
{
    CBackground* b = Background_Get(Args<1>(argc, args).I(0));
    result->val = b != nullptr ? static_cast<double>(get(*b)) : -1.0;
}

}  // namespace

#define BACKGROUND_QUERY(name, expr) \
    BUILTIN(name) { Query(result, argc, args, [](const CBackground& b) { return expr; }); }
BACKGROUND_QUERY(F_BackgroundGetWidth, b.width)
BACKGROUND_QUERY(F_BackgroundGetHeight, b.height)
BACKGROUND_QUERY(F_BackgroundGetTransparent, b.transparent ? 1 : 0)
BACKGROUND_QUERY(F_BackgroundGetSmooth, b.smooth ? 1 : 0)
BACKGROUND_QUERY(F_BackgroundGetPreload, b.preload ? 1 : 0)
#undef BACKGROUND_QUERY

BUILTIN(F_BackgroundReplace)
{
    if (!Background_Exists(Args<1>(argc, args).I(0)))
        Error_Report("Trying to replace non-existing background.", false);
}

BUILTIN(F_BackgroundDelete)
{
    if (!Background_Exists(Args<1>(argc, args).I(0)))
        Error_Report("Trying to delete non-existing background.", false);
}

BUILTIN(F_BackgroundDuplicate)
{
    if (!Background_Exists(Args<1>(argc, args).I(0)))
        Error_Report("Trying to duplicate non-existing background.", false);
    result->val = -1;
}

BUILTIN(F_BackgroundAssign)
{
    Args<2> a(argc, args);
    (void)a.I(1);
    Error_Report("Error assigning a background.", false);
}

BUILTIN(F_BackgroundSave)
{
    Args<2> a(argc, args);
    if (!Background_Exists(a.I(0)) || a.S(1) == nullptr) {
        Error_Report("Trying to save non-existing background bitmap.", false);
        return;
    }
    DebugConsole->Output("background_save() failed - no bitmap data available\n");
}

BUILTIN(F_BackgroundPrefetch)
{
    int32_t index = Args<1>(argc, args).I(0);
    if (!Background_Exists(index))
        DebugConsole->Output("background_prefetch: Background id %d not found\n", index);
}
