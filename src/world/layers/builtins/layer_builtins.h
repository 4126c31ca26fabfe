// The layer family of built-ins: layers, background, sprite and tilemap
// elements of the current room, and tile words. layer_family.cpp registers
// them in the family's order.
#pragma once

#include "script/function_registry.h"

/// Registers the 106 built-ins of the family in order.
void Layer_RegisterFunctions();

// layer_builtins.cpp: layers
BUILTIN(F_LayerGetId);
BUILTIN(F_LayerGetDepth);
// Answers the id of the new layer, or -1 when the argument is not accepted or no layer results.
BUILTIN(F_LayerCreate);
BUILTIN(F_LayerDestroy);
// Takes the layer, then the instance, as do the remove and has built-ins below.
BUILTIN(F_LayerAddInstance);
BUILTIN(F_LayerRemoveInstance);
BUILTIN(F_LayerHasInstance);
BUILTIN(F_LayerSetVisible);
BUILTIN(F_LayerGetVisible);
// Answers 0 or 1 and prints nothing for a missing layer, so a script can probe with it before
// calling the others.
BUILTIN(F_LayerExists);
// The offset, script and shader setters take the layer and then the value, and leave -1 as the
// result even after storing.
BUILTIN(F_LayerX);
BUILTIN(F_LayerY);
BUILTIN(F_LayerGetX);
BUILTIN(F_LayerGetY);
BUILTIN(F_LayerScriptBegin);
BUILTIN(F_LayerScriptEnd);
BUILTIN(F_LayerShader);
BUILTIN(F_LayerGetScriptBegin);
BUILTIN(F_LayerGetScriptEnd);
BUILTIN(F_LayerGetShader);

// layer_background_builtins.cpp: background elements
BUILTIN(F_LayerBackgroundGetId);
BUILTIN(F_LayerBackgroundExists);
BUILTIN(F_LayerBackgroundCreate);
BUILTIN(F_LayerBackgroundDestroy);
BUILTIN(F_LayerBackgroundVisible);
BUILTIN(F_LayerBackgroundChange);
BUILTIN(F_LayerBackgroundHtiled);
BUILTIN(F_LayerBackgroundVtiled);
BUILTIN(F_LayerBackgroundXscale);
BUILTIN(F_LayerBackgroundYscale);
BUILTIN(F_LayerBackgroundBlend);
BUILTIN(F_LayerBackgroundAlpha);
BUILTIN(F_LayerBackgroundIndex);
BUILTIN(F_LayerBackgroundSpeed);
BUILTIN(F_LayerBackgroundGetVisible);
BUILTIN(F_LayerBackgroundGetSprite);
BUILTIN(F_LayerBackgroundGetHtiled);
BUILTIN(F_LayerBackgroundGetVtiled);
BUILTIN(F_LayerBackgroundGetXscale);
BUILTIN(F_LayerBackgroundGetYscale);
BUILTIN(F_LayerBackgroundGetBlend);
BUILTIN(F_LayerBackgroundGetAlpha);
BUILTIN(F_LayerBackgroundGetIndex);
BUILTIN(F_LayerBackgroundGetSpeed);

// layer_sprite_builtins.cpp: sprite elements
BUILTIN(F_LayerSpriteGetId);
// Needs the layer as well as the element id, whereas the sprite setters and getters take the
// element id alone.
BUILTIN(F_LayerSpriteExists);
// The arguments are layer, x, y and sprite, in that order; the answer is the new element's id.
BUILTIN(F_LayerSpriteCreate);
BUILTIN(F_LayerSpriteDestroy);
BUILTIN(F_LayerSpriteChange);
BUILTIN(F_LayerSpriteIndex);
BUILTIN(F_LayerSpriteSpeed);
BUILTIN(F_LayerSpriteXscale);
BUILTIN(F_LayerSpriteYscale);
BUILTIN(F_LayerSpriteAngle);
BUILTIN(F_LayerSpriteBlend);
BUILTIN(F_LayerSpriteAlpha);
BUILTIN(F_LayerSpriteX);
BUILTIN(F_LayerSpriteY);
BUILTIN(F_LayerSpriteGetSprite);
BUILTIN(F_LayerSpriteGetIndex);
BUILTIN(F_LayerSpriteGetSpeed);
// Both scale getters answer 1 for an element that is not found, while the alpha getter answers 0.
BUILTIN(F_LayerSpriteGetXscale);
BUILTIN(F_LayerSpriteGetYscale);
BUILTIN(F_LayerSpriteGetAngle);
BUILTIN(F_LayerSpriteGetBlend);
BUILTIN(F_LayerSpriteGetAlpha);
BUILTIN(F_LayerSpriteGetX);
BUILTIN(F_LayerSpriteGetY);

// tilemap_builtins.cpp: tilemap elements
BUILTIN(F_LayerTilemapGetId);
BUILTIN(F_LayerTilemapExists);
BUILTIN(F_LayerTilemapCreate);
BUILTIN(F_LayerTilemapDestroy);
BUILTIN(F_TilemapTileset);
BUILTIN(F_TilemapX);
BUILTIN(F_TilemapY);
BUILTIN(F_TilemapSet);
BUILTIN(F_TilemapSetAtPixel);
BUILTIN(F_TilemapGetTileset);
BUILTIN(F_TilemapGetTileWidth);
BUILTIN(F_TilemapGetTileHeight);
BUILTIN(F_TilemapGetWidth);
BUILTIN(F_TilemapGetHeight);
BUILTIN(F_TilemapGetX);
BUILTIN(F_TilemapGetY);
BUILTIN(F_TilemapGet);
BUILTIN(F_TilemapGetAtPixel);
BUILTIN(F_TilemapGetCellXAtPixel);
BUILTIN(F_TilemapGetCellYAtPixel);
BUILTIN(F_TilemapClear);
BUILTIN(F_TilemapDraw);
BUILTIN(F_TilemapSetMask);
BUILTIN(F_TilemapGetMask);
BUILTIN(F_TilemapGetFrame);

// tile_word_builtins.cpp: tile words, the global mask and direct drawing
BUILTIN(F_DrawTile);
BUILTIN(F_TilemapSetGlobalMask);
BUILTIN(F_TilemapGetGlobalMask);
// The tile_set family changes no tilemap: each call answers a new word, which the script must
// store itself. The word is answered as a signed integer, so 0x80000000 comes back as -2147483648.
BUILTIN(F_TileSetEmpty);
BUILTIN(F_TileSetIndex);
// For flip, mirror and rotate the second argument sets the bit only above 0.5: 0.5 clears it and
// 0.6 sets it.
BUILTIN(F_TileSetFlip);
BUILTIN(F_TileSetMirror);
BUILTIN(F_TileSetRotate);
BUILTIN(F_TileGetEmpty);
BUILTIN(F_TileGetIndex);
// The flip, mirror and rotate getters accept a real or a 64-bit integer and answer 1 or 0, or -1
// after a failed check.
BUILTIN(F_TileGetFlip);
BUILTIN(F_TileGetMirror);
BUILTIN(F_TileGetRotate);
