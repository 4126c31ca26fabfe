// Workshop items of a started store layer: notices of subscribed,
// unsubscribed and installed items, installed item folders opened to the file
// built-ins, item creation and updates, subscriptions, item state and
// downloads into the save area. Answers arrive as store events.
#pragma once

#include <cstdint>

/// Installed item folders opened to the file built-ins at most (further ones
/// are refused and logged).
constexpr int32_t UGC_FOLDERS_MAX = 1024;
/// Subscribed items read from the library at most.
constexpr uint32_t UGC_SUBSCRIBED_MAX = 65536;

void Steam_UGC_Init();
void Steam_UGC_Shutdown();

/// Opens an installed item folder to the file built-ins' write mapping; for
/// a legacy item (state bit 2) the folder of the named file. Only an
/// absolute, canonical, existing folder that is not the root and does not
/// hold the save or home folder is opened.
void Steam_UGC_WhitelistFolder(const char* folder, uint32_t state);

int32_t Steam_UGC_CreateItem(uint32_t appId, int32_t fileType);
int64_t Steam_UGC_StartItemUpdate(uint32_t appId, uint64_t item);
double Steam_UGC_SetItemTitle(uint64_t update, const char* text);
double Steam_UGC_SetItemDescription(uint64_t update, const char* text);
double Steam_UGC_SetItemVisibility(uint64_t update, int32_t visibility);
/// The strings among `count` values, in order; 0 without calling when none.
double Steam_UGC_SetItemTags(uint64_t update, const char* const* tags, int32_t count);
double Steam_UGC_SetItemContent(uint64_t update, const char* folder);
double Steam_UGC_SetItemPreview(uint64_t update, const char* file);
int32_t Steam_UGC_SubmitItemUpdate(uint64_t update, const char* note);
double Steam_UGC_GetItemUpdateProgress(uint64_t update, int32_t map);
int32_t Steam_UGC_SubscribeItem(uint64_t item, bool subscribe);
double Steam_UGC_GetNumSubscribedItems();
double Steam_UGC_GetSubscribedItems(int32_t list);
double Steam_UGC_GetItemInstallInfo(uint64_t item, int32_t map);
double Steam_UGC_GetItemUpdateInfo(uint64_t item, int32_t map);
/// Downloads a content file to a name in the save area; -1 without a call
/// when the name is absolute, climbs with "..", or maps nowhere.
int32_t Steam_UGC_Download(uint64_t content, const char* name);
