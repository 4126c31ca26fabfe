// Where an answer's body goes as it arrives: into memory for the answers a
// script receives as a text or buffer, or into a temporary file beside the
// target of a download, which only a whole answer puts in place. A download
// thus takes as much disk as it is long, and no more memory than a piece.
#include <new>

#include "net/http/http_client.h"

bool HTTP_TakeBody(HTTP_REQ_CONTEXT_CURL* r, const uint8_t* bytes, size_t count)
{
    if (!r->bodyPath.empty()) {
        if (!FileReplace_Active(r->bodyFile) && !FileReplace_Begin(&r->bodyFile, r->bodyPath)) {
            r->bodyError = "the file " + r->bodyPath + " could not be made";
            return false;
        }
        if (!FileReplace_Write(&r->bodyFile, bytes, count)) {
            r->bodyError = "the file " + r->bodyPath + " could not be written (is the disk full?)";
            return false;
        }
    } else {
        if (static_cast<int64_t>(r->data.size() + count) > r->memoryBodyBytes) {
            r->bodyError = "the answer is longer than a text or buffer can hold";
            return false;
        }
        try {
            r->data.insert(r->data.end(), bytes, bytes + count);
        } catch (const std::bad_alloc&) {
            r->bodyError = "out of memory for the answer";
            return false;
        }
    }
    r->bodyBytes += static_cast<int64_t>(count);
    r->progressReceived.store(r->bodyBytes);
    return true;
}

void HTTP_EndBody(HTTP_REQ_CONTEXT_CURL* r)
{
    if (!r->bodyPath.empty()) {
        if (r->transferOk && !FileReplace_Active(r->bodyFile) && !FileReplace_Begin(&r->bodyFile, r->bodyPath))
            r->bodyError = "the file " + r->bodyPath + " could not be made";
        else if (r->transferOk && !FileReplace_Finish(&r->bodyFile))
            r->bodyError = "the file " + r->bodyPath + " could not be written (is the disk full?)";
        if (!r->bodyError.empty() || !r->transferOk)
            FileReplace_Discard(&r->bodyFile);
    }
    if (!r->bodyError.empty()) {
        // An answer that could not be kept is no answer: no part of it is handed over.
        r->transferOk = false;
        r->errorText = r->bodyError;
        decltype(r->data)().swap(r->data);
    }
}

bool HTTP_PutFileInPlace(HTTP_REQ_CONTEXT_CURL* r)
{
    return r->transferOk && FileReplace_Active(r->bodyFile) && FileReplace_Commit(&r->bodyFile);
}
