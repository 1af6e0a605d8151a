#pragma once
// SocialNetworksAnswer: the social-network manager as the windows see it
// (game::ISocialNetworks): logins, shares of templates and of custom texts,
// users' data. While there is no manager it answers as the null form. A
// share asked from another thread (the share bubble's worker) is kept and
// made on the main thread by RunPendingShares, as the manager is the main
// thread's only. The networks the player is logged in to leave out the
// address books, which the library always reports logged in (the online
// screens ask whether the player has a social account). Stories are not
// posted yet.

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/online/SocialNetworks.h"

namespace game::sns {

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

    // Main thread, once a frame: the shares other threads asked for, in order.
    void RunPendingShares();

private:
    // At once on the main thread, else kept for RunPendingShares.
    void OnMainThread(std::function<void()> share);

    const std::thread::id m_mainThread;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_pending;
};

}  // namespace game::sns
