// Checks of a package source against the program's tables: call names
// against the built-ins, the package's scripts and its extension functions;
// counts against built-ins that read a fixed number of arguments (the
// compiler's helpers aside); built-in variable names against the program's.
#include "call_check.h"

#include <algorithm>
#include <set>

namespace pkgbuild {

namespace {

std::set<std::string> PackageFunctions(const PackageBuilder& package)
{
    std::set<std::string> names;
    for (const Script& s : package.scripts)
        names.insert(s.name);
    for (const ExtensionPackage& e : package.extensions)
        for (const ExtensionFile& f : e.files)
            for (const ExtensionFunction& fn : f.functions)
                names.insert(fn.name);
    return names;
}

// The compiler's own helpers (`@@new@@`, `@@NewArray@@`, `@@NewObject@@`,
// ...) take what the construct they serve needs, whatever count their table
// row gives.
bool CompilerHelper(const std::string& name)
{
    return name.size() > 4 && name.compare(0, 2, "@@") == 0 && name.compare(name.size() - 2, 2, "@@") == 0;
}

// Built-ins whose table row keeps a count other than the one they read:
// the counts a call may pass, each read whole (a built-in with an older
// form reads one count or the other; a trailing optional argument is read
// when passed). The warning is about what the call gives the built-in.
struct CountsRead {
    const char* name;
    std::vector<int32_t> counts;
};

const std::vector<CountsRead>& ReadCounts()
{
    static const std::vector<CountsRead> kRead = {
        {"skeleton_attachment_create", {8}},
        {"skeleton_attachment_get", {1}},
        {"skeleton_skin_get", {0}},
        {"skeleton_skin_set", {1}},
        {"skeleton_animation_get", {0, 1}},
        {"shader_reset", {0}},
        {"audio_play_in_sync_group", {2}},
        // The legacy sound layer only loads the sound these name: the index
        // alone, or every argument (read and ignored).
        {"sound_pan", {1, 2}},
        {"sound_effect_set", {1, 2}},
        {"sound_effect_chorus", {1, 8}},
        {"sound_effect_compressor", {1, 7}},
        {"sound_effect_echo", {1, 6}},
        {"sound_effect_flanger", {1, 8}},
        {"sound_effect_gargle", {1, 3}},
        {"sound_effect_equalizer", {1, 4}},
        {"sound_effect_reverb", {1, 5}},
        {"sound_3d_set_sound_position", {1, 4}},
        {"sound_3d_set_sound_velocity", {1, 4}},
        {"sound_3d_set_sound_distance", {1, 3}},
        {"sound_3d_set_sound_cone", {1, 7}},
        {"angle_difference", {2}},
        {"array_get_2D", {3}},
        {"array_set_2D", {4}},
        {"array_set_2D_pre", {4}},
        {"array_set_2D_post", {4}},
        {"game_get_speed", {1}},
        {"matrix_build", {9}},
        {"draw_roundrect_ext", {7}},
        {"draw_roundrect_color_ext", {9}},
        {"draw_roundrect_colour_ext", {9}},
        {"physics_particle_get_data_particle", {3}},
        {"physics_particle_group_circle", {1}},
        {"physics_particle_group_box", {2}},
        {"physics_particle_group_polygon", {0}},
        {"physics_particle_group_add_point", {2}},
        // Called without an argument these do nothing and answer 0.
        {"iap_activate", {0, 1}},
        {"iap_is_purchased", {0, 1}},
        {"show_image", {2}},
        {"show_video", {2}},
        {"show_text", {3}},
        {"display_reset", {1, 2}},
        {"display_set_gui_maximise", {0, 1, 2, 3, 4}},
        {"ds_map_create", {0, 1}},
        {"ds_list_read", {2, 3}},
        {"ds_grid_read", {2, 3}},
        {"ds_queue_read", {2, 3}},
        {"ds_stack_read", {2, 3}},
        {"ds_priority_read", {2, 3}},
        {"background_add", {3, 4}},
        {"background_create_color", {3, 4}},
        {"background_create_colour", {3, 4}},
        {"background_create_gradient", {5, 6}},
        {"background_create_from_screen", {6, 7}},
        {"background_create_from_surface", {7, 8}},
        {"background_replace", {4, 5}},
        {"sprite_add", {6, 8}},
        {"sprite_replace", {7, 9}},
        {"sprite_create_from_screen", {8, 10}},
        {"sprite_create_from_surface", {9, 11}},
    };
    return kRead;
}

std::vector<int32_t> CountsAccepted(const std::string& name, int32_t registered)
{
    for (const CountsRead& row : ReadCounts())
        if (name == row.name)
            return row.counts;
    return {registered};
}

// "1 argument", "6 or 8 arguments", "0, 1 or 2 arguments".
std::string Arguments(const std::vector<int32_t>& counts)
{
    std::string text;
    for (size_t i = 0; i < counts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == counts.size() ? " or " : ", ") + std::to_string(counts[i]);
    return text + (counts.size() == 1 && counts[0] == 1 ? " argument" : " arguments");
}

}  // namespace

std::vector<CallFinding> Source_CheckNames(const PackageBuilder& package, const BuiltinLookup& builtins,
                                           const BuiltinVariableLookup& variables)
{
    std::set<std::string> own = PackageFunctions(package);
    std::vector<CallFinding> findings;
    for (const CodeBody& body : package.codes) {
        for (const NameUse& call : body.functions) {
            // A script or extension function of the package hides a built-in
            // of the same name, as it does when the program resolves calls.
            if (own.count(call.name) != 0)
                continue;
            int32_t count = -1;
            if (!builtins(call.name, &count)) {
                findings.push_back({call.line, true,
                                    "unknown function " + call.name + " (in " + body.name +
                                        "): no built-in, script or extension function has that name"});
                continue;
            }
            std::vector<int32_t> counts = CountsAccepted(call.name, count);
            if (count >= 0 && std::find(counts.begin(), counts.end(), call.arguments) == counts.end() &&
                !CompilerHelper(call.name)) {
                findings.push_back({call.line, false,
                                    "warning: " + call.name + " takes " + Arguments(counts) + "; this call passes " +
                                        std::to_string(call.arguments)});
            }
        }
        for (const NameUse& use : body.variables) {
            if (use.scope == -6 && !variables(use.name))
                findings.push_back({use.line, true,
                                    "unknown built-in variable " + use.name + " (in " + body.name +
                                        "): the program has no built-in variable of that name"});
            // An instance's own built-ins were encoded as built-ins; a
            // game-wide one (a script's arguments, room, score ...) belongs
            // to no instance, and the instance variable of its name would
            // be another variable, never set by the game.
            if (use.scope == -1 && variables(use.name))
                findings.push_back({use.line, true,
                                    use.name + " (in " + body.name + ") is a game-wide built-in variable, not an "
                                        "instance's: write builtin." + use.name});
        }
    }
    std::stable_sort(findings.begin(), findings.end(),
                     [](const CallFinding& a, const CallFinding& b) { return a.line < b.line; });
    return findings;
}

}  // namespace pkgbuild
