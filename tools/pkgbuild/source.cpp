// Parser of the package source format described in source.h.
#include "source.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <sstream>

#include "graphics/images/image_decode.h"
#include "room_background_layers.h"

namespace pkgbuild {

// Reads a line-based text description of a game package and fills a PackageBuilder from it.
// Source_ParseFile loads a file and passes its text and folder to Source_Parse, which makes a
// Parser and calls Run. Run splits a line into words, picks a handler by the first word, and the
// handler stores its data in the package or queues names and room entries. Resolve works through
// those queues after the last line, so a line may name things declared further down. Code blocks
// go to the function held by Source_Assembler. The first failure ends the parse with false and a
// message in *error.
bool Source_SplitWords(const std::string& line, std::vector<std::string>* words)
{
    // The output is cleared first, so a blank or comment line gives an empty list, which callers
    // take as nothing to do.
    words->clear();
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // Inside quotes, blanks and '#' are ordinary text. A backslash takes the next character as
        // it stands, so \" gives a quote and \n gives the letter n, not a line break.
        if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < line.size())
                word.push_back(line[++i]);
            else
                word.push_back(c);
            // A closing quote does not end the word: caption="My room" is the single word
            // caption=My room.
            continue;
        }
        if (c == '"') {
            quoted = true;
            // Set even before a character follows, so that "" yields an empty word instead of
            // vanishing.
            inWord = true;
        } else if (c == '#' && !inWord) {
            // A '#' starts a comment at the beginning of a word only; a#b stays one word.
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            // The carriage return counts as a blank, so lines with Windows endings split the same
            // way. Runs of blanks add no empty words because inWord is false after the first one.
            if (inWord)
                words->push_back(word);
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    // The words before an unclosed quote are already in the output, but the last one is missing,
    // so callers must go by the result.
    if (quoted)
        return false;
    if (inWord)
        words->push_back(word);
    return true;
}

namespace {

// The directives a source line may start with. No instruction is named like
// one, so a code block reaching one was not closed by "end".
constexpr const char* kDirectives[] = {
    "header", "option", "constant", "string", "code", "shader", "script", "object", "room", "path", "timeline",
    "moment", "instance", "view", "background", "roombackground", "event", "chunk", "extension", "extfile",
    "extfunction",
};

// Run uses this while it looks for the "end" of a code block. A new directive must be added to
// kDirectives as well as to the chain in Run, or an unclosed block would swallow its lines.
bool IsDirective(const std::string& word)
{
    for (const char* d : kDirectives)
        if (word == d)
            return true;
    return false;
}

// Stands in when Source_DefaultAssembler gives null. It fails on any code block, even an empty
// one, while sources without code blocks still parse.
bool NoAssembler(const std::vector<std::string>&, int firstLine, PackageBuilder&, CodeBody&, std::string* error)
{
    *error = "line " + std::to_string(firstLine) + ": no bytecode assembler is linked into this build";
    return false;
}

// Holds the state of one parse. Handlers return false after Fail has written the message, and Run
// passes that straight up. The queues keep indexes into the package's vectors and not pointers,
// since those vectors may grow and move while lines are still being read.
struct Parser {
    Parser(PackageBuilder& p, std::string* e) : pkg(p), error(e) {}
    PackageBuilder& pkg;
    std::string* error;
    // The 1-based line that Fail reports. Run sets it for the line being read; Resolve sets it
    // back to the line that queued an entry, so late errors point at their cause. At 0 the message
    // has no line prefix.
    int line = 0;
    // Names resolved after the whole text was read (rooms and objects may
    // name code and objects defined further down), with the line that named
    // them for the refusal.
    struct LaterName {
        int line;
        size_t index;
        std::string name;
    };
    // The same for an entry of a room's list (an instance, a view).
    struct LaterRoomName {
        int line;
        size_t room, index;
        std::string name;
    };
    // The index is the room's position in pkg.rooms.
    std::vector<LaterName> roomCode;
    // Filled while Resolve applies roomLines, because the instance has no position in its room
    // before that.
    std::vector<LaterRoomName> instanceCode;
    std::vector<LaterName> objectParent;
    // Also filled while roomLines are applied; the index is the view's place in its room.
    std::vector<LaterRoomName> viewObject;
    // The index is the script's position in pkg.scripts, where the code stays -1 until Resolve.
    std::vector<LaterName> scriptCode;
    struct EventLine {
        int line;
        std::string object;
        int32_t type, sub;
        std::string other;  // a collision's other object by name
        std::string code;
    };
    // Handlers are attached to their objects in line order, after both the objects and the code
    // are known.
    std::vector<EventLine> events;
    // A line adding to a room's lists (an instance, a view, a background),
    // applied in line order once every line is read, so that it may come
    // before its room: `apply` adds the entry to the room found.
    struct RoomLine {
        int line;
        std::string directive, room;
        // Runs during Resolve, long after the words of its line are gone, so it must capture what
        // it needs by value.
        std::function<bool(size_t room)> apply;
    };
    std::vector<RoomLine> roomLines;
    // A timeline's moment, added in line order once every line is read.
    struct MomentEntry {
        int line;
        std::string timeline;
        int32_t step;
        std::string code;
    };
    std::vector<MomentEntry> moments;
    // Room names from the header's order option; Resolve turns them into header.roomOrder.
    std::vector<std::string> order;
    // The line of the latest header that had an order option, for reporting an unknown room.
    int orderLine = 0;
    int pageChunkLine = 0;    // the line of a raw TPAG or TXTR chunk
    int spriteChunkLine = 0;  // the line of a raw SPRT chunk
    std::string folder;       // the source file's folder, with its slash

    // The false result lets a handler refuse with "return Fail(...)" in one step.
    bool Fail(const std::string& text)
    {
        *error = line > 0 ? "line " + std::to_string(line) + ": " + text : text;
        return false;
    }

