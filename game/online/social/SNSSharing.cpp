// SNSManager's shares and invitations.

#include <memory>

#include "game/online/social/RequestDispatcher.h"
#include "game/online/social/SNSManager.h"
#include "lib/ovsociallib/src/ClientSNSInterface.h"

namespace game::sns {

namespace {

using WallPost = sociallib::ClientSNSInterface::WallPost;

// Leaves the friend id and the recipients for the caller to set. The link comes before the name
// here, and since both are strings the compiler won't notice a swap.
ShareInfo MakeShare(int network, const std::string& message, const std::string& link, const std::string& name,
                    const std::string& description, const std::string& picture, int trackingId, int mode) {
    ShareInfo share;
    share.network = network;
    share.message = message;
    share.name = name;
    share.link = link;
    share.description = description;
    share.picture = picture;
    share.mode = mode;
    share.trackingId = trackingId;
    return share;
}

}  // namespace

void SNSManager::SetPlaceholder(const std::string& placeholder, TSNSData kind) {
    // Keyed by kind, so a second placeholder for the same kind replaces the first. An empty one
    // switches the kind off, because Post skips it.
    m_placeholders[kind] = placeholder;
}

void SNSManager::Share(int network, const std::string& message, const std::string& link,
                       const std::string& name, const std::string& description, const std::string& picture,
                       int trackingId, const std::string& friendId, int mode) {
    // Checked before the cache is touched, so an unsupported network gets none.
    if (!m_library.isSNSSupported(network)) return;
    std::string player;
    GetDataCache(network)->GetString(TSNSData::kName, player);
    ShareInfo share = MakeShare(network, message, link, name, description, picture, trackingId, mode);
    share.friendId = friendId;
    share.ReplacePlaceholder(kPlayerPlaceholder, player);
    // Naming the placeholder just replaced keeps Post from filling it again if it is also
    // registered, should the player's name itself contain it.
    Post(share, kPlayerPlaceholder);
}

void SNSManager::ShareWithFriends(int network, const std::string& message, const std::string& link,
                                  const std::string& name, const std::string& description,
                                  const std::string& picture, int trackingId,
                                  const std::vector<std::string>& recipients, int mode) {
    if (!m_library.isSNSSupported(network)) return;
    GetDataCache(network);
    ShareInfo share = MakeShare(network, message, link, name, description, picture, trackingId, mode);
    share.recipients = recipients;
    // No player name is filled in on this path; only registered placeholders are replaced.
    PostShare(share);
}

void SNSManager::PostShare(ShareInfo& share) {
    // The empty text excludes nothing, as Post already skips empty placeholders.
    Post(share, "");
}

void SNSManager::Post(ShareInfo& share, const std::string& filled) {
    // Each placeholder is filled once, in all four texts, when any of them
    // holds it (searched from each text's start): a value that holds a
    // placeholder is never expanded again.
    const std::shared_ptr<SNSDataCache> cache = GetDataCache(share.network);
    for (const auto& [kind, placeholder] : m_placeholders) {
        std::string value;
        // When the cache has no value for the kind, the placeholder stays in the texts as written.
        if (placeholder.empty() || placeholder == filled || !cache->GetString(kind, value)) continue;
        bool held = false;
        for (const std::string* text : {&share.message, &share.description, &share.name, &share.link})
            held = held || text->find(placeholder) != std::string::npos;
        if (held) share.ReplacePlaceholder(placeholder, value);
    }
    // The texts are filled by now even if nothing is sent. A share stopped by a missing login
    // keeps `posted` false and can be passed in again later, while one already handed over is not
    // sent twice.
    if (!m_library.isLoggedIn(share.network) || share.posted) return;
    if (share.mode == ShareInfo::kPost && !share.friendId.empty()) {
        share.posted = true;
        // The friend first, then the story's texts.
        m_library.postMessageToFriendsWall(
            share.network, WallPost{share.friendId, share.message, share.link, share.name, share.picture,
                                    share.description, ""});
    } else if (share.mode == ShareInfo::kPost) {
        share.posted = true;
        // Without a friend id each text sits one position earlier than in the friend's post above,
        // so two empty values close the list instead of one.
        const WallPost post{share.message, share.link, share.name, share.picture, share.description, "", ""};
        // These posts finish as another request type than the dispatcher's wall post handler
        // takes, so no copy is queued for them.
        if (share.network == sociallib::CLIENT_SNS_OVLIVE ||
            share.network == sociallib::CLIENT_SNS_SINA_WEIBO) {
            m_library.postMessageToWallWithoutDialog(share.network, post);
        } else {
            // Only these posts' results come back to the dispatcher, which
            // takes the oldest queued share for each: a share whose result
            // never comes would be taken for a later one's.
            m_dispatcher->QueueShare(share);
            // The copy is queued before the request, so it is waiting whenever the result arrives.
            m_library.postMessageToWall(share.network, post);
        }
    } else if (share.mode == ShareInfo::kGameRequest) {
        share.posted = true;
        // Of the texts only the description travels with a game request. A mode that is neither a
        // post nor a game request sends nothing and leaves `posted` false.
        m_library.sendGameRequestToFriends(share.network, share.recipients, share.description, "");
    }
}

void SNSManager::SendInvite(int network, const std::string& inviteText,
                            const std::vector<std::string>& recipients, const std::string& /*ignored*/,
                            const std::string& link) {
    std::string userId;
    // A user id that is not cached leaves this empty, and "%player%" then simply vanishes from the
    // message.
    GetDataCache(network)->GetString(TSNSData::kUserId, userId);
    const std::string download = Text(kInviteDownloadText);
    // A text message carries no markup: the number phone book refuses HTML.
    const bool html = network != sociallib::CLIENT_SNS_NUMBER_PHONEBOOK;
    std::string message = html ? inviteText + " <a href=\"" + link + "\">" + download + "</a>"
                               : inviteText + " " + link + " " + download;
    // Runs on the assembled message, so a placeholder inside the link or the download text is
    // filled as well: with user id 77, a link ending in "from=%player%" ends in "from=77".
    ReplaceAll(message, kPlayerPlaceholder, userId);
    // The `html` flag must match the way the message was built above, so both come from the same
    // variable.
    m_library.sendMessageTo(network, message, recipients, "", html, 0);
}

}  // namespace game::sns
