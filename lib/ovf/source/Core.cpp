#include "lib/ovf/source/Core.h"

#include <atomic>

#include "lib/ovf/source/ThreadRegistry.h"

namespace ovf {
namespace {

std::atomic<Core*> g_core{nullptr};

}  // namespace

Core::Core(const CoreSettings& settings)
    : m_threadRegistry(new ThreadRegistry()), m_startupValues{settings.startupValues[0], settings.startupValues[1]} {}

Core::~Core() { delete m_threadRegistry; }

Core* Core::Create(const CoreSettings& settings) {
    if (g_core.load() != nullptr) return nullptr;
    Core* core = new Core(settings);
    Core* expected = nullptr;
    if (!g_core.compare_exchange_strong(expected, core)) {
        delete core;
        return nullptr;
    }
    return core;
}

void Core::Destroy() {
    Core* core = g_core.exchange(nullptr);
    delete core;
}

Core* Core::Get() { return g_core.load(); }

}  // namespace ovf
