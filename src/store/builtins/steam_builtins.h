// The 82 store built-ins, registered in their fixed order.
#pragma once

void Steam_RegisterFunctions();
