// Helpers shared by the Game family built-ins.
#include "script/builtin_variables.h"
#include "script/object_base.h"
#include "world/builtins/game_builtins.h"
#include "world/collision_queries.h"
#include "world/instance.h"

CInstance* Game_Self(CInstance* self) { return Instance_IfInstance(self) != nullptr ? self : nullptr; }

int32_t Game_ResolveSelfOther(int32_t target, CInstance* self, CInstance* other)
{
    CInstance* who = target == -1 ? Game_Self(self) : (target == -2 ? Game_Self(other) : nullptr);
    if (target == -1 || target == -2)
        return who != nullptr ? who->id : TARGET_NOONE;
    return target;
}

void Game_SetInstanceResult(RValue* result, const CInstance* instance)
{
    BuiltinVar_SetReal(result, instance != nullptr ? instance->id : TARGET_NOONE);
}
