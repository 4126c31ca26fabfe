// In-app purchase products and purchases: JSON and ds_map conversions and lookups.
#include "store/iap/iap_records.h"

#include <json-c/json.h>
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/json/json_convert.h"
#include "script/vm_ops_common.h"

namespace {

// Keeps the in-app purchase products and purchases in two lists and moves their fields between
// JSON, ds_maps and records. Callers name a record by its index, which the add functions return
// and the find functions look up, with -1 for no match. Products are only appended, while an
// invalidated purchase empties its slot in place, so the other indexes hold until
// IAP_ClearRecords. The readers overwrite just the fields they find, so data from several sources
// can be merged into one record.
std::vector<std::unique_ptr<IAPProduct>> s_products;
// An invalidated purchase leaves a null slot that the next purchase reuses.
std::vector<std::unique_ptr<IAPPurchase>> s_purchases;

// Ignores letter case, so "ProductID" matches "productId". Neither argument may be null.
bool SameName(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The value stored under a string key, or null.
const RValue* MapValue(int32_t map, const char* key)
{
    // The returned pointer refers to the entry inside the map, so use it before the map is changed
    // or destroyed. Only the temporary key is released here.
    CDS_Map* m = DsMap_Get(map);
    if (m == nullptr)
        return nullptr;
    RValue k = RValue_String(key);
    DsMapEntry* entry = m->Find(&k);
    RValue_Clear(&k);
    return entry != nullptr ? &entry->value : nullptr;
}

// Copies a string value under the key into `out`; other kinds leave it.
bool MapText(int32_t map, const char* key, std::string* out)
{
    const RValue* v = MapValue(map, key);
    if (v == nullptr || RValue_Kind(*v) != VALUE_STRING)
        return false;
    // An empty string still counts as found: it overwrites the field and returns true, which stops
    // FromMap from trying its second type key.
    const char* text = RValue_GetString(v);
    *out = text != nullptr ? text : "";
    return true;
}

// An empty field leaves its key out of the map, so scripts see it as missing rather than as "".
void AddTextIfSet(int32_t map, const char* key, const std::string& text)
{
    if (!text.empty())
        DsMap_AddString(map, key, text.c_str());
}

// The text of a JSON string member, or null for other kinds.
const char* JsonText(json_object* value)
{
    // The text belongs to the JSON value, so callers copy it into their own strings while the
    // object is alive.
    return json_object_is_type(value, json_type_string) ? json_object_get_string(value) : nullptr;
}

}  // namespace

void IAPProduct::FromJson(const json_object* object)
{
    if (!json_object_is_type(object, json_type_object))
        return;
    json_object_object_foreach(const_cast<json_object*>(object), name, value)
    {
        const char* text = JsonText(value);
        // Members that are not strings are skipped, so a numeric price leaves the field unchanged
        // here, while FromMap does accept one.
        if (text == nullptr)
            continue;
        if (SameName(name, "productId"))
            id = text;
        else if (SameName(name, "title"))
            title = text;
        else if (SameName(name, "price"))
            price = text;
        else if (SameName(name, "description"))
            description = text;
        else if (SameName(name, "type"))
            type = text;
    }
}

void IAPProduct::FromMap(int32_t map)
{
    MapText(map, "id", &id);
    MapText(map, "title", &title);
    MapText(map, "description", &description);
    if (const RValue* p = MapValue(map, "price")) {
        if (RValue_Kind(*p) == VALUE_STRING) {
            MapText(map, "price", &price);
        } else if (RValue_Kind(*p) == VALUE_REAL) {
            char text[64];
            // A numeric price becomes text with two decimals and no currency: 5 gives "5.00" and
            // 4.999 gives "5.00".
            std::snprintf(text, sizeof text, "%.2f", p->val);
            price = text;
        }
    }
    // "type" wins over "itemType", which is read only when the first is absent or not a string.
    if (!MapText(map, "type", &type))
        MapText(map, "itemType", &type);
}

void IAPProduct::ToMap(int32_t map) const
{
    // Old entries go first, so an optional field that is now empty cannot leave a stale value
    // behind.
    if (!DsMap_Clear(map))
        return;
    DsMap_AddString(map, "id", id.c_str());
    AddTextIfSet(map, "title", title);
    AddTextIfSet(map, "description", description);
    AddTextIfSet(map, "price", price);
    AddTextIfSet(map, "type", type);
    DsMap_AddReal(map, "verified", verified ? 1.0 : 0.0);
}

// The verified flag is not copied; the target keeps its own.
void IAPProduct::Copy(const IAPProduct& other)
{
    id = other.id;
    title = other.title;
    description = other.description;
    price = other.price;
    type = other.type;
}

int32_t IAPPurchase::FromJson(const json_object* object)
{
    // The result is the "purchaseIndex" member, or -1 without one; it is handed to the caller and
    // not stored in the record.
    int32_t index = -1;
    if (!json_object_is_type(object, json_type_object))
        return index;
    json_object_object_foreach(const_cast<json_object*>(object), name, value)
    {
        // Text members need a real JSON string, but the numeric ones go through json-c's
        // conversion, so "purchaseState": "2" also reads as 2.
        const char* text = JsonText(value);
        if (SameName(name, "orderId") && text != nullptr)
            orderId = text;
        else if (SameName(name, "productId") && text != nullptr)
            productId = text;
        else if (SameName(name, "purchaseToken") && text != nullptr)
            token = text;
        else if (SameName(name, "developerPayload") && text != nullptr)
            payload = text;
        else if (SameName(name, "receipt") && text != nullptr)
            receipt = text;
        else if (SameName(name, "purchaseState"))
            purchaseState = json_object_get_int(value);
        else if (SameName(name, "purchaseTime"))
            // A time past the int range saturates (the store's text is outside input).
            purchaseTime = VM_TruncToInt32(json_object_get_double(value));
        else if (SameName(name, "response"))
            response = json_object_get_int(value);
        else if (SameName(name, "purchaseIndex"))
            index = json_object_get_int(value);
    }
    return index;
}

void IAPPurchase::ToMap(int32_t map) const
{
    if (!DsMap_Clear(map))
        return;
    // Unlike a product, a purchase writes its text keys even when empty, so scripts can read them
    // without checking that they exist.
    DsMap_AddString(map, "product", productId.c_str());
    DsMap_AddString(map, "order", orderId.c_str());
    DsMap_AddString(map, "receipt", receipt.c_str());
    DsMap_AddString(map, "payload", payload.c_str());
    DsMap_AddString(map, "token", token.c_str());
    DsMap_AddReal(map, "status", purchaseState);
    DsMap_AddReal(map, "time", purchaseTime);
    DsMap_AddReal(map, "response", response);
}

int32_t IAP_ProductKindFromText(const char* type)
{
    // Missing, empty and unknown types fall back to kind 1: "Consumable" gives 0, "subscription" 2
    // and "coins" 1.
    if (type == nullptr || *type == '\0')
        return 1;
    if (SameName(type, "subscription"))
        return 2;
    if (SameName(type, "consumable"))
        return 0;
    return 1;
}

void IAP_ClearRecords()
{
    // Frees the records, so pointers from IAP_Product and IAP_Purchase become invalid and indexes
    // start again at 0.
    s_products.clear();
    s_purchases.clear();
}

int32_t IAP_ProductCount() { return static_cast<int32_t>(s_products.size()); }

IAPProduct* IAP_Product(int32_t index)
{
    // The list keeps ownership. Each record has its own allocation, so the pointer survives later
    // appends.
    return index >= 0 && index < IAP_ProductCount() ? s_products[static_cast<size_t>(index)].get() : nullptr;
}

int32_t IAP_AppendProduct()
{
    s_products.push_back(std::make_unique<IAPProduct>());
    return IAP_ProductCount() - 1;
}

// Counts emptied slots too, so it bounds the indexes rather than telling how many purchases are
// live.
int32_t IAP_PurchaseCount() { return static_cast<int32_t>(s_purchases.size()); }

IAPPurchase* IAP_Purchase(int32_t index)
{
    // Null means either an index out of range or an invalidated purchase, so check it even for
    // indexes below the count.
    return index >= 0 && index < IAP_PurchaseCount() ? s_purchases[static_cast<size_t>(index)].get() : nullptr;
}

int32_t IAP_AddPurchase()
{
    // Takes the lowest empty slot: with 0, 1 and 2 in use and 1 invalidated, the next purchase
    // gets 1. An old index may thus come to name a different purchase.
    for (size_t i = 0; i < s_purchases.size(); ++i) {
        if (s_purchases[i] == nullptr) {
            s_purchases[i] = std::make_unique<IAPPurchase>();
            return static_cast<int32_t>(i);
        }
    }
    s_purchases.push_back(std::make_unique<IAPPurchase>());
    return IAP_PurchaseCount() - 1;
}

int32_t IAP_FindProduct(const RValue* value)
{
    // A string is compared with the product ids exactly, including case; a number is taken as an
    // index.
    if (RValue_Kind(*value) == VALUE_STRING) {
        const char* text = RValue_GetString(value);
        for (int32_t i = 0; text != nullptr && i < IAP_ProductCount(); ++i)
            if (s_products[static_cast<size_t>(i)]->id == text)
                return i;
        return -1;
    }
    if (RValue_Kind(*value) != VALUE_REAL)
        return -1;
    // With three products, 2.9 gives 2, -0.5 truncates to 0, and 3 or NaN gives -1.
    double index = std::trunc(value->val);
    return index >= 0 && index < IAP_ProductCount() ? static_cast<int32_t>(index) : -1;
}

int32_t IAP_FindPurchaseByOrder(const std::string& orderId)
{
    for (int32_t i = 0; i < IAP_PurchaseCount(); ++i) {
        const IAPPurchase* p = s_purchases[static_cast<size_t>(i)].get();
        if (p != nullptr && p->orderId == orderId)
            return i;
    }
    return -1;
}

int32_t IAP_FindPurchase(const RValue* value)
{
    if (RValue_Kind(*value) == VALUE_STRING) {
        const char* text = RValue_GetString(value);
        // A string names an order here, not a product; IAP_FindPurchaseByProduct handles those.
        return text != nullptr ? IAP_FindPurchaseByOrder(text) : -1;
    }
    if (RValue_Kind(*value) != VALUE_REAL)
        return -1;
    // The caller checks the range; keep a value far outside it out of int.
    double index = std::trunc(value->val);
    // The index may lie past the end or name an emptied slot; IAP_Purchase returns null for both.
    return index >= 0 && index < 2147483647.0 ? static_cast<int32_t>(index) : -1;
}

int32_t IAP_FindPurchaseByProduct(const std::string& productId)
{
    for (int32_t i = 0; i < IAP_PurchaseCount(); ++i) {
        const IAPPurchase* p = s_purchases[static_cast<size_t>(i)].get();
        // Only a purchase in state 0 matches, and the lowest index wins if several do.
        if (p != nullptr && p->purchaseState == 0 && p->productId == productId)
            return i;
    }
    return -1;
}

void IAP_InvalidatePurchases(const std::string& productId, const std::string& token)
{
    // Without this check, empty text would match records whose product or token was never filled
    // in.
    if (productId.empty() || token.empty())
        return;
    for (size_t i = 0; i < s_purchases.size(); ++i) {
        const IAPPurchase* p = s_purchases[i].get();
        if (p == nullptr || p->productId != productId || p->token != token)
            continue;
        OutputConsole->Output("BILLING(R): Invalidating purchase %d\n", static_cast<int>(i));
        // Emptying the slot instead of erasing it keeps later indexes in place. The loop goes on,
        // so further purchases with the same product and token are dropped too.
        s_purchases[i].reset();
    }
}

void IAP_SetProductsFromList(int32_t list)
{
    CDS_List* l = DsList_Get(list);
    if (l == nullptr)
        return;
    // Products are added to those already present; nothing is cleared or checked for duplicates.
    for (int32_t i = 0; i < l->Count(); ++i) {
        const RValue* item = l->GetItem(i);
        if (item == nullptr || RValue_Kind(*item) == VALUE_STRING)
            continue;
        int32_t map = RValue_ToInt32(item);
        if (map < 0)
            continue;
        // The append completes before the list is indexed. A number that names no map still leaves
        // a product with its default fields.
        s_products[static_cast<size_t>(IAP_AppendProduct())]->FromMap(map);
    }
}

void IAP_SetProductsFromMaps(const char* text)
{
    int32_t decoded = Json_DecodeText(text);
    CDS_Map* map = DsMap_Get(decoded);
    if (map == nullptr)
        return;
    // Each step looks up the successor of the current key, so the map must not change during the
    // loop.
    for (DsMapEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->key)) {
        IAPProduct& product = *s_products[static_cast<size_t>(IAP_AppendProduct())];
        const char* key = RValue_GetString(&e->key);
        // The outer key is the default id: {"gem":{"title":"Gems"}} gives id "gem", unless the
        // nested object has a string "id" of its own, which replaces it.
        product.id = key != nullptr ? key : "";
        // Only a nested object describes the product: a number, text or
        // array there names no map of the text, and read as an index it
        // would fill the product from an unrelated map of the game.
        if ((e->value.kind & KIND_MARK_DS_MAP) != 0)
            product.FromMap(RValue_ToInt32(&e->value));
    }
    // The products hold copies of their text, so the decoded map can go once the loop is done.
    DsMap_Destroy(decoded);
}
