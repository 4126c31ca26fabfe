// In-app purchases against a scripted store back end: the state x request
// routing with its exact lines, deferred requests, the purchase event's maps
// per answer, record conversions, slot reuse, malformed answers and answers
// queued from another thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <json-c/json.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/async_queue.h"
#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/hook_table.h"
#include "script/builtins_test_util.h"
#include "store/builtins/iap_builtins.h"
#include "store/iap/iap_records.h"
#include "store/iap/iap_store.h"

using namespace builtin_test;

namespace {

// Records each request as a short text; answers only when the test says so.
class ScriptedStore final : public IStoreBackend {
public:
    void Activate() override { calls.push_back("activate"); }
    void Acquire(const std::string& product, const std::string& payload, int32_t index) override
    {
        calls.push_back("acquire " + product + " " + payload + " " + std::to_string(index));
    }
    void Consume(const std::string& product) override { calls.push_back("consume " + product); }
    void ProductDetails(const std::string& product) override { calls.push_back("details " + product); }
    void Restore() override { calls.push_back("restore"); }
    std::vector<std::string> calls;
};

std::vector<std::string>* s_iapEvents = nullptr;

// A map's entries sorted by key: reals as %g, texts quoted.
std::string SortedEntries(int32_t id)
{
    CDS_Map* m = DsMap_Get(id);
    if (m == nullptr)
        return "none";
    std::map<std::string, std::string> sorted;
    for (DsMapEntry* e = m->FindFirst(); e != nullptr; e = m->FindNext(&e->key)) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", e->value.val);
        sorted[RValue_GetString(&e->key)] =
            RValue_Kind(e->value) == VALUE_STRING ? "\"" + std::string(RValue_GetString(&e->value)) + "\"" : text;
    }
    std::string out;
    for (const auto& [key, value] : sorted)
        out += (out.empty() ? "" : " ") + key + "=" + value;
    return out;
}

void CaptureIapEvent(int32_t subType)
{
    if (s_iapEvents != nullptr)
        s_iapEvents->push_back(std::to_string(subType) + " " + SortedEntries(g_AsyncLoad));
}

class IapStoreTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        m_log = (std::filesystem::temp_directory_path() / ("kinet_iap_" + std::to_string(::getpid()) + ".txt")).string();
        Console_SetOutputFile(m_log.c_str());
        InitIAPFunctions();
        IAP_Reset();
        IAP_SetBackend(&m_store);
        s_iapEvents = &m_events;
        Hooks_Set(g_AsyncHooks, &AsyncHooks::dispatch, CaptureIapEvent, "world", "asynchronous events: dispatch");
        Log();
    }
    void TearDown() override
    {
        Hooks_ResetField(g_AsyncHooks, &AsyncHooks::dispatch);
        s_iapEvents = nullptr;
        IAP_Reset();
        // The product lists and event maps belong to the game: the test frees them.
        Ds_DestroyAll();
        Console_SetOutputFile(nullptr);
        std::filesystem::remove(m_log);
        BuiltinTest::TearDown();
    }
    std::string Log()
    {
        std::ifstream in(m_log, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        in.close();
        std::ofstream(m_log, std::ios::binary | std::ios::trunc).close();
        return s.str();
    }
    // Products "gold" (consumable), "sword" and "club" as a list of maps.
    static int32_t ProductList()
    {
        int32_t list = DsList_Create();
        DsList_AddMap(list, DsMap_CreateWithEntries(2, "id", 0.0, "gold", "type", 0.0, "Consumable"));
        DsList_AddMap(list, DsMap_CreateWithEntries(2, "id", 0.0, "sword", "price", 0.99, nullptr));
        DsList_AddMap(list, DsMap_CreateWithEntries(2, "id", 0.0, "club", "itemType", 0.0, "subscription"));
        return list;
    }
    void Activate()
    {
        RValue r = Call("iap_activate", {RValue_Real(ProductList())});
        RValue_Clear(&r);
    }
    // Drives the store into a state through its requests and answers.
    void Reach(int32_t state)
    {
        m_store.calls.clear();
        if (state == -2) {
            IAP_SetProductsFromList(ProductList());
            return;
        }
        Activate();
        if (state == -1)
            IAP_OnStoreStatus(-1);
        else if (state != 0)
            IAP_OnStoreStatus(0);
        IAP_ProcessResponses();
        if (state == 2)
            CallReal("iap_acquire", {Str("gold"), Str("")});
        if (state == 3)
            CallReal("iap_restore_all", {});
        ASSERT_EQ(IAP_StoreState(), state);
        m_store.calls.clear();
        m_events.clear();
        Log();
    }
    static RValue Str(const char* s) { return RValue_String(s); }

    ScriptedStore m_store;
    std::vector<std::string> m_events;
    std::string m_log;
};

