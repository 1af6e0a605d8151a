// SDL2 opened at its first use: every entry point found, one table for the
// process, and the library's own calls answering through it.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/sdl/SdlLibrary.h"

namespace {

TEST(SdlLibrary, OpensOnceWithEveryEntryPointAndCallsThrough) {
    std::string error = "untouched";
    const platform::SdlLibrary* sdl = platform::LoadSdl(&error);
    ASSERT_NE(sdl, nullptr) << error;
    EXPECT_EQ(error, "untouched") << "a loaded library reports no error";
    const void* entries[] = {
        reinterpret_cast<const void*>(sdl->InitSubSystem),
        reinterpret_cast<const void*>(sdl->QuitSubSystem),
        reinterpret_cast<const void*>(sdl->Quit),
        reinterpret_cast<const void*>(sdl->GetError),
        reinterpret_cast<const void*>(sdl->SetHint),
        reinterpret_cast<const void*>(sdl->CreateWindow),
        reinterpret_cast<const void*>(sdl->DestroyWindow),
        reinterpret_cast<const void*>(sdl->GetWindowWMInfo),
        reinterpret_cast<const void*>(sdl->GetWindowSize),
        reinterpret_cast<const void*>(sdl->StartTextInput),
        reinterpret_cast<const void*>(sdl->StopTextInput),
        reinterpret_cast<const void*>(sdl->AllowScreenSaver),
        reinterpret_cast<const void*>(sdl->BlockScreenSaver),
        reinterpret_cast<const void*>(sdl->PollEvent),
        reinterpret_cast<const void*>(sdl->OpenAudioDevice),
        reinterpret_cast<const void*>(sdl->CloseAudioDevice),
        reinterpret_cast<const void*>(sdl->PauseAudioDevice),
        reinterpret_cast<const void*>(sdl->LockAudioDevice),
        reinterpret_cast<const void*>(sdl->UnlockAudioDevice),
    };
    for (std::size_t i = 0; i < std::size(entries); ++i) EXPECT_NE(entries[i], nullptr) << "entry " << i;
    EXPECT_EQ(platform::LoadSdl(), sdl);

    // A hint set through the table is the library's own: its getter, found
    // apart, reads it back.
    ASSERT_TRUE(sdl->SetHint("LARK_TEST_HINT", "kept"));
    using GetHint = const char* (*)(const char*);
    // The same library answers dlsym by its own handle.
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << "the library is loaded";
    const auto getHint = reinterpret_cast<GetHint>(dlsym(handle, "SDL_GetHint"));
    ASSERT_NE(getHint, nullptr);
    EXPECT_STREQ(getHint("LARK_TEST_HINT"), "kept");
    dlclose(handle);
}

}  // namespace
