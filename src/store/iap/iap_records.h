// In-app purchase records: the products the game sells and the purchases the
// store reported, their conversion from the store's JSON and from and to
// ds_maps, and the lookups over the two tables.
#pragma once

#include <cstdint>
#include <string>

#include "core/rvalue.h"

struct json_object;

struct IAPProduct {
    std::string id;
    std::string title;
    std::string description;
    std::string price;
    std::string type;
    uint8_t verified = 0;

    /// String members only; names compared without regard to case.
    void FromJson(const json_object* object);
    void FromMap(int32_t map);
    void ToMap(int32_t map) const;
    /// The five texts (not the verified mark).
    void Copy(const IAPProduct& other);
};

struct IAPPurchase {
    std::string orderId;
    std::string productId;
    std::string receipt;
    std::string token;
    std::string payload;
    int32_t response = 0;
    int32_t purchaseTime = 0;
    int32_t purchaseState = -2;

    /// Fills from the store's answer; returns its "purchaseIndex" or -1.
    int32_t FromJson(const json_object* object);
    void ToMap(int32_t map) const;
};

/// 0 consumable, 2 subscription, 1 anything else (also no type).
int32_t IAP_ProductKindFromText(const char* type);

/// The tables live for the whole run; IAP_ClearRecords empties them (tests,
/// a new run).
void IAP_ClearRecords();
int32_t IAP_ProductCount();
IAPProduct* IAP_Product(int32_t index);
/// Appends an empty product; its index.
int32_t IAP_AppendProduct();
int32_t IAP_PurchaseCount();
/// The purchase in a slot, or null for an empty slot or an index outside.
IAPPurchase* IAP_Purchase(int32_t index);

/// A new purchase (state -2) in the first empty slot, else appended.
int32_t IAP_AddPurchase();
/// A real: its integer part when inside the table; a string: the first
/// product with that id. -1 otherwise.
int32_t IAP_FindProduct(const RValue* value);
/// A real: its integer value unchecked; a string: the first purchase with
/// that order id. -1 otherwise.
int32_t IAP_FindPurchase(const RValue* value);
int32_t IAP_FindPurchaseByOrder(const std::string& orderId);
/// The first completed purchase (state 0) of the product.
int32_t IAP_FindPurchaseByProduct(const std::string& productId);
/// Frees every purchase of that product with that token (both non-empty).
void IAP_InvalidatePurchases(const std::string& productId, const std::string& token);
/// Appends a product for each map index (>= 0) of the list.
void IAP_SetProductsFromList(int32_t list);
/// Decodes the JSON text and appends a product per key, filled from the map
/// the key holds.
void IAP_SetProductsFromMaps(const char* text);