struct RouteCase {
    int32_t state;
    const char* builtin;
    const char* call;   // what the back end was asked, "" for nothing
    const char* line;   // the console line
    int32_t after;      // the state afterwards
};

const char kIgnored[] = "BILLING: Request ignored; Store is not available\n";
const char kDeferred[] = "BILLING: Request deferred, store isn't available right now\n";

const RouteCase kRoutes[] = {
    {-2, "activate", "activate", "", 0},
    {-2, "acquire", "", kIgnored, -2},
    {-2, "consume", "", kIgnored, -2},
    {-2, "details", "", kIgnored, -2},
    {-2, "restore", "", kIgnored, -2},
    {-1, "activate", "activate", "", 0},
    {-1, "acquire", "", kIgnored, -1},
    {-1, "restore", "", kIgnored, -1},
    {0, "activate", "", kDeferred, 0},
    {0, "acquire", "", kDeferred, 0},
    {0, "consume", "", kDeferred, 0},
    {0, "details", "", kDeferred, 0},
    {0, "restore", "", kDeferred, 0},
    {1, "activate", "", "BILLING: Activate request ignored; Store has already loaded\n", 1},
    {1, "acquire", "acquire sword pay 0", "", 2},
    {1, "consume", "consume gold", "", 2},
    {1, "details", "details club", "", 2},
    {1, "restore", "restore", "", 3},
    {2, "acquire", "", kDeferred, 2},
    {2, "consume", "", kDeferred, 2},
    {2, "restore", "", kDeferred, 2},
    {3, "activate", "", "", 3},
    {3, "acquire", "", "", 3},
    {3, "consume", "", "", 3},
    {3, "restore", "", "", 3},
};

TEST_F(IapStoreTest, StateTimesRequestRoutesWithItsLine)
{
    for (const RouteCase& c : kRoutes) {
        SCOPED_TRACE(std::to_string(c.state) + " " + c.builtin);
        IAP_Reset();
        IAP_SetBackend(&m_store);
        Reach(c.state);
        std::string request = c.builtin;
        if (request == "activate") {
            RValue r = Call("iap_activate", {Str("{}")});
            RValue_Clear(&r);
        } else if (request == "acquire") {
            CallReal("iap_acquire", {Str("sword"), Str("pay")});
        } else if (request == "consume") {
            RValue r = Call("iap_consume", {Str("gold")});
            RValue_Clear(&r);
        } else if (request == "details") {
            int32_t map = DsMap_Create();
            CallReal("iap_product_details", {Str("club"), RValue_Real(map)});
            DsMap_Destroy(map);
        } else {
            RValue r = Call("iap_restore_all", {});
            RValue_Clear(&r);
        }
        std::string called = m_store.calls.empty() ? "" : m_store.calls.back();
        EXPECT_EQ(called, c.call);
        EXPECT_EQ(Log(), c.line);
        EXPECT_EQ(IAP_StoreState(), c.after);
    }
}

