#pragma once
// Test support: shell hooks with a framebuffer of a chosen size, no loader
// context and a folder of its own answer for documents and caches.

#include <string>

#include "master_libs/Kesto/ShellHooks.h"

namespace kesto {
namespace video {
namespace test {

class StubShell : public ShellHooks {
public:
    std::string GetDocumentsFolder() override { return "/tmp/"; }
    std::string GetCachesFolder() override { return "/tmp/"; }
    void PresentFrame() override {}
    void* GetLoaderContext() override { return nullptr; }
    bool MakeContextCurrent(void*) override { return false; }
    void GetFramebufferSize(int& w, int& h) override {
        w = width;
        h = height;
    }

    int width = 0;
    int height = 0;
};

}  // namespace test
}  // namespace video
}  // namespace kesto
