/*
 * Answers the windows' social calls by looking the manager up anew in each one, so no pointer to
 * it is kept and it may appear or go between calls. Shares pass through OnMainThread, which runs
 * them at once on the constructing thread or queues them under m_mutex for RunPendingShares; the
 * other calls reach the manager directly on the caller's thread. Stories do not use the manager at
 * all, only the callbacks in m_stories.
 */
#include "game/online/social/SocialNetworksAnswer.h"

#include <string>
#include <utility>

#include "game/online/social/OpenGraphStories.h"
#include "game/online/social/SNSManager.h"
#include "game/online/social/ShareTemplates.h"
#include "lib/ovsociallib/src/SNSTypes.h"

namespace game::sns {

bool SocialNetworksAnswer::IsSupported(int network) const {
    const SNSManager* manager = SNSManager::GetInstance();
    return manager != nullptr && manager->IsSupported(network);
}

bool SocialNetworksAnswer::IsLoggedIn(int network) const {
    const SNSManager* manager = SNSManager::GetInstance();
    return manager != nullptr && manager->IsLoggedIn(network);
}

std::set<int> SocialNetworksAnswer::GetLoggedInNetworks() const {
    const SNSManager* manager = SNSManager::GetInstance();
    if (manager == nullptr) return {};
    std::set<int> networks = manager->GetLoggedInNetworks();
    // The address books are always "logged in": they are no account.
    networks.erase(sociallib::CLIENT_SNS_EMAIL_PHONEBOOK);
    networks.erase(sociallib::CLIENT_SNS_NUMBER_PHONEBOOK);
    return networks;
}

bool SocialNetworksAnswer::Login(int network) {
    SNSManager* manager = SNSManager::GetInstance();
    if (manager == nullptr) return false;
    manager->Login(network);
    // True says only that there was a manager to ask; how the login ends is not reported here.
    return true;
}

void SocialNetworksAnswer::ShareTemplate(int network, int shareMessageId) {
    // Captured by value, as the share may run after the caller has returned. The manager is looked
    // up when the share runs, so one that finds no manager then is dropped.
    OnMainThread([network, shareMessageId] {
        if (SNSManager* manager = SNSManager::GetInstance())
            ShareTemplates(*manager).ShareTemplate(network, shareMessageId, "");
    });
}

void SocialNetworksAnswer::ShareCustom(int network, const std::array<std::string, 5>& texts, int value) {
    OnMainThread([network, texts, value] {
        if (SNSManager* manager = SNSManager::GetInstance())
            ShareTemplates(*manager).ShareTexts(network, texts[0], texts[1], texts[2], texts[3], texts[4],
                                                value, "");
    });
}

void SocialNetworksAnswer::RequestUserData(int network, const std::vector<std::string>& userIds) {
    if (SNSManager* manager = SNSManager::GetInstance()) manager->RequestUserData(network, userIds);
}

void SocialNetworksAnswer::OnMainThread(std::function<void()> share) {
    if (std::this_thread::get_id() == m_mainThread) {
        share();
        return;
    }
    // The lock guards m_pending against RunPendingShares, which empties it on the main thread.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.push_back(std::move(share));
}

void SocialNetworksAnswer::RunPendingShares() {
    std::vector<std::function<void()>> pending;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping the queue out keeps the lock short: the shares run without it, so other threads
        // can go on queueing meanwhile. What they add then waits for the next call.
        pending.swap(m_pending);
    }
    for (const std::function<void()>& share : pending) share();
}

void SocialNetworksAnswer::PostStory(int action, int object, const StoryValues& values) {
    // Sent before the address is built, so a story that is not published has still been tracked.
    if (m_stories.crossPromotionTracking) m_stories.crossPromotionTracking(0);
    OpenGraphStory story;
    if (!BuildOpenGraphObjectUrl(m_stories.base ? m_stories.base() : std::string(), action, object,
                                 m_stories.languageTag ? m_stories.languageTag() : std::string(), values,
                                 story)) {
        if (m_stories.log)
            m_stories.log("story " + std::to_string(action) + " not published: no address for it");
        return;
    }
    if (m_stories.publish) m_stories.publish(story.action, story.objectType, story.objectUrl);
}

}  // namespace game::sns
