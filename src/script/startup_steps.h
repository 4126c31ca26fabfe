// The start-up, preparation and shutdown steps that subsystems provide, as one
// enumerated list in the order start-up first calls them. A subsystem installs
// the steps it owns; start-up runs them by value, so a misspelt step does not
// compile and a step nobody provides is visible (StartupStep_Name lists them).
#pragma once

#include <cstdint>

#define KINET_STARTUP_STEPS(X)                                                                  \
    /* program entry and early init */                                                        \
    X(Console_Configure) X(Header_Apply) X(BuiltinImages_Bind) X(Timing_Init) X(CRC32_InitTable) \
    X(GdiPlus_Startup) X(TempDirectory_Init) X(GR_InitCirclePrecision) X(Constant_RegisterBuiltins) \
    X(GR_Window_ResetViewRegions) X(Particle_Init) X(Sound_Nop) X(Variable_Init) X(Path_Init)  \
    X(HighScore_Init) X(Run_ClearDeferredLists) X(PumpMessages)                                \
    /* before the built-in families register */                                            \
    X(HighScore_LoadAtStart)                                                                   \
    /* main init */                                                                            \
    X(Thread_MarkMain) X(LoadSave_Init) X(HighScore_LoadPending) X(AchievementCache_Load)      \
    X(Window_Create)                                                                           \
    X(Startup_InitGraphics)                                                                    \
    X(Background_InitTextures) X(Sprite_InitTextures) X(Font_InitTextures) X(Display_Prepare)  \
    X(IO_Init) X(Splash_Show) X(GR_BeginFrame) X(Particle_CreateTextures) X(VM_Init)           \
    X(DebugServer_Start) X(DebuggerCreateIPSocket) X(DebugServer_Close) X(ErrorDialog_Init)                         \
    /* loading and preparing the game */                                                       \
    X(Random_SeedStart) X(Sound_Clear) X(Sprite_Init) X(Background_Init) X(Path_ClearAll)      \
    X(Script_DeleteAll) X(Font_Init) X(TimeLine_Init) X(Object_Init) X(Room_Init)              \
    X(JS_Init) X(JS_InitResourceObject) X(Options_Apply) X(Variable_InitGlobalUsed) X(Extension_Prepare)  \
    X(Code_Constant_Prepare) X(Script_Prepare) X(TimeLine_Prepare) X(Object_Prepare)           \
    X(Room_Prepare) X(Sound_Prepare) X(Sound_RestoreAll) X(Audio_Prepare)                      \
    X(MemoryManager_DumpTotal) X(Run_StartFirstRoom)                                           \
    /* release mode */                                                                         \
    X(DsGrid_SelectCheckedAccessors) X(DsGrid_SelectFastAccessors)                             \
    X(VertexBuffer_SelectCheckedWriters) X(VertexBuffer_SelectFastWriters)                     \
    /* room changes and game start and end */                                                  \
    X(Room_ReleaseLayerElements) X(IO_ResetVirtualButtons) X(Run_ClearActivationList) X(IO_Clear) \
    X(Effect_Clear) X(Room_InitLayers) X(Room_ApplyWindowSize) X(Extension_RunInit)            \
    X(GR_Window_ApplyCursor) X(Extension_RunFinal) X(Audio_StopAll) X(GR_ResetDrawState)       \
    /* end of a run and shutdown */                                                            \
    X(Profiler_Init) X(EndGame) X(Async_FreeAll) X(IO_Shutdown) X(Sound_Shutdown) X(Profiler_DumpAtExit) X(Platform_OnExit)      \
    X(Network_CloseAll) X(Buffer_FreeAll) X(Steam_Shutdown) X(HighScore_SaveIfChanged) X(Constant_FreeAll)       \
    X(Function_Clear) X(Code_Main_Shutdown) X(Code_Variable_Shutdown) X(Ds_DestroyAll) X(MPGrid_FreeAll)        \
    X(Room_FreeAll) X(Instance_FreeAll) X(CarryList_Free) X(ObjectLists_Free) X(Object_FreeAll) \
    X(ObjectClass_Shutdown) X(Particle_Free) X(Sprite_EndHook) X(Sprite_Free)                  \
    X(TempDirectory_Shutdown) X(VertexFormat_FreeAll) X(Display_LogFrameStats) X(Background_Free) \
    X(GR_Texture_FreeAll) X(Script_Shutdown) X(Variable_BuiltIn_Clear) X(Font_Free)            \
    X(GR_Text_Shutdown) X(Dialog_FreeStrings) X(AsyncSave_WritePending) X(File_CloseAll) X(TimeLine_Shutdown)            \
    X(Path_FreeAll) X(TimeLine_Free) X(Sound_Free) X(Console_Shutdown) X(Profiler_Shutdown)    \
    X(GR_Shutdown) X(Window_Destroy) X(GdiPlus_Shutdown) X(QVObjectBase_FreeAll) X(JS_FreeAll) X(Error_ClearFatal)

enum class StartupStep : int32_t {
#define KINET_STEP_ENUM(name) name,
    KINET_STARTUP_STEPS(KINET_STEP_ENUM)
#undef KINET_STEP_ENUM
    Count
};

constexpr int32_t kStartupStepCount = static_cast<int32_t>(StartupStep::Count);

/// The step's name as written above; "?" for a value outside the list.
const char* StartupStep_Name(StartupStep step);

/// Why a step that no module provides has nothing to do in this program;
/// null for every other step. Each step is provided by one module or
/// declared empty here.
const char* StartupStep_EmptyReason(StartupStep step);
