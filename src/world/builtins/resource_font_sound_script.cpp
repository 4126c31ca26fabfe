// The font_*, legacy sound_* and script_* built-ins and script_execute.
#include "audio/audio_host.h"
#include "audio/legacy_sound.h"
#include "core/rvalue.h"
#include "resources/fonts/font.h"
#include "resources/fonts/font_table.h"
#include "resources/sprite_registry.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/script.h"
#include "world/builtins/resource_builtins.h"

namespace {

// Answers script calls on fonts, legacy sounds and scripts, each looked up by index in its own
// table. The sprite font calls come in pairs that share one function, with a flag choosing between
// a first character and a character string. Sound calls that change something act only while the
// new audio system is off, whereas the kind and preload queries read the legacy table either way.
// script_execute copies its arguments into a local array, runs the script with a separate return
// value and then hands that value to the caller's result.
template <int N>
using Args = BuiltinReader<N>;

// Each query names its own answer for a missing font: 0 for size, bold and italic, -1 for the
// first and last character. A missing font therefore reads the same as one that is not bold.
template <typename Get>
void FontQuery(RValue* result, int argc, RValue* args, double missing, Get get)
{
    CFontCV* f = Font_Get(Args<1>(argc, args).I(0));
    result->val = f != nullptr ? static_cast<double>(get(*f)) : missing;
}

// Arguments script_execute passes on after the script index.
constexpr int kScriptArgs = 16;

}  // namespace

BUILTIN(F_FontGetFontname)
{
    CFontCV* f = Font_Get(Args<1>(argc, args).I(0));
    // A missing font gives the empty string and no error.
    Resource_SetName(result, f != nullptr ? f->name.c_str() : "");
}

BUILTIN(F_FontGetSize) { FontQuery(result, argc, args, 0, [](const CFontCV& f) { return f.size; }); }
BUILTIN(F_FontGetBold) { FontQuery(result, argc, args, 0, [](const CFontCV& f) { return f.bold ? 1 : 0; }); }
BUILTIN(F_FontGetItalic) { FontQuery(result, argc, args, 0, [](const CFontCV& f) { return f.italic ? 1 : 0; }); }
BUILTIN(F_FontGetFirst) { FontQuery(result, argc, args, -1, [](const CFontCV& f) { return f.first; }); }
BUILTIN(F_FontGetLast) { FontQuery(result, argc, args, -1, [](const CFontCV& f) { return f.last; }); }

BUILTIN(F_FontAdd)
{
    Args<6> a(argc, args);
    result->val = Font_Add(a.S(0), a.I(1), a.B(2), a.B(3), a.I(4), a.I(5));
}

BUILTIN(F_FontReplace)
{
    Args<7> a(argc, args);
    // Unlike the sprite forms in ReplaceSpriteFont, a missing font stops the replacement here.
    if (!Font_Exists(a.I(0))) {
        Error_Report("Trying to replace non-existing font.", false);
        return;
    }
    result->val = Font_Replace(a.I(0), a.S(1), a.I(2), a.B(3), a.B(4), a.I(5), a.I(6)) ? 1 : 0;
}

namespace {

// font_add_sprite and its _ext form: argument 1 is the first character or
// the character string.
void AddSpriteFont(RValue* result, int argc, RValue* args, bool ext)
{
    Args<4> a(argc, args);
    // Set before the sprite check so that the early return gives -1.
    result->val = -1;
    if (!Sprite_Exists(a.I(0))) {
        Error_Report("Trying to create font from non-existing sprite.", false);
        return;
    }
    // Only the chosen side is evaluated, so argument 1 is read either as a string or as a number,
    // never as both.
    result->val = ext ? Font_AddSpriteExt(a.I(0), a.S(1), a.B(2), a.I(3)) : Font_AddSprite(a.I(0), a.I(1), a.B(2), a.I(3));
}

// The replace forms: a missing font is reported but the new font still goes
// into its slot when that lies inside the table.
void ReplaceSpriteFont(RValue* result, int argc, RValue* args, bool ext)
{
    Args<5> a(argc, args);
    if (!Font_Exists(a.I(0)))
        Error_Report("Trying to replace non-existing font.", false);
    // This check does end the call, unlike the one for the font. With both missing, two errors are
    // reported and nothing is replaced.
    if (!Sprite_Exists(a.I(1))) {
        Error_Report("Trying to replace font from non-existing sprite.", false);
        return;
    }
    // The font index comes first, so everything sits one place later than in AddSpriteFont: the
    // sprite is argument 1 and the characters are argument 2.
    bool done = ext ? Font_ReplaceSpriteExt(a.I(0), a.I(1), a.S(2), a.B(3), a.I(4))
                    : Font_ReplaceSprite(a.I(0), a.I(1), a.I(2), a.B(3), a.I(4));
    result->val = done ? 1 : 0;
}

}  // namespace

