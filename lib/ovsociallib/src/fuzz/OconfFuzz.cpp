// libFuzzer target: the reader of the shipped "oconf.bar" over arbitrary
// text: every key and value within its buffer, on one line, and the game
// identifier read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/ovsociallib/src/ovlive/OVWTManager.h"
#include "lib/ovsociallib/src/ovlive/OVWTServerConfig.h"

// The text is checked twice: first straight through the line reader and LastSetting, then through
// a component built on settings whose file reader returns the same text. A broken check traps,
// which libFuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static sociallib::OVWTManager manager;
    // Exactly 65536 bytes still runs; one more is skipped.
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    sociallib::ReadSettingLines(text, [](const std::string& key, const std::string& value) {
        if (key.size() > 31 || value.size() > 255) __builtin_trap();
        if (key.find('\n') != std::string::npos || value.find('\n') != std::string::npos) __builtin_trap();
        // The empty test comes first because key[0] means nothing on an empty text. Only a leading
        // space traps; a trailing one passes.
        if ((!key.empty() && key[0] == ' ') || (!value.empty() && value[0] == ' ')) __builtin_trap();
    });
    if (sociallib::LastSetting(text, "GameVer").size() > 255) __builtin_trap();
    sociallib::CommunitySettings settings;
    settings.serverUrl = "https://127.0.0.1:20443";
    settings.readFile = [&text](const char*) { return text; };
    // A fixed date keeps a run independent of the clock, so a failing input replays alike.
    settings.today = [](int& year, int& day) { year = day = 0; };
    sociallib::CommunityConfig config;
    sociallib::NullCommunityClient client;
    sociallib::CommunityContext context{manager, client, config, settings};
    sociallib::OVWTServerConfig component(context, "1.0.0a", 0);
    if (component.getGameId() != config.gameId) __builtin_trap();
    return 0;
}
