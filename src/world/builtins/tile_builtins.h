// The tile_* built-ins (the "Tiles" group of the drawing family).
#pragma once

void Tile_RegisterFunctions();
