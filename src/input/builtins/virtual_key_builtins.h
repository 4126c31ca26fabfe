// Built-ins that add, delete, show and hide on-screen virtual keys; a
// handle is the slot index + 1.
#pragma once

/// Registers the virtual-key rows (each under both of its names) in their
/// order at the head of the platform family.
void VirtualKey_RegisterFunctions();
