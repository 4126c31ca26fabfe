#pragma once
// The release-mode switch: bounds checking on (the default) binds the checked
// ds_grid accessors and vertex writers, off the fast unchecked ones.

/// Stores the bounds-checking flag and re-selects the accessors and writers.
void Code_SetReleaseMode(bool boundsChecking);
