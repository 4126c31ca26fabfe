// The platform family's GUI-size rows (display_set_gui_size and relatives)
// and application-surface rows, over the renderer's GUI and application
// surface state.
#pragma once

/// display_set_gui_size, display_get_gui_width, display_get_gui_height,
/// display_set_gui_maximise.
void GuiSize_RegisterFunctions();
/// cvl_release_mode, application_surface_draw_enable, application_get_position,
/// application_surface_enable,
/// application_surface_is_enabled.
void ApplicationSurface_RegisterFunctions();
