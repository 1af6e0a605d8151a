/*
 * Turns what the composers read into values and request text: a tapped link becomes a friend,
 * typed characters become finished addresses, and recipients become form bodies. No function keeps
 * state between calls, so the caller carries the unfinished address from one TypeIntoAddress call
 * to the next. Each form body starts with "&", ready to follow another field.
 */
#include "lib/ovlive2/screens/ComposerMessages.h"

#include <algorithm>
#include <cctype>

#include "lib/ovlive2/screens/CommunityScreen.h"

namespace ovlive2 {
namespace {

constexpr std::size_t kMaxUserId = 64;

std::string Lowered(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool AcceptableUserId(const std::string& id) {
    if (id.empty() || id.size() > kMaxUserId) return false;
    return std::none_of(id.begin(), id.end(), [](char c) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // would be refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

}  // namespace

FriendLink ReadFriendLink(const std::string& url, const std::string& communityDomain) {
    FriendLink link;
    if (Lowered(url).find(Lowered(communityDomain + "/ovive/signal-back")) != std::string::npos) {
        link.kind = FriendLink::kClose;
        return link;
    }
    static const std::string kName = "user_name=";
    static const std::string kId = "user_id=";
    const std::size_t name = url.find(kName);
    if (name == std::string::npos) return link;
    const std::size_t nameStart = name + kName.size();
    // Searching from nameStart skips a "user_id=" that stands before the name.
    const std::size_t id = url.find(kId, nameStart);
    // The page writes one separator between the name and the id.
    if (id == std::string::npos || id < nameStart + 1) return link;
    std::string userId = url.substr(id + kId.size());
    if (!AcceptableUserId(userId)) return link;
    link.kind = FriendLink::kFriend;
    // In "user_name=Bob?user_id=42" nameStart is 10 and id is 14, so 14 - 1 - 10 takes the 3 bytes
    // of "Bob". The check above keeps this subtraction from wrapping below zero.
    link.name = url.substr(nameStart, id - 1 - nameStart);
    link.userId = std::move(userId);
    return link;
}

bool EndsTypedAddress(const std::string& replacement) {
    return !replacement.empty() && std::string(" ;,").find(replacement) != std::string::npos;
}

TypedAddresses TypeIntoAddress(const std::string& typing, const std::string& text) {
    TypedAddresses typed{{}, typing};
    for (const char c : text) {
        if (!EndsTypedAddress(std::string(1, c))) {
            typed.typing += c;
            continue;
        }
        // With typing "a@b" and text "c, d", the comma ends "a@bc", the space finds nothing to
        // end, and "d" stays in typing.
        if (!typed.typing.empty()) typed.ended.push_back(std::move(typed.typing));
        typed.typing.clear();
    }
    return typed;
}

std::string MessageBody(const std::vector<std::string>& userIds, const std::string& message) {
    std::string body;
    for (const std::string& id : userIds) body += "&user_id[]=" + PercentEncoded(id);
    return body + "&message=" + PercentEncoded(message);
}

std::string MailBody(const std::vector<MailRecipient>& recipients) {
    std::string body;
    for (const MailRecipient& r : recipients) body += "&email[]=" + PercentEncoded(r.email);
    for (const MailRecipient& r : recipients) body += "&name[]=" + PercentEncoded(r.name);
    return body;
}

std::string FacebookDataBody(const std::string& id, const std::string& name) {
    return "&id=" + PercentEncoded(id) + "&name=" + PercentEncoded(name);
}

std::string FacebookLoginPath(const std::string& id, const std::string& name) {
    std::string joined = name;
    std::replace(joined.begin(), joined.end(), ' ', '_');
    // Each value stays one path segment: a "/" or "?" in it is encoded too.
    return "/ovive/account/facebook-login/id/" + PercentEncoded(id) + "/name/" + PercentEncoded(joined);
}

}  // namespace ovlive2
