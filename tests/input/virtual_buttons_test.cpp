// Virtual buttons: their options.ini form, hit testing by the left-button
// touch point frame by frame, drawing and the save record.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/hook_table.h"
#include "core/ibuffer.h"
#include "input/input_module.h"
#include "input/input_state.h"
#include "input/virtual_buttons.h"
#include "script/constants.h"

namespace {

typedef std::map<std::string, std::string> Ini;  // "section/key" -> text

// Wraps a map as the lookup the reader expects, with null for a missing entry. The map is captured
// by reference and the returned text points into it, so it must outlive the lookup; a temporary
// passed in the same call expression lives just long enough.
VirtualButtonIni Lookup(const Ini& ini)
{
    return [&ini](const char* section, const char* key) -> const char* {
        auto it = ini.find(std::string(section) + "/" + key);
        return it != ini.end() ? it->second.c_str() : nullptr;
    };
}

class VirtualButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The constants outlive a single test, so they are registered only when none are there
        // yet.
        if (Constant_Count() == 0)
            Constant_RegisterBuiltins();
        IO_CreateVirtualButtons();
        IO_SetRunOptions(InputRunOptions());
        IO_Init();
        // The first update only synchronises the two sides. Doing it here keeps the first Frame of
        // a test from being swallowed.
        IO_Update();
    }
    void TearDown() override { Hooks_Reset(IO_VirtualButtonDrawHooks()); }

    // One frame with the left button down (or up) at a window position.
    static void Frame(bool down, int x = 15, int y = 15)
    {
        // The position is set before the button event. A button event is sent only when the window
        // side differs from the wanted state, so Frame(true) called three times is one press held
        // for three frames, not three presses.
        IO_OnMouseMove(x, y);
        if (down && !IO_Window().mouse.down[0])
            IO_OnMouseDown(1, x, y);
        if (!down && IO_Window().mouse.down[0])
            IO_OnMouseUp(1, x, y);
        // Touches are copied after the events and before the update, so that the update works with
        // this frame's position.
        IO_CopyTouches();
        IO_Update();
    }
    // Fills a slot by hand. The right and bottom edges are stored beside the size and have to
    // agree with it: x 10 and w 20 give right 30. The button is active but not visible, so it can
    // be hit but is not drawn.
    static int32_t Add(int x, int y, int w, int h, int key, int button = 0)
    {
        int32_t slot = IO_AllocVirtualButton();
        VirtualButton& b = *IO_GetVirtualButton(slot);
        b.x = x, b.y = y, b.w = w, b.h = h, b.right = x + w, b.bottom = y + h;
        b.key = key, b.button = button, b.flags = VIRTUAL_BUTTON_ACTIVE;
        return slot;
    }
};

TEST_F(VirtualButtons, OptionsIniKeysAndButtons)
{
    struct Case {
        const char* key;
        const char* button;
        int32_t wantKey, wantButton;
    } cases[] = {
        {"VK_SPACE", nullptr, 32, 0}, {"vk_space", nullptr, 'v', 0}, {"A", nullptr, 65, 0}, {" A", nullptr, 0, 0},
        {"MB_LEFT", nullptr, 0, 0},   {nullptr, "MB_LEFT", 0, 1},    {"VK_NOSUCH", nullptr, 0, 0},
        {nullptr, "mb_left", 0, 0},   {nullptr, nullptr, 0, 0},
    };
    // Names are case-sensitive: VK_SPACE gives 32, but "vk_space" is taken as plain text and gives
    // its first character, 'v'. An unknown VK_ name gives 0, and a mouse constant counts only
    // under BUTTON.
    for (const Case& c : cases) {
        // Starts each case with empty slots, so slot 0 holds what this case read and nothing from
        // the one before.
        IO_CreateVirtualButtons();
        Ini ini = {{"IO_VIRTUAL_BUTTONS/NUM_BUTTONS", "1"}, {"IO_BUTTON_0/X", "10"}, {"IO_BUTTON_0/W", "5"},
                   {"IO_BUTTON_0/Y", "20"}, {"IO_BUTTON_0/H", "6"}};
        if (c.key != nullptr)
            ini["IO_BUTTON_0/KEY"] = c.key;
        if (c.button != nullptr)
            ini["IO_BUTTON_0/BUTTON"] = c.button;
        IO_ReadVirtualButtons(Lookup(ini));
        const VirtualButton& b = *IO_GetVirtualButton(0);
        std::string name = std::string(c.key ? c.key : "-") + "/" + (c.button ? c.button : "-");
        EXPECT_EQ(b.key, c.wantKey) << name;
        EXPECT_EQ(b.button, c.wantButton) << name;
        EXPECT_EQ(b.flags, VIRTUAL_BUTTON_ACTIVE) << name;  // active, not drawn
        // The edges are derived from position and size: 10 + 5 = 15 and 20 + 6 = 26.
        EXPECT_EQ(b.right, 15) << name;
        EXPECT_EQ(b.bottom, 26) << name;
    }
    // A missing section gives a zero-sized active button; no count, none.
    IO_CreateVirtualButtons();
    IO_ReadVirtualButtons(Lookup({{"IO_VIRTUAL_BUTTONS/NUM_BUTTONS", "2"}}));
    EXPECT_EQ(IO_GetVirtualButton(1)->flags, VIRTUAL_BUTTON_ACTIVE);
    EXPECT_EQ(IO_GetVirtualButton(1)->right, 0);
    IO_CreateVirtualButtons();
    IO_ReadVirtualButtons(Lookup({}));
    // No slot was taken by the read, so the first allocation still gets slot 0.
    EXPECT_EQ(IO_AllocVirtualButton(), 0);
}

