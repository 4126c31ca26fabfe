// Registration of the font and alignment setters, string measuring and the
// draw_text family.
#pragma once

void Text_RegisterFunctions();