    // Refuses a second resource of a kind under one name: the program would
    // find only one of them (a second script silently wins every call, a
    // copied room line becomes an extra room).
    template <typename T>
    bool Once(const char* kind, const std::vector<T>& list, const std::string& name)
    {
        // Compares exact names in a linear search. It must run before the new entry is pushed, or
        // the entry would find itself.
        for (const T& item : list)
            if (item.name == name)
                return Fail(std::string(kind) + " '" + name + "' is defined twice");
        return true;
    }

    // Base 0 lets the prefix choose the notation: 16 is decimal, 0x10 is also 16, and 010 is octal
    // 8. The whole text must be used up, so "12px" and an empty text are refused. *out is written
    // even when the result is false.
    bool Int(const std::string& text, long long* out)
    {
        char* end = nullptr;
        *out = std::strtoll(text.c_str(), &end, 0);
        return !text.empty() && end != nullptr && *end == '\0';
    }

    // key=value arguments after the first `skip` words, each key one of
    // `known`: a misspelled or unsupported option would otherwise be lost.
    bool Options(const std::vector<std::string>& words, size_t skip, std::map<std::string, std::string>* out,
                 std::initializer_list<const char*> known)
    {
        // words[0] is used for the message only; skip covers the directive and its positional
        // words. A key given twice keeps its last value.
        for (size_t i = skip; i < words.size(); ++i) {
            // Splits at the first '=', so a value may hold more of them: title=a=b gives the key
            // title and the value a=b. An '=' in front would leave an empty key and is refused.
            size_t eq = words[i].find('=');
            if (eq == std::string::npos || eq == 0)
                return Fail("expected key=value, got '" + words[i] + "'");
            std::string key = words[i].substr(0, eq);
            bool isKnown = false;
            for (const char* k : known)
                isKnown = isKnown || key == k;
            if (!isKnown)
                return Fail(words[0] + " has no option '" + key + "'");
            (*out)[key] = words[i].substr(eq + 1);
        }
        return true;
    }

    // A key that is absent counts as success and leaves *out alone. Callers therefore put the
    // default in the variable first and can chain several calls with ||.
    bool Number(const std::map<std::string, std::string>& opts, const char* key, long long* out)
    {
        auto it = opts.find(key);
        if (it == opts.end())
            return true;
        if (!Int(it->second, out))
            return Fail(std::string("'") + key + "' needs a number, got '" + it->second + "'");
        return true;
    }

    // Changes the fields whose keys are given and leaves the others as they were in the package.
    // The text keys are tested first; after them one Int call fills n for the numeric keys that
    // follow, so a new text key must go above that test and a new numeric key below it.
    bool ParseHeader(const std::vector<std::string>& words)
    {
        std::map<std::string, std::string> o;
        if (!Options(words, 1, &o, {"project", "display", "title", "config", "window", "speed", "order", "version", "major",
                                    "debug_off", "game_id", "flags", "js", "steam", "port", "platform"}))
            return false;
        pkgbuild::Header& h = pkg.header;
        // The map yields keys in alphabetical order, not in the order written. So flags is stored
        // before js sets or clears bit 0x8000 in it: flags=2 js=1 gives 0x8002 either way round.
        for (auto& kv : o) {
            const std::string& k = kv.first;
            long long n = 0;
            if (k == "project") h.projectName = kv.second;
            else if (k == "display") h.displayName = kv.second;
            else if (k == "title") h.displayTitle = kv.second;
            else if (k == "config") h.configName = kv.second;
            else if (k == "window") {
                // Splits at the first 'x', so both halves must be decimal here: 640x480 gives 640
                // and 480, while a hexadecimal width would be cut after its 0.
                size_t x = kv.second.find('x');
                long long w = 0, ht = 0;
                if (x == std::string::npos || !Int(kv.second.substr(0, x), &w) || !Int(kv.second.substr(x + 1), &ht))
                    return Fail("window needs WIDTHxHEIGHT");
                h.windowWidth = static_cast<int32_t>(w);
                h.windowHeight = static_cast<int32_t>(ht);
            } else if (k == "speed") h.gameSpeed = static_cast<float>(std::atof(kv.second.c_str()));
            else if (k == "order") {
                // Rooms are not known yet at this point, so the names are kept. A comma separates
                // them: order=rm_a,rm_b queues two names.
                orderLine = line;
                std::stringstream ss(kv.second);
                std::string room;
                while (std::getline(ss, room, ','))
                    order.push_back(room);
            } else if (!Int(kv.second, &n)) return Fail("'" + k + "' needs a number");
            else if (k == "version") h.version = static_cast<uint8_t>(n);
            else if (k == "major") h.majorVersion = static_cast<int32_t>(n);
            else if (k == "debug_off") h.debugOff = static_cast<uint8_t>(n);
            else if (k == "game_id") h.gameId = static_cast<int32_t>(n);
            else if (k == "flags") h.infoFlags = static_cast<uint32_t>(n);
            else if (k == "js") h.infoFlags = n != 0 ? (h.infoFlags | 0x8000u) : (h.infoFlags & ~0x8000u);
            else if (k == "steam") h.steamAppId = static_cast<int32_t>(n);
            else if (k == "port") h.debuggerPort = static_cast<int32_t>(n);
            else if (k == "platform") h.platformFlags = static_cast<uint64_t>(n);
        }
        return true;
    }

    bool Option(const std::vector<std::string>& words)
    {
        std::map<std::string, std::string> o;
        if (!Options(words, 1, &o, {"flags", "colour", "old"}))
            return false;
        // flags and colour start from the package's present values, so an option line naming one
        // of them keeps the other.
        long long flags = static_cast<long long>(pkg.options.flags), colour = pkg.options.windowColour, old = 0;
        if (!Number(o, "flags", &flags) || !Number(o, "colour", &colour) || !Number(o, "old", &old))
            return false;
        pkg.options.flags = static_cast<uint64_t>(flags);
        pkg.options.windowColour = static_cast<int32_t>(colour);
        pkg.options.oldLayout = old != 0;
        return true;
    }

