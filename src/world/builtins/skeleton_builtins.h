// The skeleton_* and draw_skeleton* built-ins of the graphics family.
#pragma once

void Skeleton_RegisterFunctions();
