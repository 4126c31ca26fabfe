// Actions that talk to the player or replace resources from files: the
// message box and the yes/no question (their text with "#" as line breaks),
// the information and video stubs, and sprite, sound and background
// replacement that keeps each resource's own settings.
#include <string>

#include "audio/legacy_sound.h"
#include "core/file_sandbox.h"
#include "core/message_box.h"
#include "core/utf8.h"
#include "input/host/dialogs.h"
#include "input/input_state.h"
#include "resources/background.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/error_report.h"
#include "input/builtins/interaction_builtins.h"
#include "world/builtins/action_builtins.h"
#include "world/builtins/resource_builtins.h"

namespace {

// The value's text with "#" turned into line breaks ("\#" stays "#").
std::string Prompt(const RValue* value) { return Text_HashToNewline(Action_ValueText(value), '\n'); }

// A replacement file is looked for where loading looks: the save area, then
// the game folder.
bool ReplacementFileExists(const char* name)
{
    return name != nullptr && (LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name));
}

// The checks shared by the replace actions; false after their message.
bool CanReplace(bool exists, const char* file)
{
    if (!exists) {
        Error_Report("Trying to replace non-existing resource.", false);
        return false;
    }
    if (!ReplacementFileExists(file)) {
        Error_Report("File does not exist.", false);
        return false;
    }
    return true;
}


}  // namespace

BUILTIN(F_ActionMessage)
{
    BuiltinReader<1> a(argc, args);
    ShowMessageBox(Prompt(a.Value(0)).c_str());
    IO_Clear();
}

BUILTIN(F_ActionShowInfo) { IO_Clear(); }

// Video playback records the full-screen choice and plays nothing.
BUILTIN(F_ActionShowVideo)
{
    BuiltinReader<3> a(argc, args);
    a.S(0);  // the file and the loop flag are checked, but nothing plays
    int32_t full = a.I(1);
    a.I(2);
    Interaction_ShowMedia(full);
}

BUILTIN(F_ActionIfQuestion)
{
    BuiltinReader<1> a(argc, args);
    Action_SetAnswer(result, Dialog_Question("", Prompt(a.Value(0)).c_str()) == 1);
    IO_Clear();
}

BUILTIN(F_ActionReplaceSprite)
{
    BuiltinReader<3> a(argc, args);
    int32_t index = a.I(0);
    const char* file = a.S(1);
    int32_t frames = a.I(2);
    CSprite* sprite = Sprite_Get(index);
    if (!CanReplace(sprite != nullptr, file))
        return;
    Sprite_Replace(index, file, frames, sprite->precise, sprite->transparent, sprite->smooth, sprite->preload,
                   sprite->xOrigin, sprite->yOrigin);
}

BUILTIN(F_ActionReplaceSound)
{
    BuiltinReader<2> a(argc, args);
    int32_t index = a.I(0);
    const char* file = a.S(1);
    CLegacySound* sound = Sound_Get(index);
    if (CanReplace(sound != nullptr, file))
        if (Resource_CanReplaceSound(index))
            Sound_Replace(index, file, sound->kind, sound->preload);
}

BUILTIN(F_ActionReplaceBackground)
{
    BuiltinReader<2> a(argc, args);
    int32_t index = a.I(0);
    const char* file = a.S(1);
    CBackground* background = Background_Get(index);
    if (CanReplace(background != nullptr, file))
        Background_Replace(index, file, background->transparent, background->smooth, background->preload);
}