    // Reads the room's own settings and adds it at once, so its index exists for the queues; its
    // views, backgrounds and instances come from lines of their own.
    bool Room(const std::vector<std::string>& words)
    {
        if (words.size() < 2)
            return Fail("room needs a name");
        std::map<std::string, std::string> o;
        if (!Options(words, 2, &o, {"width", "height", "speed", "caption", "persistent", "colour", "flags", "physics",
                                    "gravity_x", "gravity_y", "scale", "code"}))
            return false;
        if (!Once("room", pkg.rooms, words[1]))
            return false;
        // The qualified name is needed because this method's own name hides the type inside
        // Parser.
        pkgbuild::Room r;
        r.name = words[1];
        // The defaults come from the fresh Room (640 x 480, speed 30), held in long long because
        // Number writes that type.
        long long w = r.width, h = r.height, s = r.speed;
        if (!Number(o, "width", &w) || !Number(o, "height", &h) || !Number(o, "speed", &s))
            return false;
        r.width = static_cast<int32_t>(w);
        r.height = static_cast<int32_t>(h);
        r.speed = static_cast<int32_t>(s);
        if (o.count("caption"))
            r.caption = o["caption"];
        long long persistent = 0;
        if (!Number(o, "persistent", &persistent))
            return false;
        r.persistent = persistent != 0;
        long long colour = r.colour, flags = r.flags;
        if (!Number(o, "colour", &colour) || !Number(o, "flags", &flags))
            return false;
        r.colour = static_cast<int32_t>(colour);
        r.flags = static_cast<uint16_t>(flags);
        // Gravity goes through Number and so takes whole numbers; the scale below is read as a
        // decimal, since useful values such as 0.1 lie under 1.
        long long physics = 0, gx = 0, gy = 10;
        if (!Number(o, "physics", &physics) || !Number(o, "gravity_x", &gx) || !Number(o, "gravity_y", &gy))
            return false;
        r.physics = physics != 0;
        r.gravityX = static_cast<float>(gx);
        r.gravityY = static_cast<float>(gy);
        if (o.count("scale")) {
            char* end = nullptr;
            r.pixelsToMetres = std::strtof(o["scale"].c_str(), &end);
            // The first test catches text with no number in it, including an empty value; the
            // second catches leftovers such as "0.1m".
            if (end == o["scale"].c_str() || *end != '\0')
                return Fail("'scale' needs a number, got '" + o["scale"] + "'");
        }
        size_t index = static_cast<size_t>(pkg.AddRoom(r));
        // The code block may stand further down, so its name is queued with the room's index.
        if (o.count("code"))
            roomCode.push_back({line, index, o["code"]});
        return true;
    }

    // The start of a line adding to one of a room's lists: `first` words
    // (the directive, the room, ...) then options. Fails with `usage` when
    // words are missing.
    bool RoomListLine(const std::vector<std::string>& words, size_t first, const char* usage,
                      std::map<std::string, std::string>* o, std::initializer_list<const char*> known)
    {
        // Checks the word count before Options starts at position first. The room name itself is
        // not looked up here, since the room may follow later.
        if (words.size() < first)
            return Fail(usage);
        return Options(words, first, o, known);
    }

    // A room holds at most 8 backgrounds and 8 views.
    bool ListHasRoom(size_t size, const char* list)
    {
        // The size is the count before adding: 7 lets the eighth entry in, 8 refuses a ninth. It
        // is called while Resolve applies the lines, so the error names the line of the entry that
        // is too many.
        return size < 8 || Fail(std::string("a room has at most 8 ") + list);
    }

    // background NAME [tile=0] [image=FILE.png]: a background (a tile set
    // of tile-pixel tiles when tile is above 0), showing the PNG image when
    // one is named (a path relative to the source's folder).
    bool BackgroundLine(const std::vector<std::string>& words)
    {
        std::map<std::string, std::string> o;
        // An '=' in the second word means the name was left out, as in "background tile=16", which
        // would otherwise become a background of that name.
        if (words.size() < 2 || words[1].find('=') != std::string::npos)
            return Fail("background needs a name");
        long long tile = 0;
        if (!Once("background", pkg.backgrounds, words[1]) || !Options(words, 2, &o, {"tile", "image"}) ||
            !Number(o, "tile", &tile))
            return false;
        // Zero means a plain background; a value above it makes a tile set. The upper bound is the
        // same 32767 that BackgroundImage sets for the image's sides.
        if (tile < 0 || tile > 0x7FFF)
            return Fail("'tile' needs a size from 0 to 32767, got '" + o["tile"] + "'");
        pkgbuild::BackgroundDef b;
        b.name = words[1];
        // Must be set before BackgroundImage runs, which compares the image with the tile size.
        b.tileSize = static_cast<int32_t>(tile);
        if (o.count("image") && !BackgroundImage(o["image"], &b))
            return false;
        pkg.backgrounds.push_back(b);
        return true;
    }

    // Reads a background's PNG image; refuses a file that is missing, no
    // PNG, larger than a texture page entry can place, or smaller than one
    // tile of a tile set.
    bool BackgroundImage(const std::string& file, pkgbuild::BackgroundDef* b)
    {
        // A name starting with '/' is used as given; others get the source's folder in front, so
        // img/sky.png in a source under maps/ is read from maps/img/sky.png.
        std::string path = file.empty() || file[0] == '/' ? file : folder + file;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return Fail("cannot read background image '" + file + "'");
        // The file's bytes are kept as they are for the package. Decoding below serves to check
        // them and to learn the size; the decoded pixels are dropped on return.
        b->png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        DecodedImage image;
        if (!Image_DecodePNG(b->png.data(), b->png.size(), &image))
            return Fail("background image '" + file + "' is no readable PNG image");
        if (image.width > 0x7FFF || image.height > 0x7FFF)
            return Fail("background image '" + file + "' is larger than 32767 pixels on a side");
        // Both sides must hold one whole tile: with tile=32 an image of 64 x 16 is refused, one of
        // 32 x 32 passes. Without a tile size this check does not apply.
        if (b->tileSize > 0 && (image.width < b->tileSize || image.height < b->tileSize))
            return Fail("background image '" + file + "' is smaller than one tile");
        b->pngWidth = image.width;
        b->pngHeight = image.height;
        return true;
    }

