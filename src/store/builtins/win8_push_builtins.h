// The push-notification family (before the platform family) and the store-app
// family (after it).
#pragma once

void InitPushFunctions();
void InitWin8Functions();
