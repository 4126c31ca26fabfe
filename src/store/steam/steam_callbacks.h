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

/// A call result: bound to one call handle at a time; runs its member with
/// (record, I/O failure) when the library delivers the result of that call.
template <class Handler, class Record>
class CCallResult final : public CCallbackBase {
public:
    typedef void (Handler::*Member)(Record* record, bool ioFailure);

    CCallResult(int32_t id) { m_iCallback = id; }
    ~CCallResult() { Cancel(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;

    void Set(SteamAPICall_t call, Handler* handler, Member member)
    {
        Cancel();
        m_call = call;
        m_handler = handler;
        m_member = member;
        if (call != 0)
            Steam_Api().SteamAPI_RegisterCallResult(this, call);
    }
    void Cancel()
    {
        if (m_call != 0 && Steam_Api().SteamAPI_UnregisterCallResult != nullptr)
            Steam_Api().SteamAPI_UnregisterCallResult(this, m_call);
        m_call = 0;
    }
    bool Bound() const { return m_call != 0; }

    void Run(void* param, bool ioFailure, SteamAPICall_t call) override
    {
        if (call != m_call)
            return;
        m_call = 0;
        (m_handler->*m_member)(static_cast<Record*>(param), ioFailure);
    }
    void Run(void* param) override
    {
        SteamAPICall_t call = m_call;
        m_call = 0;
        if (call != 0)
            (m_handler->*m_member)(static_cast<Record*>(param), false);
    }
    int GetCallbackSizeBytes() override { return static_cast<int>(sizeof(Record)); }

private:
    SteamAPICall_t m_call = 0;
    Handler* m_handler = nullptr;
    Member m_member = nullptr;
};

/// Binds a self-deleting result handler to a call. A call that was not made
/// (handle 0) is never answered, so the handler goes at once: false then.
template <class Handler, class Record>
bool CallResult_BindOrDelete(Handler* handler, CCallResult<Handler, Record>& result, SteamAPICall_t call,
                             void (Handler::*member)(Record*, bool))
{
    result.Set(call, handler, member);
    if (result.Bound())
        return true;
    delete handler;
    return false;
}
