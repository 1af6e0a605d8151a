/*
 * Keeps the process-wide state behind the engine's system object and passes engine requests on to
 * the registered shell and driver factory. Registration comes first: Create uses the application,
 * driver name, ES2 flag and factory as they stand when it is called, builds the one SystemImpl,
 * tries to make the driver and runs the application's Init. Without a shell, requests to it end in
 * null, false, an empty base folder or no action. The log functions at the end stand apart from
 * that state and share only an atomic threshold.
 */
#include "master_libs/Kesto/System.h"

#include <sys/time.h>

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/DataFolder.h"
#include "master_libs/Kesto/ShellHooks.h"
#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/thread/WorkerThread.h"

namespace kesto {

namespace {

// Only impl is owned, and ResetForTests deletes it. The application, shell and factory are
// borrowed, so they must stay alive for as long as they are registered.
struct SystemState {
    String appName;
    String driverName;
    Application* app = nullptr;
    SystemImpl* impl = nullptr;
    ShellHooks* shell = nullptr;
    DriverFactory* driverFactory = nullptr;
    bool es2 = false;
    std::int64_t (*timeSource)() = nullptr;
    std::string dataFolder;
};

SystemState& State() {
    static SystemState* state = new SystemState();  // lives for the whole process
    return *state;
}

std::int64_t WallClockMillis() {
    timeval tv;
    if (gettimeofday(&tv, nullptr) != 0) return 0;
    // Widened to 64 bits before the multiplication, so the product does not depend on the width of
    // tv_sec. 5 s and 250999 us give 5250.
    return static_cast<std::int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

// Joins without adding a separator, so base must already end in one: "/data/" and "Saves" give
// "/data/saves". Only the name is lowered; base keeps its case. A null name gives base alone.
std::string FolderWith(const std::string& base, const char* name) {
    std::string path = base;
    if (name != nullptr) {
        for (const char* p = name; *p != 0; ++p) {
            // tolower is undefined for negative values other than EOF, hence the cast through
            // unsigned char for bytes above 127.
            path.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
        }
    }
    return path;
}

}  // namespace

// --- SystemImpl -------------------------------------------------------------

std::int64_t SystemImpl::CurrentTimeMillis() {
    std::int64_t (*source)() = State().timeSource;
    return source != nullptr ? source() : WallClockMillis();
}

void SystemImpl::SetTimeSource(std::int64_t (*source)()) {
    State().timeSource = source;
}

void* SystemImpl::GetTempBuffer(int index, std::size_t size) {
    if (index < 0 || index >= kTempBufferCount) return nullptr;
    // Growing frees the old block before allocating, so pointers from earlier calls with this
    // index become invalid. A request that fits returns the same block again, and a request for 0
    // bytes on an empty buffer returns null.
    if (m_tempCapacities[index] < size) {
        Free(m_tempBuffers[index]);
        m_tempBuffers[index] = nullptr;
        m_tempCapacities[index] = 0;
        // A size this close to the limit cannot be rounded up.
        if (size > SIZE_MAX - 8) return nullptr;
        // The result is strictly above the request: 100 gives 104, and 96 also gives 104.
        const std::size_t capacity = (size / 8) * 8 + 8;
        m_tempBuffers[index] = Malloc(capacity);
        // A failed allocation keeps no capacity, so a later smaller request allocates again.
        if (m_tempBuffers[index] != nullptr) m_tempCapacities[index] = capacity;
    }
    return m_tempBuffers[index];
}

std::size_t SystemImpl::GetTempBufferCapacity(int index) const {
    return index >= 0 && index < kTempBufferCount ? m_tempCapacities[index] : 0;
}

void SystemImpl::ReleaseTempBuffers() {
    for (int i = 0; i < kTempBufferCount; ++i) {
        Free(m_tempBuffers[i]);
        m_tempBuffers[i] = nullptr;
        // Capacity must drop to 0 together with the pointer, or the next GetTempBuffer would take
        // the freed buffer for large enough and return null.
        m_tempCapacities[i] = 0;
    }
    DriverFactory* factory = State().driverFactory;
    if (m_driver != nullptr && factory != nullptr) factory->ReleaseFrameResources(m_driver);
}

bool SystemImpl::CreateDriver(const String& name, int /*unused*/) {
    SystemState& s = State();
    // Nothing is created until SetES2(true) and SetDriverFactory have been called. With no shell
    // registered, the factory is given a 0 by 0 framebuffer.
    if (!s.es2 || s.driverFactory == nullptr) return false;
    int width = 0, height = 0;
    if (s.shell != nullptr) s.shell->GetFramebufferSize(width, height);
    m_driver = s.driverFactory->CreateDriver(name, width, height);
    if (m_driver == nullptr) return false;
    s.driverFactory->InitDriver(m_driver, width, height);
    return true;
}

void SystemImpl::Present() {
    if (ShellHooks* shell = State().shell) shell->PresentFrame();
}

void* SystemImpl::GetLoaderContext() {
    ShellHooks* shell = State().shell;
    return shell != nullptr ? shell->GetLoaderContext() : nullptr;
}

bool SystemImpl::MakeContextCurrent(void* context) {
    ShellHooks* shell = State().shell;
    return shell != nullptr && shell->MakeContextCurrent(context);
}

void SystemImpl::Print(const char* text) {
    LogLine(LogLevel::kInfo, text);
}

SystemImpl::~SystemImpl() {
    // The worker thread instance is released first, while the driver and the scratch buffers still
    // exist. The driver can only be destroyed through the factory, which must therefore still be
    // registered at this point.
    thread::WorkerThread::FreeInstance();
    DriverFactory* factory = State().driverFactory;
    if (m_driver != nullptr && factory != nullptr) factory->DestroyDriver(m_driver);
    m_driver = nullptr;
    for (int i = 0; i < kTempBufferCount; ++i) Free(m_tempBuffers[i]);
}

// --- System -----------------------------------------------------------------

void System::SetApplicationInfo(const String& appName, Application* app, const String& driverName) {
    SystemState& s = State();
    s.appName = appName;
    s.app = app;
    s.driverName = driverName;
}

bool System::Create(bool skipDriver, int passedOn) {
    SystemState& s = State();
    if (s.impl != nullptr) return false;
    // Stored before CreateDriver runs, because System::GetDriver goes through this pointer and
    // InitDriver may call it.
    s.impl = new SystemImpl();
    // The result is not passed on: if no driver could be made, Init still runs, Create returns
    // true and GetDriver gives null.
    if (!skipDriver) s.impl->CreateDriver(s.driverName, passedOn);
    if (s.app != nullptr) s.app->Init();
    return true;
}

SystemImpl* System::GetImpl() {
    return State().impl;
}

video::Driver* System::GetDriver() {
    SystemImpl* impl = State().impl;
    return impl != nullptr ? impl->GetDriver() : nullptr;
}

Application* System::GetApplication() {
    return State().app;
}

std::string System::GetUserFolder(const char* name) {
    ShellHooks* shell = State().shell;
    return FolderWith(shell != nullptr ? shell->GetDocumentsFolder() : std::string(), name);
}

std::string System::GetCacheFolder(const char* name) {
    ShellHooks* shell = State().shell;
    return FolderWith(shell != nullptr ? shell->GetCachesFolder() : std::string(), name);
}

void System::SetShell(ShellHooks* shell) {
    State().shell = shell;
}
ShellHooks* System::GetShell() {
    return State().shell;
}
void System::SetES2(bool es2) {
    State().es2 = es2;
}
bool System::IsES2() {
    return State().es2;
}
void System::SetDriverFactory(DriverFactory* factory) {
    State().driverFactory = factory;
}

void System::ResetForTests() {
    SystemState& s = State();
    // Deleted before the state is overwritten, since the destructor looks up the driver factory
    // there.
    delete s.impl;
    s = SystemState();
}

std::string GetDataFolder() {
    return State().dataFolder;
}

void SetDataFolder(const std::string& folder) {
    State().dataFolder = folder;
}

namespace {

// Relaxed order is enough because no other data is published through the threshold. At the
// default, Print and DebugPrint show nothing until it is lowered to kInfo or below.
std::atomic<LogLevel> g_logThreshold{LogLevel::kWarning};

void LogVFormat(LogLevel level, const char* format, va_list args) {
    // Tested before formatting, so a hidden line costs no vsnprintf. LogLine tests again because
    // it is also called directly.
    if (!LogShows(level)) return;
    char buffer[8192];
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    // Negative means a formatting error, and the line is dropped. A result of 8192 or more means
    // the text was cut, but the buffer is still terminated and gets logged.
    if (n < 0) return;
    LogLine(level, buffer);
}

}  // namespace

void SetLogThreshold(LogLevel level) {
    g_logThreshold.store(level, std::memory_order_relaxed);
}

LogLevel GetLogThreshold() {
    return g_logThreshold.load(std::memory_order_relaxed);
}

bool LogShows(LogLevel level) {
    // Relies on LogLevel being declared from least to most severe.
    return level >= GetLogThreshold();
}

// The text must not be null, as a std::string is built from it.
void LogLine(LogLevel level, const char* text) {
    if (!LogShows(level)) return;
    // One write a line, so lines of threads do not interleave.
    std::string line(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void LogFormat(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogVFormat(level, format, args);
    va_end(args);
}

void DebugPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogVFormat(LogLevel::kInfo, format, args);
    va_end(args);
}

}  // namespace kesto
