// The in-app purchase store: requests to the back end, answers delivered as events.
#include "store/iap/iap_store.h"

#include <json-c/json.h>
#include <strings.h>

#include <cmath>
#include <deque>
#include <utility>

#include "base/async_queue.h"
#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "core/threads.h"
#include "store/iap/iap_records.h"

namespace {

// This platform has no store: activation answers "unavailable" at once and
// every other request is left unanswered.
class NoStoreBackend final : public IStoreBackend {
public:
    // Goes through the same queue as a real answer, so the state stays 0 (activating) until the
    // next IAP_ProcessResponses reads the -1 and turns it into "unavailable".
    void Activate() override { IAP_OnStoreStatus(-1); }
    void Acquire(const std::string&, const std::string&, int32_t) override {}
    void Consume(const std::string&) override {}
    void ProductDetails(const std::string&) override {}
    void Restore() override {}
};

// These go to the game as the map's "type" and are numbered apart from IAPRequestType: a consume
// is request 2 but answer 3, and a details request is 3 but its answer 1.
enum ResponseType : int32_t { RESP_STATUS = 0, RESP_DETAILS = 1, RESP_PURCHASE = 2, RESP_CONSUME = 3, RESP_RESTORE = 4 };

// One answer as the back end gave it: the number for status and restore,
// the parsed document for the others.
struct Response {
    int32_t type = RESP_STATUS;
    int32_t value = 0;
    // One json-c reference, held by whoever has the Response. Copies of the struct share it, so it
    // must be put exactly once: after handling, or in IAP_ResetStore.
    json_object* document = nullptr;
};

NoStoreBackend s_noStore;
// Not owned and not null: IAP_SetBackend puts s_noStore in place of null, so ExecuteRequest calls
// through it untested.
IStoreBackend* s_backend = &s_noStore;
// Has no lock. The IAP_On* entry points therefore only queue their answer and leave every change
// of state to the code that handles it.
int32_t s_state = -2;
// Requests that came in while the store was activating or busy (states 0 and 2), oldest first.
// MakeAvailable takes out one per call.
std::deque<IAPRequest> s_deferred;
// Filled from any thread under the lock; emptied by the main thread.
Mutex s_responseLock("comsiapevents");
std::deque<Response> s_responses;

void Enqueue(Response response)
{
    s_responseLock.Lock();
    s_responses.push_back(response);
    s_responseLock.Unlock();
}

void EnqueueDocument(int32_t type, const char* json, const char* malformedLine)
{
    // json-c also returns a null pointer for the valid text "null", so that counts as malformed
    // too. Any other valid JSON passes, even an array or a bare number; the handlers have to cope
    // with it.
    json_object* document = json != nullptr ? json_tokener_parse(json) : nullptr;
    if (document == nullptr) {
        // The text is used as a printf-style format and must hold exactly one %s.
        OutputConsole->Output(malformedLine, json != nullptr ? json : "");
        return;
    }
    Enqueue(Response{type, 0, document});
}

void ExecuteRequest(const IAPRequest& request)
{
    // Each case sets the state before it calls the back end, so a request dispatched from inside
    // that call is deferred (0, 2) or dropped (3) instead of run nested.
    switch (request.type) {
    case IAP_REQ_ACTIVATE:
        s_state = 0;
        s_backend->Activate();
        break;
    case IAP_REQ_ACQUIRE:
        s_state = 2;
        s_backend->Acquire(request.product, request.payload, request.purchaseIndex);
        break;
    case IAP_REQ_CONSUME:
        s_state = 2;
        s_backend->Consume(request.product);
        break;
    case IAP_REQ_DETAILS:
        s_state = 2;
        s_backend->ProductDetails(request.product);
        break;
    case IAP_REQ_RESTORE:
        s_state = 3;
        s_backend->Restore();
        break;
    // An unknown type reaches no back end and gets no answer, so the store is left available
    // rather than busy.
    default: s_state = 1; break;
    }
}

// State 1, then one deferred request (if any) runs.
void MakeAvailable()
{
    s_state = 1;
    // Only one request runs, since it normally makes the store busy again; its answer then
    // releases the next. With an acquire and a consume deferred during activation, status 0 starts
    // the acquire (state 2), and the purchase answer starts the consume.
    if (s_deferred.empty())
        return;
    // Taken off the queue before it runs, so a dispatch from inside the back end call can append
    // to s_deferred without disturbing it.
    IAPRequest request = std::move(s_deferred.front());
    s_deferred.pop_front();
    OutputConsole->Output("BILLING: Executing deferred request=%d\n", static_cast<int>(request.type));
    ExecuteRequest(request);
}

// The game gets the real 0 in place of an empty string, so a missing text shows as a number.
void AddTextOrZero(int32_t map, const char* key, const std::string& text)
{
    if (text.empty())
        DsMap_AddReal(map, key, 0.0);
    else
        DsMap_AddString(map, key, text.c_str());
}

void HandleProductDetails(int32_t map, const json_object* document)
{
    IAPProduct answer;
    answer.FromJson(document);
    // Stays -1 when the answer names no product; the table is then left alone and the map holds
    // product 0 and index -1.
    int32_t index = -1;
    if (!answer.id.empty()) {
        // IAP_FindProduct takes a script value, so the id is wrapped in a temporary string that
        // must be cleared again.
        RValue id = RValue_String(answer.id.c_str());
        index = IAP_FindProduct(&id);
        RValue_Clear(&id);
        if (index < 0)
            index = IAP_AppendProduct();
        IAPProduct* product = IAP_Product(index);
        product->Copy(answer);
        // Copy leaves the mark alone, so it is set here: the store itself has now described this
        // product.
        product->verified = 1;
    }
    AddTextOrZero(map, "product", answer.id);
    DsMap_AddReal(map, "index", index);
}

void HandlePurchase(int32_t map, const json_object* document)
{
    IAPPurchase answer;
    int32_t storeIndex = answer.FromJson(document);
    // Without a product id nothing is stored, and the store's own index (or -1) is passed on as it
    // came.
    int32_t index = storeIndex;
    if (!answer.productId.empty()) {
        // The slot is chosen in steps: the one the store named, if it holds the same product
        // without regard to case; then the purchase with the same order id; then a completed
        // purchase of the product; then a new slot. The named slot's product is compared so that a
        // stale index can't overwrite another product's purchase.
        const IAPPurchase* named = IAP_Purchase(storeIndex);
        if (named != nullptr && strcasecmp(named->productId.c_str(), answer.productId.c_str()) == 0)
            index = storeIndex;
        else if ((index = IAP_FindPurchaseByOrder(answer.orderId)) < 0 &&
                 (index = IAP_FindPurchaseByProduct(answer.productId)) < 0)
            index = IAP_AddPurchase();
        *IAP_Purchase(index) = answer;
    }
    // The slot really used, which may differ from the store's. If the store names an empty slot 5,
    // nothing else matches and the new purchase lands in slot 2, the game gets 2.
    DsMap_AddReal(map, "index", index);
    DsMap_AddReal(map, "response", answer.response);
}

void HandleConsume(int32_t map, json_object* document)
{
    std::string productId, token;
    bool consumed = false;
    // The foreach macro works on objects only. Any other document skips it and is reported as
    // product 0, consumed 0.
    if (json_object_is_type(document, json_type_object)) {
        json_object_object_foreach(document, name, value)
        {
            // A member's text whatever its kind: a store may answer "consumed" as the boolean true.
            const char* text = value != nullptr ? json_object_get_string(value) : nullptr;
            if (text == nullptr)
                continue;
            if (strcasecmp(name, "productId") == 0)
                productId = text;
            else if (strcasecmp(name, "token") == 0)
                token = text;
            else if (strcasecmp(name, "consumed") == 0)
                consumed = strcasecmp(text, "true") == 0;
        }
    }
    // The token may still be empty here; IAP_InvalidatePurchases then frees nothing, but the event
    // still reports the product as consumed.
    if (!productId.empty() && consumed) {
        OutputConsole->Output("BILLING(R): Product %s has been consumed\n", productId.c_str());
        IAP_InvalidatePurchases(productId, token);
    }
    AddTextOrZero(map, "product", productId);
    DsMap_AddReal(map, "consumed", consumed ? 1.0 : 0.0);
}

// Fills the response map and moves the store state on.
void HandleResponse(int32_t map, const Response& response)
{
    DsMap_AddReal(map, "type", response.type);
    switch (response.type) {
    case RESP_STATUS:
        DsMap_AddReal(map, "status", response.value);
        // A failed activation keeps s_deferred as it is; those requests wait for a later
        // activation that succeeds.
        if (response.value != 0)
            s_state = -1;
        else
            MakeAvailable();
        break;
    case RESP_DETAILS:
        HandleProductDetails(map, response.document);
        // During activation only the status answer may open the store, so a details answer leaves
        // state 0 alone.
        if (s_state != 0)
            MakeAvailable();
        break;
    case RESP_PURCHASE:
        HandlePurchase(map, response.document);
        // Purchases can also arrive during a restore; state 3 has to last until the restore
        // result, so they don't end it.
        if (s_state != 0 && s_state != 3)
            MakeAvailable();
        break;
    case RESP_CONSUME:
        HandleConsume(map, response.document);
        MakeAvailable();
        break;
    case RESP_RESTORE:
        DsMap_AddReal(map, "result", response.value);
        MakeAvailable();
        break;
    default: break;
    }
}

std::deque<Response> TakeResponses()
{
    std::deque<Response> taken;
    s_responseLock.Lock();
    // Swapping keeps the lock short and lets the answers be handled without it, so code run by an
    // event can queue new answers without blocking on itself.
    taken.swap(s_responses);
    s_responseLock.Unlock();
    return taken;
}

}  // namespace

