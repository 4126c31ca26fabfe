// The console-platform and matchmaking names, all on one stub.
#pragma once

void ConsoleStubs_RegisterFunctions();
