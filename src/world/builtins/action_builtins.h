// The "Action" built-in family: the drag-and-drop actions as script calls.
// Each action reads fixed arguments, applies the shared relative flag and
// calls the instance, room, drawing, sound or particle service. Each
// action_*.cpp file implements one group; action_family.cpp registers them
// all in the family's order.
#pragma once

#include <cstdint>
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

// action_common.cpp
BUILTIN(F_ActionNothing);
BUILTIN(F_ActionSetRelative);

// action_motion.cpp
BUILTIN(F_ActionMove);
BUILTIN(F_ActionSetMotion);
BUILTIN(F_ActionSetHspeed);
BUILTIN(F_ActionSetVspeed);
BUILTIN(F_ActionSetGravity);
BUILTIN(F_ActionSetFriction);
BUILTIN(F_ActionMovePoint);
BUILTIN(F_ActionMoveTo);
BUILTIN(F_ActionMoveStart);
BUILTIN(F_ActionMoveRandom);
BUILTIN(F_ActionSnap);
BUILTIN(F_ActionWrap);
BUILTIN(F_ActionReverseXdir);
BUILTIN(F_ActionReverseYdir);
BUILTIN(F_ActionMoveContact);
BUILTIN(F_ActionBounce);
BUILTIN(F_ActionPath);
BUILTIN(F_ActionPathEnd);
BUILTIN(F_ActionPathPosition);
BUILTIN(F_ActionPathSpeed);
BUILTIN(F_ActionLinearStep);
BUILTIN(F_ActionPotentialStep);

// action_instances.cpp
BUILTIN(F_ActionKillObject);
BUILTIN(F_ActionCreateObject);
BUILTIN(F_ActionCreateObjectMotion);
BUILTIN(F_ActionCreateObjectRandom);
BUILTIN(F_ActionChangeObject);
BUILTIN(F_ActionKillPosition);
BUILTIN(F_ActionSetSprite);
BUILTIN(F_ActionSpriteSet);
BUILTIN(F_ActionSpriteTransform);
BUILTIN(F_ActionSpriteColor);

// action_flow.cpp
BUILTIN(F_ActionAnotherRoom);
BUILTIN(F_ActionCurrentRoom);
BUILTIN(F_ActionPreviousRoom);
BUILTIN(F_ActionNextRoom);
BUILTIN(F_ActionIfPreviousRoom);
BUILTIN(F_ActionIfNextRoom);
BUILTIN(F_ActionSetAlarm);
BUILTIN(F_ActionSleep);
BUILTIN(F_ActionSetTimeline);
BUILTIN(F_ActionSetTimelinePosition);
BUILTIN(F_ActionSetTimelineSpeed);
BUILTIN(F_ActionTimelineSet);
BUILTIN(F_ActionTimelineStart);
BUILTIN(F_ActionTimelinePause);
BUILTIN(F_ActionTimelineStop);
BUILTIN(F_ActionEndGame);
BUILTIN(F_ActionRestartGame);
BUILTIN(F_ActionSaveGame);
BUILTIN(F_ActionLoadGame);

// action_messages.cpp
BUILTIN(F_ActionMessage);
BUILTIN(F_ActionShowInfo);
BUILTIN(F_ActionShowVideo);
BUILTIN(F_ActionIfQuestion);
BUILTIN(F_ActionReplaceSprite);
BUILTIN(F_ActionReplaceSound);
BUILTIN(F_ActionReplaceBackground);

// action_questions.cpp
BUILTIN(F_ActionIfEmpty);
BUILTIN(F_ActionIfCollision);
BUILTIN(F_ActionIf);
BUILTIN(F_ActionIfNumber);
BUILTIN(F_ActionIfObject);
BUILTIN(F_ActionIfDice);
BUILTIN(F_ActionIfMouse);
BUILTIN(F_ActionIfAligned);
BUILTIN(F_ActionExecuteScript);
BUILTIN(F_ActionInherited);
BUILTIN(F_ActionIfVariable);

// action_score.cpp
BUILTIN(F_ActionSetScore);
BUILTIN(F_ActionIfScore);
BUILTIN(F_ActionDrawScore);
BUILTIN(F_ActionHighscoreShow);
BUILTIN(F_ActionHighscoreClear);
BUILTIN(F_ActionSetLife);
BUILTIN(F_ActionIfLife);
BUILTIN(F_ActionDrawLife);
BUILTIN(F_ActionDrawLifeImages);
BUILTIN(F_ActionSetHealth);
BUILTIN(F_ActionIfHealth);
BUILTIN(F_ActionDrawHealth);
BUILTIN(F_ActionSetCaption);

// action_draw.cpp
BUILTIN(F_ActionDrawVariable);
BUILTIN(F_ActionDrawSprite);
BUILTIN(F_ActionDrawBackground);
BUILTIN(F_ActionDrawText);
BUILTIN(F_ActionDrawTextTransformed);
BUILTIN(F_ActionDrawRectangle);
BUILTIN(F_ActionDrawGradientHor);
BUILTIN(F_ActionDrawGradientVert);
BUILTIN(F_ActionDrawEllipse);
BUILTIN(F_ActionDrawEllipseGradient);
BUILTIN(F_ActionDrawLine);
BUILTIN(F_ActionDrawArrow);
BUILTIN(F_ActionColor);
BUILTIN(F_ActionFont);

/// action_draw_health's colours of a back-colour or bar-colour index
/// (0xBBGGRR); black outside the table.
uint32_t Action_HealthBackColour(int32_t index);
void Action_HealthBarColours(int32_t index, uint32_t* atZero, uint32_t* atHalf, uint32_t* atFull);

// action_particles.cpp
BUILTIN(F_ActionPartsystCreate);
BUILTIN(F_ActionPartsystDestroy);
BUILTIN(F_ActionPartsystClear);
BUILTIN(F_ActionParttypeCreateOld);
BUILTIN(F_ActionParttypeCreate);
BUILTIN(F_ActionParttypeColor);
BUILTIN(F_ActionParttypeLife);
BUILTIN(F_ActionParttypeSpeed);
BUILTIN(F_ActionParttypeGravity);
BUILTIN(F_ActionParttypeSecondary);
BUILTIN(F_ActionPartemitCreate);
BUILTIN(F_ActionPartemitDestroy);
BUILTIN(F_ActionPartemitBurst);
BUILTIN(F_ActionPartemitStream);
BUILTIN(F_ActionEffect);

// action_media.cpp
BUILTIN(F_ActionSound);
BUILTIN(F_ActionEndSound);
BUILTIN(F_ActionIfSound);
BUILTIN(F_ActionCdNothing);
BUILTIN(F_ActionCdQuestion);
BUILTIN(F_ActionSetCursor);
BUILTIN(F_ActionWebpage);
BUILTIN(F_ActionFullscreen);
BUILTIN(F_ActionSnapshot);