TEST_F(IapStoreTest, NoStoreActivationAnswersUnavailableOnTheNextFrame)
{
    IAP_SetBackend(nullptr);
    CallReal("iap_acquire", {Str("x"), Str("")});
    Activate();
    EXPECT_EQ(IAP_StoreState(), 0);
    EXPECT_TRUE(m_events.empty());
    IAP_ProcessResponses();
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0], "66 status=-1 type=0");
    EXPECT_EQ(IAP_StoreState(), -1);
    // A purchase made now gets an index and stays in state -2.
    Log();
    EXPECT_EQ(CallReal("iap_acquire", {Str("gold"), Str("p")}), 0);
    EXPECT_EQ(Log(), kIgnored);
    EXPECT_EQ(IAP_Purchase(0)->purchaseState, -2);
    EXPECT_EQ(IAP_Purchase(0)->productId, "gold");
}

TEST_F(IapStoreTest, DeferredRequestsRunOnePerAnswerInOrder)
{
    Reach(2);
    RValue a = Call("iap_consume", {Str("gold")});
    RValue b = Call("iap_consume", {RValue_Real(1)});
    RValue_Clear(&a);
    RValue_Clear(&b);
    EXPECT_EQ(Log(), std::string(kDeferred) + kDeferred);
    IAP_OnPurchase(R"({"productId":"gold","orderId":"o1","purchaseState":0,"purchaseIndex":0,"response":0})");
    IAP_ProcessResponses();
    EXPECT_EQ(m_store.calls, std::vector<std::string>({"consume gold"}));
    EXPECT_EQ(Log(), "BILLING: Executing deferred request=2\n");
    EXPECT_EQ(IAP_StoreState(), 2);
    IAP_OnConsume(R"({"productId":"gold","consumed":"false"})");
    IAP_ProcessResponses();
    EXPECT_EQ(m_store.calls, std::vector<std::string>({"consume gold", "consume sword"}));
    IAP_OnConsume(R"({"productId":"sword","consumed":"false"})");
    IAP_ProcessResponses();
    EXPECT_EQ(IAP_StoreState(), 1);
}

TEST_F(IapStoreTest, DeferredAcquireRunsBeforeTheStatusEventReachesTheGame)
{
    Reach(0);
    CallReal("iap_acquire", {Str("sword"), Str("")});
    IAP_OnStoreStatus(0);
    Hooks_Set(g_AsyncHooks, &AsyncHooks::dispatch,
              [](int32_t) { s_iapEvents->push_back("state " + std::to_string(IAP_StoreState())); }, "world",
              "asynchronous events: dispatch");
    IAP_ProcessResponses();
    EXPECT_EQ(m_store.calls, std::vector<std::string>({"acquire sword  0"}));
    EXPECT_EQ(m_events, std::vector<std::string>({"state 2"}));
}

TEST_F(IapStoreTest, EachAnswerGivesItsEventMap)
{
    Reach(1);
    IAP_OnProductDetails(R"({"PRODUCTID":"club","Title":"Club","price":"1,00 €","price_currency_code":"EUR","type":7})");
    IAP_OnProductDetails(R"({"title":"nameless"})");
    IAP_OnPurchase(R"({"ProductId":"sword","orderId":"o9","purchaseState":0,"purchaseTime":12.9,"purchaseIndex":5,"response":3})");
    IAP_OnPurchase(R"({"orderId":"x","purchaseIndex":7,"response":1})");
    IAP_OnConsume(R"({"productId":"sword","token":"t","consumed":"TRUE"})");
    IAP_OnConsume(R"({"consumed":"true"})");
    IAP_OnConsume(R"({"productId":"club","consumed":true})");
    IAP_OnRestore(1);
    IAP_OnStoreStatus(4);
    IAP_ProcessResponses();
    EXPECT_EQ(m_events, std::vector<std::string>({
                            "66 index=2 product=\"club\" type=1",
                            "66 index=-1 product=0 type=1",
                            "66 index=0 response=3 type=2",
                            "66 index=7 response=1 type=2",
                            "66 consumed=1 product=\"sword\" type=3",
                            "66 consumed=1 product=0 type=3",
                            "66 consumed=1 product=\"club\" type=3",
                            "66 result=1 type=4",
                            "66 status=4 type=0",
                        }));
    const IAPProduct* club = IAP_Product(2);
    EXPECT_EQ(club->title, "Club");
    EXPECT_EQ(club->price, "1,00 €");
    EXPECT_EQ(club->type, "") << "the store's record replaces the game's; a number is no type";
    EXPECT_EQ(club->verified, 1);
    const IAPPurchase* sword = IAP_Purchase(0);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->productId, "sword");
    EXPECT_EQ(sword->orderId, "o9");
    EXPECT_EQ(sword->purchaseTime, 12);
    EXPECT_EQ(IAP_StoreState(), -1);
}

