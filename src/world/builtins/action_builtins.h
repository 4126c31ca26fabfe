// The "Action" built-in family: the drag-and-drop actions as script calls.
// Each action reads fixed arguments, applies the shared relative flag and
// calls the instance, room, drawing, sound or particle service. Each
// action_*.cpp file implements one group; action_family.cpp registers them
// all in the family's order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/rvalue.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

class CInstance;
class CInstanceBase;

/// Registers the family in its order and resets the action particle state.
void Action_RegisterFunctions();

// ---- Shared conventions (action_common.cpp) ----------------------------------------

/// The calling instance, or null when self is not an instance.
CInstance* Action_Self(CInstance* self);
/// The relative flag set by action_set_relative.
bool Action_Relative();
/// A position argument: offset by self's x (or y) while the flag is on.
float Action_RelX(const CInstance* self, float x);
float Action_RelY(const CInstance* self, float y);
/// A single value: added to the current one while the flag is on.
double Action_RelValue(double current, double value);
/// A single-value action on a plain instance field of argument 0: set, or
/// added to while relative.
void Action_SetField(float CInstanceBase::*field, CInstance* self, int argc, RValue* args);
/// Question result: the real 1 or 0.
void Action_SetAnswer(RValue* result, bool yes);
/// Operation codes 1 smaller, 2 larger, anything else equal: whether
/// `property` stands in that relation to `argument`.
bool Action_Compare(double property, double argument, int32_t operation);
/// action_if_variable's comparison: false with "Cannot compare arguments."
/// when the kinds differ. Operations 1 less, 2 greater, 3 less or equal,
/// 4 greater or equal, any other equal.
bool Action_CompareValues(const RValue* a, const RValue* b, int32_t operation);
/// A value's text (integral reals without decimals, other reals with two).
std::string Action_ValueText(const RValue* value);
/// Writes a game-wide built-in variable through its own setter (so that
/// what the variable does on assignment happens); false when the variable
/// is not registered.
bool Action_SetGameVariable(const char* name, double value);
bool Action_SetGameVariableText(const char* name, const char* text);
/// Calls a registered built-in by its name with real arguments; false when
/// no built-in of that name is registered (its subsystem is not built).
bool Action_CallBuiltin(const char* name, CInstance* self, CInstance* other, std::initializer_list<double> reals,
                        RValue* result = nullptr);
bool Action_CallBuiltinValues(const char* name, CInstance* self, CInstance* other, RValue* args, int argc,
                              RValue* result = nullptr);

// ---- Random choices (action_common.cpp) --------------------------------------------

/// action_move's picks: the direction of keypad position 0..8 (4 stops).
float Action_KeypadDirection(int32_t position);
/// action_if_dice's draw: true when the draw of 0 .. round(sides x 1000) - 1
/// is at most 1000 (always for sides <= 1).
bool Action_DiceRoll(double sides);

// ---- Particle state (action_particles.cpp) ------------------------------------------

constexpr int32_t ACTION_PARTICLE_SLOTS = 16;
/// No system, every type and emitter slot none.
void ActionParticles_Reset();
/// The action system's index (-1 none) and a slot's held index (-1 none or
/// a slot outside 0..15).
int32_t ActionParticles_System();
int32_t ActionParticles_Type(int32_t slot);
int32_t ActionParticles_Emitter(int32_t slot);

#define ACTION_BUILTIN(name) BUILTIN(name)

// action_common.cpp
ACTION_BUILTIN(F_ActionNothing);
ACTION_BUILTIN(F_ActionSetRelative);