BUILTIN(F_FontAddSprite) { AddSpriteFont(result, argc, args, false); }
BUILTIN(F_FontAddSpriteExt) { AddSpriteFont(result, argc, args, true); }
BUILTIN(F_FontReplaceSprite) { ReplaceSpriteFont(result, argc, args, false); }
BUILTIN(F_FontReplaceSpriteExt) { ReplaceSpriteFont(result, argc, args, true); }

BUILTIN(F_FontDelete)
{
    Resource_Delete(result, Args<1>(argc, args).I(0), Font_Exists, Font_Delete, "Trying to delete non-existing font.");
}

BUILTIN(F_SoundGetKind)
{
    CLegacySound* s = Sound_Get(Args<1>(argc, args).I(0));
    result->val = s != nullptr ? s->kind : -1;
}

BUILTIN(F_SoundGetPreload)
{
    CLegacySound* s = Sound_Get(Args<1>(argc, args).I(0));
    // A missing sound gives 0, the same as one without preload, while F_SoundGetKind tells it
    // apart with -1.
    result->val = s != nullptr && s->preload ? 1 : 0;
}

// The legacy sound built-ins act only while the package uses the legacy
// layer; with the audio engine they do nothing and give 0.
namespace {
bool LegacySoundsOff() { return Audio_Host().newAudio; }
}  // namespace

BUILTIN(F_SoundDelete)
{
    int32_t index = Args<1>(argc, args).I(0);
    if (LegacySoundsOff())
        return;
    // Checked after the audio layer, so a missing index raises no error while the new audio system
    // is on.
    if (Sound_Get(index) == nullptr) {
        Error_Report("Trying to delete non-existing sound.", false);
        return;
    }
    result->val = Sound_Delete(index) ? 1 : 0;
}

BUILTIN(F_SoundDiscard)
{
    CLegacySound* s = Sound_Get(Args<1>(argc, args).I(0));
    if (!LegacySoundsOff() && s != nullptr)
        Legacy_Discard(s);
}

BUILTIN(F_SoundRestore)
{
    CLegacySound* s = Sound_Get(Args<1>(argc, args).I(0));
    // Only a sound with a negative slot is restored; one that already holds slot 0 or above is
    // left alone.
    if (!LegacySoundsOff() && s != nullptr && s->slot < 0)
        Legacy_Restore(s);
}

BUILTIN(F_SoundAdd)
{
    Args<3> a(argc, args);
    if (LegacySoundsOff())
        return;
    result->val = Sound_Add(a.S(0), a.I(1), a.B(2));
}

// The layer is tested first, so the legacy table is not consulted while the new audio system is
// on.
bool Resource_CanReplaceSound(int32_t index) { return !LegacySoundsOff() && Sound_Get(index) != nullptr; }

BUILTIN(F_SoundReplace)
{
    Args<4> a(argc, args);
    // A missing sound is passed over without an error, unlike in F_SoundDelete.
    if (!Resource_CanReplaceSound(a.I(0)))
        return;
    result->val = Sound_Replace(a.I(0), a.S(1), a.I(2), a.B(3)) ? 1 : 0;
}

BUILTIN(F_ScriptGetText)
{
    CScript* s = Script_Get(Args<1>(argc, args).I(0));
    char* text = s != nullptr ? s->GetText() : nullptr;
    Resource_SetName(result, text != nullptr ? text : "");
    // The text is freed only after Resource_SetName has read it. Null also arrives here when the
    // script is missing or has no text.
    VM_Free(text);
}

BUILTIN(F_ScriptExecute)
{
    VariadicReader<1> a(argc, args);
    int32_t index = a.I(0);
    if (!Script_Exists(index)) {
        Error_Report("Trying to execute non-existing script.", false);
        return;
    }
    // At most 15 arguments reach the script; the copies are the script's to
    // release.
    int32_t count = (argc < kScriptArgs ? argc : kScriptArgs) - 1;
    // With argc = 4 the script gets 3 values, arguments 1 to 3; with argc = 20 it gets 15 and the
    // rest are dropped.
    RValue local[kScriptArgs];
    for (int32_t i = 0; i < count; ++i) {
        // Gives the place a valid value before RValue_Copy writes over it.
        local[i] = RValue_Undefined();
        RValue_Copy(&local[i], a.V(i + 1));
    }
    // The script writes to its own value, so result keeps its old content until the run is over.
    RValue value = RValue_Real(0.0);
    Script_Perform(index, self, other, count, &value, local);
    // The old content is released before it is overwritten. value is not cleared afterwards, since
    // result now holds its content.
    RValue_Clear(result);
    *result = value;
}