// A purchase time is truncated to an int; one past the int range saturates.
TEST(IapPurchaseRecord, PurchaseTimeOutsideTheIntRangeSaturates)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"12.9", 12}, {"-12.9", -12}, {"1e300", INT32_MAX}, {"-1e300", INT32_MIN}, {"2147483648", INT32_MAX}, {"\"x\"", 0},
    };
    for (const auto& [time, expected] : cases) {
        std::string text = std::string(R"({"productId":"p","purchaseTime":)") + time + "}";
        json_object* document = json_tokener_parse(text.c_str());
        ASSERT_NE(document, nullptr) << text;
        IAPPurchase purchase;
        purchase.FromJson(document);
        json_object_put(document);
        EXPECT_EQ(purchase.purchaseTime, expected) << text;
    }
}

TEST_F(IapStoreTest, MalformedAnswersAreLoggedAndRaiseNothing)
{
    Reach(1);
    IAP_OnProductDetails("{\"productId\":");
    IAP_OnPurchase("not json");
    IAP_OnConsume(nullptr);
    IAP_ProcessResponses();
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(Log(),
              "BILLING: FATAL ERROR Product details data malformed {\"productId\":\n"
              "BILLING: FATAL ERROR Purchase data malformed not json\n"
              "BILLING: FATAL ERROR Consume data malformed \n");
    EXPECT_EQ(IAP_StoreState(), 1);
    EXPECT_TRUE(FatalErrors().empty());
}

TEST_F(IapStoreTest, ConsumedPurchasesFreeTheirSlotForTheNextPurchase)
{
    Reach(1);
    for (const char* token : {"a", "b", "c", "d"}) {
        IAP_OnPurchase((std::string(R"({"productId":"gold","purchaseState":1,"orderId":")") + token +
                        R"(","purchaseToken":")" + token + "\"}")
                           .c_str());
    }
    IAP_ProcessResponses();
    ASSERT_EQ(IAP_PurchaseCount(), 4);
    Log();
    IAP_OnConsume(R"({"productId":"gold","token":"c","consumed":"True"})");
    IAP_ProcessResponses();
    EXPECT_EQ(Log(), "BILLING(R): Product gold has been consumed\nBILLING(R): Invalidating purchase 2\n");
    EXPECT_EQ(IAP_Purchase(2), nullptr);
    int32_t map = DsMap_Create();
    EXPECT_EQ(CallReal("iap_purchase_details", {RValue_Real(2), RValue_Real(map)}), 0);
    EXPECT_EQ(CallReal("iap_acquire", {Str("sword"), Str("")}), 2);
    EXPECT_EQ(CallReal("iap_purchase_details", {RValue_Real(2), RValue_Real(map)}), 1);
    EXPECT_EQ(SortedEntries(map),
              "order=\"\" payload=\"\" product=\"sword\" receipt=\"\" response=0 status=-2 time=0 token=\"\"");
    DsMap_Destroy(map);
}