    // roombackground ROOM BACKGROUND [visible=1] [foreground=0] [x=0] [y=0]
    //     [htiled=0] [vtiled=0] [stretch=0]: the room's next background.
    bool RoomBackgroundLine(const std::vector<std::string>& words)
    {
        // Options are checked now, so their errors come up while lines are read; the room and the
        // background are looked up in Resolve and may be declared later.
        std::map<std::string, std::string> o;
        if (!RoomListLine(words, 3, "roombackground needs a room and a background", &o,
                          {"visible", "foreground", "x", "y", "htiled", "vtiled", "stretch"}))
            return false;
        long long visible = 1, foreground = 0, x = 0, y = 0, htiled = 0, vtiled = 0, stretch = 0;
        if (!Number(o, "visible", &visible) || !Number(o, "foreground", &foreground) || !Number(o, "x", &x) ||
            !Number(o, "y", &y) || !Number(o, "htiled", &htiled) || !Number(o, "vtiled", &vtiled) ||
            !Number(o, "stretch", &stretch))
            return false;
        pkgbuild::RoomBackground b;
        b.visible = visible != 0;
        b.foreground = foreground != 0;
        b.x = static_cast<int32_t>(x);
        b.y = static_cast<int32_t>(y);
        b.htiled = htiled != 0;
        b.vtiled = vtiled != 0;
        b.stretch = stretch != 0;
        const std::string background = words[2];
        // The captures are copies, since words is gone when this runs. It is mutable because the
        // index is filled into the captured background. The pointer to the parser stays valid, as
        // Resolve runs within Run on the same object.
        roomLines.push_back({line, words[0], words[1], [this, b, background](size_t room) mutable {
                                 std::vector<pkgbuild::RoomBackground>& list = pkg.rooms[room].backgrounds;
                                 if (!ListHasRoom(list.size(), "backgrounds"))
                                     return false;
                                 // Backgrounds are added while lines are read, so by now the list
                                 // is complete and its indexes are final.
                                 b.index = IndexNamed(pkg.backgrounds, background);
                                 if (b.index < 0)
                                     return Fail("roombackground names unknown background '" + background + "'");
                                 list.push_back(b);
                                 return true;
                             }});
        return true;
    }

    // view ROOM [visible=0|1] [view=X,Y,W,H] [port=X,Y,W,H] [border=H,V]
    // [speed=H,V] [object=NAME]: the room's next view.
    bool ViewLine(const std::vector<std::string>& words)
    {
        // Parses the numbers at once and queues the finished view; the object it names is resolved
        // in a second step after that.
        std::map<std::string, std::string> o;
        if (!RoomListLine(words, 2, "view needs a room", &o, {"visible", "view", "port", "border", "speed", "object"}))
            return false;
        pkgbuild::RoomView v;
        long long visible = 1;
        if (!Number(o, "visible", &visible))
            return false;
        v.visible = visible != 0;
        // Fills the given fields from a comma-separated list in order. When the key is absent it
        // succeeds and leaves the defaults of RoomView in place.
        auto list = [&](const char* key, std::vector<int32_t*> into) {
            if (!o.count(key))
                return true;
            std::stringstream ss(o[key]);
            std::string part;
            for (int32_t* at : into) {
                char* end = nullptr;
                // getline fails when the values run out: port=0,0,640 has no fourth part and is
                // refused. Text left after a number, as in 640px, is refused too. The numbers are
                // decimal.
                if (!std::getline(ss, part, ',') || (*at = static_cast<int32_t>(std::strtol(part.c_str(), &end, 10)), *end != '\0'))
                    return Fail(std::string("view ") + key + " needs " + std::to_string(into.size()) + " whole numbers");
            }
            return true;
        };
        if (!list("view", {&v.xview, &v.yview, &v.wview, &v.hview}) || !list("port", {&v.xport, &v.yport, &v.wport, &v.hport}) ||
            !list("border", {&v.hborder, &v.vborder}) || !list("speed", {&v.hspeed, &v.vspeed}))
            return false;
        const int at = line;
        const std::string object = o.count("object") ? o["object"] : "";
        roomLines.push_back({line, words[0], words[1], [this, v, at, object](size_t room) {
                                 std::vector<pkgbuild::RoomView>& views = pkg.rooms[room].views;
                                 if (!ListHasRoom(views.size(), "views"))
                                     return false;
                                 // The size is read before the push, so it is the index the new
                                 // view is about to get. An empty name means no object, and the
                                 // view keeps -1.
                                 if (!object.empty())
                                     viewObject.push_back({at, room, views.size(), object});
                                 views.push_back(v);
                                 return true;
                             }});
        return true;
    }

    // The index of the entry of `list` (objects, backgrounds, timelines ...)
    // declared under `name`, or -1; names are unique within a kind.
    template <typename T>
    static int32_t IndexNamed(const std::vector<T>& list, const std::string& name)
    {
        // Returns the first match. The names are unique because Once refuses duplicates when
        // objects, backgrounds and timelines are declared.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                return static_cast<int32_t>(i);
        return -1;
    }
    int32_t ObjectIndex(const std::string& name) const { return IndexNamed(pkg.objects, name); }

