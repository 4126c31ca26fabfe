// http_get, http_post_string, http_get_file and http_request: each checks the
// scheme, starts a request and returns its id; when the transfer has ended
// the completion routine packs the outcome into the HTTP event's map.
#include "net/http/http_builtins.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/buffer_registry.h"
#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/file_sandbox.h"
#include "core/value_text.h"
#include "net/http/http_client.h"
#include "base/async_queue.h"
#include "script/builtin_args.h"
#include "script/builtins/file_builtins.h"

namespace {

// A request's outcome as the script sees it: success means the whole answer
// arrived (an empty body included); a refused or broken transfer is -1.
double Status(const HTTP_REQ_CONTEXT_CURL* r) { return r->transferOk ? 0.0 : -1.0; }

const char* Url(const HTTP_REQ_CONTEXT* r) { return r->name != nullptr ? r->name : ""; }

int32_t TextAnswer(HTTP_REQ_CONTEXT* request, void*, int32_t* mapOut)
{
    auto* r = static_cast<HTTP_REQ_CONTEXT_CURL*>(request);
    // the text ends at the first zero byte of the body
    std::string text(r->data.begin(), r->data.end());
    text.resize(std::strlen(text.c_str()));
    *mapOut = DsMap_CreateWithEntries(6, "id", static_cast<double>(r->id), nullptr, "url", 0.0, Url(r), "result", 0.0,
                                      text.c_str(), "http_status", static_cast<double>(r->httpStatus), nullptr,
                                      "response_headers", static_cast<double>(r->resultMap), nullptr, "status",
                                      Status(r), nullptr);
    return ASYNC_EVENT_HTTP;
}

// The user data holds the buffer's index: a buffer deleted meanwhile is not
// written, and the event reports the failure.
int32_t BufferAnswer(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapOut)
{
    auto* r = static_cast<HTTP_REQ_CONTEXT_CURL*>(request);
    const int32_t index = static_cast<int32_t>(reinterpret_cast<intptr_t>(userData));
    IBuffer* buffer = Buffer_Get(index);
    double status = Status(r);
    double end = 0;
    if (buffer == nullptr) {
        status = -1;
    } else {
        int32_t length = static_cast<int32_t>(r->data.size());
        int32_t at = Buffer_CopyIn(buffer, r->data.data(), length, 0, length, buffer->Position(), true, false, false);
        if (at >= 0)
            buffer->Seek(eBufferSeek_Start, at);
        else
            status = -1;
        end = buffer->Position();
    }
    const double received = static_cast<double>(r->data.size());
    *mapOut = DsMap_CreateWithEntries(8, "id", static_cast<double>(r->id), nullptr, "url", 0.0, Url(r), "result", end,
                                      nullptr, "http_status", static_cast<double>(r->httpStatus), nullptr,
                                      "response_headers", static_cast<double>(r->resultMap), nullptr, "contentLength",
                                      received, nullptr, "sizeDownloaded", received, nullptr, "status", status, nullptr);
    return ASYNC_EVENT_HTTP;
}

// The answer was written to a file beside the target as it arrived; only a
// whole answer replaces the target, so a broken download leaves the old file
// as it was and no truncated one.
int32_t FileAnswer(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapOut)
{
    auto* r = static_cast<HTTP_REQ_CONTEXT_CURL*>(request);
    const auto* path = static_cast<const std::string*>(userData);
    bool written = HTTP_PutFileInPlace(r);
    *mapOut = DsMap_CreateWithEntries(6, "id", static_cast<double>(r->id), nullptr, "url", 0.0, Url(r), "result", 0.0,
                                      path->c_str(), "http_status", static_cast<double>(r->httpStatus), nullptr,
                                      "response_headers", static_cast<double>(r->resultMap), nullptr, "status",
                                      written ? 0.0 : -1.0, nullptr);
    return ASYNC_EVENT_HTTP;
}

void FreePath(HTTP_REQ_CONTEXT* request)
{
    delete static_cast<std::string*>(request->userData);
    request->userData = nullptr;
}

void SetId(RValue* result, const HTTP_REQ_CONTEXT_CURL* r) { result->val = r != nullptr ? r->id : -1; }

// Text of a header-map key or value: strings as they are, other values in
// their text form.
std::string EntryText(const RValue* value)
{
    if (RValue_Kind(*value) == VALUE_STRING) {
        const char* text = RValue_GetString(value);
        return text != nullptr ? text : "";
    }
    char* text = RValue_TextForm(value);
    std::string s = text != nullptr ? text : "";
    VM_Free(text);
    return s;
}

// The request's header lines from the map, in the map's order. False when a
// name or value holds a line break, which would let it add header lines or
// a body of its own. "Content-Length" is not sent: the body's real length is.
bool HeaderLines(int32_t mapId, std::string* lines, int32_t* contentLength)
{
    *contentLength = -1;
    CDS_Map* map = DsMap_Get(mapId);
    if (map == nullptr)
        return true;
    for (CDS_Map::Node* n = map->First(); n != nullptr; n = map->Next(n)) {
        DsMapEntry* e = CDS_Map::EntryOf(n);
        std::string key = EntryText(&e->key);
        std::string value = EntryText(&e->value);
        if (!HTTP_HeaderTextOk(key) || !HTTP_HeaderTextOk(value))
            return false;
        if (key == "Content-Length") {
            *contentLength = std::atoi(value.c_str());
            continue;
        }
        *lines += key + ": " + value + "\r\n";
    }
    return true;
}

}  // namespace

