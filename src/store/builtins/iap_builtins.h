// The in-app purchase built-ins (registered first in the platform family).
#pragma once

void InitIAPFunctions();
/// Back to "not activated" (new run, tests).
void IAP_Reset();