// action_motion.cpp
ACTION_BUILTIN(F_ActionMove);
ACTION_BUILTIN(F_ActionSetMotion);
ACTION_BUILTIN(F_ActionSetHspeed);
ACTION_BUILTIN(F_ActionSetVspeed);
ACTION_BUILTIN(F_ActionSetGravity);
ACTION_BUILTIN(F_ActionSetFriction);
ACTION_BUILTIN(F_ActionMovePoint);
ACTION_BUILTIN(F_ActionMoveTo);
ACTION_BUILTIN(F_ActionMoveStart);
ACTION_BUILTIN(F_ActionMoveRandom);
ACTION_BUILTIN(F_ActionSnap);
ACTION_BUILTIN(F_ActionWrap);
ACTION_BUILTIN(F_ActionReverseXdir);
ACTION_BUILTIN(F_ActionReverseYdir);
ACTION_BUILTIN(F_ActionMoveContact);
ACTION_BUILTIN(F_ActionBounce);
ACTION_BUILTIN(F_ActionPath);
ACTION_BUILTIN(F_ActionPathEnd);
ACTION_BUILTIN(F_ActionPathPosition);
ACTION_BUILTIN(F_ActionPathSpeed);
ACTION_BUILTIN(F_ActionLinearStep);
ACTION_BUILTIN(F_ActionPotentialStep);

// action_instances.cpp
ACTION_BUILTIN(F_ActionKillObject);
ACTION_BUILTIN(F_ActionCreateObject);
ACTION_BUILTIN(F_ActionCreateObjectMotion);
ACTION_BUILTIN(F_ActionCreateObjectRandom);
ACTION_BUILTIN(F_ActionChangeObject);
ACTION_BUILTIN(F_ActionKillPosition);
ACTION_BUILTIN(F_ActionSetSprite);
ACTION_BUILTIN(F_ActionSpriteSet);
ACTION_BUILTIN(F_ActionSpriteTransform);
ACTION_BUILTIN(F_ActionSpriteColor);

// action_flow.cpp
ACTION_BUILTIN(F_ActionAnotherRoom);
ACTION_BUILTIN(F_ActionCurrentRoom);
ACTION_BUILTIN(F_ActionPreviousRoom);
ACTION_BUILTIN(F_ActionNextRoom);
ACTION_BUILTIN(F_ActionIfPreviousRoom);
ACTION_BUILTIN(F_ActionIfNextRoom);
ACTION_BUILTIN(F_ActionSetAlarm);
ACTION_BUILTIN(F_ActionSleep);
ACTION_BUILTIN(F_ActionSetTimeline);
ACTION_BUILTIN(F_ActionSetTimelinePosition);
ACTION_BUILTIN(F_ActionSetTimelineSpeed);
ACTION_BUILTIN(F_ActionTimelineSet);
ACTION_BUILTIN(F_ActionTimelineStart);
ACTION_BUILTIN(F_ActionTimelinePause);
ACTION_BUILTIN(F_ActionTimelineStop);
ACTION_BUILTIN(F_ActionEndGame);
ACTION_BUILTIN(F_ActionRestartGame);
ACTION_BUILTIN(F_ActionSaveGame);
ACTION_BUILTIN(F_ActionLoadGame);

// action_messages.cpp
ACTION_BUILTIN(F_ActionMessage);
ACTION_BUILTIN(F_ActionShowInfo);
ACTION_BUILTIN(F_ActionShowVideo);
ACTION_BUILTIN(F_ActionIfQuestion);
ACTION_BUILTIN(F_ActionReplaceSprite);
ACTION_BUILTIN(F_ActionReplaceSound);
ACTION_BUILTIN(F_ActionReplaceBackground);

// action_questions.cpp
ACTION_BUILTIN(F_ActionIfEmpty);
ACTION_BUILTIN(F_ActionIfCollision);
ACTION_BUILTIN(F_ActionIf);
ACTION_BUILTIN(F_ActionIfNumber);
ACTION_BUILTIN(F_ActionIfObject);
ACTION_BUILTIN(F_ActionIfDice);
ACTION_BUILTIN(F_ActionIfMouse);
ACTION_BUILTIN(F_ActionIfAligned);
ACTION_BUILTIN(F_ActionExecuteScript);
ACTION_BUILTIN(F_ActionInherited);
ACTION_BUILTIN(F_ActionIfVariable);

