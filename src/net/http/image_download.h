// Images named by a web address (sprite_add of an http or https URL) are
// fetched by the HTTP client; their "image loaded" event is posted when the
// transfer ends.
#pragma once

/// Installs the client as the sprites' downloader.
void ImageDownload_Install();
