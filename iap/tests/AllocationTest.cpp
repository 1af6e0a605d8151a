// Every allocation of a command's life goes through the web tools' hooks,
// and all of it is freed.

#include <gtest/gtest.h>

#include <cstdlib>

#include "iap/Controller.h"
#include "iap/StoreItem.h"
#include "iap/tests/TestSupport.h"
#include "webtools/Memory.h"

namespace {

int g_allocations = 0;
int g_frees = 0;
int g_wrongHints = 0;

void* CountingAlloc(std::size_t size, int hint, const char*, const char*) {
    ++g_allocations;
    if (hint != iap::kMemoryHint) ++g_wrongHints;
    return std::malloc(size);
}

void CountingFree(void* block) {
    ++g_frees;
    std::free(block);
}

// The counting hooks while it lives (the C heap underneath, as without them).
class CountedHooks {
public:
    CountedHooks() {
        g_allocations = g_frees = g_wrongHints = 0;
        ovwebtools::SetAllocHooks(&CountingAlloc, &CountingFree);
    }
    ~CountedHooks() { ovwebtools::SetAllocHooks(nullptr, nullptr); }
};

constexpr const char* kRules = R"({"name":"store","rules":[
    {"name":"buy","actions":[{"service":"device","request":"buy"},{"service":"partner","request":"check"}]}]})";

TEST(Allocation, ACommandsLifeAllocatesThroughTheHooksAndFreesAll) {
    CountedHooks hooks;
    {
        iap::Controller controller;
        ASSERT_EQ(controller.RegisterServiceFactory<iap_test::FakeStore>("device"), iap::kOk);
        ASSERT_EQ(controller.RegisterServiceFactory<iap_test::FakePartner>("partner"), iap::kOk);
        ASSERT_EQ(controller.AddRuleSet(iap_test::ReadRuleSet(kRules)), iap::kOk);
        controller.Initialize("{}");
        const int setup = g_allocations;
        EXPECT_GE(setup, 4) << "two factories and two services at least";

        std::uint32_t id = 0;
        ASSERT_EQ(controller.ExecuteCommand("store", "buy", "{}", id), iap::kOk);
        const int started = g_allocations;
        EXPECT_GT(started, setup) << "the running command";
        for (int i = 0; i < 3; ++i) controller.Update();
        EXPECT_GT(g_allocations, started) << "events of the answers and the result";
        iap::EventHandle result;
        ASSERT_EQ(controller.PopEvent(result), iap::kOk);
        EXPECT_EQ(controller.GetRunningCount(), 0u);
        result.Reset();
    }
    EXPECT_EQ(g_frees, g_allocations) << "every block of the controller's life freed";
    EXPECT_EQ(g_wrongHints, 0);
}

TEST(Allocation, RecordsAndListsLiveOnTheHooks) {
    CountedHooks hooks;
    {
        iap::StoreItemCRMArray* list = new iap::StoreItemCRMArray();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(g_allocations, 1);
        ASSERT_EQ(list->parse(
                      R"({"items":[{"item":"gems","name":"G","description":"d","quantity":1,"entry_id":"e",)"
                      R"("billing_methods":[{"type":"ios","name":"a","currency":"USD","currency_symbol":"$",)"
                      R"("price":1,"display_price":"$1"}]}]})"),
                  iap::kOk);
        EXPECT_GE(g_allocations, 3) << "the item storage and its billing methods";
        delete list;
    }
    EXPECT_EQ(g_frees, g_allocations);
}

// Hooks without memory: objects are not made, and callers answer 0x80000005.
void* NoMemory(std::size_t, int, const char*, const char*) {
    return nullptr;
}

TEST(Allocation, NoMemoryMeansNoObject) {
    ovwebtools::SetAllocHooks(&NoMemory, &CountingFree);
    iap::Event* event = iap::Event::Create("result");
    iap::Controller controller;
    const iap::Code code = controller.RegisterServiceFactory<iap_test::FakeStore>("device");
    ovwebtools::SetAllocHooks(nullptr, nullptr);
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(code, iap::kNoMemory);
}

}  // namespace
