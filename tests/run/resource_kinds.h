// Every kind of resource a game makes at run time, as assembler lines that
// keep each one in a variable of the running instance and show its id (a
// kind that could not be made shows -1). The sprite and background come
// from "ship.png" and the font from "DejaVuSans.ttf" beside the package;
// the sound plays from a buffer, which needs the audio engine (option flag
// 4). Tests of the ways a run ends make them all first, so each way out
// meets every kind alive.
#pragma once

#include <string>
#include <vector>

#include "run/script_lines.h"

namespace resource_kinds {

/// One kind on its own, with what it is made from.
struct Made {
    const char* name;
    std::string code;
};

/// fn(args...) kept in self.`var` and shown.
inline std::string Keep(const std::string& var, const std::string& fn, const std::vector<std::string>& args = {})
{
    return script_lines::Call(fn, args) + "    pop.v.v self." + var + "\n    push.v self." + var + "\n" +
           script_lines::Show();
}

inline const std::vector<Made>& All()
{
    using script_lines::Do;
    static const std::string sprite = Keep("spr", "sprite_add", {"\"ship.png\"", "1", "0", "0", "0", "0"});
    static const std::string surface = Keep("surf", "surface_create", {"8", "8"});
    static const std::string buffer = Keep("buf", "buffer_create", {"64", "0", "1"});
    static const std::vector<Made> made = {
        {"sprite_from_file", sprite},
        {"background_from_file", Keep("bg", "background_add", {"\"ship.png\"", "0", "0"})},
        {"sprite_from_surface",
         surface + Keep("s2", "sprite_create_from_surface", {"self.surf", "0", "0", "8", "8", "0", "0", "0", "0"})},
        {"background_from_surface",
         surface + Keep("b2", "background_create_from_surface", {"self.surf", "0", "0", "8", "8", "0", "0"})},
        {"font_from_file", Keep("fnt", "font_add", {"\"DejaVuSans.ttf\"", "12", "0", "0", "32", "128"})},
        {"font_from_sprite", sprite + Keep("fnt2", "font_add_sprite", {"self.spr", "32", "0", "0"})},
        {"surface", surface},
        {"buffer", buffer},
        {"vertex_buffer", Keep("vb", "vertex_create_buffer")},
        // A sound made from the buffer (16-bit mono), playing in a loop.
        {"playing_sound", buffer + Do("buffer_fill", {"self.buf", "0", "1", "7", "64"}) +
                              Keep("snd", "audio_create_buffer_sound", {"self.buf", "4", "8000", "0", "64", "0"}) +
                              Do("audio_play_sound", {"self.snd", "0", "1"})},
        {"socket", Keep("sock", "network_create_socket", {"0"})},
    };
    return made;
}

/// Every kind, one after the other.
inline std::string Every()
{
    std::string code;
    for (const Made& m : All())
        code += m.code;
    return code;
}

}  // namespace resource_kinds