BUILTIN(F_HttpGet)
{
    BuiltinReader<1> a(argc, args);
    const char* url = a.S(0);
    result->val = -1;
    if (!HTTP_SchemeOk(url))
        return;
    SetId(result, HTTP_Get(url, TextAnswer, nullptr, nullptr));
}

BUILTIN(F_HttpPostString)
{
    BuiltinReader<2> a(argc, args);
    const char* url = a.S(0);
    const char* body = a.S(1);
    result->val = -1;
    if (!HTTP_SchemeOk(url))
        return;
    SetId(result, HTTP_Post(url, body != nullptr ? body : "", TextAnswer, nullptr, nullptr));
}

BUILTIN(F_HttpGetFile)
{
    BuiltinReader<2> a(argc, args);
    const char* url = a.S(0);
    const char* local = a.S(1);
    result->val = -1;
    if (!HTTP_SchemeOk(url) || local == nullptr)
        return;
    std::string mapped = LoadSave_SavePath(local);
    HTTP_REQ_CONTEXT_CURL* r = nullptr;
    std::string* path = nullptr;
    if (mapped.empty()) {
        // A name the game may not write: the request gets its id and fails
        // in its event, without downloading anything.
        DebugConsole->Output("http_get_file: cannot write to %s\n", local);
        path = new std::string(local);
        r = HTTP_Refused(url, std::string("cannot write to ") + local, FileAnswer, FreePath, path);
    } else {
        File_CreateFolderFor(mapped.c_str());
        path = new std::string(mapped);
        r = HTTP_GetFile(url, mapped, FileAnswer, FreePath, path);
    }
    if (r == nullptr)
        delete path;
    SetId(result, r);
}

BUILTIN(F_HttpRequest)
{
    BuiltinReader<4> a(argc, args);
    result->val = -1;
    const char* url = a.S(0);
    const char* method = a.S(1);
    const int32_t headerMap = a.I(2);
    std::string lines;
    int32_t contentLength = -1;
    std::string verb = method != nullptr ? method : "";
    if (verb.empty() || verb.find_first_of(" \t\r\n") != std::string::npos || !HeaderLines(headerMap, &lines, &contentLength)) {
        DebugConsole->Output("http_request: a method, header name or value holds a line break or blank; request refused\n");
        return;
    }
    if (!HTTP_SchemeOk(url))
        return;
    const RValue& bodyArg = (*a.Value(3));
    if (RValue_Kind(bodyArg) == VALUE_STRING && RValue_GetString(&bodyArg) != nullptr) {
        const char* text = RValue_GetString(&bodyArg);
        SetId(result, HTTP_Request(url, verb.c_str(), lines, reinterpret_cast<const uint8_t*>(text), std::strlen(text),
                                   TextAnswer, nullptr, nullptr));
        return;
    }
    const int32_t index = a.I(3);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        SetId(result, HTTP_Request(url, verb.c_str(), lines, nullptr, 0, TextAnswer, nullptr, nullptr));
        return;
    }
    if (buffer->Position() != 0) {
        // the body is the buffer's data from its start: the stated length
        // when there is one, else what was written, never past its end
        int32_t length = contentLength >= 0 ? contentLength : buffer->Position();
        if (length > buffer->Size())
            length = buffer->Size();
        SetId(result, HTTP_Request(url, verb.c_str(), lines, buffer->GetData(), static_cast<size_t>(length), TextAnswer,
                                   nullptr, nullptr));
        return;
    }
    SetId(result, HTTP_Request(url, verb.c_str(), lines, nullptr, 0, BufferAnswer, nullptr,
                               reinterpret_cast<void*>(static_cast<intptr_t>(index))));
}

void HttpBuiltins_Install()
{
    FileHttpBuiltins builtins;
    builtins.postString = F_HttpPostString;
    builtins.get = F_HttpGet;
    builtins.getFile = F_HttpGetFile;
    builtins.request = F_HttpRequest;
    File_SetHttpBuiltins(builtins);
}
