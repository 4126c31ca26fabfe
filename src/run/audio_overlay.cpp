// Rows start at y 100, one overlay text line apart. A source row is its
// numbers in columns as wide as "MMM", "MMMMM" and "MMMMMMMM" in the overlay
// font, then one white box 100 pixels wide per queued buffer, 105 apart,
// labelled in red, the first with a red mark at the play position.
#include "run/audio_overlay.h"

#include "audio/audio_debug_views.h"
#include "graphics/debug_overlay.h"
#include "graphics/text/debug_font.h"
#include "script/startup_registry.h"

namespace {

constexpr uint32_t kWhiteText = 0xFFFFFFFFu;
constexpr uint32_t kRedText = 0xFF0000FFu;     // 0xAABBGGRR
constexpr uint32_t kWhiteBox = 0xFFFFFFFFu;    // device order
constexpr uint32_t kRedMark = 0xFFFF0000u;     // device order
constexpr float kTop = 100.0f;
constexpr float kBoxWidth = 100.0f, kBoxStep = 105.0f;

// Boxes for `queued` buffers from x, the first marked at `marker` (none below 0).
void DrawQueue(float x, float y, float height, int32_t queued, int32_t marker)
{
    for (int32_t i = 0; i < queued; ++i) {
        float left = x + static_cast<float>(i) * kBoxStep;
        DebugOverlay_DrawRect(left, y, kBoxWidth, height, kWhiteBox);
        DebugFont_Print(left, y, kRedText, "%d", i);
        if (i == 0 && marker >= 0)
            DebugOverlay_DrawRect(left + static_cast<float>(marker), y, 1.0f, height, kRedMark);
    }
}

}  // namespace

void AudioOverlay_DrawSources()
{
    float narrow = static_cast<float>(DebugFont_TextWidth("MMM", 3));
    float middle = static_cast<float>(DebugFont_TextWidth("MMMMM", 5));
    float wide = static_cast<float>(DebugFont_TextWidth("MMMMMMMM", 8));
    float row = static_cast<float>(DebugFont_LineHeight());
    float y = kTop;
    for (const AudioDebugSource& s : Audio_DebugSources()) {
        float x = 10.0f;
        DebugFont_Print(x, y, kWhiteText, "%d", static_cast<int>(s.source));
        x += wide + 10.0f;
        DebugFont_Print(x, y, kWhiteText, "%d", static_cast<int>(s.buffer));
        x += wide;
        DebugFont_Print(x, y, kWhiteText, "%d", s.processed);
        x += narrow;
        DebugFont_Print(x, y, kWhiteText, "%d", s.queued);
        x += narrow;
        DebugFont_Print(x, y, kWhiteText, "%d", s.gain);
        x += middle;
        DebugFont_Print(x, y, kWhiteText, "%08x", s.sampleOffset);
        x += wide;
        DrawQueue(x, y, row, s.queued, s.marker);
        y += row;
    }
}

void AudioOverlay_DrawSync()
{
    AudioDebugSync view = Audio_DebugSync();
    if (!view.live)
        return;
    float row = static_cast<float>(DebugFont_LineHeight());
    DebugFont_Print(10.0f, kTop, kWhiteText, "%s", view.title.c_str());
    float y = kTop + 2.0f * row;
    DrawQueue(10.0f, y, row, view.queued, view.marker);
    DebugFont_Print(10.0f + static_cast<float>(view.queued) * kBoxStep, y, kWhiteText, "%d buffers queued", view.queued);
    for (size_t i = 0; i < view.rows.size(); ++i) {
        y += row;
        DebugFont_Print(10.0f, y, view.colours[i], "%s", view.rows[i].c_str());
    }
}

void AudioOverlay_Install()
{
    const char* claim = "overlay: audio views";
    Hooks_Set(DebugOverlay_Hooks(), &OverlayHooks::drawAudioSources, AudioOverlay_DrawSources, "audio host", claim);
    Hooks_Set(DebugOverlay_Hooks(), &OverlayHooks::drawAudioSync, AudioOverlay_DrawSync, "audio host", claim);
}
