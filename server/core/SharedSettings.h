#pragma once
// What the server shares with the game's online settings
// (data/config/online.json, --online-settings FILE): the customer-care
// sender that its customer-care messages come from, and the two request
// keys. Read once at start; never logged.

#include <string>

namespace larkserver {

struct SharedSettings {
    std::string customerCareSender;  // empty: messages carry the sender they are posted with
    std::string adServerKey;
    std::string communityRequestKey;
};

// Reads the members the server shares from the file; the others are the
// game's. False with the reason (naming the member, never its value).
bool ReadSharedSettings(const std::string& path, SharedSettings& settings, std::string& error);

}  // namespace larkserver
