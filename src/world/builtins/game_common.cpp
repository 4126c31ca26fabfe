// Helpers shared by the Game family built-ins.
#include "base/game_header.h"
#include "js/js_call.h"
#include "js/js_object.h"
#include "script/builtin_variables.h"
#include "script/object_base.h"
#include "world/builtins/game_builtins.h"
#include "world/collision_queries.h"
#include "world/instance.h"

// Turns self, other and instance pointers into the forms the Game family works with: a checked
// instance, a plain target number or a script result. Game_Self is the filter that the target
// resolver relies on.
CInstance* Game_Self(CInstance* self) { return Instance_IfInstance(self) != nullptr ? self : nullptr; }

int32_t Game_ResolveSelfOther(int32_t target, CInstance* self, CInstance* other)
{
    if (Target_IsSelfOrOther(target)) {
        // A self or other that is not an instance becomes TARGET_NOONE, so callers do not receive
        // the unresolved special value.
        CInstance* who = Game_Self(Target_SelfOrOther(target, self, other));
        return who != nullptr ? who->id : TARGET_NOONE;
    }
    return target;
}

void Game_SetInstanceResult(RValue* result, const CInstance* instance)
{
    BuiltinVar_SetReal(result, instance != nullptr ? instance->id : TARGET_NOONE);
}

void Game_SetInstanceOrId(RValue* result, CInstance* instance, double none)
{
    if (Game_Header().jsMode)
        *result = JS_ObjectValue(instance != nullptr ? JS_SelfObject(instance) : nullptr);
    else
        BuiltinVar_SetReal(result, instance != nullptr ? instance->id : none);
}
