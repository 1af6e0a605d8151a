#pragma once
// The framework core: the one process-wide object that holds the thread
// registry, the file-system settings, the log file, the input devices and
// the profiler. Framework threads and file streams need a core; the program's
// start-up creates it and destroys it after its framework threads ended.

#include <cstdint>
#include <string>

namespace ovf {

class FileSystem;
class InputManager;
class LogFile;
class Profiler;
class ThreadRegistry;

struct CoreSettings {
    // Base folders 0 to 4 of the file streams' location field.
    std::string baseFolders[5];
    // Lower-case every path before it is resolved.
    bool lowerCase = false;
    // Name of the circular log file (resolved like any stream name); empty: no log file.
    std::string logFileName;
    // Start-up values kept for the application hook.
    std::uint32_t startupValues[2] = {0, 0};
};

class Core {
public:
    // Creates the process's core; null when one exists already.
    static Core* Create(const CoreSettings& settings);
    // Stops the background file reader, closes the log file and destroys the core.
    static void Destroy();
    // The core, or null.
    static Core* Get();

    ThreadRegistry& GetThreadRegistry() { return *m_threadRegistry; }
    FileSystem& GetFileSystem() { return *m_fileSystem; }
    LogFile& GetLogFile() { return *m_logFile; }
    // The input devices (created with the core).
    InputManager& GetInputManager() { return *m_inputManager; }
    // The profiler the scope hooks forward to; null when there is none. Not owned.
    Profiler* GetProfiler() const { return m_profiler; }
    void SetProfiler(Profiler* profiler) { m_profiler = profiler; }
    std::uint32_t GetStartupValue(int index) const { return m_startupValues[index & 1]; }

private:
    explicit Core(const CoreSettings& settings);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    ThreadRegistry* m_threadRegistry;
    FileSystem* m_fileSystem;
    LogFile* m_logFile;
    InputManager* m_inputManager;
    Profiler* m_profiler;
    std::uint32_t m_startupValues[2];
};

}  // namespace ovf
