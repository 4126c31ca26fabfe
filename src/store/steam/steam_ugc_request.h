// Workshop requests answered later: each takes the next async id, and a
// self-deleting handler turns the library's answer for its call into the
// store event map of that request.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "base/async_queue.h"
#include "store/steam/steam_callbacks.h"

/// Posts a workshop map as a store event (async event type 69).
void SteamUgc_Post(int32_t map);

/// Builds and posts the event of one answer: the request's async id, the
/// record (zeroed when no answer can come), the I/O failure flag and the
/// request's own text (the download's destination name, else empty).
template <class Record>
using SteamUgcPoster = void (*)(int32_t asyncId, const Record& record, bool ioFailure, const std::string& text);

template <class Record>
class CUgcResultHandler {
public:
    CUgcResultHandler(int32_t asyncId, int32_t callbackId, SteamUgcPoster<Record> post, std::string text)
        : m_id(asyncId), m_post(post), m_text(std::move(text)), m_result(callbackId)
    {
    }

    /// Binds to `call`. A call the library did not make (handle 0) is never
    /// answered: its event is posted at once as an I/O failure, so a script
    /// waiting for it does not wait for ever.
    void Bind(SteamAPICall_t call)
    {
        int32_t id = m_id;
        SteamUgcPoster<Record> post = m_post;
        std::string text = m_text;
        if (!CallResult_BindOrDelete(this, m_result, call, &CUgcResultHandler::OnResult))
            post(id, Record{}, true, text);
    }

private:
    void OnResult(Record* record, bool ioFailure)
    {
        m_post(m_id, *record, ioFailure, m_text);
        delete this;
    }

    int32_t m_id;
    SteamUgcPoster<Record> m_post;
    std::string m_text;
    CCallResult<CUgcResultHandler, Record> m_result;
};

/// Takes the next async id, binds a handler for `call` and returns the id.
template <class Record>
int32_t SteamUgc_Request(int32_t callbackId, SteamAPICall_t call, SteamUgcPoster<Record> post, std::string text = std::string())
{
    int32_t id = Async_TakeNextId();
    (new CUgcResultHandler<Record>(id, callbackId, post, std::move(text)))->Bind(call);
    return id;
}
