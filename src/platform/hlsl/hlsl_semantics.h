// Vertex attribute locations by Direct3D 9 semantic. GL links vertex inputs
// by location and Direct3D 9 by usage and usage index, so translated
// programs and vertex layouts both take their locations from this table.
#pragma once

#include <string>

/// Location of an input semantic ("TEXCOORD", 1); -1 when it has none.
int Hlsl_InputLocation(const std::string& semantic, int index);
/// Location of a vertex-format usage code (1 to 14) and usage index; -1 when
/// it has none.
int Hlsl_UsageLocation(int usage, int usageIndex);
/// Splits "TEXCOORD3" into "TEXCOORD" and 3 (upper case; no digits: 0).
void Hlsl_SplitSemantic(const std::string& text, std::string* name, int* index);
