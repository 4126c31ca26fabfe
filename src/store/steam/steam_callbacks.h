// A callback object handed to the client library: registered on creation,
// unregistered on destruction when the library marked it registered, and
// run by the library inside SteamAPI_RunCallbacks with the result record.
#pragma once

#include "store/steam/steam_api_table.h"

template <class Handler, int RecordSize>
class CCallback final : public CCallbackBase {
public:
    typedef void (Handler::*Member)(void* record);

    CCallback(Handler* handler, Member member, int32_t id) : m_handler(handler), m_member(member)
    {
        m_iCallback = id;
        Steam_Api().SteamAPI_RegisterCallback(this, id);
    }
    ~CCallback()
    {
        if ((m_nCallbackFlags & 1) != 0 && Steam_Api().SteamAPI_UnregisterCallback != nullptr)
            Steam_Api().SteamAPI_UnregisterCallback(this);
    }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    void Run(void* param, bool, SteamAPICall_t) override { (m_handler->*m_member)(param); }
    void Run(void* param) override { (m_handler->*m_member)(param); }
    int GetCallbackSizeBytes() override { return RecordSize; }

private:
    Handler* m_handler;
    Member m_member;
};
