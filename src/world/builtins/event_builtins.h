// Events performed by hand.
#pragma once

/// Registers event_inherited, event_perform, event_user, event_perform_object.
void Event_RegisterFunctions();
