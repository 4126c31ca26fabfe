// Collision and position queries over the current room's live instances:
// shape queries, place tests, nearest and furthest, counts, distances and
// the moves built on them (contact, outside, bounce).
#pragma once

#include <cstdint>

class CInstance;

/// Target values: -1 self, -2 other, -3 all, 100000 and above an instance
/// id, 0..99999 an object with its descendants.
constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_NOONE = -4;
constexpr int32_t FIRST_INSTANCE_ID = 100000;

/// True for the self and other targets, which name one instance of the call.
constexpr bool Target_IsSelfOrOther(int32_t target) { return target == TARGET_SELF || target == TARGET_OTHER; }
/// The instance that a self or other target names in a call.
inline CInstance* Target_SelfOrOther(int32_t target, CInstance* self, CInstance* other)
{
    return target == TARGET_SELF ? self : other;
}

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notme);
CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                      bool notme);
CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                    bool notme);
CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                 bool notme);
CInstance* Command_InstancePosition(float x, float y, int32_t target);
CInstance* Command_InstancePlace(CInstance* caller, float x, float y, int32_t target);
bool Command_PlaceFree(CInstance* caller, float x, float y);
bool Command_PlaceEmpty(CInstance* caller, float x, float y);
/// PlaceEmpty when all is set, else PlaceFree.
bool Command_PlaceTest(CInstance* caller, float x, float y, bool all);
CInstance* Command_InstanceNearest(float x, float y, int32_t target);
CInstance* Command_InstanceFurthest(float x, float y, int32_t target);
int32_t Command_InstanceNumber(int32_t target);
bool Instance_Exists(CInstance* self, CInstance* other, int32_t target);
CInstance* Command_InstanceFind(int32_t target, int32_t n);
double Command_DistanceToPoint(CInstance* caller, double x, double y);
float Instance_DistanceToObject(CInstance* candidate, CInstance* caller);
double Command_DistanceToObject(CInstance* caller, CInstance* other, int32_t target);
void Command_DestroyAtPosition(float x, float y);
void Command_ChangeAtPosition(float x, float y, int32_t object, bool perform);
void Command_MoveContact(CInstance* caller, float dir, float maxdist, bool all);
bool Command_MoveOutside(CInstance* caller, float dir, float maxdist, bool all);
void Command_Bounce(CInstance* caller, bool advanced, bool all);
