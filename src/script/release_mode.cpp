// The release-mode switch choosing checked or unchecked grid accessors and vertex writers.
#include "script/release_mode.h"

#include "base/run_globals.h"
#include "script/startup_registry.h"

void Code_SetReleaseMode(bool boundsChecking)
{
    Run_Globals().boundsChecking = boundsChecking;
    Startup_RunStep(boundsChecking ? StartupStep::DsGrid_SelectCheckedAccessors : StartupStep::DsGrid_SelectFastAccessors);
    Startup_RunStep(boundsChecking ? StartupStep::VertexBuffer_SelectCheckedWriters : StartupStep::VertexBuffer_SelectFastWriters);
}
