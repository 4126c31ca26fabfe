// The audio views of the debug overlay: the playing sources of the pool and
// one sync group, drawn with the overlay's font and rectangles.
#pragma once

/// Draws the per-source view (overlay switch 0x10).
void AudioOverlay_DrawSources();
/// Draws the sync-group view (overlay switch 0x20); nothing without a live group.
void AudioOverlay_DrawSync();
/// Points the overlay's audio-view hooks at these.
void AudioOverlay_Install();
