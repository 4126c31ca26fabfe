// The draw_background built-ins (the "Backgrounds" group of the drawing family).
#pragma once

void Background_RegisterDrawFunctions();
