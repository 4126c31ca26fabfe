// Recursive pthread mutexes, pthread threads and thread_local slots.
#include "core/threads.h"

#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "core/alloc_log.h"

namespace {

// Each thread has its own zero-initialised array, so a slot reads null in a thread that has not
// set it.
thread_local void* t_slots[THREAD_TLS_SLOTS];

// Allocation takes the lock; reads only look at the flags.
std::mutex s_slotLock;
std::atomic<bool> s_slotUsed[THREAD_TLS_SLOTS];
// Stays -1 until Thread_SetMainThreadMark allocates a slot.
std::atomic<int32_t> s_mainMarkSlot{-1};

bool SlotValid(int32_t slot)
{
    return slot >= 0 && slot < THREAD_TLS_SLOTS && s_slotUsed[slot].load(std::memory_order_acquire);
}

}  // namespace

Mutex::Mutex(const char* name)
{
    Init(name);
}

Mutex::~Mutex()
{
    if (m_section != nullptr) {
        pthread_mutex_destroy(m_section);
        std::free(m_section);
    }
}

// Does nothing when the mutex already exists, so a repeated call cannot replace one that is held.
// The name is not used.
void Mutex::Init(const char*)
{
    if (m_section != nullptr)
        return;
    auto* section = static_cast<pthread_mutex_t*>(std::malloc(sizeof(pthread_mutex_t)));
    if (section == nullptr)
        return;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Recursive: the owning thread may lock again without deadlock, and must unlock as many times.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(section, &attr);
    pthread_mutexattr_destroy(&attr);
    m_section = section;
}

bool Mutex::Lock()
{
    if (m_section != nullptr)
        pthread_mutex_lock(m_section);
    return true;
}

void Mutex::Unlock()
{
    if (m_section != nullptr)
        pthread_mutex_unlock(m_section);
}

// Blocks until the thread function returns, because Thread_StartRoutine reads and writes this
// object to its end.
Thread::~Thread()
{
    Wait();
}

bool Thread::Start(TThreadFunction function, void* data)
{
    if (running.load()) {
        lastError = EBUSY;
        return false;
    }
    // A thread that has finished but was not joined still holds its handle; joining it here
    // releases it before pthread_create overwrites m_handle.
    Wait();  // reap a finished earlier thread
    startFunction = function;
    userData = data;
    // Set before the thread exists: a short function may finish and clear the flag before
    // pthread_create returns, and setting it afterwards would leave it true for good.
    running = true;
    int error = pthread_create(&m_handle, nullptr, Thread_StartRoutine, this);
    if (error != 0) {
        lastError = static_cast<uint32_t>(error);
        running = false;
        return false;
    }
    m_hasHandle = true;
    return true;
}

void Thread::Wait()
{
    if (!m_hasHandle)
        return;
    pthread_join(m_handle, nullptr);
    m_hasHandle = false;
}

void* Thread_StartRoutine(void* arg)
{
    Thread* thread = static_cast<Thread*>(arg);
    if (int32_t slot = s_mainMarkSlot.load(); slot >= 0)
        t_slots[slot] = nullptr;
    MemLog_SetMainThreadMark(false);
    // The function receives the Thread itself, and reaches the caller's data through its userData.
    int32_t result = thread->startFunction != nullptr ? thread->startFunction(thread) : 0;
    // Stored before running is cleared, so a reader that sees running turn false finds the exit
    // code in place.
    thread->exitCode = result;
    thread->running = false;
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

void Thread_Sleep(int32_t milliseconds)
{
    if (milliseconds <= 0)
        return;
    // For example, 1500 ms becomes 1 s and 500000000 ns.
    timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep writes the time left into ts, so the loop sleeps only for the
    // remainder.
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

// Claims the lowest free slot, or returns -1 when all are taken. Holding the lock over test and
// claim keeps two threads from getting the same one.
int32_t Thread_AllocTls()
{
    std::lock_guard<std::mutex> guard(s_slotLock);
    for (int32_t i = 0; i < THREAD_TLS_SLOTS; ++i)
        if (!s_slotUsed[i]) {
            s_slotUsed[i] = true;
            return i;
        }
    return -1;
}

bool Thread_SetTls(int32_t slot, void* value)
{
    if (!SlotValid(slot))
        return false;
    t_slots[slot] = value;
    return true;
}

void* Thread_GetTls(int32_t slot)
{
    return SlotValid(slot) ? t_slots[slot] : nullptr;
}

void Thread_FreeTls(int32_t slot)
{
    if (slot < 0 || slot >= THREAD_TLS_SLOTS)
        return;
    std::lock_guard<std::mutex> guard(s_slotLock);
    s_slotUsed[slot] = false;
    // Only this thread's value can be reset; a reused slot is cleared by
    // its next owner through Thread_SetTls.
    t_slots[slot] = nullptr;
}

// Marks the calling thread, so it has to run on the main thread itself. Later calls reuse the
// slot.
void Thread_SetMainThreadMark()
{
    int32_t slot = s_mainMarkSlot.load();
    if (slot < 0) {
        slot = Thread_AllocTls();
        s_mainMarkSlot = slot;
    }
    Thread_SetTls(slot, reinterpret_cast<void*>(intptr_t{1}));
    MemLog_SetMainThreadMark(true);
}

// Gives 1 on a marked thread, and 0 on others or before a mark has been set.
intptr_t Thread_GetMainThreadMark()
{
    int32_t slot = s_mainMarkSlot.load();
    return slot < 0 ? 0 : reinterpret_cast<intptr_t>(Thread_GetTls(slot));
}