    // instance ROOM OBJECT X Y [id=N] [code=NAME]
    bool InstanceLine(const std::vector<std::string>& words)
    {
        // Positions are checked here, while the room, the object and the code wait for Resolve. X
        // and Y are positional and have no default.
        if (words.size() < 5)
            return Fail("instance needs a room, an object, x and y");
        std::map<std::string, std::string> o;
        if (!Options(words, 5, &o, {"id", "code"}))
            return false;
        char* end = nullptr;
        // Base 10, unlike Int: 010 is ten here, and a 0x prefix is refused.
        long x = std::strtol(words[3].c_str(), &end, 10);
        // Kept now because the next call overwrites end.
        bool xOk = *end == '\0';
        long y = std::strtol(words[4].c_str(), &end, 10);
        if (!xOk || *end != '\0')
            return Fail("instance position must be whole numbers");
        // Left at 0 when no id is given, which tells AddInstance to take the next free number
        // after the header's last instance id.
        long long id = 0;
        if (!Number(o, "id", &id))
            return false;
        pkgbuild::RoomInstance ri;
        ri.x = static_cast<int32_t>(x);
        ri.y = static_cast<int32_t>(y);
        ri.id = static_cast<int32_t>(id);
        const int at = line;
        const std::string object = words[2], code = o.count("code") ? o["code"] : "";
        // Applied in line order, so instances without an id are numbered in the order of their
        // lines.
        roomLines.push_back({line, words[0], words[1], [this, ri, at, object, code](size_t room) mutable {
                                 ri.object = ObjectIndex(object);
                                 if (ri.object < 0)
                                     return Fail("instance names unknown object '" + object + "'");
                                 pkg.AddInstance(static_cast<int32_t>(room), ri);
                                 // Relies on AddInstance having put the instance at the end of the
                                 // room's list; the push must stay after that call.
                                 if (!code.empty())
                                     instanceCode.push_back({at, room, pkg.rooms[room].instances.size() - 1, code});
                                 return true;
                             }});
        return true;
    }

    // Adds the object at once so that its index exists; the parent and the events are attached in
    // Resolve by name.
    bool ObjectLine(const std::vector<std::string>& words)
    {
        if (words.size() < 2)
            return Fail("object needs a name");
        std::map<std::string, std::string> o;
        if (!Options(words, 2, &o, {"sprite", "depth", "parent", "visible", "solid", "persistent", "physics_circle"}))
            return false;
        if (!Once("object", pkg.objects, words[1]))
            return false;
        pkgbuild::Object obj;
        obj.name = words[1];
        // Starting values for absent options: no sprite (-1), depth 0, visible, and physics off
        // (circle 0).
        long long sprite = -1, depth = 0, visible = 1, solid = 0, persistent = 0, circle = 0;
        if (!Number(o, "sprite", &sprite) || !Number(o, "depth", &depth) || !Number(o, "visible", &visible) ||
            !Number(o, "solid", &solid) || !Number(o, "persistent", &persistent) || !Number(o, "physics_circle", &circle))
            return false;
        obj.physicsCircle = static_cast<int32_t>(circle);
        obj.sprite = static_cast<int32_t>(sprite);
        obj.depth = static_cast<int32_t>(depth);
        obj.visible = visible != 0;
        obj.solid = solid != 0;
        obj.persistent = persistent != 0;
        pkg.objects.push_back(obj);
        // The parent may be declared further down, so its name waits with the index just taken.
        // Objects without the option keep parent -1.
        if (o.count("parent"))
            objectParent.push_back({line, pkg.objects.size() - 1, o["parent"]});
        return true;
    }

    // path NAME [kind=N] [closed=0|1] [precision=N] X Y SPEED ...
    bool PathLine(const std::vector<std::string>& words)
    {
        if (words.size() < 2)
            return Fail("path needs a name");
        if (!Once("path", pkg.paths, words[1]))
            return false;
        pkgbuild::PathDef path;
        path.name = words[1];
        // Options and point values may be mixed on the line, so they are sorted apart. The first
        // two words are put back in front because Options skips two and names words[0] in its
        // messages.
        std::vector<std::string> options{words[0], words[1]};
        for (size_t i = 2; i < words.size(); ++i) {
            // An '=' marks an option; everything else must be a number.
            if (words[i].find('=') != std::string::npos) {
                options.push_back(words[i]);
                continue;
            }
            char* end = nullptr;
            float v = std::strtof(words[i].c_str(), &end);
            if (end == words[i].c_str() || *end != '\0')
                return Fail("path point value '" + words[i] + "' is not a number");
            path.points.push_back(v);
        }
        // The values come in threes: 6 numbers make two points, 7 are refused. A path with no
        // points passes.
        if (path.points.size() % 3 != 0)
            return Fail("path points need x, y and speed");
        std::map<std::string, std::string> o;
        if (!Options(options, 2, &o, {"kind", "closed", "precision"}))
            return false;
        long long kind = 0, closed = 0, precision = 4;
        if (!Number(o, "kind", &kind) || !Number(o, "closed", &closed) || !Number(o, "precision", &precision))
            return false;
        path.kind = static_cast<int32_t>(kind);
        path.closed = closed != 0;
        path.precision = static_cast<int32_t>(precision);
        pkg.paths.push_back(path);
        return true;
    }

    // timeline NAME, then moment TIMELINE STEP CODE (steps ascending)
    bool TimelineLine(const std::vector<std::string>& words)
    {
        if (words.size() != 2)
            return Fail("timeline needs a name");
        if (!Once("timeline", pkg.timelines, words[1]))
            return false;
        // Starts without moments; Resolve adds them by timeline name, so a moment line may come
        // before its timeline.
        pkg.timelines.push_back({words[1], {}});
        return true;
    }

    bool MomentLine(const std::vector<std::string>& words)
    {
        long long step = 0;
        if (words.size() != 4)
            return Fail("moment needs a timeline, a step and a code");
        // The range is checked before the cast to 32 bits, so a step that is too large is refused
        // and not cut. Negative steps within the range pass.
        if (!Int(words[2], &step) || step < INT32_MIN || step > INT32_MAX)
            return Fail("moment step needs a whole number, got '" + words[2] + "'");
        moments.push_back({line, words[1], static_cast<int32_t>(step), words[3]});
        return true;
    }

