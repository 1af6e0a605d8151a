/*
 * Calls the allocation functions directly, then allocates through the framework once they are
 * installed there, and clears the hooks at the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/AllocHooks.h"
#include "lib/ovf/source/FrameworkHooks.h"

namespace {

TEST(AllocHooksTest, HooksUseTheCHeapAndTheFrameworkGetsNoApplication) {
    char* block = static_cast<char*>(app::WebToolsAlloc(16, 3, "file.cpp", "Fn"));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "0123456789abcdef", 16);
    // Growing from 16 to 4096 bytes may move the block, so the returned pointer replaces the old
    // one before the contents are compared.
    block = static_cast<char*>(app::WebToolsRealloc(block, 4096, 3, "file.cpp"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "0123456789abcdef", 16), 0);
    app::WebToolsFree(block);
    app::WebToolsFree(nullptr);

    app::InstallFrameworkHooks();
    void* framework = ovf::FrameworkAlloc(64, 1);
    ASSERT_NE(framework, nullptr);
    std::memset(framework, 0x5A, 64);
    ovf::FrameworkFree(framework);
    EXPECT_EQ(ovf::FrameworkCreateApp(1, 2), nullptr);
    ovf::SetFrameworkAllocHooks(nullptr, nullptr);
    ovf::SetFrameworkCreateAppHook(nullptr);
}

}  // namespace