void IAP_SetBackend(IStoreBackend* backend) { s_backend = backend != nullptr ? backend : &s_noStore; }

int32_t IAP_StoreState() { return s_state; }

void IAP_Dispatch(const IAPRequest& request)
{
    switch (s_state) {
    case -2:
    case -1:
        if (request.type == IAP_REQ_ACTIVATE)
            ExecuteRequest(request);
        else
            OutputConsole->Output("BILLING: Request ignored; Store is not available\n");
        break;
    case 0:
    case 2:
        s_deferred.push_back(request);
        OutputConsole->Output("BILLING: Request deferred, store isn't available right now\n");
        break;
    case 1:
        if (request.type == IAP_REQ_ACTIVATE)
            OutputConsole->Output("BILLING: Activate request ignored; Store has already loaded\n");
        else
            ExecuteRequest(request);
        break;
    default: break;  // restoring: dropped
    }
}

void IAP_OnStoreStatus(int32_t status) { Enqueue(Response{RESP_STATUS, status, nullptr}); }
void IAP_OnRestore(int32_t result) { Enqueue(Response{RESP_RESTORE, result, nullptr}); }

void IAP_OnProductDetails(const char* json)
{
    EnqueueDocument(RESP_DETAILS, json, "BILLING: FATAL ERROR Product details data malformed %s\n");
}

