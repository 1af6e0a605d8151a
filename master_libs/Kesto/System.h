#pragma once
// The engine's door to the device: the one system object with its driver,
// the clock, scratch buffers, user and cache folders and debug output.

#include <cstddef>
#include <cstdint>
#include <string>

#include "master_libs/Kesto/core/String.h"

namespace kesto {

class Application;
class ShellHooks;
namespace video {
class Driver;
}

// Makes and releases the rendering driver for the system. The renderer
// provides the real one; keeping it behind this seam keeps the engine core
// free of renderer code.
class DriverFactory {
public:
    virtual ~DriverFactory() = default;
    // A driver that is initialised, oriented (0) and given the full-framebuffer
    // viewport, with the define "SYSTEM_IOS"; null when none can be made. A
    // factory may leave the initialisation to InitDriver instead.
    virtual video::Driver* CreateDriver(const String& name, int framebufferWidth, int framebufferHeight) = 0;
    // Called once the system holds the new driver, so that what initialisation
    // builds (techniques, render targets) finds it through System::GetDriver.
    virtual void InitDriver(video::Driver* /*driver*/, int /*framebufferWidth*/, int /*framebufferHeight*/) {}
    virtual void ReleaseFrameResources(video::Driver* driver) = 0;
    virtual void DestroyDriver(video::Driver* driver) = 0;
};

class SystemImpl {
public:
    static constexpr int kTempBufferCount = 10;

    // Wall-clock milliseconds; 0 when the clock cannot be read. Tests may
    // replace the source with SetTimeSource.
    static std::int64_t CurrentTimeMillis();
    // Replaces the clock (null restores the wall clock).
    static void SetTimeSource(std::int64_t (*source)());

    video::Driver* GetDriver() const { return m_driver; }

    // Scratch buffer `index`, at least `size` bytes; grows to the next multiple
    // of 8 above the request and never keeps or clears its content. Null when
    // the index is out of range or the memory cannot be had; the buffer is
    // then empty (capacity 0).
    void* GetTempBuffer(int index, std::size_t size);
    std::size_t GetTempBufferCapacity(int index) const;
    // Frees every scratch buffer, then the driver's per-frame resources.
    void ReleaseTempBuffers();

    bool CreateDriver(const String& name, int unused);
    void Present();
    void* GetLoaderContext();
    bool MakeContextCurrent(void* context);
    // An info line of the log.
    static void Print(const char* text);

private:
    friend class System;
    SystemImpl() = default;
    ~SystemImpl();

    video::Driver* m_driver = nullptr;
    void* m_tempBuffers[kTempBufferCount] = {};
    std::size_t m_tempCapacities[kTempBufferCount] = {};
};

class System {
public:
    static void SetApplicationInfo(const String& appName, Application* app, const String& driverName);
    // Makes the system object; unless `skipDriver`, creates the driver; then calls the
    // registered application's Init. A second call does nothing and returns false.
    static bool Create(bool skipDriver, int passedOn);

    static SystemImpl* GetImpl();
    static video::Driver* GetDriver();
    static Application* GetApplication();

    // Documents (caches) folder with '/', followed by `name` in lower case.
    static std::string GetUserFolder(const char* name);
    static std::string GetCacheFolder(const char* name);

    // The shell sets these before Create.
    static void SetShell(ShellHooks* shell);
    static ShellHooks* GetShell();
    static void SetES2(bool es2);
    static bool IsES2();
    static void SetDriverFactory(DriverFactory* factory);

    // Destroys the system object and forgets every registration, so tests start clean.
    static void ResetForTests();
};

// The program's log on standard error. A line shows when its level is at or
// above the threshold: warnings and errors by default, so a run stays quiet;
// the chatter of loadings and tables is info, shown with --verbose.
enum class LogLevel { kDebug, kInfo, kWarning, kError };
void SetLogThreshold(LogLevel level);
LogLevel GetLogThreshold();
bool LogShows(LogLevel level);
void LogLine(LogLevel level, const char* text);
// printf-style; longer than 8191 characters is cut.
void LogFormat(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// printf-style info output, as LogFormat(LogLevel::kInfo, ...).
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kesto
