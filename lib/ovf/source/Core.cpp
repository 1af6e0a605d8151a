#include "lib/ovf/source/Core.h"

#include <atomic>

#include "lib/ovf/source/FileSystem.h"
#include "lib/ovf/source/InputDevice.h"
#include "lib/ovf/source/LogFile.h"
#include "lib/ovf/source/ReadASyncThread.h"
#include "lib/ovf/source/ThreadRegistry.h"

namespace ovf {
namespace {

std::atomic<Core*> g_core{nullptr};

}  // namespace

Core::Core(const CoreSettings& settings)
    : m_threadRegistry(new ThreadRegistry()),
      m_fileSystem(new FileSystem()),
      m_logFile(new LogFile()),
      m_inputManager(new InputManager()),
      m_profiler(nullptr),
      m_startupValues{settings.startupValues[0], settings.startupValues[1]} {
    m_fileSystem->SetLowerCase(settings.lowerCase);
    for (int i = 0; i < FileSystem::kBaseFolderCount; ++i)
        m_fileSystem->SetBaseFolder(i, settings.baseFolders[i]);
    m_inputManager->CreateDevices();
}

Core::~Core() {
    delete m_inputManager;
    delete m_logFile;
    delete m_fileSystem;
    delete m_threadRegistry;
}

Core* Core::Create(const CoreSettings& settings) {
    if (g_core.load() != nullptr) return nullptr;
    Core* core = new Core(settings);
    Core* expected = nullptr;
    if (!g_core.compare_exchange_strong(expected, core)) {
        delete core;
        return nullptr;
    }
    // The log file resolves its name through the published core.
    if (!settings.logFileName.empty()) core->m_logFile->Open(settings.logFileName.c_str());
    return core;
}

void Core::Destroy() {
    Core* core = g_core.load();
    if (core == nullptr) return;
    ReadASyncThread::Get().Shutdown();
    core->m_logFile->Close();
    g_core.store(nullptr);
    delete core;
}

Core* Core::Get() {
    return g_core.load();
}

}  // namespace ovf