void IAP_OnPurchase(const char* json) { EnqueueDocument(RESP_PURCHASE, json, "BILLING: FATAL ERROR Purchase data malformed %s\n"); }

void IAP_OnConsume(const char* json) { EnqueueDocument(RESP_CONSUME, json, "BILLING: FATAL ERROR Consume data malformed %s\n"); }

void IAP_ProcessResponses()
{
    // Taken once per call: an answer queued while these are handled waits for the next call, which
    // keeps the loop finite.
    std::deque<Response> responses = TakeResponses();
    while (!responses.empty()) {
        Response response = responses.front();
        responses.pop_front();
        int32_t map = DsMap_Create();
        HandleResponse(map, response);
        // Released only after HandleResponse, which reads the document while it fills the map and
        // the tables.
        if (response.document != nullptr)
            json_object_put(response.document);
        // Fired after the state has moved on, so a request made in the event is routed by the new
        // state.
        Async_FireWithMap(map, ASYNC_EVENT_IAP, g_AsyncHooks.dispatch);
    }
}

void IAP_ResetStore()
{
    // Undelivered answers still hold their documents, which are put here; no event is raised for
    // them.
    for (const Response& r : TakeResponses())
        if (r.document != nullptr)
            json_object_put(r.document);
    s_deferred.clear();
    s_state = -2;
    s_backend = &s_noStore;
    IAP_ClearRecords();
}