TEST_F(IapStoreTest, PurchaseDetailsChecksItsIndex)
{
    Reach(1);
    IAP_OnPurchase(R"({"productId":"gold","orderId":"G-1","purchaseState":0})");
    IAP_ProcessResponses();
    int32_t map = DsMap_Create();
    struct {
        RValue which;
        double result;
    } cases[] = {{RValue_Real(0), 1}, {RValue_Real(0.7), 1}, {RValue_Real(1), 0},     {RValue_Real(-1), 0},
                 {RValue_Real(1e12), 0}, {RValue_Real(-1e12), 0}, {Str("G-1"), 1}, {Str("g-1"), 0}};
    for (auto& c : cases) {
        EXPECT_EQ(CallReal("iap_purchase_details", {c.which, RValue_Real(map)}), c.result);
    }
    EXPECT_EQ(CallReal("iap_is_purchased", {Str("gold")}), 1);
    EXPECT_EQ(CallReal("iap_is_purchased", {Str("GOLD")}), 0);
    EXPECT_EQ(CallReal("iap_is_purchased", {}), 0);
    DsMap_Destroy(map);
}

TEST_F(IapStoreTest, ProductsFromListsAndTexts)
{
    Activate();
    RValue r = Call("iap_activate", {Str(R"({"coins":{"title":"Coins","price":2}, "gems":{"id":"jewels"}})")});
    RValue_Clear(&r);
    ASSERT_EQ(IAP_ProductCount(), 5);
    EXPECT_EQ(IAP_Product(1)->price, "0.99");
    EXPECT_EQ(IAP_Product(2)->type, "subscription");
    EXPECT_EQ(IAP_ProductKindFromText(IAP_Product(0)->type.c_str()), 0);
    EXPECT_EQ(IAP_ProductKindFromText(IAP_Product(2)->type.c_str()), 2);
    EXPECT_EQ(IAP_ProductKindFromText(""), 1);
    int32_t list = DsList_Create();
    RValue e = Call("iap_enumerate_products", {RValue_Real(list)});
    RValue_Clear(&e);
    std::vector<std::string> ids;
    for (int32_t i = 0; i < DsList_Get(list)->Count(); ++i)
        ids.push_back(RValue_GetString(DsList_Get(list)->GetItem(i)));
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 3), std::vector<std::string>({"gold", "sword", "club"}));
    std::sort(ids.begin() + 3, ids.end());
    EXPECT_EQ(ids[3], "coins");
    EXPECT_EQ(ids[4], "jewels") << "an id inside the map replaces its key";
    EXPECT_EQ(IAP_Product(IAP_ProductCount() - 1)->price.empty() ? IAP_Product(3)->price : IAP_Product(4)->price, "2.00");
    int32_t map = DsMap_Create();
    EXPECT_EQ(CallReal("iap_product_details", {RValue_Real(5), RValue_Real(map)}), 0);
    IAP_Product(0)->verified = 1;
    EXPECT_EQ(CallReal("iap_product_details", {RValue_Real(0), RValue_Real(map)}), 1);
    EXPECT_EQ(SortedEntries(map), "id=\"gold\" type=\"Consumable\" verified=1");
    DsMap_Destroy(map);
    RValue bad = Call("iap_enumerate_products", {RValue_Real(9999)});
    RValue_Clear(&bad);
}

TEST_F(IapStoreTest, AnswersFromAnotherThreadArriveWhole)
{
    Reach(1);
    constexpr int kAnswers = 200;
    std::thread store([] {
        for (int i = 0; i < kAnswers; ++i)
            IAP_OnPurchase(("{\"productId\":\"p\",\"orderId\":\"o" + std::to_string(i) + "\"}").c_str());
    });
    size_t seen = 0;
    while (seen < kAnswers) {
        IAP_ProcessResponses();
        seen = m_events.size();
        if (seen < kAnswers)
            std::this_thread::yield();
    }
    store.join();
    IAP_ProcessResponses();
    EXPECT_EQ(m_events.size(), static_cast<size_t>(kAnswers));
    EXPECT_EQ(IAP_PurchaseCount(), kAnswers);
    for (int i = 0; i < kAnswers; ++i)
        EXPECT_EQ(IAP_Purchase(i)->orderId, "o" + std::to_string(i));
}

TEST_F(IapStoreTest, DeprecatedRoutinesEndTheGame)
{
    RValue r = Call("iap_event_queue", {});
    RValue_Clear(&r);
    EXPECT_NE(TakeReport().find("IAP routine has been deprecated"), std::string::npos);
}

}  // namespace
