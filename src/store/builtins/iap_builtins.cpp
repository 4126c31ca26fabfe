// In-app purchase built-ins over this platform's store back end, which has no
// store: activation reports the store unavailable (-1) and every later
// request is ignored with its message.
#include "store/builtins/iap_builtins.h"

#include "core/console.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// -2 not activated, -1 unavailable, 0 activating, 1 available, 2 busy, 3 restoring.
int32_t s_storeState = -2;

void RequestIgnored() { OutputConsole->Output("BILLING: Request ignored; Store is not available\n"); }

// Activation on this platform answers at once that there is no store.
BUILTIN(F_IapActivate)
{
    if (argc == 0)
        return;
    if (s_storeState == -2 || s_storeState == -1)
        s_storeState = -1;
}

BUILTIN(F_IapStatus) { *result = RValue_Real(s_storeState); }

BUILTIN(F_IapAcquire)
{
    QVGetString(args, 1);
    const char* product = QVGetString(args, 0);
    OutputConsole->Output("BILLING(R): Error, product %s does not exist\n", product);
    *result = RValue_Real(-1);
}

BUILTIN(F_IapConsume)
{
    const char* product = RValue_Kind(args[0]) == VALUE_STRING ? QVGetString(args, 0) : nullptr;
    if (product != nullptr)
        OutputConsole->Output("BILLING(R): Error, product %s does not exist\n", product);
    else
        OutputConsole->Output("BILLING(R): Error, product %d does not exist\n", QVGetInt32(args, 0));
}

BUILTIN(F_IapIsPurchased) { *result = RValue_Real(0); }
BUILTIN(F_IapEnumerateProducts) {}
BUILTIN(F_IapRestoreAll)
{
    if (s_storeState == -2 || s_storeState == -1)
        RequestIgnored();
}
BUILTIN(F_IapProductDetails) { *result = RValue_Real(0); }
BUILTIN(F_IapPurchaseDetails) { *result = RValue_Real(0); }
BUILTIN(F_IapDeprecated) { Error_Show("IAP routine has been deprecated", true); }

const BuiltinRegistration kIap[] = {
    {"iap_activate", F_IapActivate, 1, 0},
    {"iap_status", F_IapStatus, 0, 0},
    {"iap_store_status", F_IapStatus, 0, 0},
    {"iap_acquire", F_IapAcquire, 2, 0},
    {"iap_consume", F_IapConsume, 1, 0},
    {"iap_is_purchased", F_IapIsPurchased, 1, 0},
    {"iap_enumerate_products", F_IapEnumerateProducts, 1, 0},
    {"iap_restore_all", F_IapRestoreAll, 0, 0},
    {"iap_product_details", F_IapProductDetails, 2, 0},
    {"iap_purchase_details", F_IapPurchaseDetails, 2, 0},
    {"iap_event_queue", F_IapDeprecated, 0, 0},
    {"iap_product_status", F_IapDeprecated, 1, 0},
    {"iap_is_downloaded", F_IapDeprecated, 1, 0},
    {"iap_product_files", F_IapDeprecated, 2, 0},
    {"iap_files_purchased", F_IapDeprecated, 0, 0},
};

}  // namespace

void InitIAPFunctions() { Function_AddTable(kIap); }
void IAP_Reset() { s_storeState = -2; }