// action_score.cpp
ACTION_BUILTIN(F_ActionSetScore);
ACTION_BUILTIN(F_ActionIfScore);
ACTION_BUILTIN(F_ActionDrawScore);
ACTION_BUILTIN(F_ActionHighscoreShow);
ACTION_BUILTIN(F_ActionHighscoreClear);
ACTION_BUILTIN(F_ActionSetLife);
ACTION_BUILTIN(F_ActionIfLife);
ACTION_BUILTIN(F_ActionDrawLife);
ACTION_BUILTIN(F_ActionDrawLifeImages);
ACTION_BUILTIN(F_ActionSetHealth);
ACTION_BUILTIN(F_ActionIfHealth);
ACTION_BUILTIN(F_ActionDrawHealth);
ACTION_BUILTIN(F_ActionSetCaption);

// action_draw.cpp
ACTION_BUILTIN(F_ActionDrawVariable);
ACTION_BUILTIN(F_ActionDrawSprite);
ACTION_BUILTIN(F_ActionDrawBackground);
ACTION_BUILTIN(F_ActionDrawText);
ACTION_BUILTIN(F_ActionDrawTextTransformed);
ACTION_BUILTIN(F_ActionDrawRectangle);
ACTION_BUILTIN(F_ActionDrawGradientHor);
ACTION_BUILTIN(F_ActionDrawGradientVert);
ACTION_BUILTIN(F_ActionDrawEllipse);
ACTION_BUILTIN(F_ActionDrawEllipseGradient);
ACTION_BUILTIN(F_ActionDrawLine);
ACTION_BUILTIN(F_ActionDrawArrow);
ACTION_BUILTIN(F_ActionColor);
ACTION_BUILTIN(F_ActionFont);

/// action_draw_health's colours of a back-colour or bar-colour index
/// (0xBBGGRR); black outside the table.
uint32_t Action_HealthBackColour(int32_t index);
void Action_HealthBarColours(int32_t index, uint32_t* atZero, uint32_t* atHalf, uint32_t* atFull);

// action_particles.cpp
ACTION_BUILTIN(F_ActionPartsystCreate);
ACTION_BUILTIN(F_ActionPartsystDestroy);
ACTION_BUILTIN(F_ActionPartsystClear);
ACTION_BUILTIN(F_ActionParttypeCreateOld);
ACTION_BUILTIN(F_ActionParttypeCreate);
ACTION_BUILTIN(F_ActionParttypeColor);
ACTION_BUILTIN(F_ActionParttypeLife);
ACTION_BUILTIN(F_ActionParttypeSpeed);
ACTION_BUILTIN(F_ActionParttypeGravity);
ACTION_BUILTIN(F_ActionParttypeSecondary);
ACTION_BUILTIN(F_ActionPartemitCreate);
ACTION_BUILTIN(F_ActionPartemitDestroy);
ACTION_BUILTIN(F_ActionPartemitBurst);
ACTION_BUILTIN(F_ActionPartemitStream);
ACTION_BUILTIN(F_ActionEffect);

// action_media.cpp
ACTION_BUILTIN(F_ActionSound);
ACTION_BUILTIN(F_ActionEndSound);
ACTION_BUILTIN(F_ActionIfSound);
ACTION_BUILTIN(F_ActionCdNothing);
ACTION_BUILTIN(F_ActionCdQuestion);
ACTION_BUILTIN(F_ActionSetCursor);
ACTION_BUILTIN(F_ActionWebpage);
ACTION_BUILTIN(F_ActionFullscreen);
ACTION_BUILTIN(F_ActionSnapshot);

/// Whether action_webpage may hand the address to the desktop's opener:
/// http and https addresses without control characters.
bool Action_WebAddressAllowed(const char* address);
