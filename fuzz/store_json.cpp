// Fuzz target of the store's answers, JSON texts from the platform's store:
// the first byte picks the answer (product details, purchase, consume) or
// the product list a game hands to iap_activate as map text; the rest is
// the text. Answers are queued as the platform's thread queues them and
// handled as the main thread handles them (records updated, the event's
// map filled), twice, so a second answer meets the records of the first.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ds/ds_registry.h"
#include "store/iap/iap_records.h"
#include "store/iap/iap_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (int pass = 0; pass < 2; ++pass) {
        switch (data[0] % 4) {
        case 0: IAP_OnProductDetails(text.c_str()); break;
        case 1: IAP_OnPurchase(text.c_str()); break;
        case 2: IAP_OnConsume(text.c_str()); break;
        default: IAP_SetProductsFromMaps(text.c_str()); break;
        }
        IAP_ProcessResponses();
    }
    IAP_ResetStore();
    Ds_DestroyAll();
    return 0;
}
