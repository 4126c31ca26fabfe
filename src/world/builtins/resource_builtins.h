// The "Resource" built-in family: names, queries and edits of sprites,
// backgrounds, legacy sounds, fonts, scripts, paths, timelines, objects and
// rooms, and asset lookup by name. Each resource_*.cpp file implements one
// kind; resource_family.cpp registers them all in the family's order.
#pragma once

#include "script/function_registry.h"

/// Registers the family in its order.
void Resource_RegisterFunctions();

/// Gives the constant lookup (asset_get_index) every asset registry.
void Resource_InstallAssetLookup();

/// x_delete: a missing resource reports `message` and gives 0; else the
/// deletion's success as 1 or 0.
void Resource_Delete(RValue* result, int32_t index, bool (*exists)(int32_t), bool (*remove)(int32_t),
                     const char* message);

/// The name of `name` as the result ("<undefined>" comes from the registry).
void Resource_SetName(RValue* result, const char* name);

// resource_names.cpp: names, existence, asset lookup and the stubs.
BUILTIN(F_SpriteName);
BUILTIN(F_SpriteExists);
BUILTIN(F_BackgroundName);
BUILTIN(F_BackgroundExists);
BUILTIN(F_SoundName);
BUILTIN(F_SoundExists);
BUILTIN(F_FontName);
BUILTIN(F_FontExists);
BUILTIN(F_ScriptName);
BUILTIN(F_ScriptExists);
BUILTIN(F_PathName);
BUILTIN(F_PathExists);
BUILTIN(F_TimelineName);
BUILTIN(F_TimelineExists);
BUILTIN(F_ObjectName);
BUILTIN(F_ObjectExists);
BUILTIN(F_RoomName);
BUILTIN(F_RoomExists);
BUILTIN(F_AssetGetIndex);
BUILTIN(F_AssetGetType);
BUILTIN(F_ResourceStub);
BUILTIN(F_ResourceUnsupported);

// resource_sprite.cpp
BUILTIN(F_SpriteGetNumber);
BUILTIN(F_SpriteGetWidth);
BUILTIN(F_SpriteGetHeight);
BUILTIN(F_SpriteGetTransparent);
BUILTIN(F_SpriteGetSmooth);
BUILTIN(F_SpriteGetPreload);
BUILTIN(F_SpriteGetXoffset);
BUILTIN(F_SpriteGetYoffset);
BUILTIN(F_SpriteGetBboxMode);
BUILTIN(F_SpriteGetBboxLeft);
BUILTIN(F_SpriteGetBboxRight);
BUILTIN(F_SpriteGetBboxTop);
BUILTIN(F_SpriteGetBboxBottom);
BUILTIN(F_SpriteGetPrecise);
BUILTIN(F_SpriteCollisionMask);
BUILTIN(F_SpriteSetOffset);
BUILTIN(F_SpriteSetBboxMode);
BUILTIN(F_SpriteSetBbox);
BUILTIN(F_SpriteSetPrecise);
BUILTIN(F_SpriteAdd);
BUILTIN(F_SpriteReplace);
BUILTIN(F_SpriteDelete);
BUILTIN(F_SpriteDuplicate);
BUILTIN(F_SpriteAssign);
BUILTIN(F_SpriteSave);
BUILTIN(F_SpritePrefetch);

// resource_sprite_edit.cpp
BUILTIN(F_SpriteCreateFromScreen);
BUILTIN(F_SpriteCreateFromSurface);
BUILTIN(F_SpriteAddFromScreen);
BUILTIN(F_SpriteAddFromSurface);
BUILTIN(F_SpriteMerge);
BUILTIN(F_SpriteSetAlphaFromSprite);
BUILTIN(F_SpriteSaveStrip);
BUILTIN(F_SpritePrefetchMulti);

// resource_background.cpp
BUILTIN(F_BackgroundGetWidth);
BUILTIN(F_BackgroundGetHeight);
BUILTIN(F_BackgroundGetTransparent);
BUILTIN(F_BackgroundGetSmooth);
BUILTIN(F_BackgroundGetPreload);
BUILTIN(F_BackgroundCreateColour);
BUILTIN(F_BackgroundCreateGradient);
BUILTIN(F_BackgroundCreateFromScreen);
BUILTIN(F_BackgroundCreateFromSurface);
BUILTIN(F_BackgroundAdd);
BUILTIN(F_BackgroundSetAlphaFromBackground);
BUILTIN(F_BackgroundPrefetchMulti);
BUILTIN(F_BackgroundReplace);
BUILTIN(F_BackgroundDelete);
BUILTIN(F_BackgroundDuplicate);
BUILTIN(F_BackgroundAssign);
BUILTIN(F_BackgroundSave);
BUILTIN(F_BackgroundPrefetch);

