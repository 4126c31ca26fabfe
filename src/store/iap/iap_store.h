// The in-app purchase store: game requests routed by the store state to the
// platform's store back end, and the back end's answers queued from any
// thread and delivered on the main thread as the purchase event.
#pragma once

#include <cstdint>
#include <string>

/// The platform's store. Answers come back through the IAP_On* entry points,
/// from any thread.
class IStoreBackend {
public:
    virtual ~IStoreBackend() = default;
    virtual void Activate() = 0;
    virtual void Acquire(const std::string& product, const std::string& payload, int32_t purchaseIndex) = 0;
    virtual void Consume(const std::string& product) = 0;
    virtual void ProductDetails(const std::string& product) = 0;
    virtual void Restore() = 0;
};

/// Installs a back end (null: this platform's, which has no store and answers
/// activation with status -1). The caller keeps ownership.
void IAP_SetBackend(IStoreBackend* backend);

/// Request kinds, as their "type".
enum IAPRequestType : int32_t { IAP_REQ_ACTIVATE = 0, IAP_REQ_ACQUIRE = 1, IAP_REQ_CONSUME = 2, IAP_REQ_DETAILS = 3, IAP_REQ_RESTORE = 4 };

struct IAPRequest {
    int32_t type = IAP_REQ_ACTIVATE;
    std::string product;
    std::string payload;
    int32_t purchaseIndex = 0;
};

/// -2 not activated, -1 unavailable, 0 activating, 1 available, 2 busy,
/// 3 restoring.
int32_t IAP_StoreState();
/// Executes, defers, ignores or drops the request by the store state.
void IAP_Dispatch(const IAPRequest& request);

// Entry points for the back end; any thread. The JSON answers are parsed
// here and queued as documents: maps are built on the main thread only.
void IAP_OnStoreStatus(int32_t status);
void IAP_OnProductDetails(const char* json);
void IAP_OnPurchase(const char* json);
void IAP_OnConsume(const char* json);
void IAP_OnRestore(int32_t result);

/// Once per frame on the main thread: interprets the queued answers and
/// raises the purchase event for each with its map as async_load.
void IAP_ProcessResponses();

/// Back to the start: state -2, queues emptied, tables cleared, this
/// platform's back end.
void IAP_ResetStore();
