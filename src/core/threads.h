// Thin wrappers over threads, recursive mutexes and thread-local slots, and
// the main-thread mark (non-zero only on the main thread).
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

/// A recursive lock: a thread that holds it may enter again and must leave
/// as often. The name is only for the reader of the code.
class Mutex {
public:
    explicit Mutex(const char* name = nullptr);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    /// Creates the lock when it does not exist yet.
    void Init(const char* name);
    /// Enters; returns true.
    bool Lock();
    void Unlock();

private:
    pthread_mutex_t* m_section = nullptr;  // from the system allocator
};

class Thread;
/// A thread's body; its result is the thread's exit code.
typedef int32_t (*TThreadFunction)(Thread* thread);

class Thread {
public:
    Thread() = default;
    /// Waits for a thread that is still running, so that it never outlives
    /// the object it reads.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Starts `function` on a new thread; false (error code kept in
    /// lastError, running cleared) when the thread cannot be created or this
    /// object's previous thread is still running.
    bool Start(TThreadFunction function, void* userData);
    /// Waits without time-out until the thread has ended; at once when none.
    void Wait();

    bool IsRunning() const { return running.load(); }
    void* GetUserData() const { return userData; }

    uint32_t lastError = 0;
    /// Set by an owner to ask the body to end; Start leaves it unchanged.
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> running{false};
    void* userData = nullptr;
    TThreadFunction startFunction = nullptr;
    /// The body's result once the thread has been waited for.
    int32_t exitCode = 0;

private:
    pthread_t m_handle{};
    bool m_hasHandle = false;
};

/// Entry of every Thread: clears the main-thread mark, runs the body, clears
/// running.
void* Thread_StartRoutine(void* thread);
void Thread_Sleep(int32_t milliseconds);

/// Number of thread-local slots.
constexpr int THREAD_TLS_SLOTS = 64;
/// A free slot index, or -1 when all are taken.
int32_t Thread_AllocTls();
/// False for a slot that is not allocated.
bool Thread_SetTls(int32_t slot, void* value);
/// This thread's value of the slot; null for an unallocated slot.
void* Thread_GetTls(int32_t slot);
void Thread_FreeTls(int32_t slot);

/// Start of the main initialisation: allocates the mark's slot and stores 1
/// in it on the calling thread.
void Thread_SetMainThreadMark();
/// The mark of the calling thread: 0 before Thread_SetMainThreadMark and on
/// every other thread.
intptr_t Thread_GetMainThreadMark();