    // event OBJECT TYPE SUB CODE: TYPE a number or a name (create, destroy,
    // alarm, step, collision, keyboard, mouse, other, draw, keypress, keyrelease);
    // SUB a number, or for a collision the other object's name.
    bool EventDirective(const std::vector<std::string>& words)
    {
        // The position in the table is the event type number: create is 0, collision 4, keyrelease
        // 10. The order must not change, and the loop below counts these 11 names.
        static const char* const kTypes[] = {"create", "destroy", "alarm", "step", "collision", "keyboard",
                                             "mouse", "other", "draw", "keypress", "keyrelease"};
        if (words.size() != 5)
            return Fail("event needs an object, a type, a sub-type and a code name");
        long long type = -1, sub = 0;
        for (int t = 0; t < 11; ++t)
            if (words[2] == kTypes[t])
                type = t;
        // Tried when no name matched, as type is still -1 then. Numbers go up to 11, one past the
        // last name, so type 11 can be given as a number only.
        if (type < 0 && (!Int(words[2], &type) || type < 0 || type > 11))
            return Fail("unknown event type '" + words[2] + "'");
        // A collision's sub-type may name the other object instead of its index.
        std::string other;
        // For a collision a text that is no number is kept as a name, and Resolve replaces sub
        // with that object's index. A number is taken as the index itself. Other types need a
        // number, and a negative one is refused in both cases.
        if (type == 4 && !Int(words[3], &sub))
            other = words[3];
        else if (!Int(words[3], &sub) || sub < 0)
            return Fail("event sub-type needs a number, got '" + words[3] + "'");
        events.push_back({line, words[1], static_cast<int32_t>(type), static_cast<int32_t>(sub), other, words[4]});
        return true;
    }

    bool ExtensionLine(const std::vector<std::string>& words)
    {
        if (words.size() != 2)
            return Fail("extension needs a name");
        // The extension becomes the last in the list, and the extfile lines that follow attach to
        // the last one. These lines are thus bound by position, not by name, and their order
        // matters.
        pkg.extensions.push_back({words[1], {}});
        return true;
    }

    bool ExtensionFileLine(const std::vector<std::string>& words)
    {
        // Without an extension before it there is no last entry to attach to, and back() on an
        // empty vector would be undefined.
        if (words.size() < 2 || pkg.extensions.empty())
            return Fail("extfile needs a file name after an extension");
        std::map<std::string, std::string> o;
        if (!Options(words, 2, &o, {"kind", "init", "final"}))
            return false;
        long long kind = 1;
        if (!Number(o, "kind", &kind))
            return false;
        pkgbuild::ExtensionFile file;
        file.fileName = words[1];
        file.kind = static_cast<int32_t>(kind);
        // An absent option gives an empty function name.
        file.initFunction = o.count("init") ? o["init"] : "";
        file.finalFunction = o.count("final") ? o["final"] : "";
        pkg.extensions.back().files.push_back(file);
        return true;
    }

    // Argument and result kinds: r (real, 2) or s (string, 1).
    bool ExtensionFunctionLine(const std::vector<std::string>& words)
    {
        // Needs both levels: the last extension and a file in it. After a new extension line,
        // functions are refused until that extension has its own extfile.
        if (words.size() < 2 || pkg.extensions.empty() || pkg.extensions.back().files.empty())
            return Fail("extfunction needs a name after an extfile");
        std::map<std::string, std::string> o;
        if (!Options(words, 2, &o, {"id", "ext", "args", "result"}))
            return false;
        long long id = 0;
        if (!Number(o, "id", &id))
            return false;
        pkgbuild::ExtensionFunction fn;
        fn.name = words[1];
        fn.id = static_cast<int32_t>(id);
        fn.externalName = o.count("ext") ? o["ext"] : "";
        // Kind 1 (string) for exactly "s"; without the option the result is real, 2.
        fn.resultKind = o.count("result") && o["result"] == "s" ? 1 : 2;
        if (o.count("args") && !o["args"].empty()) {
            // The added comma ends the last kind like the others, so the loop needs no special
            // case: r,s becomes r,s, and gives the kinds 2 and 1. An empty piece, as in r,,s, is
            // refused.
            std::string list = o["args"] + ",";
            for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1) {
                std::string k = list.substr(at, comma - at);
                if (k != "r" && k != "s")
                    return Fail("extfunction argument kinds are r or s, got '" + k + "'");
                fn.argKinds.push_back(k == "s" ? 1 : 2);
            }
        }
        pkg.extensions.back().files.back().functions.push_back(fn);
        return true;
    }