TEST_F(VirtualButtons, HeldButtonGivesPressedThenDownThenReleased)
{
    Add(10, 10, 20, 20, 'Z');
    // One letter each for down, pressed and released. On the frame of the press only pressed is
    // set, and down follows one frame later; after the release, released shows for a single frame.
    const char* expect[] = {"-P-", "D--", "D--", "--R", "---"};
    bool down[] = {true, true, true, false, false};
    for (int i = 0; i < 5; ++i) {
        Frame(down[i]);
        std::string got = std::string(IO_KeyDown('Z') ? "D" : "-") + (IO_KeyPressed('Z') ? "P" : "-") + (IO_KeyReleased('Z') ? "R" : "-");
        EXPECT_EQ(got, expect[i]) << "frame " << i;
    }
}

TEST_F(VirtualButtons, MouseButtonWhenNoKeyAndOutsideMisses)
{
    Add(10, 10, 20, 20, 0, 2);
    Frame(true, 15, 15);
    EXPECT_TRUE(IO_MousePressed(2, 0));
    // Lets go first, so that the next frame is a new press. Otherwise the miss below would pass
    // merely because the button was still held.
    Frame(false);
    Frame(true, 30, 15);  // right edge is outside
    EXPECT_FALSE(IO_MousePressed(2, 0));
}

TEST_F(VirtualButtons, SlotsBeyond32NeverHit)
{
    // Fills slots 0 to 31 with buttons far from the touch point, so that the one under it lands in
    // slot 32, the first that is not hit tested.
    for (int i = 0; i < 32; ++i)
        Add(1000, 1000, 1, 1, 'Q');
    int32_t slot = Add(10, 10, 20, 20, 'Z');
    EXPECT_EQ(slot, 32);
    Frame(true);
    EXPECT_FALSE(IO_KeyPressed('Z'));
}

TEST_F(VirtualButtons, KeyOutsideTheKeyArraysIsIgnored)
{
    Add(10, 10, 20, 20, 5000);
    Add(10, 10, 20, 20, -7);
    // Both buttons lie under the touch point with keys that would index outside the arrays. The
    // second frame covers the held state as well as the press; the test passes by getting through
    // both.
    Frame(true);
    Frame(true);
    SUCCEED();
}

TEST_F(VirtualButtons, ResetClearsEveryButton)
{
    Add(10, 10, 20, 20, 'Z');
    IO_ResetVirtualButtons();
    Frame(true);
    EXPECT_FALSE(IO_KeyPressed('Z'));
}

std::vector<std::vector<float>> s_quads;

TEST_F(VirtualButtons, VisibleButtonsAreDrawnScaledToTheBackBuffer)
{
    s_quads.clear();
    VirtualButtonDrawHooks h;
    // The game width 320 on a back buffer 640 wide scales x by 2, while the height of -1 leaves y
    // unscaled. The button at 10,20 sized 30 by 40 thus becomes 20,20 to 80,60.
    h.view = [](int32_t* gw, int32_t* gh, int32_t* w, int32_t* hh, int32_t* ax, int32_t* ay) {
        *gw = 320, *gh = -1, *w = 640, *hh = 480, *ax = 0, *ay = 0;
    };
    h.quad = [](float x0, float y0, float x1, float y1) { s_quads.push_back({x0, y0, x1, y1}); };
    Hooks_Install(IO_VirtualButtonDrawHooks(), h, "room drawing");
    int32_t hidden = Add(0, 0, 10, 10, 'A');
    int32_t shown = Add(10, 20, 30, 40, 'B');
    IO_DrawVirtualButtons();
    // Both buttons are active but neither is visible yet, so the first draw must produce nothing.
    EXPECT_TRUE(s_quads.empty());
    IO_GetVirtualButton(shown)->flags |= VIRTUAL_BUTTON_VISIBLE;
    IO_DrawVirtualButtons();
    ASSERT_EQ(s_quads.size(), 1u);
    EXPECT_EQ(s_quads[0], (std::vector<float>{20, 20, 80, 60}));
    (void)hidden;
}

