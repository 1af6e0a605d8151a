// libFuzzer target: arbitrary bytes as the news the session manager fetched,
// handed over by the handlers of fetched messages: the feed reader gets
// exactly those bytes, once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/online/messages/SyndraMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string news(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> read;
    game::sns::SyndraMessagesHost host;
    host.readFeed = [&read](const std::string& xml) { read.push_back(xml); };
    game::sns::SyndraMessages messages(std::move(host));
    messages.Handlers().news(news);
    if (read.size() != 1 || read[0] != news) __builtin_trap();
    return 0;
}
