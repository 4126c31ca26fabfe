// Readable package source for kpkg and tests. One directive per line; '#'
// starts a comment; values with spaces are written in double quotes.
//
//   header   project=Sample display="Kinet Sample" version=15 major=2
//            window=640x480 debug_off=1 speed=60 game_id=7 flags=2 order=rm_a,rm_b
//            js=1 (compiled in JavaScript mode: info flag bit 15)
//   option   flags=0x10 colour=0xFFFFFF old=0
//   constant VersionMajor 1
//   string   "Hello"                  (adds a script string; code may also use
//                                      string literals directly)
//   code     cvl_Room_rm_start_Create [locals=N] [args=N] [entry=BYTES]
//            (entry: where calls start; JavaScript-mode functions start
//            past 0, as code starting at 0 runs once when the game starts)
//            ... one instruction per line, in the assembler's syntax ...
//   end
//   script   scr_hello cvl_Script_scr_hello
//   object   obj_player [sprite=-1] [depth=0] [parent=obj_base] [visible=1]
//            [solid=0] [persistent=0]
//            [physics_circle=R] (physics on: a circle of radius R about the origin)
//   event    obj_player step 0 cvl_Object_obj_player_Step_0
//                                     (type by name or number, then sub-type;
//                                      a collision's sub-type may be the other
//                                      object's name)
//   room     rm_start [code=cvl_Room_rm_start_Create] [caption="..."]
//            [width=640] [height=480] [speed=30] [persistent=0]
//            [physics=1 gravity_x=0 gravity_y=10 scale=0.1]
//   instance rm_start obj_player 32 48 [id=100001] [code=cvl_RoomCC_x]
//   background bg_sky [tile=N] [image=FILE.png]
//            (without an image, a background resource without image; with
//            tile above 0, a tile set of N-pixel tiles, each cell of the
//            image one tile in reading order, tile 0 drawing nothing)
//   roombackground rm_start bg_sky [visible=1] [foreground=0] [x=0] [y=0]
//            [htiled=0] [vtiled=0] [stretch=0]
//            (instance, view and roombackground lines may come before their
//            room's line, and moment lines before their timeline's)
//   extension ext_name                (starts an extension package)
//   extfile  libname.so [kind=1] [init=fn] [final=fn]
//   extfunction name id=N [ext=export] [args=r,s,...] [result=r|s]
//   chunk    TAG hexbytes             (a raw extra chunk, for tests)
#pragma once

#include <string>
#include <vector>

#include "pkgbuild.h"

namespace pkgbuild {

/// Turns the instruction lines of one code block into bytecode with its
/// name uses; `firstLine` numbers the lines for messages.
typedef bool (*CodeAssembler)(const std::vector<std::string>& lines, int firstLine, PackageBuilder& package,
                              CodeBody& body, std::string* error);

/// The bytecode assembler's adapter; null when none is linked in.
CodeAssembler Source_DefaultAssembler();
/// The assembler used for code blocks (the bytecode assembler by default).
CodeAssembler& Source_Assembler();

/// Parses a whole source text into `package`. False with "line N: ..." in
/// `error` on the first fault. Files the text names (background images) are
/// read relative to `folder` (the current folder when empty).
bool Source_Parse(const std::string& text, PackageBuilder& package, std::string* error, const std::string& folder = "");

/// Reads and parses a source file.
bool Source_ParseFile(const std::string& path, PackageBuilder& package, std::string* error);

/// Splits one line into words; double quotes group words and are removed,
/// and key="a b" keeps the key. False for an unterminated quote.
bool Source_SplitWords(const std::string& line, std::vector<std::string>* words);

}  // namespace pkgbuild
