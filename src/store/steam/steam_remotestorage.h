// Cloud files of a started store layer, file sharing and the older workshop
// publish (share the files, then publish when every share succeeded).
#pragma once

#include <cstdint>
#include <string>

/// A cloud file larger than this is not read.
constexpr int32_t CLOUD_FILE_READ_MAX = 100 * 1024 * 1024;

void Steam_RemoteStorage_Init();
void Steam_RemoteStorage_Shutdown();

double Steam_RemoteStorage_IsCloudEnabledForApp();
double Steam_RemoteStorage_IsCloudEnabledForAccount();
double Steam_RemoteStorage_FilePersisted(const char* name);
double Steam_RemoteStorage_GetQuota(bool total);
/// Writes `count` bytes of `data`; `length` is the data's own length, and
/// the count is held to it.
double Steam_RemoteStorage_FileWrite(const char* name, const char* data, int32_t count, size_t length);
double Steam_RemoteStorage_FileWriteFile(const char* name, const char* localName);
std::string Steam_RemoteStorage_FileRead(const char* name);
double Steam_RemoteStorage_FileDelete(const char* name);
double Steam_RemoteStorage_FileExists(const char* name);
double Steam_RemoteStorage_GetFileSize(const char* name);
double Steam_RemoteStorage_FileShare(const char* name);
double Steam_RemoteStorage_PublishWorkshopFile(const char* file, const char* preview, const char* title, const char* description);
