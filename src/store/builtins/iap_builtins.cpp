// In-app purchase built-ins: requests go through the store's state routing;
// the product and purchase tables answer the queries.
#include "store/builtins/iap_builtins.h"

#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_registry.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "store/iap/iap_records.h"
#include "store/iap/iap_store.h"

namespace {

// Names the product asked for as the script gave it: a text with the text
// placeholder (never the integer one), an index as an integer.
void ReportUnknownProduct(const RValue& product)
{
    // The kind picks both the placeholder and the conversion; they must stay matched, since %s
    // needs a text pointer and %d an integer.
    if (RValue_Kind(product) == VALUE_STRING)
        OutputConsole->Output("BILLING(R): Error, product %s does not exist\n", RValue_GetString(&product));
    else
        OutputConsole->Output("BILLING(R): Error, product %d does not exist\n", RValue_ToInt32(&product));
}

BUILTIN(F_IapActivate)
{
    BuiltinReader<1> a(argc, args);
    // With no argument, neither the product table nor the store is touched.
    if (argc == 0)
        return;
    // A text argument and a numeric list id are two ways to supply the products. Either way the
    // table is filled before the activation request goes out, so the store finds it ready.
    if (a.Kind(0) == VALUE_STRING)
        IAP_SetProductsFromMaps(a.S(0));
    else
        IAP_SetProductsFromList(a.I(0));
    IAP_Dispatch(IAPRequest{IAP_REQ_ACTIVATE, {}, {}, 0});
}

// Only reads the store's state; no request is sent.
BUILTIN(F_IapStatus) { *result = RValue_Real(IAP_StoreState()); }

BUILTIN(F_IapAcquire)
{
    BuiltinReader<2> a(argc, args);
    const char* payload = a.S(1);
    int32_t product = IAP_FindProduct(a.V(0));
    // The unknown product is caught before a purchase record is made, so a failed call leaves no
    // record behind and answers -1.
    if (product < 0) {
        ReportUnknownProduct(*a.V(0));
        *result = RValue_Real(-1);
        return;
    }
    int32_t purchase = IAP_AddPurchase();
    const std::string& id = IAP_Product(product)->id;
    // The record gets its product id before the dispatch, because the request may be answered
    // during that call.
    IAP_Purchase(purchase)->productId = id;
    // The purchase index travels in the request and is also the script's result, so both refer to
    // the same record. A missing payload is sent as empty text.
    IAP_Dispatch(IAPRequest{IAP_REQ_ACQUIRE, id, payload != nullptr ? payload : "", purchase});
    *result = RValue_Real(purchase);
}

BUILTIN(F_IapConsume)
{
    BuiltinReader<1> a(argc, args);
    int32_t product = IAP_FindProduct(a.V(0));
    // Unlike iap_acquire, this reports the unknown product on the console only and sets no result.
    if (product < 0) {
        ReportUnknownProduct(*a.V(0));
        return;
    }
    IAP_Dispatch(IAPRequest{IAP_REQ_CONSUME, IAP_Product(product)->id, {}, 0});
}

BUILTIN(F_IapIsPurchased)
{
    BuiltinReader<1> a(argc, args);
    // Only a product's text id is accepted here; an index answers 0 even when that product has
    // been bought.
    if (a.Kind(0) != VALUE_STRING) {
        *result = RValue_Real(0);
        return;
    }
    *result = RValue_Real(IAP_FindPurchaseByProduct(a.S(0)) >= 0 ? 1 : 0);
}

BUILTIN(F_IapEnumerateProducts)
{
    BuiltinReader<1> a(argc, args);
    int32_t listId = a.I(0);
    // An id that names no list ends the call quietly, and the loop below can then fetch the list
    // without checking again.
    if (DsList_Lookup(listId) == nullptr)
        return;
    for (int32_t i = 0; i < IAP_ProductCount(); ++i) {
        RValue id = RValue_String(IAP_Product(i)->id.c_str());
        DsList_Get(listId)->Add(&id);
        // Each pass makes its own string value, and clearing it here keeps them from piling up.
        RValue_Clear(&id);
    }
}

BUILTIN(F_IapRestoreAll) { IAP_Dispatch(IAPRequest{IAP_REQ_RESTORE, {}, {}, 0}); }

BUILTIN(F_IapProductDetails)
{
    BuiltinReader<2> a(argc, args);
    int32_t index = IAP_FindProduct(a.V(0));
    // An unknown product answers 0 without a console message, so a script can use this call as a
    // test.
    if (index < 0) {
        *result = RValue_Real(0);
        return;
    }
    // Asks the store only for a product not yet verified; the map is filled in either case, with
    // whatever the record holds by then.
    if (!IAP_Product(index)->verified)
        IAP_Dispatch(IAPRequest{IAP_REQ_DETAILS, IAP_Product(index)->id, {}, 0});
    // The request may have been answered already: read the record afresh.
    IAP_Product(index)->ToMap(a.I(1));
    *result = RValue_Real(1);
}

BUILTIN(F_IapPurchaseDetails)
{
    BuiltinReader<2> a(argc, args);
    // The search result is passed on unchecked, and the null test below handles a purchase that
    // was not found.
    const IAPPurchase* purchase = IAP_Purchase(IAP_FindPurchase(a.V(0)));
    if (purchase == nullptr) {
        *result = RValue_Real(0);
        return;
    }
    purchase->ToMap(a.I(1));
    *result = RValue_Real(1);
}

// Shows the same error for every retired name without reading any arguments.
BUILTIN(F_IapDeprecated) { Error_Show("IAP routine has been deprecated", true); }

// iap_status and iap_store_status are two names for one function. The last five rows keep retired
// names callable, so a script using one gets the deprecation error.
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
void IAP_Reset() { IAP_ResetStore(); }
