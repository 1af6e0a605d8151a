#pragma once
// What the engine asks of the device shell that hosts it. The Linux shell
// implements this; tests use a stub.

#include <string>

namespace kesto {

class ShellHooks {
public:
    virtual ~ShellHooks() = default;
    // Writable documents and caches folders, each with a trailing '/'.
    virtual std::string GetDocumentsFolder() = 0;
    virtual std::string GetCachesFolder() = 0;
    // Shows the finished frame.
    virtual void PresentFrame() = 0;
    // The second graphics context, sharing objects with the main one (may be null).
    virtual void* GetLoaderContext() = 0;
    // Makes `context` current on the calling thread; null releases the current one.
    virtual bool MakeContextCurrent(void* context) = 0;
    virtual void GetFramebufferSize(int& width, int& height) = 0;
};

}  // namespace kesto
