// The start-up picture: "splash.png" beside the game package, shown fitted
// and centred over black for the first five frames of a run with a window.
#pragma once

/// Whether the game folder holds "splash.png".
bool Splash_Available();
/// Draws the picture for frame `frame` into the frame begun by the caller;
/// a negative frame releases the picture.
void Splash_Draw(int frame);
/// The start-up frames: five cleared, drawn and presented frames with
/// interpolation on, then the picture is released. Nothing without a picture.
void Splash_Show();
/// Where a w x h picture lies in a W x H window: fitted whole, keeping its
/// aspect ratio, and centred.
void Splash_Fit(float windowWidth, float windowHeight, float width, float height, float* left, float* top,
                float* right, float* bottom);
