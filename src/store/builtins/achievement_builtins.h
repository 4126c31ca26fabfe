// Achievement and OpenFeint built-ins of the platform family.
#pragma once

void Achievement_RegisterFunctions();
void OpenFeint_RegisterFunctions();
