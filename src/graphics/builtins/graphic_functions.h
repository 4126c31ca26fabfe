// Registrars of the renderer's own groups of the "Graphic.." family; the
// family's order, with the groups of the layers above, is in the family table.
#pragma once

void Window_RegisterFunctions();
void Surface_RegisterCornerIdFunction();
void Surface_RegisterFunctions();
