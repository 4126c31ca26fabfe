// Seam to the HTTP client for sprites added from http:// and https:// URLs.
// The client starts a GET and, once the transfer has ended, calls the
// completion on the main thread in the asynchronous phase; the completion
// builds the event's ds_map (index through mapOut) and answers the "other"
// event sub-type to fire (60, image loaded). The clean-up frees the record
// afterwards, whether or not the completion ran.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t (*TImageDownloadComplete)(void* record, const char* url, int32_t httpStatus, const uint8_t* body,
                                          int32_t size, int32_t* mapOut);
typedef void (*TImageDownloadCleanup)(void* record);

/// The HTTP client's side, installed by it; without one (the null row) URL
/// loads fail at once.
struct ImageDownloadHooks {
    static constexpr const char* kName = "image download";
    /// Starts the download; false when it cannot be started (the caller
    /// then runs the clean-up itself).
    bool (*start)(const char* url, TImageDownloadComplete complete, TImageDownloadCleanup cleanup, void* record) =
        [](const char*, TImageDownloadComplete, TImageDownloadCleanup, void*) { return false; };
};
extern ImageDownloadHooks g_ImageDownloadHooks;

/// True for names beginning "http://" or "https://", which image loads
/// download instead of reading a file.
bool Image_IsUrl(const char* name);
/// True when the save area or the game folder has a file of that name.
bool Image_FileExists(const char* name);

/// The asynchronous event sub-type of a finished image download.
/// The image-loaded event's ds_map: "filename", "id", "http_status" and
/// "status" (0 only when the image really loaded).
int32_t Image_LoadedEventMap(const char* url, int32_t index, int32_t httpStatus, bool loaded);

/// Starts the download of `url` into sprite `index`; false when the HTTP
/// client refused it (or there is none).
bool Sprite_StartDownload(const char* url, int32_t index, int32_t frames, bool precise, bool transparent, bool smooth,
                          bool preload, int32_t xorigin, int32_t yorigin);
/// The completion itself (the downloader calls it through the pointer).
int32_t Sprite_AddAsyncCallback(void* record, const char* url, int32_t httpStatus, const uint8_t* body, int32_t size,
                                int32_t* mapOut);
void Sprite_FreeDownloadRequest(void* record);
