#pragma once
// SocialNetworksAnswer: the social-network manager as the windows see it
// (game::ISocialNetworks): logins, shares of templates and of custom texts,
// users' data. While there is no manager it answers as the null form. A
// share asked from another thread (the share bubble's worker) is kept and
// made on the main thread by RunPendingShares, as the manager is the main
// thread's only. The networks the player is logged in to leave out the
// address books, which the library always reports logged in (the online
// screens ask whether the player has a social account). A story (gated by
// the session's automatic sharing before it gets here) sends the
// cross-promotion tracking request and is published with its object's
// address through the publisher; an address that does not fit is logged
// and not published.

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/onlinecore/SocialNetworks.h"

namespace game::sns {

// Where stories go; unset members: nothing is sent, the address has no base.
struct StoryPublisher {
    // The portal's address with the object pages' folder.
    std::function<std::string()> base;
    std::function<std::string()> languageTag;
    std::function<void(int action)> crossPromotionTracking;
    std::function<void(const std::string& action, const std::string& objectType,
                       const std::string& objectUrl)>
        publish;
    std::function<void(const std::string& line)> log;
};

class SocialNetworksAnswer : public ISocialNetworks {
public:
    // The thread that makes it is the main thread.
    SocialNetworksAnswer() : m_mainThread(std::this_thread::get_id()) {}

    bool IsSupported(int network) const override;
    bool IsLoggedIn(int network) const override;
    std::set<int> GetLoggedInNetworks() const override;
    bool Login(int network) override;
    void ShareTemplate(int network, int shareMessageId) override;
    // texts: message, title, description, link, picture; `value` tracks the post.
    void ShareCustom(int network, const std::array<std::string, 5>& texts, int value) override;
    void RequestUserData(int network, const std::vector<std::string>& userIds) override;
    void PostStory(int action, int object, const StoryValues& values) override;
    void SetStoryPublisher(StoryPublisher publisher) { m_stories = std::move(publisher); }

    // Main thread, once a frame: the shares other threads asked for, in order.
    void RunPendingShares();

private:
    // At once on the main thread, else kept for RunPendingShares.
    void OnMainThread(std::function<void()> share);

    const std::thread::id m_mainThread;
    StoryPublisher m_stories;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_pending;
};

}  // namespace game::sns
