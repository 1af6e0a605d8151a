// Commands per second through the controller: a two-action rule on two
// services that answer each request on their next update, as the store runs
// them (execute, update until the result is queued, pop it). Also the heap a
// running command takes, counted through the allocation hooks with 1,000
// commands in flight. The services do no work of their own, so the figures
// are the controller's cost.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

#include "iap/Controller.h"
#include "iap/Result.h"
#include "webtools/Memory.h"

namespace {

// Answers every request with success on its next update, handing the data on.
class EchoService : public iap::Service {
public:
    iap::Code Initialize(const char*, const char*) override { return iap::kOk; }
    iap::Code Shutdown() override { return iap::kOk; }
    bool IsInitialized() const override { return true; }
    iap::Code UpdateSettings(const ovwebtools::CustomAttribute&) override { return iap::kOk; }
    iap::Code RunRequest(const char*, const char* data, std::uint32_t requester, std::uint32_t& id) override {
        id = ++m_lastId;
        auto* event = static_cast<iap::ResultEvent*>(iap::Event::Create(iap::ResultEvent::kType));
        if (event == nullptr) return iap::kNoMemory;
        event->m_requestId = id;
        event->m_requesterId = requester;
        event->m_result = m_ok;
        event->m_data = data;
        m_pending.emplace_back(event);
        return iap::kOk;
    }
    iap::Code CancelRequest(std::uint32_t) override { return iap::kOk; }
    bool IsRequestSupported(const char*) const override { return true; }
    bool HasRequest(std::uint32_t) const override { return false; }
    void Update() override {
        while (!m_pending.empty()) {
            m_events.push_back(std::move(m_pending.front()));
            m_pending.pop_front();
        }
    }
    bool HasEvent() const override { return !m_events.empty(); }
    iap::Code PopEvent(iap::EventHandle& out) override {
        if (m_events.empty()) return iap::kWrongState;
        out.Swap(m_events.front());
        m_events.pop_front();
        return iap::kOk;
    }

private:
    std::uint32_t m_lastId = 0;
    std::string m_ok = iap::Result(0, nullptr).ToText();
    std::deque<iap::EventHandle> m_pending;
    std::deque<iap::EventHandle> m_events;
};

class Device : public EchoService {};
class Partner : public EchoService {};

constexpr const char* kRules = R"({"name":"store","rules":[
    {"name":"buy","actions":[{"service":"device","request":"buy"},{"service":"partner","request":"check"}]}]})";
constexpr const char* kData =
    R"({"entry_id":"gems_120","billing_type":"ios","billing_name":"apple","quantity":120})";

void Setup(iap::Controller& controller) {
    controller.RegisterServiceFactory<Device>("device");
    controller.RegisterServiceFactory<Partner>("partner");
    iap::RuleSet rules;
    rules.read(ovwebtools::JsonReader(kRules));
    controller.AddRuleSet(rules);
    controller.Initialize("{}");
}

// One command at a time, from execution to its popped result.
void CommandsOneByOne(benchmark::State& state) {
    iap::Controller controller;
    Setup(controller);
    std::uint32_t id = 0;
    for (auto _ : state) {
        if (controller.ExecuteCommand("store", "buy", kData, id) != iap::kOk) {
            state.SkipWithError("the command did not start");
            break;
        }
        while (!controller.HasEvents()) controller.Update();
        iap::EventHandle result;
        controller.PopEvent(result);
        benchmark::DoNotOptimize(result.Get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CommandsOneByOne);

// 64 commands in flight per batch, as a busy store would hold them.
void CommandsInBatches(benchmark::State& state) {
    constexpr int kBatch = 64;
    iap::Controller controller;
    Setup(controller);
    std::uint32_t id = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) controller.ExecuteCommand("store", "buy", kData, id);
        int taken = 0;
        while (taken < kBatch) {
            controller.Update();
            iap::EventHandle result;
            while (controller.HasEvents() && controller.PopEvent(result) == iap::kOk) ++taken;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(CommandsInBatches);

std::int64_t g_live = 0;

void* CountingAlloc(std::size_t size, int, const char*, const char*) {
    void* block = std::malloc(size);
    if (block != nullptr) g_live += static_cast<std::int64_t>(malloc_usable_size(block));
    return block;
}

void CountingFree(void* block) {
    g_live -= static_cast<std::int64_t>(malloc_usable_size(block));
    std::free(block);
}

// The hooks' bytes per running command (its list entry, rule copy and
// request events), and the whole C heap's as mallinfo2 sees it (the hooks'
// blocks and the texts).
void MemoryPerRunningCommand(benchmark::State& state) {
    constexpr int kCommands = 1000;
    for (auto _ : state) {
        ovwebtools::SetAllocHooks(&CountingAlloc, &CountingFree);
        {
            iap::Controller controller;
            Setup(controller);
            g_live = 0;
            const std::size_t heapBefore = mallinfo2().uordblks;
            std::uint32_t id = 0;
            for (int i = 0; i < kCommands; ++i) controller.ExecuteCommand("store", "buy", kData, id);
            state.counters["hook_bytes_per_command"] = static_cast<double>(g_live) / kCommands;
            state.counters["heap_bytes_per_command"] =
                static_cast<double>(mallinfo2().uordblks - heapBefore) / kCommands;
        }
        ovwebtools::SetAllocHooks(nullptr, nullptr);
    }
}
BENCHMARK(MemoryPerRunningCommand)->Iterations(1);

}  // namespace
