// The "3D.." family of built-ins.
#pragma once

/// Registers the 95 entries of the family in their fixed order.
void Init3DFunctions();
