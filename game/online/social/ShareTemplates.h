#pragma once
// ShareTemplates: the share-message templates of "snssharemsg.data"
// (TSNSShareMsgManager) turned into the social-network manager's shares, and
// the cancel of the pending social requests. A template's values: TextKey1
// the message's text key, String1 the link, TextKey2 the name's (title's)
// text key, TextKey3 the description's text key, String2 the picture's
// address, Int1 the tracking value, String4 the picture's address on Sina
// Weibo (String3 names the row; it is not shared). Text keys missing from the
// text table give empty texts. Nothing happens while the network is not
// reachable; a template id of 0, or a tracking value of 0 for ready texts,
// shares nothing, and neither does an id the table does not hold (logged).
// Template 1001, the invitation, shared as a template is a game request.
// Main thread only.

#include <string>
#include <vector>

namespace game::sns {

class SNSManager;

class ShareTemplates {
public:
    static constexpr int kInvitation = 1001;

    explicit ShareTemplates(SNSManager& manager) : m_manager(manager) {}

    // The template shared with the recipients in `mode` (1 game request, 2 post).
    void ShareTemplateToFriends(int network, int templateId, const std::vector<std::string>& recipients,
                                const std::string& unused, int mode);
    // The template as a post (on the friend's wall when one is named), or a
    // game request for the invitation.
    void ShareTemplate(int network, int templateId, const std::string& friendId);
    // Ready texts as a post.
    void ShareTexts(int network, const std::string& message, const std::string& name,
                    const std::string& description, const std::string& link, const std::string& picture,
                    int trackingId, const std::string& friendId);
    void CancelShares();

private:
    struct Texts {
        std::string message, link, name, description, picture;
        int trackingId = 0;
    };
    bool Reachable() const;
    bool Read(int network, int templateId, Texts& texts) const;

    SNSManager& m_manager;
};

}  // namespace game::sns
