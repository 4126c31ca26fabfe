// The "Game" built-in family: motion, place tests, paths, motion planning,
// collision queries, instances, activation, rooms and geometry tests. Each
// file of this folder implements a part; game_family.cpp registers them all
// in the family's order.
#pragma once

#include "core/rvalue.h"
#include "script/function_registry.h"
#include "script/builtin_args.h"

class CInstance;

/// The calling instance, or null when self is not an instance.
CInstance* Game_Self(CInstance* self);
/// An instance argument resolved: -1 self, -2 other, else the value itself.
int32_t Game_ResolveSelfOther(int32_t target, CInstance* self, CInstance* other);
/// An instance id as the result (-4 for none).
void Game_SetInstanceResult(RValue* result, const CInstance* instance);
/// The instance itself as the result in JavaScript mode (null for none);
/// else its id, `none` when there is no instance.
void Game_SetInstanceOrId(RValue* result, CInstance* instance, double none);

// motion_builtins.cpp
BUILTIN(F_MoveRandom);
BUILTIN(F_PlaceFree);
BUILTIN(F_PlaceEmpty);
BUILTIN(F_PlaceMeeting);
BUILTIN(F_PlaceSnapped);
BUILTIN(F_MoveSnap);
BUILTIN(F_MoveTowardsPoint);
BUILTIN(F_MoveContact);
BUILTIN(F_MoveContactSolid);
BUILTIN(F_MoveContactAll);
BUILTIN(F_MoveOutsideSolid);
BUILTIN(F_MoveOutsideAll);
BUILTIN(F_MoveBounceSolid);
BUILTIN(F_MoveBounceAll);
BUILTIN(F_MoveWrap);
BUILTIN(F_MotionSet);
BUILTIN(F_MotionAdd);
BUILTIN(F_DistanceToPoint);
BUILTIN(F_DistanceToObject);
BUILTIN(F_PathStart);
BUILTIN(F_PathEnd);

// planning_builtins.cpp
BUILTIN(F_MpLinearStep);
BUILTIN(F_MpLinearPath);
BUILTIN(F_MpLinearStepObject);
BUILTIN(F_MpLinearPathObject);
BUILTIN(F_MpPotentialSettings);
BUILTIN(F_MpPotentialStep);
BUILTIN(F_MpPotentialPath);
BUILTIN(F_MpPotentialStepObject);
BUILTIN(F_MpPotentialPathObject);
BUILTIN(F_MpGridCreate);
BUILTIN(F_MpGridDestroy);
BUILTIN(F_MpGridClearAll);
BUILTIN(F_MpGridClearCell);
BUILTIN(F_MpGridClearRectangle);
BUILTIN(F_MpGridAddCell);
BUILTIN(F_MpGridGetCell);
BUILTIN(F_MpGridAddRectangle);
BUILTIN(F_MpGridAddInstances);
BUILTIN(F_MpGridPath);
BUILTIN(F_MpGridDraw);
BUILTIN(F_MpGridToDsGrid);

// query_builtins.cpp
BUILTIN(F_CollisionPoint);
BUILTIN(F_CollisionRectangle);
BUILTIN(F_CollisionCircle);
BUILTIN(F_CollisionEllipse);
BUILTIN(F_CollisionLine);
BUILTIN(F_InstanceFind);
BUILTIN(F_InstanceExists);
BUILTIN(F_InstanceNumber);
BUILTIN(F_InstancePosition);
BUILTIN(F_InstanceNearest);
BUILTIN(F_InstanceFurthest);
BUILTIN(F_InstancePlace);
BUILTIN(F_PositionEmpty);
BUILTIN(F_PositionMeeting);
BUILTIN(F_PositionDestroy);
BUILTIN(F_PositionChange);

// commands_instance.cpp, commands_room.cpp
BUILTIN(F_InstanceCreate);
BUILTIN(F_InstanceCreateDepth);
BUILTIN(F_InstanceCreateLayer);
BUILTIN(F_InstanceCopy);
BUILTIN(F_InstanceChange);
BUILTIN(F_InstanceDestroy);
BUILTIN(F_InstanceSprite);
BUILTIN(F_RoomGoto);
BUILTIN(F_RoomGotoPrevious);
BUILTIN(F_RoomGotoNext);
BUILTIN(F_RoomPrevious);
BUILTIN(F_RoomNext);
BUILTIN(F_RoomRestart);
BUILTIN(F_GameEnd);
BUILTIN(F_GameRestart);
BUILTIN(F_TransitionStub);
BUILTIN(F_Sleep);

// activation_builtins.cpp
BUILTIN(F_InstanceDeactivateAll);
BUILTIN(F_InstanceDeactivateObject);
BUILTIN(F_InstanceDeactivateRegion);
BUILTIN(F_InstanceActivateAll);
BUILTIN(F_InstanceActivateObject);
BUILTIN(F_InstanceActivateRegion);

// geometry_builtins.cpp
BUILTIN(F_PointInRectangle);
BUILTIN(F_PointInTriangle);
BUILTIN(F_PointInCircle);
BUILTIN(F_RectangleInRectangle);
BUILTIN(F_RectangleInTriangle);
BUILTIN(F_RectangleInCircle);

/// Registers the family in its order.
void Game_RegisterFunctions();
