// OPTN reader: the old layout stores one i32 per option, the new one packs the
// switches into a 64-bit flags word after a negative marker.
#include "base/game_options.h"

#include <cstdlib>

// Turns either payload layout into one shared options record, then reads the list of named
// constants that ends both. The sign of the first word selects the layout, and each branch leaves
// the offset of the constant count for the common tail. Options_NeededSize makes the same choice
// and gives the size that must be present before Options_Load, which does no length checks of its
// own. Options_Init comes before a load when stale values must not survive.
static GameOptions s_options;
OptionsHooks g_OptionsHooks;

GameOptions& Game_Options() { return s_options; }

void Options_Init()
{
    // Builds a default record, carries five switches over and moves it into place, which also
    // drops the old constants. The carry-over matters where a load leaves a switch alone, such as
    // switch23 below format 5.
    GameOptions fresh;
    GameOptions& o = s_options;
    fresh.newAudio = o.newAudio;
    fresh.switch23 = o.switch23;
    fresh.switch24 = o.switch24;
    fresh.switch25 = o.switch25;
    fresh.rtreeCollisions = o.rtreeCollisions;
    o = std::move(fresh);
}

bool Options_NeededSize(const ByteView& image, uint32_t p, uint32_t length, uint64_t* needed)
{
    if (length < 4)
        return false;
    int32_t marker = image.I32(p);
    uint64_t countAt = marker < 0 ? 60 : 140;
    // Options_Load gives up on this layout number after reading the first two words, so eight
    // bytes are enough for it to refuse the payload.
    if (marker < 0 && length >= 8 && image.I32(p + 4) != 2) {
        *needed = 8;  // rejected before anything else is read
        return true;
    }
    // The count itself is not there yet, so ask for enough to read it. Once it is, 3 constants
    // need 60 + 4 + 24 = 88 bytes in the new layout and 140 + 4 + 24 = 168 in the old.
    if (length < countAt + 4) {
        *needed = countAt + 4;
        return true;
    }
    *needed = countAt + 4 + 8ull * image.U32(p + countAt);
    return true;
}

bool Options_Load(const ByteView& image, uint32_t p, uint8_t formatVersion, bool inAWindow)
{
    GameOptions& o = s_options;
    uint32_t countAt;
    // In the old layout this same word is the full-screen switch, which is why a negative value
    // can mark the new one.
    if (image.I32(p) < 0) {
        if (image.I32(p + 4) != 2)
            return false;
        // The low half of the flags word is enough, as the highest bit read is 26. Bit 19 is
        // skipped.
        uint32_t f = static_cast<uint32_t>(image.U64(p + 8));
        auto bit = [f](int b) { return (f >> b & 1u) != 0; };
        o.fullScreen = bit(0);
        o.switch1 = bit(1);
        o.newAudio = bit(2);
        o.switch3 = bit(3);
        o.showCursor = bit(4);
        o.switch5 = bit(5);
        o.switch6 = bit(6);
        o.setDisplayMode = bit(7);
        o.switch8 = bit(8);
        o.altEnterFullScreen = bit(9);
        for (int i = 0; i < 5; ++i)
            o.switches10to14[i] = bit(10 + i);
        o.freezeOnLostFocus = bit(15);
        o.switch16 = bit(16);
        o.switch17 = bit(17);
        o.switch18 = bit(18);
        o.switch20 = bit(20);
        o.allErrorsFatal = bit(21);
        o.uninitialisedAreErrors = bit(22);
        if (formatVersion >= 5)
            o.switch23 = bit(23);
        o.switch24 = bit(24);
        o.switch25 = bit(25);
        o.rtreeCollisions = bit(26);
        o.scale = image.I32(p + 16);
        o.windowColour = image.I32(p + 20);
        // Runs in the middle of the load, so a hook that looks at Game_Options would find later
        // fields, such as the resolution code, still unread.
        g_OptionsHooks.windowColour(o.windowColour);
        o.colourDepthCode = image.I32(p + 24);
        o.resolutionCode = image.I32(p + 28);
        o.refreshRateCode = image.I32(p + 32);
        o.numberA = image.I32(p + 36);
        o.numberB = image.I32(p + 40);
        o.offsetC = image.U32(p + 52);
        o.numberD = image.I32(p + 56) != 0;
        countAt = 60;
    } else {
        auto word = [&](uint32_t at) { return image.I32(p + at); };
        auto on = [&](uint32_t at) { return word(at) != 0; };
        o.fullScreen = on(0);
        o.switch1 = on(4);
        o.newAudio = on(8);
        o.switch3 = on(12);
        o.showCursor = on(16);
        o.scale = word(20);
        o.switch5 = on(24);
        o.switch6 = on(28);
        o.windowColour = word(32);
        g_OptionsHooks.windowColour(o.windowColour);
        o.setDisplayMode = on(36);
        o.colourDepthCode = word(40);
        o.resolutionCode = word(44);
        o.refreshRateCode = word(48);
        o.switch8 = on(52);
        o.numberA = word(56);
        o.altEnterFullScreen = on(60);
        for (int i = 0; i < 5; ++i)
            o.switches10to14[i] = on(64 + 4 * i);
        o.numberB = word(84);
        o.freezeOnLostFocus = on(88);
        o.switch16 = on(92);
        o.offsetC = image.U32(p + 104);
        o.switch17 = on(108);
        o.numberD = word(112);
        o.switch18 = on(116);
        o.switch20 = on(124);
        o.allErrorsFatal = on(128);
        o.uninitialisedAreErrors = on(132);
        if (formatVersion >= 5)
            o.switch23 = on(136);
        // The old layout has no words for these two, so they are forced off rather than kept;
        // rtreeCollisions is left as it was.
        o.switch24 = false;
        o.switch25 = false;
        countAt = 140;
    }
    // Comes after both branches so that the command line overrides the package in either layout.
    if (inAWindow)
        o.fullScreen = false;
    uint32_t n = image.U32(p + countAt);
    // Allocates by the stored count unchecked, which relies on the caller having applied
    // Options_NeededSize. Earlier constants are replaced.
    o.constants.assign(n, GameConstant());
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t at = p + countAt + 4 + 8 * i;
        GameConstant& c = o.constants[i];
        const char* name = image.Text(image.U32(at));
        const char* value = image.Text(image.U32(at + 4));
        c.name = name != nullptr ? name : "";
        // Separates a constant with no text from one whose text is empty, since both end up with
        // an empty value.
        c.hasValue = value != nullptr;
        c.value = value != nullptr ? value : "";
        // If a name occurs twice the later entry wins, and a missing or non-numeric value gives 0.
        if (c.name == "VersionMajor")
            o.versionMajor = std::atoi(c.value.c_str());
        else if (c.name == "VersionMinor")
            o.versionMinor = std::atoi(c.value.c_str());
    }
    return true;
}
