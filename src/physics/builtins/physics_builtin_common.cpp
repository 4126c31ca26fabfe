// What the physics built-ins share: the current world, the caller's body, targets and joint ends.
#include "physics/builtins/physics_builtins.h"

#include "physics/physics_hooks.h"
#include "physics/physics_object.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "script/object_base.h"
#include "script/variable_access.h"

// The built-ins carry on after this call, so each caller has to return or skip its own work once
// it has reported.
void PhysicsFn_Report(const char* text) { Error_Report(text, false); }

int32_t PhysicsFn_Round(const ArgReader& args, int index) { return BuiltinVar_RoundInt(args.R(index)); }

float PhysicsFn_Float(const ArgReader& args, int index) { return static_cast<float>(args.R(index)); }

// On a whole number the test amounts to 1 or more: 0.6 rounds to 1 and is true, 0.4 rounds to 0
// and is false, and negative values are false.
bool PhysicsFn_RoundedFlag(const ArgReader& args, int index) { return PhysicsFn_Round(args, index) > 0.5; }

// No rounding takes place; exactly 0.5 is false.
bool PhysicsFn_Flag(const ArgReader& args, int index) { return args.R(index) > 0.5; }

// The message is reported as given. A caller that wants its own name in front has to include it,
// as F_PhysicsPauseEnable does.
CPhysicsWorld* PhysicsFn_World(const char* message)
{
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr)
        PhysicsFn_Report(message);
    return world;
}

CPhysicsObject* PhysicsFn_SelfBody(CInstance* self)
{
    CPhysicsObject* object = Physics_ObjectOf(Instance_IfInstance(self));
    // An object whose body pointer is null counts as having no body, so callers may use
    // object->body without testing it again.
    if (object == nullptr || object->body == nullptr) {
        PhysicsFn_Report(PHYSICS_NO_BODY);
        return nullptr;
    }
    return object;
}

namespace {

// Visitor for the instance walks; context is the output vector. Returning true continues the walk,
// even past an instance that is not live.
bool Collect(CInstanceBase* instance, void* context)
{
    if (instance->IsLive())
        static_cast<std::vector<CInstanceBase*>*>(context)->push_back(instance);
    return true;
}

}  // namespace

// True does not promise a non-empty list: an object without live instances gives true and an empty
// vector. Earlier contents of the vector are discarded on every path.
bool PhysicsFn_Targets(int32_t target, CInstance* self, const char* unknownMessage, std::vector<CInstanceBase*>* out)
{
    out->clear();
    if (target == -1) {
        if (CInstanceBase* me = Instance_IfInstance(self))
            out->push_back(me);
        return true;
    }
    if (target == -3) {
        World_ForEachActive(Collect, out);
        return true;
    }
    // Splits ids from object indexes: 99999 is still an object, 100000 an instance.
    if (target > 99999) {
        CInstanceBase* instance = World_InstanceFind(target);
        if (instance == nullptr) {
            PhysicsFn_Report(unknownMessage);
            return false;
        }
        out->push_back(instance);
        return true;
    }
    World_ForEachObjectInstance(target, Collect, out);
    return true;
}

// Reports nothing itself; null means that no instance was found, so the caller has to test for it.
CInstanceBase* PhysicsFn_JointInstance(int32_t value, CInstance* self, CInstance* other)
{
    if (value == -1)
        return Instance_IfInstance(self);
    if (value == -2)
        return Instance_IfInstance(other);
    if (value >= 0 && value < 100000) {
        CInstanceBase* first = nullptr;
        World_ForEachObjectInstance(
            value,
            [](CInstanceBase* instance, void* context) {
                *static_cast<CInstanceBase**>(context) = instance;
                // Returning false ends the walk at the first instance. If the object has none,
                // first stays null.
                return false;
            },
            &first);
        return first;
    }
    return World_InstanceFind(value);
}