    bool Chunk(const std::vector<std::string>& words)
    {
        if (words.size() < 2 || words[1].size() != 4)
            return Fail("chunk needs a four-character tag");
        // Recorded and not refused here, because a background image that clashes with the chunk
        // may still follow; Resolve decides.
        if (words[1] == "TPAG" || words[1] == "TXTR")
            pageChunkLine = line;
        if (words[1] == "SPRT")
            spriteChunkLine = line;
        // The words are joined before being cut into pairs, so the spacing is free: "01 02ff" and
        // "0102 ff" both give the bytes 1, 2 and 255. No words at all gives an empty payload.
        std::string hex;
        for (size_t i = 2; i < words.size(); ++i)
            hex += words[i];
        if (hex.size() % 2 != 0)
            return Fail("chunk bytes need an even number of hex digits");
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < hex.size(); i += 2) {
            char* end = nullptr;
            std::string pair = hex.substr(i, 2);
            long v = std::strtol(pair.c_str(), &end, 16);
            // strtol stops at the first character that is no hex digit, so a pair such as 1g
            // leaves end on the g.
            if (*end != '\0')
                return Fail("bad hex byte '" + pair + "'");
            bytes.push_back(static_cast<uint8_t>(v));
        }
        pkg.AddRawChunk(words[1], bytes);
        return true;
    }

    // Runs once, after the last line. The order of steps counts: roomLines must be applied first,
    // as this fills the rooms' lists and also the viewObject and instanceCode queues that later
    // loops read.
    bool Resolve()
    {
        for (const pkgbuild::BackgroundDef& b : pkg.backgrounds) {
            if (!b.png.empty() && pageChunkLine > 0) {
                // Points the error at the raw chunk's line, since Run has left line at the end of
                // the text.
                line = pageChunkLine;
                return Fail("a raw TPAG or TXTR chunk cannot join the texture pages of background images");
            }
        }
        for (const RoomLine& r : roomLines) {
            line = r.line;
            int32_t room = pkg.FindRoom(r.room);
            if (room < 0)
                return Fail(r.directive + " names unknown room '" + r.room + "'");
            // apply has reported its own error through Fail, with the line set just above.
            if (!r.apply(static_cast<size_t>(room)))
                return false;
        }
        // Can be tested only now: RoomBackgrounds_Sprites reads the rooms' background lists, which
        // the loop above has just filled. It returns an empty list for major version 1, so there a
        // raw SPRT chunk is accepted.
        if (spriteChunkLine > 0 && !RoomBackgrounds_Sprites(pkg).empty()) {
            line = spriteChunkLine;
            return Fail("a raw SPRT chunk cannot join the sprites that show room backgrounds");
        }
        for (const MomentEntry& m : moments) {
            line = m.line;
            int32_t timeline = IndexNamed(pkg.timelines, m.timeline);
            if (timeline < 0)
                return Fail("unknown timeline '" + m.timeline + "'");
            int32_t code = pkg.FindCode(m.code);
            if (code < 0)
                return Fail("unknown code '" + m.code + "'");
            pkg.timelines[static_cast<size_t>(timeline)].moments.emplace_back(m.step, code);
        }
        // Code bodies were all added while lines were read, so a name not found here is not
        // defined anywhere in the package.
        for (const LaterName& rc : roomCode) {
            line = rc.line;
            int32_t code = pkg.FindCode(rc.name);
            if (code < 0)
                return Fail("room '" + pkg.rooms[rc.index].name + "' names unknown code '" + rc.name + "'");
            pkg.rooms[rc.index].creationCode = code;
        }
        // Both indexes were taken when the instance was placed, and no entry is inserted or
        // removed in between, so they still point at it.
        for (const LaterRoomName& ic : instanceCode) {
            line = ic.line;
            int32_t code = pkg.FindCode(ic.name);
            if (code < 0)
                return Fail("instance in room '" + pkg.rooms[ic.room].name + "' names unknown code '" + ic.name + "'");
            pkg.rooms[ic.room].instances[ic.index].creationCode = code;
        }
        for (const LaterName& sc : scriptCode) {
            line = sc.line;
            int32_t code = pkg.FindCode(sc.name);
            if (code < 0)
                return Fail("script '" + pkg.scripts[sc.index].name + "' names unknown code '" + sc.name + "'");
            pkg.scripts[sc.index].code = code;
        }
        for (const LaterRoomName& vo : viewObject) {
            line = vo.line;
            int32_t object = ObjectIndex(vo.name);
            if (object < 0)
                return Fail("view names unknown object '" + vo.name + "'");
            pkg.rooms[vo.room].views[vo.index].object = object;
        }
        // Parents are looked up among all objects, so a child may be declared before its parent.
        for (const LaterName& op : objectParent) {
            line = op.line;
            int32_t parent = ObjectIndex(op.name);
            if (parent < 0)
                return Fail("object '" + pkg.objects[op.index].name + "' names unknown parent '" + op.name + "'");
            pkg.objects[op.index].parent = parent;
        }
        for (const EventLine& e : events) {
            line = e.line;
            int32_t object = ObjectIndex(e.object);
            if (object < 0)
                return Fail("event names unknown object '" + e.object + "'");
            int32_t sub = e.sub;
            // Assigns and tests in one step: a collision given by name gets that object's index,
            // and -1 means the name is unknown. With an empty name the number from the line stays.
            if (!e.other.empty() && (sub = ObjectIndex(e.other)) < 0)
                return Fail("collision event names unknown object '" + e.other + "'");
            int32_t code = pkg.FindCode(e.code);
            if (code < 0)
                return Fail("event names unknown code '" + e.code + "'");
            pkg.objects[static_cast<size_t>(object)].events.push_back({e.type, sub, code});
        }
        // Names are resolved in the order written and appended. If no order was given the loop
        // does nothing and header.roomOrder is left as it was.
        line = orderLine;
        for (const std::string& room : order) {
            int32_t index = pkg.FindRoom(room);
            if (index < 0)
                return Fail("room order names unknown room '" + room + "'");
            pkg.header.roomOrder.push_back(index);
        }
        return true;
    }

    // The whole text is cut into lines first, because code and shader blocks read ahead by index
    // and then move the main loop on.
    bool Run(const std::string& text)
    {
        std::vector<std::string> lines;
        std::stringstream ss(text);
        std::string l;
        while (std::getline(ss, l))
            lines.push_back(l);
        for (size_t i = 0; i < lines.size(); ++i) {
            line = static_cast<int>(i) + 1;
            std::vector<std::string> words;
            if (!Source_SplitWords(lines[i], &words))
                return Fail("unterminated quote");
            // Blank lines and lines with just a comment yield no words.
            if (words.empty())
                continue;
            const std::string& d = words[0];
            bool ok = true;
            if (d == "header") ok = ParseHeader(words);
            else if (d == "option") ok = Option(words);
            else if (d == "constant") {
                if (words.size() != 3)
                    return Fail("constant needs a name and a value");
                pkg.options.constants.push_back({words[1], words[2]});
            } else if (d == "string") {
                if (words.size() != 2)
                    return Fail("string needs one quoted text");
                // A text given twice is stored once, since AddString reuses an existing entry.
                pkg.AddString(words[1]);
            } else if (d == "code") {
                if (words.size() < 2)
                    return Fail("code needs a name");
                std::map<std::string, std::string> o;
                if (!Options(words, 2, &o, {"locals", "args", "entry"}))
                    return false;
                CodeBody body;
                body.name = words[1];
                long long locals = 0, args = 0, entry = 0;
                if (!Number(o, "locals", &locals) || !Number(o, "args", &args) || !Number(o, "entry", &entry))
                    return false;
                body.locals = static_cast<uint16_t>(locals);
                body.arguments = static_cast<uint16_t>(args);
                body.entry = static_cast<uint32_t>(entry);
                // The number of the first line inside the block, for the assembler's own messages.
                int first = line + 1;
                std::vector<std::string> codeLines;
                size_t j = i + 1;
                // Built before the scan because it names the line that opened the block, while
                // line may move to the directive that shows the block is not closed.
                std::string unclosed = "code block " + body.name + " (line " + std::to_string(line) +
                                       ") is not closed by 'end'";
                for (; j < lines.size(); ++j) {
                    std::vector<std::string> w;
                    // Lines that are blank, just a comment or not splittable are kept for the
                    // assembler. This keeps the numbering straight: codeLines[k] is source line
                    // first + k.
                    if (!Source_SplitWords(lines[j], &w) || w.empty()) {
                        codeLines.push_back(lines[j]);
                        continue;
                    }
                    if (w.size() == 1 && w[0] == "end")
                        break;
                    // Catches a missing "end" at the next directive, before the lines after it are
                    // handed over as instructions.
                    if (IsDirective(w[0])) {
                        line = static_cast<int>(j) + 1;
                        return Fail(unclosed);
                    }
                    codeLines.push_back(lines[j]);
                }
                // The scan ran off the end of the text without meeting "end".
                if (j == lines.size())
                    return Fail(unclosed);
                if (pkg.FindCode(body.name) >= 0)
                    return Fail("code '" + body.name + "' is defined twice");
                // The assembler writes *error itself with its own line, so Fail must not be called
                // here, as it would replace that message.
                if (!Source_Assembler()(codeLines, first, pkg, body, error))
                    return false;
                pkg.AddCode(std::move(body));
                // j is the line with "end"; the loop's increment then moves to the line after it.
                i = j;
            } else if (d == "shader") {
                // shader NAME [kind=N], then the vertex program, a line "---",
                // the fragment program and "end".
                if (words.size() < 2)
                    return Fail("shader needs a name");
                std::map<std::string, std::string> o;
                long long kind = 2;
                if (!Options(words, 2, &o, {"kind"}) || !Number(o, "kind", &kind))
                    return false;
                if (!Once("shader", pkg.shaders, words[1]))
                    return false;
                ShaderDef s;
                s.name = words[1];
                s.kind = static_cast<uint32_t>(kind);
                bool fragment = false;
                size_t j = i + 1;
                for (; j < lines.size(); ++j) {
                    std::vector<std::string> w;
                    // A line that does not split, for example one with an odd quote, is simply
                    // program text; just a lone word can be a marker.
                    bool one = Source_SplitWords(lines[j], &w) && w.size() == 1;
                    if (one && w[0] == "end")
                        break;
                    // The first "---" switches from the vertex to the fragment program and is not
                    // stored. A later one is kept as fragment text. The lines are stored unsplit,
                    // each with a line break put back.
                    if (one && w[0] == "---" && !fragment) {
                        fragment = true;
                        continue;
                    }
                    (fragment ? s.fragment : s.vertex) += lines[j] + "\n";
                }
                if (j == lines.size())
                    return Fail("shader '" + s.name + "' has no 'end'");
                pkg.shaders.push_back(std::move(s));
                i = j;
            } else if (d == "script") {
                if (words.size() != 3)
                    return Fail("script needs a name and a code name");
                if (!Once("script", pkg.scripts, words[1]))
                    return false;
                // The script gets its index now and code -1 as a placeholder; the code name is
                // resolved at the end, so the block may follow the script line.
                scriptCode.push_back({line, static_cast<size_t>(pkg.AddScript(words[1], -1)), words[2]});
            } else if (d == "object") ok = ObjectLine(words);
            else if (d == "room") ok = Room(words);
            else if (d == "path") ok = PathLine(words);
            else if (d == "timeline") ok = TimelineLine(words);
            else if (d == "moment") ok = MomentLine(words);
            else if (d == "instance") ok = InstanceLine(words);
            else if (d == "view") ok = ViewLine(words);
            else if (d == "background") ok = BackgroundLine(words);
            else if (d == "roombackground") ok = RoomBackgroundLine(words);
            else if (d == "event") ok = EventDirective(words);
            else if (d == "chunk") ok = Chunk(words);
            else if (d == "extension") ok = ExtensionLine(words);
            else if (d == "extfile") ok = ExtensionFileLine(words);
            else if (d == "extfunction") ok = ExtensionFunctionLine(words);
            else return Fail("unknown directive '" + d + "'");
            // The handler has already written *error.
            if (!ok)
                return false;
        }
        // Reached only when the lines were all read without error, so the queues are complete.
        return Resolve();
    }
};

}  // namespace