// resource_font_sound_script.cpp
BUILTIN(F_FontGetFontname);
BUILTIN(F_FontGetSize);
BUILTIN(F_FontGetBold);
BUILTIN(F_FontGetItalic);
BUILTIN(F_FontGetFirst);
BUILTIN(F_FontGetLast);
BUILTIN(F_FontAdd);
BUILTIN(F_FontReplace);
BUILTIN(F_FontAddSprite);
BUILTIN(F_FontReplaceSprite);
BUILTIN(F_FontAddSpriteExt);
BUILTIN(F_FontReplaceSpriteExt);
BUILTIN(F_FontDelete);
BUILTIN(F_SoundGetKind);
BUILTIN(F_SoundGetPreload);
BUILTIN(F_SoundDelete);
BUILTIN(F_SoundDiscard);
BUILTIN(F_SoundRestore);
BUILTIN(F_SoundAdd);
BUILTIN(F_SoundReplace);
/// True when sound_replace may replace the sound: the legacy sound layer is
/// in use and the sound exists.
bool Resource_CanReplaceSound(int32_t index);
BUILTIN(F_ScriptGetText);
BUILTIN(F_ScriptExecute);

// resource_path_timeline.cpp
BUILTIN(F_PathGetLength);
BUILTIN(F_PathGetTime);
BUILTIN(F_PathGetKind);
BUILTIN(F_PathGetClosed);
BUILTIN(F_PathGetPrecision);
BUILTIN(F_PathGetNumber);
BUILTIN(F_PathGetPointX);
BUILTIN(F_PathGetPointY);
BUILTIN(F_PathGetPointSpeed);
BUILTIN(F_PathGetX);
BUILTIN(F_PathGetY);
BUILTIN(F_PathGetSpeed);
BUILTIN(F_PathSetKind);
BUILTIN(F_PathSetClosed);
BUILTIN(F_PathSetPrecision);
BUILTIN(F_PathAdd);
BUILTIN(F_PathDuplicate);
BUILTIN(F_PathAssign);
BUILTIN(F_PathAppend);
BUILTIN(F_PathDelete);
BUILTIN(F_PathAddPoint);
BUILTIN(F_PathInsertPoint);
BUILTIN(F_PathChangePoint);
BUILTIN(F_PathDeletePoint);
BUILTIN(F_PathClearPoints);
BUILTIN(F_PathReverse);
BUILTIN(F_PathMirror);
BUILTIN(F_PathFlip);
BUILTIN(F_PathRotate);
BUILTIN(F_PathRescale);
BUILTIN(F_PathShift);
BUILTIN(F_TimelineAdd);
BUILTIN(F_TimelineDelete);
BUILTIN(F_TimelineMomentClear);
BUILTIN(F_TimelineClear);
BUILTIN(F_TimelineMomentAdd);
BUILTIN(F_TimelineMomentAddScript);
BUILTIN(F_TimelineSize);
BUILTIN(F_TimelineMaxMoment);

// resource_object.cpp
BUILTIN(F_ObjectGetSprite);
BUILTIN(F_ObjectGetSolid);
BUILTIN(F_ObjectGetVisible);
BUILTIN(F_ObjectGetDepth);
BUILTIN(F_ObjectGetPersistent);
BUILTIN(F_ObjectGetMask);
BUILTIN(F_ObjectGetParent);
BUILTIN(F_ObjectGetPhysics);
BUILTIN(F_ObjectIsAncestor);
BUILTIN(F_ObjectSetSprite);
BUILTIN(F_ObjectSetSolid);
BUILTIN(F_ObjectSetVisible);
BUILTIN(F_ObjectSetDepth);
BUILTIN(F_ObjectSetPersistent);
BUILTIN(F_ObjectSetMask);
BUILTIN(F_ObjectSetParent);
BUILTIN(F_ObjectSetCollisions);
BUILTIN(F_ObjectAdd);
BUILTIN(F_ObjectDelete);
BUILTIN(F_ObjectEventClear);
BUILTIN(F_ObjectEventAdd);

// resource_room.cpp
BUILTIN(F_RoomSetWidth);
BUILTIN(F_RoomSetHeight);
BUILTIN(F_RoomSetCaption);
BUILTIN(F_RoomSetPersistent);
BUILTIN(F_RoomSetCode);
BUILTIN(F_RoomSetBackgroundColor);
BUILTIN(F_RoomSetBackground);
BUILTIN(F_RoomSetView);
BUILTIN(F_RoomSetViewEnabled);
BUILTIN(F_RoomAdd);
BUILTIN(F_RoomDuplicate);
BUILTIN(F_RoomAssign);
BUILTIN(F_RoomInstanceAdd);
BUILTIN(F_RoomInstanceClear);
BUILTIN(F_RoomTileAdd);
BUILTIN(F_RoomTileAddExt);
BUILTIN(F_RoomTileClear);