TEST_F(VirtualButtons, SaveAndLoadRestoreEverySlotExactly)
{
    Add(1, 2, 3, 4, 'K');
    int32_t second = Add(-5, 6, 70, 80, 0, 3);
    IO_GetVirtualButton(second)->flags |= VIRTUAL_BUTTON_VISIBLE;
    // A negative x, a second flag and a non-zero u give the comparison values that a dropped field
    // would not reproduce by chance.
    IO_GetVirtualButton(second)->u = 9;
    IBuffer saved(1, eBuffer_Grow, 1);
    IO_SaveVirtualButtons(&saved);
    // A relative seek by 0 reports the position: 8 bytes of header and 128 records of 44 bytes
    // make 5640. Unused slots are written too.
    EXPECT_EQ(saved.Seek(eBufferSeek_Relative, 0), 8 + 128 * 44);
    // Copies the slots as one range, which relies on them lying next to each other in memory.
    std::vector<VirtualButton> before(IO_GetVirtualButton(0), IO_GetVirtualButton(0) + VIRTUAL_BUTTON_COUNT);

    // Wipes the slots, so that a match below can only come from the saved record.
    IO_CreateVirtualButtons();
    saved.Seek(eBufferSeek_Start, 0);
    ASSERT_TRUE(IO_LoadVirtualButtons(&saved));
    for (int i = 0; i < VIRTUAL_BUTTON_COUNT; ++i) {
        const VirtualButton& a = before[i];
        const VirtualButton& b = *IO_GetVirtualButton(i);
        EXPECT_TRUE(a.flags == b.flags && a.index == b.index && a.x == b.x && a.y == b.y && a.right == b.right &&
                    a.bottom == b.bottom && a.w == b.w && a.h == b.h && a.u == b.u && a.v == b.v && a.key == b.key &&
                    a.button == b.button)
            << "slot " << i;
    }
}

TEST_F(VirtualButtons, BadRecordsAreRefusedWithoutChange)
{
    Add(1, 2, 3, 4, 'K');
    IBuffer good(1, eBuffer_Grow, 1);
    IO_SaveVirtualButtons(&good);
    int32_t size = good.Seek(eBufferSeek_Relative, 0);
    // Builds a damaged copy of the good record: the first keep bytes, with the magic at offset 0
    // and the count at offset 4 overwritten, rewound for reading. The caller owns the buffer, and
    // the loop below deletes it.
    auto Variant = [&](int32_t magic, int32_t count, int32_t keep) {
        auto* b = new IBuffer(1, eBuffer_Grow, 1);
        good.Copy(0, keep, b, 0);
        RValue v = RValue_Real(magic);
        b->Poke(0, eBuffer_S32, &v);
        v = RValue_Real(count);
        b->Poke(4, eBuffer_S32, &v);
        b->Seek(eBufferSeek_Start, 0);
        return b;
    };
    // Each case breaks one thing only: 850 instead of 851, 5000 slots instead of 128, or the last
    // 10 bytes missing.
    struct Case {
        const char* name;
        IBuffer* buffer;
    } cases[] = {
        {"wrong_magic", Variant(850, 128, size)},
        {"count_beyond_the_slots", Variant(851, 5000, size)},
        {"cut_short", Variant(851, 128, size - 10)},
    };
    for (const Case& c : cases) {
        IO_CreateVirtualButtons();
        // Slot 0 holds 'Y' while the records hold 'K' there. The shortened record has a valid
        // header and first slot, so a loader that stored slots while still reading would leave 'K'
        // behind.
        Add(7, 7, 7, 7, 'Y');
        EXPECT_FALSE(IO_LoadVirtualButtons(c.buffer)) << c.name;
        EXPECT_EQ(IO_GetVirtualButton(0)->key, 'Y') << c.name;
        delete c.buffer;
    }
}

}  // namespace