// Returns a reference to one shared function object, so assigning to the result replaces the
// assembler for later parses in the whole program.
CodeAssembler& Source_Assembler()
{
    // Chosen once, on the first call: the default assembler if there is one, else NoAssembler.
    static CodeAssembler assembler = Source_DefaultAssembler() != nullptr ? Source_DefaultAssembler() : NoAssembler;
    return assembler;
}

// Adds to whatever the package already holds. On failure it is left partly filled, with entries
// from the lines read so far, so a caller should drop it.
bool Source_Parse(const std::string& text, PackageBuilder& package, std::string* error, const std::string& folder)
{
    Parser parser(package, error);
    // Gives the folder its closing slash for joining with image names: "maps" becomes "maps/". An
    // empty folder stays empty, so that names remain relative to the working directory.
    parser.folder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    return parser.Run(text);
}

bool Source_ParseFile(const std::string& path, PackageBuilder& package, std::string* error)
{
    // Binary mode hands the bytes over unchanged; Source_SplitWords deals with carriage returns.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The folder is everything up to and including the last slash: maps/demo.txt gives "maps/",
    // and a bare demo.txt gives an empty folder.
    size_t slash = path.rfind('/');
    if (!Source_Parse(ss.str(), package, error, slash == std::string::npos ? "" : path.substr(0, slash + 1))) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace pkgbuild
