#pragma once
// A shell for tests that only need a user folder: documents and caches both
// go to the given folder; no frames, no GL contexts.

#include <string>
#include <utility>

#include "master_libs/Kesto/ShellHooks.h"

namespace kesto_test {

class UserFolderShell : public kesto::ShellHooks {
public:
    // `folder` ends with '/': the engine appends file names to it.
    explicit UserFolderShell(std::string folder) : m_folder(std::move(folder)) {}
    std::string GetDocumentsFolder() override { return m_folder; }
    std::string GetCachesFolder() override { return m_folder; }
    void PresentFrame() override {}
    void* GetLoaderContext() override { return nullptr; }
    bool MakeContextCurrent(void*) override { return false; }
    void GetFramebufferSize(int& width, int& height) override { width = height = 0; }

private:
    std::string m_folder;
};

}  // namespace kesto_test
