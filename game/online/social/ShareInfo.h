#pragma once
// ShareInfo: one share the social-network manager posts: a story on the
// player's wall or a friend's (mode 2) or a game request to chosen friends
// (mode 1), on one network, with its texts, picture and the value a
// successful wall post is tracked with (above 0 only). A value type; the
// manager builds one per share, and keeps a copy of each post on the
// player's own wall until its result arrives.

#include <string>
#include <vector>

namespace game::sns {

struct ShareInfo {
    static constexpr int kGameRequest = 1;
    static constexpr int kPost = 2;

    // Replaces every `placeholder` in the message, the name, the description
    // and the link by `value`, left to right, searching on behind each
    // inserted value (a value holding the placeholder is inserted once). An
    // empty placeholder changes nothing.
    void ReplacePlaceholder(const std::string& placeholder, const std::string& value);
    int GetNetwork() const { return network; }
    int GetTrackingId() const { return trackingId; }

    // Set once the share was handed to the social library: never twice.
    bool posted = false;
    int network = 0;
    std::string message;
    std::string name;
    std::string link;
    std::string description;
    std::string picture;
    // The friend on whose wall to post; empty: the player's own wall.
    std::string friendId;
    // Who receives a game request.
    std::vector<std::string> recipients;
    int mode = kPost;
    int trackingId = 0;
};

// Every `placeholder` in `text` replaced by `value`, as ShareInfo does.
void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& value);

}  // namespace game::sns
